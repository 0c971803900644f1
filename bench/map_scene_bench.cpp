// Building the map scene when a map is opened (terrain grid, tile looks,
// ground mesh, scenery) and the sprite scene of each view rotation.
#include <benchmark/benchmark.h>

#include <memory>

#include "render/ground_map.hpp"
#include "render/scene.hpp"
#include "support/classic_art_kit.hpp"
#include "support/scene_builder.hpp"
#include "support/terrain_map.hpp"

namespace {

using namespace kelbo;

constexpr std::uint32_t SIDE = 512;
constexpr std::uint32_t BUILDINGS = 2000;

sim::Sim bench_sim() {
    support::SceneBuilder b(SIDE, SIDE);
    std::uint32_t s = 5;
    const auto next = [&] { return s = s * 1103515245u + 12345u; };
    b.heights([&](std::uint32_t x, std::uint32_t y) {
        return static_cast<std::int16_t>((x / 9 + y / 7) % 40);
    });
    for (std::uint32_t y = 0; y < SIDE; ++y)
        for (std::uint32_t x = 0; x < SIDE; ++x) {
            const std::uint32_t r = next() >> 16;
            b.ground(x, y, support::base_word(static_cast<std::uint8_t>((x / 11 + y / 13) % 9)));
            // Trees on most tiles, of the kit's two kinds.
            if (r % 10 < 8)
                b.trees(x, y, static_cast<std::uint8_t>(1 + r % 2),
                        static_cast<std::uint8_t>(r % 24));
        }
    for (std::uint32_t i = 0; i < BUILDINGS; ++i) {
        const std::uint32_t r = next() >> 8;
        const auto type = static_cast<std::uint8_t>(i % 3 == 0 ? 0 : 54);
        b.building(i + 1, type, static_cast<std::int16_t>(r % SIDE),
                   static_cast<std::int16_t>((r >> 9) % SIDE), 3);
    }
    return b.sim();
}

render::SharedArchives bench_archives() {
    std::array<formats::Bytes, render::ARCHIVE_COUNT> files;
    files[3] = support::classic_art_kit().archive();
    return std::make_shared<const render::ArchiveSet>(
        *render::ArchiveSet::from_files(std::move(files)));
}

const auto CODES =
    std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"BOXCR", "COALC"});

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

}  // namespace
