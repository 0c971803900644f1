// The per-frame cost of the application's real-time step beside the
// simulation time it runs: App::update at 16.7 ms frames on a 512 x 512
// game, and World::tick of the same minutes on the same game.
#include <benchmark/benchmark.h>

#include <map>

#include "game/app/app.hpp"
#include "game/install_fixture.hpp"
#include "running_app.hpp"

namespace {

using namespace kelbo;

constexpr float FRAME_MS = 16.7f;

struct Game : bench::RunningApp {
    Game() : RunningApp("app-update-bench", 1920, 1080, test::game_image(512, 1, 3)) {}
};

void BM_AppUpdate(benchmark::State& state) {
    Game g;
    for (auto _ : state) {
        g.app.update(FRAME_MS);
        benchmark::DoNotOptimize(g.app.blend);
    }
}
BENCHMARK(BM_AppUpdate);

// The same minutes through World::tick alone, as the frames owe them.
void BM_WorldTickSameMinutes(benchmark::State& state) {
    Game g;
    sim::World& world = g.app.game()->world;
    float owed = 0;
    for (auto _ : state) {
        owed += FRAME_MS;
        while (owed >= 100) {
            owed -= 100;
            world.tick(320);
        }
        benchmark::DoNotOptimize(world.clock);
    }
}
BENCHMARK(BM_WorldTickSameMinutes);

}  // namespace
