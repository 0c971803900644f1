// Building the map scene when a map is opened (terrain grid, tile looks,
// ground mesh, scenery) and the sprite scene of each view rotation: in
// placement order, its frames and atlas alone, and the static sprites in the
// painter's order as the map view keeps them.
#include <benchmark/benchmark.h>

#include <memory>

#include "map_view_scene.hpp"
#include "render/scene/ground_map.hpp"
#include "render/scene/scene.hpp"
#include "render/scene/static_sprites.hpp"

namespace {

using namespace kelbo;

sim::Sim bench_sim() {
    return bench::map_view_sim();
}

render::SharedArchives bench_archives() {
    return bench::map_view_archives();
}

const auto CODES = bench::map_view_car_codes();

void BM_MapSceneBuild(benchmark::State& state) {
    const sim::Sim sim = bench_sim();
    const render::SharedArchives archives = bench_archives();
    for (auto _ : state) {
        render::MapScene scene = render::MapScene::build(archives, sim.map, &sim, true, CODES);
        benchmark::DoNotOptimize(scene.looks.data());
    }
}
BENCHMARK(BM_MapSceneBuild)->Unit(benchmark::kMillisecond);

void BM_RotationScene(benchmark::State& state) {
    const sim::Sim sim = bench_sim();
    const render::SharedArchives archives = bench_archives();
    const render::MapScene scene = render::MapScene::build(archives, sim.map, &sim, true, CODES);
    const auto rotation = static_cast<std::uint8_t>(state.range(0));
    for (auto _ : state) {
        render::RotationScene r =
            render::build_rotation_scene(scene.scenery, *archives, rotation, scene.elevation_scale);
        benchmark::DoNotOptimize(r.instances.data());
    }
    state.counters["instances"] = static_cast<double>(
        render::build_rotation_scene(scene.scenery, *archives, rotation, scene.elevation_scale)
            .instances.size());
}
BENCHMARK(BM_RotationScene)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_RotationSprites(benchmark::State& state) {
    const sim::Sim sim = bench_sim();
    const render::SharedArchives archives = bench_archives();
    const render::MapScene scene = render::MapScene::build(archives, sim.map, &sim, true, CODES);
    const auto rotation = static_cast<std::uint8_t>(state.range(0));
    for (auto _ : state) {
        render::RotationSprites r = render::rotation_sprites(scene.scenery, *archives, rotation);
        benchmark::DoNotOptimize(r.atlas.levels[0].data());
    }
}
BENCHMARK(BM_RotationSprites)->Arg(0)->Unit(benchmark::kMillisecond);

// Into the storage of the previous build, as a new scene's first frame at a
// rotation the view has shown before.
void BM_StaticSpritesInOrder(benchmark::State& state) {
    const sim::Sim sim = bench_sim();
    const render::SharedArchives archives = bench_archives();
    const render::MapScene scene = render::MapScene::build(archives, sim.map, &sim, true, CODES);
    const auto rotation = static_cast<std::uint8_t>(state.range(0));
    const render::RotationSprites sprites =
        render::rotation_sprites(scene.scenery, *archives, rotation);
    render::StaticSprites statics;
    render::DepthItems order;
    for (auto _ : state) {
        render::order_static_sprites(scene.scenery, sprites, rotation, scene.elevation_scale,
                                     statics, order);
        benchmark::DoNotOptimize(statics.instances.data());
    }
    state.counters["instances"] = static_cast<double>(statics.instances.size());
    state.counters["shadows"] = static_cast<double>(statics.shadows.size());
}
BENCHMARK(BM_StaticSpritesInOrder)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
