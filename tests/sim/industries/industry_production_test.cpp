// Lots made as time passes at an industry's output rates, from its lot
// credit when lots never expire, and the yearly ratio of its deliveries.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "formats/exe/footprint.hpp"
#include "formats/map/map.hpp"
#include "sim/cargo/link_create.hpp"
#include "sim/cargo/lot_record.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry_production.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/tick/week.hpp"
#include "sim/trainstep/mem.hpp"
#include "support/data_image_builder.hpp"
#include "tile_fixture.hpp"

namespace kelbo::sim {
namespace {

using formats::Bytes;
using formats::MapPool;
using B = IndustryRecord;
using L = LotRecord;

// Slot 0 of the fixture's type puts out COAL and slot 1 WOOD, so the cargo of a lot tells which
// slot made it.
constexpr std::uint8_t COAL = 3;
constexpr std::uint8_t WOOD = 8;
constexpr std::uint8_t TYPE = 1;

// One industry of type TYPE on a 4 by 4 map, with two output slots of fixed rate. A test sets
// slot_rate and the record's fields itself, runs tick and then reads the outcome through rec().
struct Fixture {
    Sim sim;
    World world;
    std::int32_t g = 0;
    Fixture() {
        sim.map = testing::tile_map(4, 4);
        auto& m = sim.map;
        // Stations and lots are later added to these pools with pool_alloc, so their record sizes
        // are set up front.
        m.pool(MapPool::Stations).record_size = StationRecord::size;
        m.pool(MapPool::Pool58).record_size = 14;
        m.pool(L::pool).record_size = L::size;
        m.state.assign(formats::StateBlock::size, 0);
        sim.industry_inputs.resize(2);
        for (std::size_t k = 0; k < 2; ++k) {
            auto& s = sim.industry_inputs[TYPE].slots[k];
            s.output_cargo = k == 0 ? COAL : WOOD;
            s.fixed_rate = 1;
            // Later than the years the tests run in, so a slot does not end in the middle of one.
            s.last_year = 3000;
        }
        g = testing::add_building(m);
        rec().set(B::industry_type, TYPE);
    }
    // Looks the record up again on each call, so a test reads what the last tick left in sim.map.
    // The result is dereferenced unchecked: g must name a live building.
    formats::RecordSpan<IndustryRecord> rec() {
        return *find_record_mut<IndustryRecord>(sim.map, g);
    }
    formats::IndustrySlot& slot(std::size_t k) { return sim.industry_inputs[TYPE].slots[k]; }
    // Runs one production tick at env.now. The view is closed into sim before returning, so the
    // caller can read the records at once. The returned list holds the cargos of lots made, in
    // order.
    std::vector<std::uint8_t> tick(const IndustryWeekEnv& env) {
        auto v = TrainStepView::open(sim, world, env.now);
        auto out = industry_production_tick(v, g, env);
        v.close(sim);
        return out;
    }
};

TEST(IndustryProduction, LotsPerWholeIntervalByEra) {
    struct Case {
        std::uint16_t year;
        std::int32_t now, date;
        std::uint8_t lots;
        std::int32_t date_after;
    };
    // Rate 2.0 with every factor 1.0: 241920 minutes a lot before 1930,
    // 176601 from 1970.
    const Case cases[] = {
        {1920, 846720, 0, 3, 725760},  // 3.5 intervals: three lots, half kept
        {1975, 176601, 0, 1, 176601},
        {1975, 176600, 0, 0, 0},       // one minute short
        {1920, 500, 1000000, 0, 500},  // a date ahead is pulled back
    };
    // The slot's date moves by whole intervals only: 3 x 241920 = 725760 in the first case, which
    // leaves 120960 minutes to count toward the next lot.
    for (const Case& c : cases) {
        Fixture f;
        f.slot(0).slot_rate = 2.0f;
        f.rec().set(B::slot_dates[0], c.date);
        IndustryWeekEnv env;
        env.now = c.now;
        env.year = c.year;
        f.tick(env);
        EXPECT_EQ(f.rec().get(B::lots_made[0]), c.lots) << c.year << " " << c.now;
        EXPECT_EQ(f.rec().get(B::slot_dates[0]), c.date_after) << c.year << " " << c.now;
    }
}

TEST(IndustryProduction, FullPileStillAdvancesAndConsumes) {
    // With 50 lots waiting the pile is full and no lot is counted as made, yet the input is used
    // up and the date moves just as with an empty pile.
    for (const std::int16_t waiting : {std::int16_t{0}, std::int16_t{50}}) {
        Fixture f;
        f.slot(0).slot_rate = 2.0f;
        f.slot(0).cargo_a = WOOD;
        f.slot(0).stock_a = 2;
        f.slot(0).amount_a = 1.0f;
        // Enough for one lot at amount_a = 1.0 but not for a second: 1.5 - 1.0 leaves 0.5. Index 2
        // is the one stock_a names.
        f.rec().set(B::stock[2], 1.5f);
        f.rec().set(B::lots_waiting[0], waiting);
        IndustryWeekEnv env;
        env.now = 483840;  // rate 4.0 with the input held: one 120960-minute lot
        env.year = 1920;
        f.tick(env);
        // After these two lots the date stands at 362880. The 120960 minutes left are short of the
        // 241920 the next lot needs, so the tick stops there.
        EXPECT_EQ(f.rec().get(B::stock[2]), 0.5f) << waiting;
        // Without the input the rate falls to 2.0: one more at 241920 + 120960.
        EXPECT_EQ(f.rec().get(B::slot_dates[0]), 120960 + 241920) << waiting;
        EXPECT_EQ(f.rec().get(B::lots_made[0]), waiting == 0 ? 2 : 0) << waiting;
    }
}

TEST(IndustryProduction, CreditModeTakesSlotsInPasses) {
    Fixture f;
    f.sim.map.pool(MapPool::Stations).record_size = StationRecord::size;
    const auto st = static_cast<std::int32_t>(
        *pool_alloc(f.sim.map, PoolKind::Station, Bytes(StationRecord::size, 0)));
    ASSERT_TRUE(link_create(f.sim.map, static_cast<std::uint16_t>(f.g), st, 1));
    f.slot(0).slot_rate = 2.5f;
    f.slot(1).slot_rate = 1.0f;
    // The low bits hold five lots of credit. The high bit is a separate flag that has to survive
    // the tick.
    f.rec().set(B::lot_credit, 0x80 | 5);
    IndustryWeekEnv env;
    // Far less than one interval at either rate, so the lots below can only come from the credit,
    // not from elapsed time.
    env.now = 1000;
    env.year = 1920;
    env.no_lot_expiry = true;
    const auto out = f.tick(env);
    // The first pass takes three lots from slot 0 (rate 2.5) and one from slot 1 (rate 1.0). The
    // second pass starts at slot 0 again and gets the one credit left.
    EXPECT_EQ(out, (std::vector<std::uint8_t>{COAL, COAL, COAL, WOOD, COAL}));
    EXPECT_EQ(f.rec().get(B::lot_credit), 0x80);
    // Credit mode leaves the slot's date alone.
    EXPECT_EQ(f.rec().get(B::slot_dates[0]), 0);
}

TEST(IndustryProduction, RecountCountsOnlyLotsStillLying) {
    Fixture f;
    std::uint16_t head = 0;
    // Builds the chain from its tail: each lot points to the one made before it, and 0 ends the
    // chain. Only the low byte of an id is stored, which is enough for ids below 256. The lot with
    // pickup station 7 has left the pile.
    for (const std::uint16_t pickup : {0, 0, 7}) {
        Bytes lot(L::size, 0);
        lot[L::cargo.at] = WOOD;
        lot[L::pickup_station.at] = static_cast<std::uint8_t>(pickup);
        lot[L::next_of_origin.at] = static_cast<std::uint8_t>(head);
        head = static_cast<std::uint16_t>(*pool_alloc(f.sim.map, L::pool, lot));
    }
    f.rec().set(B::lot_head, head);
    // A stale count that the recount must replace with 2, not add to.
    f.rec().set(B::lots_waiting[1], 9);
    f.rec().set(B::profit_ratio, 1.2f);
    auto v = TrainStepView::open(f.sim, f.world, 0);
    industry_recount_piles(v, f.g);
    v.close(f.sim);
    EXPECT_EQ(f.rec().get(B::lots_waiting[1]), 2);
    EXPECT_EQ(f.rec().get(B::unit_factor), 1.0f);
    // Agrees with 100 x 1.2 + 50.
    EXPECT_EQ(f.rec().get(B::profitability), 170);
}

TEST(IndustryProduction, WeekEndProducesAndAnnouncesOnTheNewestLayout) {
    for (const std::uint32_t version : {formats::MAP_VERSION_2348, formats::MAP_VERSION_233C}) {
        Fixture f;
        f.sim.map.version = version;
        f.slot(0).slot_rate = 2.0f;
        const auto st = static_cast<std::int32_t>(
            *pool_alloc(f.sim.map, PoolKind::Station, Bytes(StationRecord::size, 0)));
        ASSERT_TRUE(link_create(f.sim.map, static_cast<std::uint16_t>(f.g), st, 1));
        // Two lot intervals at rate 2.0 make exactly one year of 483840 minutes, counted from the
        // slot date set below.
        f.world.clock = 1920 * 483840 + 2 * 241920;
        f.rec().set(B::slot_dates[0], 1920 * 483840);
        sim_week_end(f.sim, f.world);
        const auto s = find_record<StationRecord>(f.sim.map, st);
        EXPECT_EQ(f.rec().get(B::lots_made[0]), 2) << version;
        EXPECT_EQ(s->get(StationRecord::waiting[COAL]), 2) << version;
        // Both layouts produce the lots and pile them up at the linked station, but only
        // MAP_VERSION_2348 counts them as offered.
        EXPECT_EQ(s->get(StationRecord::lots_offered),
                  version == formats::MAP_VERSION_2348 ? 2 : 0);
    }
}

TEST(IndustryProduction, YearRatio) {
    formats::IndustryTypeRow row;
    row.slots[0].output_cargo = 17;  // weight 3.0
    row.slots[0].last_year = 3000;
    struct Case {
        const formats::IndustryTypeRow* row;
        std::uint16_t received;
        float ratio;
        std::uint16_t percent;
        std::int32_t profit;
    };
    const Case cases[] = {
        {&row, 3, 1.0f, 150, 125},       // m = 1: the falling rule keeps 1.0
        {nullptr, 1, 1.225f, 172, 180},  // W 0 counts as 0.5: m = 1.5
    };
    for (const Case& c : cases) {
        IndustryYearInput in;
        in.row = c.row;
        in.cargo_enabled[17] = 1;
        in.year = 1950;
        in.previous = 1.0f;
        in.value = 1000;
        in.received = c.received;
        const IndustryYearResult r = industry_year_ratio(in);
        EXPECT_EQ(r.ratio, c.ratio) << c.received;
        // The percentages agree with 100 x ratio + 50 cut to a whole number: 1.225 gives 172.5,
        // stored as 172.
        EXPECT_EQ(r.percent, c.percent) << c.received;
        EXPECT_EQ(r.profit, c.profit) << c.received;
        EXPECT_EQ(r.profit_k, 0);
    }
}

TEST(IndustryProduction, YearInputValuesAnIndustryAtWhatItCosts) {
    Fixture f;
    // Building type 0 costs 1000 at the game's factors.
    test::DataImageBuilder image;
    image.set_i32(formats::BUILDING_TABLE_VA - 9, 1000);
    auto tables = std::make_shared<formats::ExeTables>();
    tables->data_image = image.image();
    f.sim.tables = tables;
    state_block(f.sim.map).set(formats::StateBlock::option_flags[COAL], 1);
    f.rec().set(B::lots_delivered[1], 200);  // a signed byte: -56
    f.rec().set(B::lots_made[0], 7);
    f.rec().set(B::profit_ratio, 1.25f);
    f.rec().set(B::lots_received, 9);
    f.rec().set(B::price_paid, 777);
    // Owner 0 means no company owns the industry. Owner 3 switches the value to the price_paid of
    // 777 set above.
    for (const std::int16_t owner : {0, 3}) {
        f.rec().set(B::owner, owner);
        auto v = TrainStepView::open(f.sim, f.world, 1850 * 483840);
        v.year = 1850;
        const IndustryYearInput in = industry_year_input(v, f.g);
        v.close(f.sim);
        // An unowned industry is worth what it would cost no company.
        EXPECT_EQ(in.value, owner == 0 ? 1000 : 777) << owner;
        // The row is a pointer into sim.industry_inputs, not a copy, so it holds only as long as
        // that vector is not resized.
        EXPECT_EQ(in.row, &f.sim.industry_inputs[TYPE]);
        EXPECT_EQ(in.year, 1850);
        EXPECT_EQ(in.cargo_enabled[COAL], 1);
        EXPECT_EQ(in.cargo_enabled[WOOD], 0);
        EXPECT_EQ(in.delivered[1], -56);
        EXPECT_EQ(in.made[0], 7);
        EXPECT_EQ(in.previous, 1.25f);
        EXPECT_EQ(in.received, 9);
    }
}

}  // namespace
}  // namespace kelbo::sim
