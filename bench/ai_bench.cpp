// Four computer companies on a 256 x 256 map with 16 cities on a grid play
// game years from the start of 1850: first lines, trains, extensions and the
// train step between their turns. The first game plays its first year; the
// second keeps its stations supplied with passengers, so its trains load
// and run, and plays its second year after an untimed first. Game years per
// wall second, and the trains that moved in the timed year, are reported as
// counters.

#include <benchmark/benchmark.h>

#include <map>
#include <tuple>

#include "../tests/sim/ai/ai_line_fixture.hpp"

namespace {

using kelbo::sim::testing::AiGame;

// Lots a supplied station gets each month.
constexpr std::int32_t LOTS_A_MONTH = 12;

using Place = std::tuple<std::int32_t, std::int32_t, std::int32_t>;

std::map<std::int32_t, Place> head_places(AiGame& game) {
    using kelbo::sim::CarRecord;
    using kelbo::sim::TrainRecord;
    std::map<std::int32_t, Place> out;
    for (const std::int32_t t : kelbo::sim::pool_ids_i32(game.map(), TrainRecord::pool)) {
        const std::int32_t car = game.rec<TrainRecord>(t).get(TrainRecord::head_car);
        const auto c = game.rec<CarRecord>(car);
        out[t] = {c.get(CarRecord::tile_x), c.get(CarRecord::tile_y), c.get(CarRecord::position)};
    }
    return out;
}

void report(benchmark::State& state, AiGame& game, std::int64_t moved) {
    state.counters["game_years_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["stations"] = static_cast<double>(
        kelbo::sim::pool_ids(game.map().pool(kelbo::formats::MapPool::Stations)).size());
    state.counters["trains"] = static_cast<double>(
        kelbo::sim::pool_ids(game.map().pool(kelbo::formats::MapPool::Trains)).size());
    state.counters["trains_moved"] = static_cast<double>(moved);
}

void BM_AiGameYear(benchmark::State& state) {
    std::optional<AiGame> game;
    for (auto _ : state) {
        state.PauseTiming();
        game.emplace(256, 4, 60, 4);
        state.ResumeTiming();
        game->run_months(12);
    }
    report(state, *game, 0);
}
BENCHMARK(BM_AiGameYear)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_AiSuppliedSecondYear(benchmark::State& state) {
    std::optional<AiGame> game;
    std::int64_t moved = 0;
    for (auto _ : state) {
        state.PauseTiming();
        game.emplace(256, 4, 60, 4);
        game->run_supplied_months(12, LOTS_A_MONTH);
        const auto before = head_places(*game);
        state.ResumeTiming();
        game->run_supplied_months(12, LOTS_A_MONTH);
        state.PauseTiming();
        moved = 0;
        for (const auto& [t, place] : head_places(*game))
            if (before.contains(t) && before.at(t) != place) ++moved;
        state.ResumeTiming();
    }
    report(state, *game, moved);
}
BENCHMARK(BM_AiSuppliedSecondYear)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
