// What the readers of outside files cost for hostile and for ordinary input:
// wall time, and the heap they take while reading (peak_MB: the most held at
// once; alloc_MB: everything allocated). Every allocation of the process goes
// through the malloc family of heap_count.hpp, libpng's and toml++'s included, so the
// figures cover the whole reader and not only its C++ containers.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/bytes.hpp"
#include "formats/images/pcx.hpp"
#include "game/install/install_detect.hpp"
#include "game/saves/png.hpp"
#include "game/saves/save_meta.hpp"
#include "game/saves/saves.hpp"
#include "game/settings/config.hpp"
#include "sim/scenario/check.hpp"
#include "sim/scenario/tokenize.hpp"
#include "support/pcx_writer.hpp"
#include "support/temp_dir.hpp"

#include "heap_count.hpp"
#include "heap_measure.hpp"

namespace {

using namespace kelbo;
namespace fs = std::filesystem;

using bench::measure_heap;

// --- PCX ---

formats::Bytes pcx_header(std::uint16_t xmax, std::uint16_t ymax, std::uint8_t planes) {
    formats::Bytes h(formats::PCX_HEADER_LEN, 0);
    formats::store_le<std::uint16_t>(h, 8, xmax);
    formats::store_le<std::uint16_t>(h, 10, ymax);
    h[65] = planes;
    return h;
}

// A header announcing 8192 x 8192 pixels of one plane, then only a palette.
void BM_PcxHeaderOnlyOnePlane(benchmark::State& state) {
    formats::Bytes file = pcx_header(8191, 8191, 1);
    file.push_back(12);
    file.resize(file.size() + formats::PCX_PALETTE_LEN, 7);
    measure_heap(state, [&] { benchmark::DoNotOptimize(formats::pcx_decode(file)); });
    state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_PcxHeaderOnlyOnePlane)->Unit(benchmark::kMillisecond);

// Three planes of 8192 x 2730 announced, a few bytes of rows given.
void BM_PcxHeaderOnlyThreePlanes(benchmark::State& state) {
    formats::Bytes file = pcx_header(8191, 2729, 3);
    file.insert(file.end(), {0xC5, 7, 0xC5, 9});
    measure_heap(state, [&] { benchmark::DoNotOptimize(formats::pcx_decode(file)); });
    state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_PcxHeaderOnlyThreePlanes)->Unit(benchmark::kMillisecond);

// An ordinary relief picture, every row given.
void BM_PcxWholePicture(benchmark::State& state) {
    const formats::Bytes file = support::pcx_file(support::pcx_flat(1023, 1023, 3, 90));
    measure_heap(state, [&] { benchmark::DoNotOptimize(formats::pcx_decode(file)); });
    state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_PcxWholePicture)->Unit(benchmark::kMillisecond);

// --- Save thumbnails ---

std::vector<std::uint8_t> png_of(std::uint32_t w, std::uint32_t h, game::PngColor color,
                                 std::uint8_t depth) {
    const std::size_t n = std::size_t{w} * h * game::png_channels(color) * (depth / 8u);
    return *game::encode_png(game::PngImage{w, h, color, depth, std::vector<std::uint8_t>(n, 0)});
}

void thumbnail_read(benchmark::State& state, const std::vector<std::uint8_t>& png) {
    support::TempDir t("bench-reader-thumb");
    t.write("s.png", std::string(png.begin(), png.end()));
    const fs::path gam = t / "s.GAM";
    measure_heap(state, [&] { benchmark::DoNotOptimize(game::read_thumbnail(gam)); });
    state.counters["file_bytes"] = static_cast<double>(png.size());
}

// 4096 x 4096 of 16-bit RGBA zeros: about 130 KB compressed.
void BM_ThumbnailDeflateBomb(benchmark::State& state) {
    static const std::vector<std::uint8_t> bomb = png_of(4096, 4096, game::PngColor::Rgba, 16);
    thumbnail_read(state, bomb);
}
BENCHMARK(BM_ThumbnailDeflateBomb)->Unit(benchmark::kMillisecond);

// The radar-sized picture the game itself writes.
void BM_ThumbnailOwn(benchmark::State& state) {
    thumbnail_read(state, png_of(112, 112, game::PngColor::Rgb, 8));
}
BENCHMARK(BM_ThumbnailOwn)->Unit(benchmark::kMillisecond);

// --- Settings and save descriptions ---

// `x = [0, 0, ...]` of at most `bytes`: the costliest shape for the TOML
// reader.
std::string toml_array_text(std::size_t bytes) {
    std::string text = "x = [";
    while (text.size() + 6 <= bytes)
        text += "0, ";
    text += "0]\n";
    return text;
}

void BM_ConfigLoad(benchmark::State& state) {
    support::TempDir t("bench-reader-config");
    const std::string text = toml_array_text(static_cast<std::size_t>(state.range(0)));
    const fs::path path = t.write("config.toml", text);
    measure_heap(state, [&] { benchmark::DoNotOptimize(game::Config::load(path)); });
    state.counters["file_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ConfigLoad)->Arg(4 << 20)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

void BM_SaveMetaParse(benchmark::State& state) {
    const std::string text = toml_array_text(static_cast<std::size_t>(state.range(0)));
    measure_heap(state, [&] { benchmark::DoNotOptimize(game::SaveMeta::parse(text)); });
    state.counters["file_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_SaveMetaParse)->Arg(4 << 20)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// --- Scenario conditions ---

void BM_TokenizeOpenParens(benchmark::State& state) {
    const std::string text(1 << 20, '(');
    measure_heap(state, [&] {
        auto tokens = sim::scenario_tokenize(text);
        benchmark::DoNotOptimize(tokens.has_value());
    });
}
BENCHMARK(BM_TokenizeOpenParens)->Unit(benchmark::kMillisecond);

// 256 parentheses, the deepest allowed, around a long sum: the evaluator
// must not copy the sum once per level.
void BM_ConditionCheckDeepSum(benchmark::State& state) {
    std::string text(256, '(');
    for (int i = 0; i < 4096; ++i)
        text += "1 + ";
    text += "1";
    text += std::string(256, ')');
    measure_heap(state, [&] { benchmark::DoNotOptimize(sim::scenario_condition_check(text)); });
}
BENCHMARK(BM_ConditionCheckDeepSum)->Unit(benchmark::kMillisecond);

// --- Launcher files ---

void BM_SteamLibraryFolders(benchmark::State& state) {
    support::TempDir t("bench-reader-vdf");
    const fs::path root = t.mkdir("steam");
    t.mkdir("steam/steamapps");
    std::string vdf = "\"libraryfolders\"\n{\n";
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        const fs::path lib = t.mkdir("libs/lib" + std::to_string(i));
        vdf += "\t\"path\"\t\t\"" + lib.string() + "\"\n";
    }
    vdf += "}\n";
    t.write("steam/steamapps/libraryfolders.vdf", vdf);
    game::SearchRoots roots;
    roots.steam_roots = {root};
    measure_heap(state, [&] { benchmark::DoNotOptimize(game::detect_install(roots)); });
}
BENCHMARK(BM_SteamLibraryFolders)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
