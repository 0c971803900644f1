// Four computer companies on a 256 x 256 map with 16 cities on a grid play
// one game year from the start of 1850: first lines, trains, extensions and
// the train step between their turns. Game years per wall second are
// reported as a counter.

#include <benchmark/benchmark.h>

#include "../tests/sim/ai/ai_line_fixture.hpp"

namespace {

using kelbo::sim::testing::AiGame;

void BM_AiGameYear(benchmark::State& state) {
    std::int64_t stations = 0, trains = 0;
    for (auto _ : state) {
        state.PauseTiming();
        AiGame game(256, 4, 60, 4);
        state.ResumeTiming();
        game.run_months(12);
        state.PauseTiming();
        stations = static_cast<std::int64_t>(
            kelbo::sim::pool_ids(game.map().pool(kelbo::formats::MapPool::Stations)).size());
        trains = static_cast<std::int64_t>(
            kelbo::sim::pool_ids(game.map().pool(kelbo::formats::MapPool::Trains)).size());
        state.ResumeTiming();
    }
    state.counters["game_years_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["stations"] = static_cast<double>(stations);
    state.counters["trains"] = static_cast<double>(trains);
}
BENCHMARK(BM_AiGameYear)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
