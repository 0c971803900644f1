// Trains on a 512 x 512 map: 40 chamfered rectangular loops of single track,
// six stations on each and five trains of five cars per loop (200 trains),
// each train calling at every other station, so that the way forward is
// always the shorter one and the trains follow each other round. Measured:
// `World::advance` over one game day and one game month, and one path
// search of a third of a loop. Game days per wall second are reported as a
// counter beside the goal of 4,000, with the path search's share of a run:
// the wall time the measured runs spent in their searches (the Sim times its
// searches itself) over the runs' wall time.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "formats/map/map.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/tick/clock.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trainstep/path.hpp"
#include "sim/trainstep/trainstep_loops.hpp"
#include "sim/world/world.hpp"
#include "support/empty_map.hpp"

namespace {

using namespace kelbo;
using formats::MapPool;
using sim::CarRecord;
using sim::TrainRecord;
namespace loops = test::loops;

constexpr std::uint32_t TRAIN_SIDE = 512;

// The world after its first day: every train placed and under way.
const sim::World& running() {
    static const sim::World w = [] {
        sim::World w = sim::World::build(loops::loop_network(support::empty_map(TRAIN_SIDE), 4, 10),
                                         loops::loop_tables(), 12345, 6789);
        w.advance(1440);
        return w;
    }();
    return w;
}

// Frees train 1's route, as a search from its head car needs.
void free_route(sim::TrainStepView& v) {
    v.write(TrainRecord::route_flag, 1, 0);
    v.write(TrainRecord::route_count, 1, 0);
    v.write(TrainRecord::path_failed, 1, 0);
}

// The state each run must reach, pinned before the train step was tuned for
// speed (and taken again when the searches were first counted, every other
// byte the same, when the world's cars got their full 80 bytes instead of
// 64, and when the loops' tiles got the has-track bit and their trains the
// purchase year and condition of a real train): a faster step that changes
// any byte of the result is wrong.
void advance_bench(benchmark::State& state, std::int32_t minutes, std::uint64_t pinned) {
    const sim::World& base = running();
    const std::uint64_t base_search_ns = base.sim->step_times.total("train_path_search");
    double run_seconds = 0;
    double search_seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sim::World w = base;
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        w.advance(minutes);
        run_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(w.clock);
        search_seconds +=
            static_cast<double>(w.sim->step_times.total("train_path_search") - base_search_ns) *
            1e-9;
    }
    const double days = static_cast<double>(minutes) / sim::MINUTES_PER_DAY;
    state.counters["game_days_per_s"] = benchmark::Counter(
        days * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["goal_days_per_s"] = 4000;
    // How many trains are on the map, and how many of them got anywhere.
    sim::World w = base;
    w.advance(minutes);
    std::int32_t placed = 0, moved = 0;
    for (const std::uint64_t id : sim::pool_ids(base.sim->map.pool(MapPool::Trains))) {
        const auto before = *sim::find_record<TrainRecord>(base.sim->map, id);
        const auto after = *sim::find_record<TrainRecord>(w.sim->map, id);
        placed += after.get(TrainRecord::active) != 0;
        const auto a =
            sim::find_record<CarRecord>(base.sim->map, before.get(TrainRecord::head_car));
        const auto b = sim::find_record<CarRecord>(w.sim->map, after.get(TrainRecord::head_car));
        moved += a && b &&
                 (a->get(CarRecord::tile_x) != b->get(CarRecord::tile_x) ||
                  a->get(CarRecord::tile_y) != b->get(CarRecord::tile_y));
    }
    const std::uint64_t searches = w.sim->step_counters.count("train_path_search") -
                                   base.sim->step_counters.count("train_path_search");
    state.counters["path_searches"] = static_cast<double>(searches);
    if (run_seconds > 0) state.counters["path_share"] = search_seconds / run_seconds;
    const std::uint64_t hash = loops::run_hash(w);
    if (hash != pinned) {
        std::fprintf(stderr, "state after the run: %016llx, pinned %016llx\n",
                     static_cast<unsigned long long>(hash),
                     static_cast<unsigned long long>(pinned));
        state.SkipWithError("the run reached another state than the pinned one");
    }
    state.counters["trains_placed"] = placed;
    state.counters["trains_moved"] = moved;
}

void BM_TrainsDay(benchmark::State& state) {
    advance_bench(state, sim::MINUTES_PER_DAY, 0xf244e453d76cd67b);
}
BENCHMARK(BM_TrainsDay)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TrainsMonth(benchmark::State& state) {
    advance_bench(state, sim::MINUTES_PER_MONTH, 0xcc921d0acd9a25f2);
}
BENCHMARK(BM_TrainsMonth)->Unit(benchmark::kMillisecond)->UseRealTime();

// One search of a third of a loop for a train whose route was freed.
void BM_PathSearchThirdOfALoop(benchmark::State& state) {
    sim::World w = running();
    w.with_sim([&](sim::Sim& s, sim::World& world) {
        sim::TrainStepView v = sim::TrainStepView::open(s, world, world.clock);
        for (auto _ : state) {
            state.PauseTiming();
            free_route(v);
            state.ResumeTiming();
            benchmark::DoNotOptimize(sim::train_path_search(v, 1));
        }
        v.close(s);
    });
}
BENCHMARK(BM_PathSearchThirdOfALoop)->Unit(benchmark::kMicrosecond);

}  // namespace
