// The map editor's heavy operations on a full-size 4096 x 4096 map: a
// whole-map fill, a smoothing stroke, solid and mixed paint strokes with their
// field refresh (also on the whole-map grid the refresh once used, and the
// first stroke of a session), and the PCX relief import (decode and
// resampling).
#include <benchmark/benchmark.h>

#include "formats/images/pcx.hpp"
#include "formats/map/map.hpp"
#include "formats/terrain/terrain.hpp"
#include "sim/editor/height.hpp"
#include "sim/editor/newmap/editor_pcx.hpp"
#include "sim/editor/paint.hpp"
#include "sim/editor/strokes.hpp"
#include "sim/world/world.hpp"
#include "support/pcx_writer.hpp"

namespace {

using namespace kelbo;

constexpr std::uint32_t EDITOR_SIDE = 4096;

formats::Map big_map() {
    formats::Map m;
    m.width = EDITOR_SIDE;
    m.height = EDITOR_SIDE;
    m.tiles.resize(std::size_t{EDITOR_SIDE} * EDITOR_SIDE);
    const auto word = static_cast<std::uint16_t>(formats::terrain_types().r0(5) * 64);
    for (auto& t : m.tiles)
        t.set_terrain(word);
    m.elevation.resize(std::size_t{EDITOR_SIDE + 1} * (EDITOR_SIDE + 1));
    for (std::size_t i = 0; i < m.elevation.size(); ++i)
        m.elevation[i] = static_cast<std::int16_t>(i % 97);
    for (auto& p : m.pools)
        p.record_size = 32;
    return m;
}

void BM_FillWholeMapAll(benchmark::State& state) {
    const formats::Map base = big_map();
    for (auto _ : state) {
        state.PauseTiming();
        formats::Map m = base;
        std::uint32_t rng = 1;
        state.ResumeTiming();
        benchmark::DoNotOptimize(sim::fill_terrain(m, rng, 10, 10, 7, 1, false));
    }
}
BENCHMARK(BM_FillWholeMapAll)->Unit(benchmark::kMillisecond);

void BM_SmoothStroke(benchmark::State& state) {
    formats::Map m = big_map();
    for (auto _ : state)
        benchmark::DoNotOptimize(sim::height_brush(m, 2, 2000, 2000, 20, 45));
}
BENCHMARK(BM_SmoothStroke)->Unit(benchmark::kMicrosecond);

// A World over the big map whose ground flags were started by a first field
// redraw of the editing session (which builds the blocks it reads and keeps
// them), as every stroke after the first finds them.
sim::World editing_world() {
    sim::World w = sim::World::build(big_map(), nullptr, 1, 1);
    w.editor_paint_solid(100, 100, 1, 2);
    return w;
}

void BM_PaintSolidStroke(benchmark::State& state) {
    sim::World w = editing_world();
    std::uint8_t type = 1;
    for (auto _ : state) {
        w.editor_paint_solid(2000, 2000, 7, type);
        type = static_cast<std::uint8_t>(type % 7 + 1);
    }
}
BENCHMARK(BM_PaintSolidStroke)->Unit(benchmark::kMillisecond);

void BM_PaintMixedStroke(benchmark::State& state) {
    sim::World w = editing_world();
    std::uint8_t row = 0;
    for (auto _ : state) {
        w.editor_paint_mixed(2000, 2000, 7, row);
        row = static_cast<std::uint8_t>((row + 1) % sim::MIX_ROWS);
    }
}
BENCHMARK(BM_PaintMixedStroke)->Unit(benchmark::kMillisecond);

// The same strokes with the field redraw on a whole-map grid: the reference
// the windowed redraw must equal, and what a stroke cost before it.
void BM_PaintStrokeWholeMapGrid(benchmark::State& state) {
    sim::World w = editing_world();
    std::uint8_t k = 0;
    for (auto _ : state) {
        if (state.range(0) == 0)
            sim::paint_solid_stroke(*w.sim, w.seed_word, 2000, 2000, 7,
                                    static_cast<std::uint8_t>(k % 7 + 1),
                                    sim::RedrawGrid::WholeMap);
        else
            sim::paint_mixed_stroke(*w.sim, w.seed_word, 2000, 2000, 7,
                                    static_cast<std::uint8_t>(k % sim::MIX_ROWS),
                                    sim::RedrawGrid::WholeMap);
        ++k;
    }
}
BENCHMARK(BM_PaintStrokeWholeMapGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The first stroke of an editing session, which also starts the ground flags
// (the blocks around the stroke).
void BM_PaintSolidFirstStroke(benchmark::State& state) {
    const formats::Map base = big_map();
    for (auto _ : state) {
        state.PauseTiming();
        sim::World w = sim::World::build(base, nullptr, 1, 1);
        state.ResumeTiming();
        w.editor_paint_solid(2000, 2000, 7, 3);
        state.PauseTiming();
        w = sim::World{};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PaintSolidFirstStroke)->Unit(benchmark::kMillisecond);

void BM_PcxImport(benchmark::State& state) {
    support::PcxPicture p = support::pcx_flat(4095, 4095, 1, 0);
    for (std::size_t i = 0; i < p.planes[0].size(); ++i)
        p.planes[0][i] = static_cast<std::uint8_t>((i / 4096 + i % 4096) / 32);
    const formats::Bytes file = support::pcx_file(p);
    for (auto _ : state) {
        auto image = formats::pcx_decode(file);
        benchmark::DoNotOptimize(sim::heightmap_from_image(*image, EDITOR_SIDE, EDITOR_SIDE, 100));
    }
}
BENCHMARK(BM_PcxImport)->Unit(benchmark::kMillisecond);

}  // namespace
