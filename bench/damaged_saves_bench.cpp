// The example game of the test installation with one field of every car set
// to a value no game writes, run for 30 game days a day at a time: no value
// may make a day take long or the game's objects grow with it. Counted: the
// slowest day and the mean day in milliseconds, and the most heap the 30
// days held at once beyond what the loaded game held (`peak_MB`).
//
// `emission_stamp/V`: every car's `last_emission` is V (a stamp just below 0
// once emitted once an interval from minute 0 to the clock). `no_train`:
// every car names a train that does not exist (the load refuses such a
// file; the World is built from it directly, as the simulation must still
// step it without spinning).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "formats/map/map.hpp"
#include "heap_count.hpp"
#include "sim/core/records.hpp"
#include "sim/saves/saved_game.hpp"
#include "sim/tick/clock.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/world/world.hpp"
#include "support/install/synthetic_install.hpp"

namespace {

using namespace kelbo;

constexpr int DAYS = 30;

void run_days(benchmark::State& state, sim::World& world) {
    double slowest = 0, total = 0;
    const bench::HeapWindow heap;
    for (int day = 0; day < DAYS; ++day) {
        const auto start = std::chrono::steady_clock::now();
        world.advance(sim::MINUTES_PER_DAY);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        slowest = std::max(slowest, ms);
        total += ms;
    }
    state.counters["slowest_day_ms"] = slowest;
    state.counters["mean_day_ms"] = total / DAYS;
    state.counters["peak_MB"] = static_cast<double>(heap.peak()) / 1e6;
}

void BM_DamagedSaveEmissionStamp(benchmark::State& state) {
    const auto stamp = static_cast<std::int32_t>(state.range(0));
    const formats::Bytes file =
        support::synthetic_save_with_cars([&](sim::RecordSpan<sim::CarRecord> c, std::size_t) {
            c.set(sim::CarRecord::last_emission, stamp);
        });
    for (auto _ : state) {
        auto world = sim::load_saved_game(file, support::synthetic_tables(), 1);
        if (!world) {
            state.SkipWithError(world.error().message().c_str());
            return;
        }
        run_days(state, *world);
    }
}
BENCHMARK(BM_DamagedSaveEmissionStamp)
    ->Arg(-1)
    ->Arg(-1000)
    ->Arg(INT32_MAX)
    ->Arg(INT32_MIN)
    ->Arg(65536)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_DamagedSaveNoTrain(benchmark::State& state) {
    const formats::Bytes file = support::synthetic_save_with_cars(
        [](sim::RecordSpan<sim::CarRecord> c, std::size_t) { c.set(sim::CarRecord::train, 999); });
    const auto map = formats::Map::parse(file);
    if (!map) {
        state.SkipWithError(map.error().message().c_str());
        return;
    }
    for (auto _ : state) {
        sim::World world = sim::World::from_loaded(*map, support::synthetic_tables(), 1);
        run_days(state, world);
    }
}
BENCHMARK(BM_DamagedSaveNoTrain)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
