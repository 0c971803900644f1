// The cost of the choice probe: a whole copy of the World taken before each
// step while a single-player scenario has choice rules, on a 512 x 512 map.

#include <benchmark/benchmark.h>

#include "formats/map/map.hpp"
#include "sim/core/pool.hpp"
#include "sim/tick/clock.hpp"
#include "sim/world/world.hpp"

namespace {

using namespace kelbo;

formats::Map large_map(bool choice_rule) {
    formats::Map m;
    m.version = formats::MAP_VERSION_2348;
    m.layout = formats::LAYOUT_2348;
    m.width = 512;
    m.height = 512;
    m.tiles.resize(std::size_t{512} * 512);
    m.elevation.resize(std::size_t{513} * 513);
    m.header.resize(m.layout.header_len());
    m.state.resize(m.layout.state_len);
    m.trailer.resize(formats::TRAILER_LEN);
    // A few hundred records in the busier pools, as a game in progress has.
    const std::pair<formats::MapPool, int> filled[] = {
        {formats::MapPool::Stations, 100}, {formats::MapPool::Persons, 40},
        {formats::MapPool::Companies, 16}, {formats::MapPool::Pool70, 600},
        {formats::MapPool::Objects, 400},  {formats::MapPool::TrackPieces, 2000},
        {formats::MapPool::Trains, 100},   {formats::MapPool::Places, 60},
    };
    for (auto& p : m.pools) {
        p.record_size = 256;
        p.grow_step = 64;
    }
    for (auto [pool, n] : filled)
        for (int i = 0; i < n; ++i)
            (void)sim::pool_alloc(m, pool, formats::Bytes(m.pool(pool).record_size, 1));
    if (choice_rule) {
        formats::Rule r;
        r.fixed.resize(866);
        formats::store_le<std::int32_t>(r.fixed, 96, 2);
        m.rules.push_back(r);
    }
    sim::write_date_copies(m, 1850 * sim::MINUTES_PER_YEAR);
    return m;
}

void BM_ProbeCopy(benchmark::State& state) {
    sim::World w = sim::World::from_loaded(large_map(true), nullptr, 1);
    for (auto _ : state) {
        sim::World copy = w;
        benchmark::DoNotOptimize(copy.sim.get());
    }
}
BENCHMARK(BM_ProbeCopy)->Unit(benchmark::kMicrosecond);

// One frame step of 320 minutes, with and without the probe.
void BM_Tick(benchmark::State& state) {
    const bool probing = state.range(0) != 0;
    sim::World w = sim::World::from_loaded(large_map(probing), nullptr, 1);
    w.choice_rules = true;
    for (auto _ : state)
        w.tick(320);
}
BENCHMARK(BM_Tick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
