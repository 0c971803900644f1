// Loading the whole interface artwork of a synthetic game folder, and
// composing the station view with every building.
#include <benchmark/benchmark.h>

#include "game/artwork/artwork.hpp"
#include "game/view/stationview.hpp"
#include "support/interface_art_kit.hpp"

namespace {

// Times two uses of one synthetic archive set: loading the artwork, and composing a station view.
// Both benchmarks build the set before their loop, so its construction stays out of the measured
// time. Slot 3 alone receives an archive; the other slots stay empty.
kelbo::render::ArchiveSet interface_archives() {
    std::array<kelbo::formats::Bytes, kelbo::render::ARCHIVE_COUNT> files;
    files[3] = kelbo::support::interface_art_kit().archive();
    return *kelbo::render::ArchiveSet::from_files(std::move(files));
}

void BM_LoadArtwork(benchmark::State& state) {
    const auto archives = interface_archives();
    for (auto _ : state)
        benchmark::DoNotOptimize(kelbo::game::load_artwork(archives));
}
BENCHMARK(BM_LoadArtwork)->Unit(benchmark::kMillisecond);

void BM_ComposeStationViewAllBuildings(benchmark::State& state) {
    const auto archives = interface_archives();
    // The mask has its low 29 bits set, 0 to 28.
    for (auto _ : state)
        benchmark::DoNotOptimize(kelbo::game::compose_station_view(archives, 0, 0, 0x1FFFFFFF));
}
BENCHMARK(BM_ComposeStationViewAllBuildings)->Unit(benchmark::kMillisecond);

}  // namespace
