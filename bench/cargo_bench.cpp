// The cargo work of one game month on a 512 x 512 map with 100 towns (eight
// houses each), 1,000 industries and 200 stations: four week ends (every
// industry's pile recount and production with the output announced to its
// stations, and every station's supply and demand) and the month end's
// recompute of every station.

#include <benchmark/benchmark.h>

#include <memory>

#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "formats/map/map_blocks.hpp"
#include "sim/cargo/link_create.hpp"
#include "sim/cargo/lot_record.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/tick/clock.hpp"
#include "sim/tick/week.hpp"
#include "sim/trainstep/stops/supply.hpp"
#include "sim/world/world.hpp"
#include "support/busy_world.hpp"
#include "support/data_image_builder.hpp"
#include "support/empty_map.hpp"

namespace {

using namespace kelbo;
using formats::MapPool;
using sim::IndustryRecord;
using sim::StationRecord;

// Builds a synthetic world once, then times a month of cargo work on a fresh copy of it in each
// iteration. Tables and map are made first and joined into a World whose clock stands at START.
// The timed part sets the clock to each week's end and calls the week-end step directly, so no
// trains or days are simulated in between. The station recompute comes last and works on the state
// the four weeks left behind.
constexpr std::uint32_t CARGO_SIDE = 512;
constexpr int TOWNS = 100;
constexpr int HOUSES = 8;
constexpr int INDUSTRIES = 1000;
constexpr int STATIONS = 200;
constexpr std::uint8_t HOUSE = 18;
constexpr std::int32_t START = 1900 * sim::MINUTES_PER_YEAR;

std::shared_ptr<formats::ExeTables> bench_tables() {
    test::DataImageBuilder data;
    data.set_f64(formats::DATA_IMAGE_BASE + 200, 0.5);
    data.set_f32(formats::DATA_IMAGE_BASE + 9652, 2.0f);
    // One row per cargo, 33 bytes apart: row 0 has its fields at 46277, 46279 and 46281, row 1 at
    // 46310, 46312 and 46314. The 44 rows match the 44 option flags that bench_map switches on.
    for (std::uint32_t k = 0; k < 44; ++k) {
        data.set_i16(formats::DATA_IMAGE_BASE + 46277 + 33 * k, 2000);
        data.set_i16(formats::DATA_IMAGE_BASE + 46279 + 33 * k, 2000);
        data.set_f32(formats::DATA_IMAGE_BASE + 46281 + 33 * k, 1.0f);
    }
    auto t = std::make_shared<formats::ExeTables>();
    t->data_image = data.image();
    t->economy_factors.fill(1.0f);
    return t;
}

formats::Map bench_map() {
    formats::Map m = support::empty_map(CARGO_SIDE);
    // Record sizes are set before the first allocation. The 160 here must stay equal to the length
    // of the zeroed record that the building lambda allocates.
    m.pool(MapPool::Objects).record_size = 160;
    m.pool(MapPool::Stations).record_size = StationRecord::size;
    m.pool(MapPool::Pool58).record_size = 14;
    m.pool(sim::LotRecord::pool).record_size = sim::LotRecord::size;
    for (std::size_t c = 0; c < 44; ++c)
        m.state[formats::StateBlock::option_flags[c].at] = 1;
    // Stations are allocated before any building, because the links below name them by the ids 1
    // to 200.
    for (int s = 0; s < STATIONS; ++s)
        (void)sim::pool_alloc(m, MapPool::Stations, formats::Bytes(StationRecord::size, 0));
    auto building = [&](std::uint8_t type) {
        const auto b = static_cast<std::uint16_t>(
            *sim::pool_alloc(m, MapPool::Objects, formats::Bytes(160, 0)));
        sim::find_record_mut<IndustryRecord>(m, b)->set(IndustryRecord::industry_type, type);
        return b;
    };
    // With 100 towns and 200 stations the remainder never wraps: town 0 links its eight houses to
    // station 1, town 99 to station 100. Stations 101 to 200 get industries only.
    for (int t = 0; t < TOWNS; ++t)
        for (int h = 0; h < HOUSES; ++h)
            (void)sim::link_create(m, building(HOUSE), 1 + t % STATIONS, 1);
    // Types cycle through 1 to 4, and each station gets five links of either kind. Industry 0 is
    // linked to stations 1 and 4, industry 199 to stations 200 and 197. The two never coincide,
    // since i and 7i + 3 always differ in parity.
    for (int i = 0; i < INDUSTRIES; ++i) {
        const std::uint16_t b = building(static_cast<std::uint8_t>(1 + i % 4));
        // Caught up to the start, as in a running game.
        for (std::size_t k = 0; k < 4; ++k)
            sim::find_record_mut<IndustryRecord>(m, b)->set(IndustryRecord::slot_dates[k], START);
        (void)sim::link_create(m, b, 1 + i % STATIONS, 2);
        (void)sim::link_create(m, b, 1 + (i * 7 + 3) % STATIONS, 3);
    }
    sim::write_date_copies(m, START);
    m.game_minutes = START;
    return m;
}

void BM_CargoMonth(benchmark::State& state) {
    const sim::World base = sim::World::build(bench_map(), bench_tables(), 12345, 6789);
    for (auto _ : state) {
        state.PauseTiming();
        sim::World w = base;
        state.ResumeTiming();
        w.with_sim([&](sim::Sim& s, sim::World& world) {
            support::busy_industry_rows(s);
            for (int week = 1; week <= 4; ++week) {
                // Week 1 ends at START plus 7 days, week 4 at START plus 28. The clock has to be
                // moved before the call, which reads its time from the world.
                world.clock = START + week * 7 * sim::MINUTES_PER_DAY;
                sim::sim_week_end(s, world);
            }
            // Opened only after the last week end, so the view carries the clock of day 28.
            sim::TrainStepView v = sim::TrainStepView::open(s, world, world.clock);
            for (const std::int32_t st : sim::pool_ids_i32(v.map, StationRecord::pool))
                sim::station_recompute_supply_demand(v, st);
            v.close(s);
        });
        benchmark::DoNotOptimize(w.clock);
    }
}
BENCHMARK(BM_CargoMonth)->Unit(benchmark::kMillisecond);

}  // namespace
