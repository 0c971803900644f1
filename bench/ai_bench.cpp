// Four computer companies on a 256 x 256 map with 16 cities on a grid play
// game years from the start of 1850: first lines, trains, extensions and the
// train step between their turns. The first game plays its first year; the
// second keeps its stations supplied with passengers, so its trains load
// and run, and plays its second year after an untimed first. Game years per
// wall second, and the trains that moved in the timed year, are reported as
// counters. The third is the crowded game: the stations of the first game
// show 40 waiting passengers at every month's end, so that the companies buy
// many trains for their short lines; its slowest game day of a year is
// reported beside the goal of 20 ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <tuple>

#include "../tests/sim/ai/ai_line_fixture.hpp"
#include "sim/tick/advance.hpp"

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

namespace {

// Months of the crowded game, each day timed from the first train step of
// its pass to the first of the next day's (the day's end between them); the
// month's last day runs on to the end of the companies' turns.
void BM_CrowdedLinesSlowestDay(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    using kelbo::sim::StationRecord;
    std::optional<AiGame> game;
    double slowest = 0;
    std::int32_t slowest_day = -1;
    for (auto _ : state) {
        state.PauseTiming();
        game.emplace(256, 4, 60, 4);
        slowest = 0;
        slowest_day = -1;
        state.ResumeTiming();
        const std::int32_t first_day = game->world.clock / kelbo::formats::MINUTES_PER_DAY;
        std::int32_t day = -1;
        Clock::time_point day_start{};
        const auto close_day = [&](Clock::time_point now) {
            const double ms = std::chrono::duration<double, std::milli>(now - day_start).count();
            if (day >= 0 && ms > slowest) {
                slowest = ms;
                slowest_day = day - first_day;
            }
        };
        kelbo::sim::PassSteps steps = kelbo::sim::default_pass_steps();
        const auto train_step = steps.train;
        steps.train = [&](kelbo::sim::TrainStepView& v, std::uint64_t id, std::uint32_t m,
                          std::uint8_t r) {
            const std::int32_t today = v.clock / kelbo::formats::MINUTES_PER_DAY;
            if (today != day) {
                const Clock::time_point now = Clock::now();
                close_day(now);
                day = today;
                day_start = now;
            }
            train_step(v, id, m, r);
        };
        for (std::int32_t month = 0; month < 12; ++month) {
            game->world.advance(kelbo::formats::MINUTES_PER_MONTH, &steps);
            // Set where the companies' turns read them: the week's supply
            // step recounts them.
            for (const std::int32_t s : kelbo::sim::pool_ids_i32(game->map(), StationRecord::pool))
                game->rec<StationRecord>(s).set(StationRecord::waiting[0], 40);
            game->at(game->world.clock,
                     [](kelbo::sim::TrainStepView& v) { return kelbo::sim::ai_monthly_turn(v); });
            game->at(game->world.clock,
                     [](kelbo::sim::TrainStepView& v) { return kelbo::sim::ai_company_turns(v); });
        }
        close_day(Clock::now());
    }
    report(state, *game, 0);
    state.counters["slowest_day_ms"] = slowest;
    // Counted from the game's first day.
    state.counters["slowest_day"] = slowest_day;
    state.counters["goal_day_ms"] = 20;
}
BENCHMARK(BM_CrowdedLinesSlowestDay)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
