// A whole game year of the schedule (every week end, the twelve month ends
// and the year end) on a busy map: companies and persons in their rosters,
// industries with stations, track, reported as game years per wall second.

#include <benchmark/benchmark.h>

#include <memory>

#include "sim/cargo/station_record.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/tick/clock.hpp"
#include "sim/track/track_record.hpp"
#include "sim/world/world.hpp"
#include "support/empty_map.hpp"

namespace {

using namespace kelbo;
using namespace kelbo::sim;

// Builds one populated world by hand and times how long it takes to advance by a year. Records go
// into the map's pools first, then the state block lists the persons and companies by id, and
// World::build turns the finished map into a world. Each timed pass advances its own copy of that
// world, so every pass covers the same year from the same start.
constexpr std::int32_t COMPANIES = 16;
constexpr std::int32_t PERSONS = 32;
constexpr std::int32_t INDUSTRIES = 1000;
constexpr std::int32_t STATIONS = 200;
constexpr std::int32_t TRACK = 4000;

// Adds one zero-filled record to the layout's pool and returns its id. The result is dereferenced
// unchecked, so the allocation must succeed.
template <typename Layout>
std::int32_t add(formats::Map& m) {
    return static_cast<std::int32_t>(*pool_alloc(m, Layout::pool, formats::Bytes(Layout::size, 0)));
}

World busy_world() {
    formats::Map m = support::empty_map(256);
    // The record sizes are set before the first add, so that each pool's size agrees with the
    // Layout::size bytes that add hands over.
    m.pool(CompanyRecord::pool).record_size = CompanyRecord::size;
    m.pool(PersonRecord::pool).record_size = PersonRecord::size;
    m.pool(StationRecord::pool).record_size = StationRecord::size;
    m.pool(IndustryRecord::pool).record_size = IndustryRecord::size;
    m.pool(TrackRecord::pool).record_size = TrackRecord::size;
    m.pool(TerritoryRecord::pool).record_size = TerritoryRecord::size;
    auto state = state_block(m);
    for (std::int32_t k = 0; k < PERSONS; ++k) {
        const std::int32_t p = add<PersonRecord>(m);
        auto rec = *find_record_mut<PersonRecord>(m, p);
        rec.set(PersonRecord::person_id, static_cast<std::uint32_t>(p));
        rec.set(PersonRecord::exists, 1);
        rec.set(PersonRecord::cash, 100000.0);
        // The roster slot takes the id that add returned, and person_count below must equal the
        // number of slots filled.
        state.set(formats::StateBlock::person_ids[static_cast<std::size_t>(k)],
                  static_cast<std::uint16_t>(p));
    }
    state.set(formats::StateBlock::person_count, PERSONS);
    for (std::int32_t k = 0; k < COMPANIES; ++k) {
        const std::int32_t c = add<CompanyRecord>(m);
        auto rec = *find_record_mut<CompanyRecord>(m, c);
        rec.set(CompanyRecord::company_id, c);
        rec.set(CompanyRecord::active, 1);
        rec.set(CompanyRecord::shares, 100000);
        rec.set(CompanyRecord::stored_price, 20.0f);
        rec.set(CompanyRecord::founding_price, 20.0f);
        rec.set(CompanyRecord::founding_year, 1845);
        // Written as a number, not as an id kept from the loop above, so it names those persons
        // only while pool ids count up from 1.
        rec.set(CompanyRecord::chairman, 1 + k);
        rec.set(CompanyRecord::ledger(0, 0), 250000.0 * (k + 1));
        state.set(formats::StateBlock::company_ids[static_cast<std::size_t>(k)],
                  static_cast<std::uint16_t>(c));
    }
    state.set(formats::StateBlock::company_count, COMPANIES);
    state.set(formats::StateBlock::share_price_factor, 1.0f);
    state.set(formats::StateBlock::board_actions, 1);
    for (std::int32_t k = 0; k < INDUSTRIES; ++k) {
        const std::int32_t b = add<IndustryRecord>(m);
        auto rec = *find_record_mut<IndustryRecord>(m, b);
        rec.set(IndustryRecord::industry_type, static_cast<std::uint8_t>(1 + k % 20));
        // Every third industry has a company owner and the rest have 0: k = 3 gives owner 4, and k
        // = 48 comes round to owner 1.
        rec.set(IndustryRecord::owner,
                static_cast<std::int16_t>(k % 3 == 0 ? 1 + k % COMPANIES : 0));
    }
    for (std::int32_t k = 0; k < STATIONS; ++k) {
        const std::int32_t s = add<StationRecord>(m);
        auto rec = *find_record_mut<StationRecord>(m, s);
        rec.set(StationRecord::owner, 1 + k % COMPANIES);
        // 32 is a multiple of 16, so all stations of a territory share an owner: k = 5 and k = 37
        // both give territory 5 and owner 6.
        rec.set(StationRecord::territory, k % 32);
    }
    for (std::int32_t k = 0; k < TRACK; ++k)
        add<TrackRecord>(m);
    const std::int32_t start = 1850 * MINUTES_PER_YEAR;
    // The map's date copies and the world's clock are set from the same start and must agree.
    write_date_copies(m, start);
    World w = World::build(m, std::make_shared<const formats::ExeTables>(), 1, 2);
    w.clock = start;
    return w;
}

void BM_GameYear(benchmark::State& st) {
    const World base = busy_world();
    for (auto _ : st) {
        st.PauseTiming();
        // The copy is made with the timer paused, but w is destroyed at the end of the pass with
        // the timer running, so that cost is counted.
        World w = base;
        st.ResumeTiming();
        w.advance(MINUTES_PER_YEAR);
        benchmark::DoNotOptimize(w.clock);
    }
    // One pass is one game year, so passes divided by elapsed time gives years per second;
    // UseRealTime below makes that wall time instead of CPU time.
    st.counters["game_years_per_s"] =
        benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GameYear)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
