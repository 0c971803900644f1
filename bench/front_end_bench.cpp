// Opening the scenario setup (3) and the campaign chooser (4) over a maps
// folder of 60 maps of 512 x 512 tiles: every map is read whole for its
// header and display name, and the selected one parsed for its preview and
// minimap.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "game/app/app.hpp"
#include "game/install_fixture.hpp"
#include "support/empty_map.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace kelbo;

struct FrontEndFolder {
    support::TempDir dir{"bench-front-end"};
    game::App app;

    FrontEndFolder() {
        test::write_install(dir.path() / "kb3");
        formats::Map map = support::empty_map(512);
        for (int i = 0; i < 60; ++i) {
            // Half are scenarios, half maps of the first campaign.
            const std::string stem = (i % 2 ? "#" : "Map ") + std::to_string(100 + i);
            map.title = "Map " + std::to_string(i);
            test::write_bytes(dir.path() / "kb3" / "maps" / (stem + ".MP2"), map.to_bytes());
        }
        game::LaunchSettings l;
        l.game_dir = dir.path() / "kb3";
        l.window_width = 1280;
        l.window_height = 720;
        app = game::App::create(std::move(l),
                                [](std::string_view) { return std::optional<std::string>(); });
    }
};

void BM_OpenSetupAndCampaignScreens(benchmark::State& state) {
    FrontEndFolder f;
    for (auto _ : state) {
        f.app.open_front_end_screen(3);
        f.app.open_front_end_screen(4);
        benchmark::DoNotOptimize(f.app.front_end()->preview);
    }
    state.SetItemsProcessed(60 * static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_OpenSetupAndCampaignScreens)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
