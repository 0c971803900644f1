// Trains on a 512 x 512 map: 40 chamfered rectangular loops of single track,
// six stations on each and five trains of five cars per loop (200 trains),
// each train calling at every other station, so that the way forward is
// always the shorter one and the trains follow each other round. Measured:
// `World::advance` over one game day and one game month, a game month of
// the same network five times over (1,000 trains on a 1280 x 1280 map), and
// one path search of a third of a loop; the month also with every search
// made afresh instead of taking the way a search found before. Game days per wall second are
// reported as a counter beside the goal of 4,000, with the path search's
// share of a run: the wall time the measured runs spent in their searches
// (the Sim times its searches itself) over the runs' wall time.
//
// A car move is a car entering the next slot of its route, counted by the
// bench from the cars' route slots before and after each train step of an
// untimed run; `ns_per_car_move` is the measured wall time over them. For
// instructions per car move, run one iteration under callgrind with the
// collection limited to `counted_month` (one month of the untimed run):
//   valgrind --tool=callgrind
//     --toggle-collect='*::counted_month(kelbo::sim::World&, int)'
//     bench_train_bench --benchmark_filter=BM_TrainsMonth/ --benchmark_min_time=0
// and divide its total by `car_moves`. The pattern names the function whole:
// a bare `*counted_month*` also matches the lambda inside it, whose entry
// toggles the collection off again for the train steps themselves. The
// filter ends in `/`: the case's name is `BM_TrainsMonth/real_time`.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "formats/map/map.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/tick/advance.hpp"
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
// Five times the loops: 10 x 20 of them, 1,000 trains.
constexpr std::uint32_t LARGE_SIDE = 1280;

sim::World running_world(std::uint32_t side, std::int32_t cols, std::int32_t rows) {
    sim::World w = sim::World::build(loops::loop_network(support::empty_map(side), cols, rows),
                                     loops::loop_tables(), 12345, 6789);
    w.advance(1440);
    return w;
}

// The world after its first day: every train placed and under way.
const sim::World& running() {
    static const sim::World w = running_world(TRAIN_SIDE, 4, 10);
    return w;
}
// The same world whose searches never take a remembered way.
const sim::World& running_afresh() {
    static const sim::World w = [] {
        sim::World c = running();
        c.sim->scratch.path_tables.set_reuse(false);
        return c;
    }();
    return w;
}
const sim::World& running_large() {
    static const sim::World w = running_world(LARGE_SIDE, 10, 20);
    return w;
}

// The route slot of every car of a train, head first.
void car_slots(const sim::TrainStepView& v, std::uint64_t train, std::vector<std::int32_t>& out) {
    out.clear();
    const auto t = sim::find_record<TrainRecord>(v.map, train);
    if (!t) return;
    std::int32_t car = t->get(TrainRecord::head_car);
    for (std::size_t guard = 0; car > 0 && guard < 64; ++guard) {
        const auto c = sim::find_record<CarRecord>(v.map, car);
        if (!c) break;
        out.push_back(c->get(CarRecord::marks_tile) != 0 ? c->get(CarRecord::route_index) : -1);
        car = c->get(CarRecord::next_car);
    }
}

// The slots the cars of a train entered between two readings of
// `car_slots`; a car on the map in both counts the ring's slots between.
std::int64_t slots_entered(const std::vector<std::int32_t>& before,
                           const std::vector<std::int32_t>& after) {
    std::int64_t n = 0;
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
        if (before[i] >= 0 && after[i] >= 0)
            n += (after[i] - before[i] + TrainRecord::route_slots) % TrainRecord::route_slots;
    return n;
}

// Advances `w` by `minutes` through the train step, counting the car moves.
[[gnu::noinline]] std::int64_t counted_month(sim::World& w, std::int32_t minutes) {
    std::int64_t moves = 0;
    std::vector<std::int32_t> before, after;
    sim::PassSteps steps = sim::default_pass_steps();
    const auto train_step = steps.train;
    steps.train = [&](sim::TrainStepView& v, std::uint64_t id, std::uint32_t m, std::uint8_t r) {
        car_slots(v, id, before);
        train_step(v, id, m, r);
        car_slots(v, id, after);
        moves += slots_entered(before, after);
    };
    w.advance(minutes, &steps);
    return moves;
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
void advance_bench(benchmark::State& state, const sim::World& base, std::int32_t minutes,
                   std::uint64_t pinned) {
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
    const std::int64_t car_moves = counted_month(w, minutes);
    state.counters["car_moves"] = static_cast<double>(car_moves);
    if (car_moves > 0 && state.iterations() > 0)
        state.counters["ns_per_car_move"] = run_seconds * 1e9 /
                                            static_cast<double>(state.iterations()) /
                                            static_cast<double>(car_moves);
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
    // Counted by the copy's own tables, which start at 0.
    state.counters["path_reuses"] =
        static_cast<double>(sim::path_ways_reused(w.sim->scratch.path_tables));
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
    advance_bench(state, running(), sim::MINUTES_PER_DAY, 0xf244e453d76cd67b);
}
BENCHMARK(BM_TrainsDay)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TrainsMonth(benchmark::State& state) {
    advance_bench(state, running(), sim::MINUTES_PER_MONTH, 0xcc921d0acd9a25f2);
}
BENCHMARK(BM_TrainsMonth)->Unit(benchmark::kMillisecond)->UseRealTime();

// The month with every search made afresh, as before the searches kept the
// ways they found: the same pinned state, and the time the reuse saves.
void BM_TrainsMonthSearchingAfresh(benchmark::State& state) {
    advance_bench(state, running_afresh(), sim::MINUTES_PER_MONTH, 0xcc921d0acd9a25f2);
}
BENCHMARK(BM_TrainsMonthSearchingAfresh)->Unit(benchmark::kMillisecond)->UseRealTime();

// The goal: a month of 1,000 moving trains within a quarter of a core at
// 40 game days a second, 175 ms.
void BM_ThousandTrainsMonth(benchmark::State& state) {
    advance_bench(state, running_large(), sim::MINUTES_PER_MONTH, 0xfc0aac1555767ac6);
    state.counters["goal_ms"] = 175;
}
BENCHMARK(BM_ThousandTrainsMonth)->Unit(benchmark::kMillisecond)->UseRealTime();

// One search of a third of a loop for a train whose route was freed.
void BM_PathSearchThirdOfALoop(benchmark::State& state) {
    sim::World w = running();
    w.with_sim([&](sim::Sim& s, sim::World& world) {
        sim::TrainStepView v = sim::TrainStepView::open(s, world, world.clock);
        // Each search made in full, not the way the one before found.
        v.scratch.path_tables.set_reuse(false);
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
