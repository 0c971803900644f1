// The year end's schedule, its theft level, the engine benchmark and the
// industries' yearly accounts.

#include "sim/yearend/year.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "finance_fixture.hpp"
#include "sim/core/rng.hpp"
#include "sim/finance/company_finance.hpp"
#include "sim/industries/industry_production.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/tick/events.hpp"
#include "sim/industries/industry_year.hpp"
#include "sim/track/track_record.hpp"

namespace kelbo::sim {
namespace {

using formats::HeaderBlock;
using formats::StateBlock;
using testing::FinanceGame;

// One minute before 1910 begins, so the single minute that the year end adds moves the clock into
// the new year.
constexpr std::int32_t LAST_MINUTE_1909 = 1910 * MINUTES_PER_YEAR - 1;

// Records the kinds the year end asks the rule engine about, in order, and hands each scenario
// state back unchanged.
struct Fired {
    std::vector<std::uint8_t> kinds;
    RuleEngine engine() {
        // The lambda keeps a pointer to this object, so the Fired must outlive the engine made
        // from it and must not be moved meanwhile.
        return [this](std::uint8_t kind, ScenarioContext c, std::uint32_t&) {
            kinds.push_back(kind);
            return std::optional<ScenarioState>(std::move(c.state));
        };
    }
};

// Returns copies of the notices whose first byte is the given kind, in the order they were posted.
std::vector<Notice> notices_of_kind(const Sim& sim, std::uint8_t kind) {
    std::vector<Notice> out;
    for (const Notice& n : sim.notices)
        if (n.bytes[0] == kind) out.push_back(n);
    return out;
}

// Runs the whole year end once with town growth and once without. The rules, the clock and the
// yearly steps must come out the same; only the town step and the notice of the new year depend on
// the header flag.
TEST(YearEnd, TheYear1909ClosesIntoTheYear1910) {
    for (const bool quiet : {false, true}) {
        FinanceGame g(LAST_MINUTE_1909);
        g.map().rules.push_back(testing::make_rule(0));
        if (quiet) header_block(g.map()).set(HeaderBlock::no_town_growth, 1);
        // Track wear and two territories, one too short for its counter.
        const auto piece = testing::add_record(g.map(), TrackRecord::pool);
        // The record is brought to its full length first, so that this year's traffic and last
        // year's both lie inside it.
        pool_get_mut(g.map().pool(TrackRecord::pool), piece)->resize(TrackRecord::size);
        find_record_mut<TrackRecord>(g.map(), piece)->set(TrackRecord::traffic_b, 7.5f);
        std::vector<std::uint64_t> territories;
        // The counter takes bytes 82 and 83. A record of 83 bytes holds only half of it and must
        // be left alone; one of 84 bytes just holds it.
        for (const std::size_t len : {83, 84}) {
            territories.push_back(testing::add_record(g.map(), TerritoryRecord::pool));
            // The fill value is not zero, so a cleared byte can be told from an untouched one.
            pool_get_mut(g.map().pool(TerritoryRecord::pool), territories.back())
                ->assign(len, 0xAB);
        }
        Fired fired;
        sim_year_end(g.sim(), g.world, fired.engine());

        // The order matters as well as the set: kind 1 comes first, then kind 7, the one that
        // supplies the status text of the history record, and kind 0 last.
        EXPECT_EQ(fired.kinds, (std::vector<std::uint8_t>{1, 7, 0})) << quiet;
        EXPECT_EQ(g.world.clock, 1910 * MINUTES_PER_YEAR);
        // The year is kept in several places, the state block's year and minutes and the map's own
        // year, and all must agree with the new clock.
        EXPECT_EQ(g.state().get(StateBlock::year), 1910);
        EXPECT_EQ(g.state().get(StateBlock::game_minutes), 1910 * MINUTES_PER_YEAR);
        EXPECT_EQ(g.map().year, 1910);
        const auto texts = notices_of_kind(g.sim(), 1);
        if (quiet) {
            EXPECT_TRUE(texts.empty());
            EXPECT_EQ(g.sim().step_counters.count("town_year_step"), 0u);
        } else {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(formats::load_le<std::uint16_t>(texts[0].bytes, 2), 417);
            // The notice names the year that begins, not the one that closes, so it must be built
            // after the year has moved on.
            EXPECT_EQ(formats::load_le<std::int32_t>(texts[0].bytes, 4), 1910);
            EXPECT_EQ(g.sim().step_counters.count("town_year_step"), 1u);
        }
        const auto track = find_record<TrackRecord>(g.map(), piece);
        // The year's traffic moves to the last-year field before it is cleared; in the other order
        // the 7.5 would be lost.
        EXPECT_EQ(track->get(TrackRecord::traffic_b), 0.0f);
        EXPECT_EQ(track->get(TrackRecord::traffic_b_last_year), 7.5f);
        const auto& pool = g.map().pool(TerritoryRecord::pool);
        EXPECT_EQ((*pool_get(pool, territories[0]))[82], 0xAB);
        EXPECT_EQ((*pool_get(pool, territories[1]))[82], 0);
        EXPECT_EQ((*pool_get(pool, territories[1]))[83], 0);
        for (const char* step :
             {"sim_year_end", "year_ai_pick_engine", "history_snapshot", "territory_year_step",
              "track_piece_wear_rotation", "year_theft_pct", "sim_week_end"})
            EXPECT_EQ(g.sim().step_counters.count(step), 1u) << step;
    }
}

// The level only rises towards the robbery level and never falls back: 60 stays 60 against 50. The
// rises fit a twentieth of the gap, at least 1: a gap of 100 adds 5, while gaps of 10 and 2 add 1
// each.
TEST(YearEnd, TheTheftLevelClosesOnTheRobberyLevel) {
    struct Case {
        std::int16_t level;
        std::uint32_t robbery;
        std::int16_t after;
    };
    for (const Case c :
         {Case{0, 10, 1}, Case{0, 100, 5}, Case{98, 100, 99}, Case{50, 50, 50}, Case{60, 50, 60}}) {
        FinanceGame g(LAST_MINUTE_1909);
        g.state().set(StateBlock::robbery_level_now, c.level);
        g.state().set(StateBlock::robbery_level, c.robbery);
        // A yearly counter set to a value other than zero, to show that the year end clears it in
        // every case.
        g.state().set(StateBlock::loads_this_year, 9);
        sim_year_end(g.sim(), g.world);
        EXPECT_EQ(g.state().get(StateBlock::robbery_level_now), c.after) << c.robbery;
        EXPECT_EQ(g.state().get(StateBlock::loads_this_year), 0u);
    }
}

// Engine 0 alone can be a candidate: its car row is row 1, every other
// engine's the empty row 0.
struct YearEngineCase {
    // A positive modifier makes the engine a candidate even when it is not offered and its years
    // do not fit; a negative one keeps it out until pass 2.
    std::int16_t modifier;
    std::uint8_t kind;
    bool offered;  // row flag and the map's engine flag
    std::int16_t first_year, last_year;
    // The engine's top speed. A quarter of it is the benchmark, held between 4 and 200: 100 gives
    // 25, 12 gives 3 and is raised to 4, 1000 gives 250 and is lowered to 200.
    std::int32_t figure;
    std::uint8_t benchmark;
    // The number of random draws expected. A draw is made even for a single candidate, and none
    // when no pass finds one; the pick then falls back to engine 0, so the benchmark is still 25.
    std::uint32_t draws;
};

TEST(EngineBenchmark, CandidatesDrawsAndClamp) {
    const std::int32_t Y = 1850;
    const YearEngineCase cases[] = {
        {0, 0, true, 1840, 1900, 100, 25, 1},    // on offer: one draw in pass 0
        {0, 0, true, 1840, 1900, 12, 4, 1},      // 3 stored as 4
        {0, 0, true, 1840, 1900, 1000, 200, 1},  // 250 stored as 200
        {5, 0, false, 1900, 1800, 100, 25, 1},   // a positive modifier always counts
        {-5, 0, true, 1840, 1900, 100, 25, 1},   // negative: pass 2 only
        {-5, 0, true, 1851, 1900, 100, 25, 0},   // ... inside its years: none, engine 0
        {0, 2, true, 1840, 1900, 100, 25, 1},    // kind 2: left out of pass 0 only
        {0, 0, false, 1840, 1900, 100, 25, 1},   // not offered: pass 2
        {0, 0, true, Y, 1900, 100, 25, 1},       // first year in June or later
    };
    for (const YearEngineCase& c : cases) {
        test::DataImageBuilder image;
        const std::uint32_t row = formats::engine_row_va(0);
        image.set_u8(row + formats::ENGINE_FLAG, c.offered ? 1 : 0);
        image.set_u8(row + formats::ENGINE_CLASS, c.kind);
        // Links engine 0 to car row 1. The years of service are read from that car row, not from
        // the engine's own row.
        image.set_u8(row + formats::ENGINE_FIRST_CAR, 1);
        image.set_i32(row + formats::ENGINE_TOP_SPEED, c.figure);
        image.set_i16(formats::car_row_va(1) + formats::CAR_FIRST_YEAR, c.first_year);
        image.set_i16(formats::car_row_va(1) + formats::CAR_LAST_YEAR, c.last_year);
        formats::ExeTables tables = testing::finance_tables();
        tables.data_image = image.image();
        FinanceGame g(Y * MINUTES_PER_YEAR + 11 * MINUTES_PER_MONTH, std::move(tables));
        g.state().set(StateBlock::modifiers[127], c.modifier);
        g.state().set(StateBlock::engine_allowed[0], c.offered ? 1 : 0);
        g.world.seed_word = 42;
        // A second seed is stepped as often as draws are expected. Equal seeds at the end prove
        // the number of draws, which the benchmark alone cannot show, since engine 0 is the result
        // either way.
        std::uint32_t expected_seed = 42;
        for (std::uint32_t k = 0; k < c.draws; ++k)
            GameRng::step(expected_seed);
        year_ai_pick_engine(g.sim(), g.world);
        EXPECT_EQ(g.state().get(StateBlock::engine_benchmark), c.benchmark) << c.figure;
        EXPECT_EQ(g.world.seed_word, expected_seed) << c.modifier << " " << int(c.kind);
    }
}

// The one company averages 1000 / 10 = 100. Dividing by both slots and halving gives 25; leaving
// out the empty slot would give 50.
TEST(EngineBenchmark, TheCompaniesAverageCountsEverySlot) {
    FinanceGame g;
    const std::int32_t c = g.add_company(1000, 10.0f);
    g.company(c).set(CompanyRecord::speed_count_this_year, 10);
    g.company(c).set(CompanyRecord::speed_sum_this_year, 1000);
    g.state().set(StateBlock::company_ids[1], 0);  // an empty slot still counts
    g.state().set(StateBlock::company_count, 2);
    year_ai_pick_engine(g.sim(), g.world);
    EXPECT_EQ(g.state().get(StateBlock::engine_benchmark), 25);  // (100 / 2) / 2
}

TEST(IndustryYear, AComputerOwnersBoardSmoothsThePercent) {
    // Previous ratios that give percents below and above 100.
    for (const float previous : {0.137f, 0.5f, 1.6f}) {
        for (const bool human : {true, false}) {
            FinanceGame g;
            const std::int32_t chairman = g.add_person(0.0, human);
            const std::int32_t owner = g.add_company(1000, 10.0f, chairman);
            g.map().pool(IndustryRecord::pool).record_size = IndustryRecord::size;
            const auto b =
                static_cast<std::int32_t>(testing::add_record(g.map(), IndustryRecord::pool));
            auto rec = *find_record_mut<IndustryRecord>(g.map(), b);
            rec.set(IndustryRecord::industry_type, 3);
            rec.set(IndustryRecord::owner, static_cast<std::int16_t>(owner));
            rec.set(IndustryRecord::price_paid, 100000);
            rec.set(IndustryRecord::profit_ratio, previous);

            // The unsmoothed percent comes from the same function with the same inputs, so the
            // test checks what the owner's chairman changes and not the ratio formula.
            IndustryYearInput in;
            in.year = 1850;
            in.previous = previous;
            in.value = 100000;
            const std::int32_t q = industry_year_ratio(in).percent;
            // A computer chairman's percent is drawn halfway to 100 when below it, 80 becoming 90,
            // and raised by 5 otherwise, 120 becoming 125. A human chairman's stays as it is.
            const std::int32_t want = human ? q : q < 100 ? q / 2 + 50 : q + 5;
            industry_year_step(g.sim(), g.world);

            const auto after = *find_record<IndustryRecord>(g.map(), b);
            EXPECT_EQ(after.get(IndustryRecord::profitability), want) << previous << human;
            // A quarter of the value times the distance from 100 percent: at 90 that is -0.10 *
            // 100000 * 0.25 = -2500, at 80 it is -5000.
            const std::int32_t profit =
                static_cast<std::int32_t>(std::trunc((want - 100) * 0.01 * 100000 * 0.25));
            // The record keeps whole thousands, cut towards zero, so -2500 is stored as -2, while
            // the owner's ledger and cash take the full amount.
            EXPECT_EQ(after.get(IndustryRecord::profit_k), profit / 1000);
            EXPECT_EQ(g.company(owner).get(CompanyRecord::ledger(0, CAT_INDUSTRY_PROFITS)), profit);
            EXPECT_EQ(g.company(owner).get(CompanyRecord::balance[0]), profit);
            if (previous == 0.137f) {
                // Fixed numbers for one ratio keep the test from passing merely because
                // industry_year_ratio and the step went wrong together.
                EXPECT_EQ(want, human ? 80 : 90);
            }
        }
    }
}

TEST(IndustryYear, ABuildingTypePastThePriceTableIsWorthNothing) {
    // Every word of the data image reads non-zero, prices included.
    test::DataImageBuilder image;
    // The image is filled with ones so that a price read from beyond the table would be non-zero
    // and would show up as a profit or loss.
    image.set_bytes(formats::DATA_IMAGE_BASE,
                    formats::Bytes(formats::DATA_IMAGE_SIZE, std::uint8_t{1}));
    formats::ExeTables tables = testing::finance_tables();
    tables.data_image = image.image();
    // Type 10 still has a price in the table; type 200 lies past its end and must count as worth
    // 0.
    for (const std::uint8_t type : {std::uint8_t{10}, std::uint8_t{200}}) {
        FinanceGame g(testing::YEAR_1850, tables);
        g.map().pool(IndustryRecord::pool).record_size = IndustryRecord::size;
        const auto b =
            static_cast<std::int32_t>(testing::add_record(g.map(), IndustryRecord::pool));
        auto rec = *find_record_mut<IndustryRecord>(g.map(), b);
        rec.set(IndustryRecord::industry_type, 3);
        rec.set(IndustryRecord::building_type, type);
        // At 80 percent anything with a price makes a loss, so a negative profit_k proves that a
        // price was found, and 0 that there was none.
        rec.set(IndustryRecord::profit_ratio, 0.137f);  // percent 80
        industry_year_step(g.sim(), g.world);
        const std::int16_t k =
            find_record<IndustryRecord>(g.map(), b)->get(IndustryRecord::profit_k);
        if (type == 200) {
            EXPECT_EQ(k, 0);
        } else {
            EXPECT_LT(k, 0);
        }
    }
}

// Both yearly passes skip a destroyed industry: its lots stay at 4, and neither step is recorded,
// which means the counters are touched only for industries that are really handled.
TEST(IndustryYear, ADestroyedIndustryIsNeitherAccountedNorReset) {
    FinanceGame g;
    g.map().pool(IndustryRecord::pool).record_size = IndustryRecord::size;
    const auto b = static_cast<std::int32_t>(testing::add_record(g.map(), IndustryRecord::pool));
    auto rec = *find_record_mut<IndustryRecord>(g.map(), b);
    rec.set(IndustryRecord::industry_type, 3);
    rec.set(IndustryRecord::destroyed, 1);
    rec.set(IndustryRecord::lots_received, 4);
    industry_year_step(g.sim(), g.world);
    industry_year_reset(g.sim(), g.world);
    EXPECT_EQ(find_record<IndustryRecord>(g.map(), b)->get(IndustryRecord::lots_received), 4);
    EXPECT_EQ(g.sim().step_counters.count("industry_year_step"), 0u);
    EXPECT_EQ(g.sim().step_counters.count("industry_year_reset"), 0u);
}

}  // namespace
}  // namespace kelbo::sim
