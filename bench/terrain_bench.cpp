// Whole-map terrain recompute (the post-load and ground redraw passes build
// and recompute a grid of the whole map) and frame decoding.
#include <benchmark/benchmark.h>

#include "formats/images/lad_decode.hpp"
#include "formats/terrain/terrain.hpp"
#include "formats/terrain/terrain_overlays.hpp"
#include "support/imb_writer.hpp"
#include "support/terrain_map.hpp"

namespace {

using namespace kelbo;

// Builds the same map for a given side each time: the generator starts from the fixed seed 3 and
// nothing else varies.
formats::Map bench_map(std::uint32_t side) {
    std::vector<std::uint8_t> types(std::size_t{side} * side);
    std::uint32_t s = 3;
    for (std::size_t i = 0; i < types.size(); ++i) {
        // A linear congruential step that relies on unsigned wrap at 32 bits. Its low bits repeat
        // after short periods, which is why the draw below uses s >> 16.
        s = s * 1103515245u + 12345u;
        // Patches of a few types with some scattered others.
        const std::size_t col = i % side, row = i / side;
        // Patches are 7 columns by 5 rows, of types 0 to 7, and about one tile in eleven is raised
        // by 9. Column 15, row 12 gives (2 + 2) % 8 = 4, or 13 when the draw hits.
        types[i] =
            static_cast<std::uint8_t>(((col / 7 + row / 5) % 8) + ((s >> 16) % 11 == 0 ? 9 : 0));
        if (types[i] > 18) types[i] = 18;
    }
    formats::Map map = support::terrain_map(side, side, types);
    // The step 13 shares no factor with the sides 128 and 512, so the marked tiles shift from row
    // to row instead of lining up in columns.
    for (std::size_t i = 0; i < map.tiles.size(); i += 13)
        map.tiles[i].bytes[3] |= 0x20;
    // Byte 9 numbers vertical bands 32 columns wide: column 100 is in band 3, and a side of 512
    // gives bands 0 to 15. BM_TerrainBorders reads these as its ids.
    for (std::size_t i = 0; i < map.tiles.size(); ++i)
        map.tiles[i].bytes[9] = static_cast<std::uint8_t>(i % side / 32);
    return map;
}

// Building the grid is part of the measured time. A new grid and rng set back to 1 give every
// iteration the same input.
void BM_TerrainRecomputeAll(benchmark::State& state) {
    const formats::Map map = bench_map(static_cast<std::uint32_t>(state.range(0)));
    for (auto _ : state) {
        auto grid = formats::TerrainGrid::from_tiles(map);
        std::uint32_t rng = 1;
        grid->recompute_all(rng);
        benchmark::DoNotOptimize(grid->cells.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_TerrainRecomputeAll)->Arg(128)->Arg(512)->UseRealTime();

void BM_TerrainBorders(benchmark::State& state) {
    const formats::Map map = bench_map(static_cast<std::uint32_t>(state.range(0)));
    std::vector<std::uint8_t> ids;
    for (const auto& t : map.tiles)
        ids.push_back(t.bytes[9]);
    formats::SlotPool pool;
    // Records 1 to 19 cover the bands 1 to 15 of a 512 map; band 0 has no record.
    for (std::uint64_t id = 1; id < 20; ++id) {
        formats::PoolRecord r;
        r.id = id;
        r.bytes.assign(40, 1);
        pool.records.push_back(r);
    }
    // Built once outside the loop, unlike in BM_TerrainRecomputeAll, so only the border pass is
    // timed, and later passes work on the same grid as the first.
    auto grid = formats::TerrainGrid::from_tiles(map);
    const auto side = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        formats::terrain_borders_rect(*grid, 0, 0, side - 1, side - 1, ids, pool);
        benchmark::DoNotOptimize(grid->cells.data());
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_TerrainBorders)->Arg(512)->UseRealTime();

void BM_FrameDecode(benchmark::State& state) {
    const std::int32_t w = 256, h = 256;
    formats::Bytes idx(w * h), mask(w * h);
    // The mask repeats every 12 pixels, 3 clear and then 9 set, so the encoded rows alternate
    // short gaps with longer runs.
    for (std::size_t i = 0; i < idx.size(); ++i) {
        idx[i] = static_cast<std::uint8_t>(i * 31);
        mask[i] = (i / 3) % 4 != 0;
    }
    const formats::Bytes data = support::rle_encode(w, h, idx, mask);
    formats::SpriteFrame f;
    f.data = data;
    f.width = w;
    f.height = h;
    f.encoding = 3;
    // Argument 0 times decode_sprite_frame and 1 times lad_decode on the same encoded frame, so
    // the two rates can be compared directly.
    const bool lad = state.range(0) != 0;
    for (auto _ : state) {
        if (lad) {
            benchmark::DoNotOptimize(formats::lad_decode(f));
        } else {
            benchmark::DoNotOptimize(formats::decode_sprite_frame(f));
        }
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_FrameDecode)->Arg(0)->Arg(1)->UseRealTime();

}  // namespace
