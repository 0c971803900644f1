// Costs of the per-tile passes on a large map: marks and shading of the whole
// map, and the ground redraw of a small rectangle, which builds a terrain grid
// of the whole map each time.
#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "formats/map/map.hpp"
#include "formats/terrain/terrain.hpp"
#include "sim/map/fields.hpp"
#include "sim/map/tilemark.hpp"

namespace {

using namespace kelbo;

formats::Map hilly_map(std::uint32_t side) {
    formats::Map m;
    m.width = side;
    m.height = side;
    m.tiles.resize(std::size_t{side} * side);
    for (std::size_t i = 0; i < m.tiles.size(); ++i) {
        // Repeats every 21 tiles: 7 of type 3, then 14 of type 4. The count runs on over row ends,
        // so the stripes shift between rows.
        const std::uint32_t type = (i / 7) % 3 == 0 ? 3 : 4;
        m.tiles[i].set_terrain(static_cast<std::uint16_t>(formats::terrain_types().r0(type) * 64));
        m.tiles[i].bytes[2] = 1;
        m.tiles[i].bytes[3] = 4;
    }
    // Heights belong to tile corners, so each direction needs one more than it has tiles: a side
    // of 256 takes 257 x 257 values.
    m.elevation.resize(std::size_t{side + 1} * (side + 1));
    // Heights stay within 0 to 22 and start 0, 14, 5, 19, 10. Neighbours along a row always differ
    // by 14 or 9, so no tile is level.
    for (std::size_t i = 0; i < m.elevation.size(); ++i)
        m.elevation[i] = static_cast<std::int16_t>((i * 37) % 23);
    return m;
}

void BM_ShadeWholeMap(benchmark::State& state) {
    auto m = hilly_map(static_cast<std::uint32_t>(state.range(0)));
    const auto s = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state)
        sim::shade_rect(m, 0, 0, s - 1, s - 1);
    state.SetItemsProcessed(state.iterations() * s * s);
}
BENCHMARK(BM_ShadeWholeMap)->Arg(256)->Arg(512)->UseRealTime();

// An item is one tile taken through both passes, so the rate is that of the pair and not of either
// alone.
void BM_MarksWholeMap(benchmark::State& state) {
    auto m = hilly_map(static_cast<std::uint32_t>(state.range(0)));
    const auto s = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        sim::tile_flat_marks(m, 0, 0, s - 1, s - 1);
        sim::tile_marks_rect(m, 0, 0, s - 1, s - 1);
    }
    state.SetItemsProcessed(state.iterations() * s * s);
}
BENCHMARK(BM_MarksWholeMap)->Arg(256)->Arg(512)->UseRealTime();

// The same small rectangle is redrawn at both map sizes, so the difference between the two times
// shows what the size of the map costs. The context and rng are set up once, before the loop.
void BM_GroundRedrawSmallRect(benchmark::State& state) {
    auto m = hilly_map(static_cast<std::uint32_t>(state.range(0)));
    std::optional<sim::TileRect> dirty;
    std::vector<std::uint8_t> flags;
    sim::RedrawContext ctx{dirty, flags};
    std::uint32_t rng = 1;
    for (auto _ : state)
        sim::ground_redraw_rect(m, ctx, rng, 40, 40, 8, 8);
}
BENCHMARK(BM_GroundRedrawSmallRect)->Arg(256)->Arg(512);

}  // namespace
