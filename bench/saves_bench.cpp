// Listing a saves folder as the save and load browser does, and the
// installation search over a home folder full of unrelated folders.
#include <benchmark/benchmark.h>

#include <string>

#include "game/install/install_detect.hpp"
#include "game/saves/saves.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace kelbo;

// The folder is filled once, before the timed loop, so only the listing is measured. Each save has
// its own name, scenario and time, with saved_at going up by one per save.
void BM_ListSaves(benchmark::State& state) {
    support::TempDir t("bench-saves");
    const std::vector<std::uint8_t> image(4096, 1);
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        game::SaveMeta meta;
        meta.scenario = "Scenario " + std::to_string(i);
        meta.saved_at = 1700000000 + static_cast<std::uint64_t>(i);
        (void)game::save_game(
            t.path(), "save " + std::to_string(i), image, meta,
            game::SaveThumbnail{112, 80, std::vector<std::uint8_t>(112 * 80 * 3)});
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(game::list_saves(t.path()));
    // Counts saves, not passes: with the argument 200, one listing adds 200 items, so the rate is
    // per save listed.
    state.SetItemsProcessed(state.range(0) * static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ListSaves)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadThumbnail(benchmark::State& state) {
    support::TempDir t("bench-thumb");
    // Three bytes for each of 112 x 80 pixels, 26,880 in all. The fill by i * 31 wraps at a byte
    // and, 31 being odd, goes through all 256 values before it repeats.
    std::vector<std::uint8_t> pixels(112 * 80 * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 31);
    const auto gam = game::save_game(t.path(), "s", std::vector<std::uint8_t>(16), game::SaveMeta{},
                                     game::SaveThumbnail{112, 80, pixels});
    for (auto _ : state)
        benchmark::DoNotOptimize(game::read_thumbnail(*gam));
}
BENCHMARK(BM_ReadThumbnail)->Unit(benchmark::kMicrosecond);

void BM_DetectInstall(benchmark::State& state) {
    support::TempDir t("bench-detect");
    // Makes 200 leaf folders, none of them holding a game file, for the search to get past.
    for (int a = 0; a < 20; ++a)
        for (int b = 0; b < 10; ++b)
            t.mkdir("Games/dir" + std::to_string(a) + "/sub" + std::to_string(b) + "/leaf");
    t.write("Games/KB3/data/KB3.PK2", "");
    game::DetectHost host;
    host.profile = t.path();
    // Answers every variable as unset, so the host passes on nothing from the environment of the
    // machine that runs the bench.
    host.env = [](std::string_view) { return std::optional<std::filesystem::path>(); };
    for (auto _ : state)
        benchmark::DoNotOptimize(
            game::detect_install(game::install_search_roots(std::nullopt, host)));
}
BENCHMARK(BM_DetectInstall)->Unit(benchmark::kMillisecond);

}  // namespace
