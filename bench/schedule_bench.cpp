// The calendar on a busy game: 512 x 512, 32 companies each chaired by its
// own person, 100 towns, 500 industries, 200 stations and 1,000 trains.
// Twelve month ends, each after its four week ends, reported as game
// months per wall second; and a whole game year day by day, as the game
// runs it (the daily steps, the week, month and year ends, the train
// records that stay in the depot), reported as game years per wall second.

#include <benchmark/benchmark.h>

#include "sim/tick/clock.hpp"
#include "sim/tick/month.hpp"
#include "sim/tick/week.hpp"
#include "sim/world/world.hpp"
#include "support/busy_world.hpp"

namespace {

using namespace kelbo;

void BM_TwelveMonths(benchmark::State& state) {
    const support::BusyWorldSize size;
    const sim::World base = support::busy_world(size);
    sim::StepCounters last;
    for (auto _ : state) {
        state.PauseTiming();
        sim::World w = base;
        state.ResumeTiming();
        w.with_sim([&](sim::Sim& s, sim::World& world) {
            for (int month = 0; month < 12; ++month) {
                const std::int32_t first = size.start + month * sim::MINUTES_PER_MONTH;
                for (int week = 1; week <= 4; ++week) {
                    world.clock = first + week * 7 * sim::MINUTES_PER_DAY - 1;
                    sim::sim_week_end(s, world);
                }
                sim::sim_month_end(s, world);
            }
        });
        benchmark::DoNotOptimize(w.clock);
        last = w.sim->step_counters;
    }
    // How busy the year was.
    for (const char* step : {"industry_production_tick", "lot_expiry", "ai_person_trade",
                             "company_month_step", "train_monthly_costs", "town_bonus_message"})
        state.counters[step] = static_cast<double>(last.count(step));
    state.counters["game_months_per_s"] = benchmark::Counter(
        12.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TwelveMonths)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AYearOfDays(benchmark::State& state) {
    const support::BusyWorldSize size;
    const sim::World base = support::busy_world(size);
    for (auto _ : state) {
        state.PauseTiming();
        sim::World w = base;
        state.ResumeTiming();
        w.advance(sim::MINUTES_PER_YEAR);
        benchmark::DoNotOptimize(w.clock);
    }
    state.counters["game_years_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["goal_years_per_s"] = 10;
}
BENCHMARK(BM_AYearOfDays)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
