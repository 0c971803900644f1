// The monthly state check on a 512 x 512 map with a few hundred records:
// the digest alone, and the daily snapshot that also keeps the normalised
// save copy (taken only on peers that asked for it).
#include <benchmark/benchmark.h>

#include <memory>

#include "formats/map/map.hpp"
#include "sim/network/seats.hpp"
#include "sim/network/state_digest.hpp"
#include "sim/world/world.hpp"
#include "support/map_image_builder.hpp"

namespace {

using kelbo::formats::Bytes;
using kelbo::formats::MapPool;
using namespace kelbo::sim;

// Times the state digest and the daily snapshot on one synthetic world. world() writes a map
// image, parses it back and loads it on the first call, then hands out the same const object, so
// the set-up runs once and outside both loops. The digest reads that object directly, while the
// snapshot benchmark needs a copy of its own in order to change a session setting.
constexpr std::uint32_t DIGEST_SIDE = 512;

const World& world() {
    static const World w = [] {
        kelbo::support::MapImageBuilder b(kelbo::formats::MAP_VERSION_2348, DIGEST_SIDE,
                                          DIGEST_SIDE);
        std::vector<kelbo::formats::Tile> tiles(std::size_t{DIGEST_SIDE} * DIGEST_SIDE);
        // Fills the tiles with a varying but repeatable pattern, cut to eight bits: byte 2 of tile
        // 40 is 280 + 26 = 306, stored as 50.
        for (std::size_t i = 0; i < tiles.size(); ++i)
            for (std::size_t k = 0; k < kelbo::formats::TILE_SIZE; ++k)
                tiles[i].bytes[k] = static_cast<std::uint8_t>(i * 7 + k * 13);
        b.tiles(std::move(tiles));
        // Slots start at 1, so the loops add 99 trains, 39 persons, 19 companies and 199 stations.
        for (std::uint32_t s = 1; s < 100; ++s)
            b.train(s, 4, 8);
        for (std::uint32_t s = 1; s < 40; ++s)
            b.record(MapPool::Persons, s);
        for (std::uint32_t s = 1; s < 20; ++s)
            b.record(MapPool::Companies, s);
        for (std::uint32_t s = 1; s < 200; ++s)
            b.record(MapPool::Stations, s);
        for (int r = 0; r < 50; ++r)
            b.rule({.condition = "year > 1900", .message = "hello"});
        auto map = kelbo::formats::Map::parse(b.build());
        World out = World::from_loaded(*map, std::make_shared<kelbo::formats::ExeTables>(), 1);
        set_peers(out, {{"a", 1, 1}, {"b", 2, 1}}, 1);
        return out;
    }();
    return w;
}

void BM_StateDigest(benchmark::State& state) {
    const World& w = world();
    for (auto _ : state)
        benchmark::DoNotOptimize(compute_state_digest(w, &w.sim->map));
}
BENCHMARK(BM_StateDigest)->Unit(benchmark::kMillisecond);

void BM_DailySnapshotWithSave(benchmark::State& state) {
    World w = world();
    // Set before the loop, so each snapshot includes the save copy.
    w.session->keep_saves = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(DailySnapshot::take(w, &w.sim->map));
}
BENCHMARK(BM_DailySnapshotWithSave)->Unit(benchmark::kMillisecond);

}  // namespace
