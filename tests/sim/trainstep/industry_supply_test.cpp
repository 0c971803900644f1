// Station supply and demand rebuilt from the linked buildings, an
// industry's receipt of delivered lots, and its output announced to the
// stations around it.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "formats/map/map.hpp"
#include "sim/cargo/link_create.hpp"
#include "sim/cargo/link_record.hpp"
#include "sim/cargo/lot_record.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/trainstep/mem.hpp"
#include "sim/trainstep/stops/arrive.hpp"
#include "sim/trainstep/stops/receipt.hpp"
#include "sim/trainstep/stops/supply.hpp"
#include "support/data_image_builder.hpp"
#include "tile_fixture.hpp"

namespace kelbo::sim {
namespace {

using formats::Bytes;
using formats::DATA_IMAGE_BASE;
using formats::MapPool;
using B = IndustryRecord;
using L = LotRecord;
using S = StationRecord;

// Cargo ids: each one indexes the option flags in the state block and the station's per-cargo
// arrays such as demand, supply and waiting.
constexpr std::uint8_t COAL = 3;
constexpr std::uint8_t GRAIN = 4;
constexpr std::uint8_t TOWN_A = 5;  // asked for by towns of weight 4..7
constexpr std::uint8_t TOWN_B = 6;  // asked for by towns of weight 8 or more
constexpr std::uint8_t GOODS = 7;
constexpr std::uint8_t OFF = 9;  // never enabled
// Industry types, used directly as row numbers in sim.industry_inputs, so each needs a row set up
// by the fixture.
constexpr std::uint8_t PRODUCER = 1;
constexpr std::uint8_t CONSUMER = 2;
constexpr std::uint8_t CONVERTER = 3;
// The year each opened view runs in. The first and last years in the cases below are chosen to
// fall on one side of it or the other.
constexpr std::uint16_t SUPPLY_YEAR = 1950;

// A small world in which buildings, stations and links are made by hand. A test edits the industry
// rows, the image or the records first, then opens a view, runs the step under test and closes the
// view before it reads the results back through station_mut or building. Tests with several cases
// build a new fixture for each, so no counts carry over.
struct SupplyFixture {
    Sim sim;
    World world;
    test::DataImageBuilder image;
    SupplyFixture() {
        sim.map = testing::tile_map(4, 4);
        auto& m = sim.map;
        m.pool(MapPool::Stations).record_size = S::size;
        m.pool(MapPool::Pool58).record_size = 14;
        m.pool(L::pool).record_size = L::size;
        m.state.assign(formats::StateBlock::size, 0);
        // The state block starts zeroed, so a cargo missing from this list stays disabled. OFF is
        // left out on purpose.
        for (const std::uint8_t c : {COAL, GRAIN, TOWN_A, TOWN_B, GOODS})
            m.state[formats::StateBlock::option_flags[c].at] = 1;
        // Forty rows make type 39, the highest used by the town cases, a valid index.
        sim.industry_inputs.resize(40);
        // Blank every row first: no input cargo, and a last year far enough ahead that 1950 never
        // closes a slot by accident. The types set up below then differ only in what they state.
        for (auto& row : sim.industry_inputs) {
            row.input_cargo.fill(formats::NO_CARGO);
            for (auto& slot : row.slots)
                slot.last_year = 3000;
        }
        sim.industry_inputs[PRODUCER].slots[0].output_cargo = COAL;
        auto& consumer = sim.industry_inputs[CONSUMER];
        consumer.input_cargo[0] = GRAIN;
        consumer.input_demand[0] = 10;
        // A disabled cargo with a real demand of 10, so a station that shows no demand for it
        // proves that the option flag was consulted.
        consumer.input_cargo[1] = OFF;
        consumer.input_demand[1] = 10;
        auto& conv = sim.industry_inputs[CONVERTER];
        // The order matters: input 0 fills stock 0 and input 1 fills stock 1, so delivered grain
        // raises stock[0] and delivered coal stock[1].
        conv.input_cargo[0] = GRAIN;
        conv.input_cargo[1] = COAL;
        conv.slots[0].output_cargo = GOODS;
        // Town weights, the level constants and the cargo town years.
        image.set_f64(DATA_IMAGE_BASE + 200, 0.5).set_f64(DATA_IMAGE_BASE + 408, 1.0);
        image.set_f32(DATA_IMAGE_BASE + 9652, 2.0f).set_f32(DATA_IMAGE_BASE + 12, 0.5f);
        image.set_f64(DATA_IMAGE_BASE + 10088, 1.0).set_f64(DATA_IMAGE_BASE + 10072, 0.5);
        // The two years are the last in which small and large towns ask for the cargo. In 1950
        // TOWN_A is still open to small towns (2000) but closed to large ones (1900), and TOWN_B
        // is the reverse, so each demand can come from one size of town only.
        cargo_town(TOWN_A, 2000, 1900, 2.0f);
        cargo_town(TOWN_B, 1900, 2000, 3.0f);
    }
    void cargo_town(std::uint8_t k, std::int16_t small, std::int16_t large, float factor) {
        const std::uint32_t row = DATA_IMAGE_BASE + 46277 + 33u * k;
        image.set_i16(row, small).set_i16(row + 2, large).set_f32(row + 4, factor);
    }
    std::int32_t industry(std::uint8_t type) {
        const std::uint16_t b = testing::add_building(sim.map);
        find_record_mut<IndustryRecord>(sim.map, b)->set(B::industry_type, type);
        return b;
    }
    std::int32_t station() {
        const auto s =
            static_cast<std::int32_t>(*pool_alloc(sim.map, PoolKind::Station, Bytes(S::size, 0)));
        station_mut(s).set(S::station_id, s);
        return s;
    }
    // ASSERT_TRUE needs a function that returns void, and its failure leaves only this helper: the
    // calling test still runs on.
    void link(std::int32_t b, std::int32_t s) {
        ASSERT_TRUE(link_create(sim.map, static_cast<std::uint16_t>(b), s, 1));
    }
    formats::RecordSpan<StationRecord> station_mut(std::int32_t s) {
        return *find_record_mut<StationRecord>(sim.map, s);
    }
    formats::RecordSpan<IndustryRecord> building(std::int32_t b) {
        return *find_record_mut<IndustryRecord>(sim.map, b);
    }
    // The tables are built anew from the image on each call, so image edits must come before it.
    // The year is then set on the view itself, and a test that needs another view field changed
    // does so after this call.
    TrainStepView open() {
        auto t = std::make_shared<formats::ExeTables>();
        t->data_image = image.image();
        sim.tables = t;
        auto v = TrainStepView::open(sim, world, 0);
        v.year = SUPPLY_YEAR;
        return v;
    }
    void recompute(std::int32_t s) {
        auto v = open();
        station_recompute_supply_demand(v, s);
        v.close(sim);
    }
};

// One industry's demand is shared among the stations linked to it, and an input whose cargo is
// disabled leaves neither demand nor flag.
TEST(StationSupply, DemandSplitOverLinksOnlyForEnabledInputs) {
    SupplyFixture f;
    const std::int32_t g = f.industry(CONSUMER);
    const std::int32_t s[3] = {f.station(), f.station(), f.station()};
    // All three links must exist before the first recompute, because the divisor is the industry's
    // link count: with a single link the first station would get the full 10.
    for (const std::int32_t st : s)
        f.link(g, st);
    for (const std::int32_t st : s) {
        f.recompute(st);
        auto r = f.station_mut(st);
        EXPECT_EQ(r.get(S::demand[GRAIN]), 3.0f);  // 10 / 3, truncated
        EXPECT_EQ(r.get(S::slot_flag_b[GRAIN]), 1);
        EXPECT_EQ(r.get(S::slot_flag_b[OFF]), 0);
        EXPECT_EQ(r.get(S::demand[OFF]), 0.0f);
    }
}

TEST(StationSupply, LinksCountOnceWhateverTheStationsCount) {
    // A mill's demand for grain, once per link of the chain: a count past
    // the chain's end or a list looping back on itself adds nothing more.
    struct Case {
        const char* what;
        std::int32_t count;
        bool loop;
    };
    for (const Case k : {Case{"as built", 1, false}, Case{"count past the end", 250'000, false},
                         Case{"looping list", 1000, true}}) {
        SupplyFixture f;
        const std::int32_t mill = f.industry(CONSUMER);
        const std::int32_t st = f.station();
        f.link(mill, st);
        const std::int32_t head = f.station_mut(st).get(S::link_head);
        // The only link now names itself as its successor, so a walk that trusted the count of
        // 1000 would add the same 10 again on each pass.
        if (k.loop)
            find_record_mut<LinkRecord>(f.sim.map, head)->set(LinkRecord::next_of_station, head);
        f.station_mut(st).set(S::link_count, k.count);
        f.recompute(st);
        EXPECT_EQ(f.station_mut(st).get(S::demand[GRAIN]), 10.0f) << k.what;
    }
}

// A slot offers its cargo when 1950 lies within its years and its input cargo, if it has one, is
// enabled. Supply also needs a fixed rate. Lots already waiting at the building count in each
// case, even where the slot is closed.
TEST(StationSupply, OutputSlotsOfferSupplyAndCountWaitingLots) {
    struct Case {
        std::int16_t first, last;
        std::uint8_t fixed, cargo_a;
        std::uint8_t flag;
        float supply;
    };
    const Case cases[] = {
        {1900, 2000, 1, formats::NO_CARGO, 1, 2.5f},  // fixed rate: supply
        {1900, 2000, 0, formats::NO_CARGO, 1, 0.0f},  // converts: offered only
        {1960, 2000, 1, formats::NO_CARGO, 0, 0.0f},  // not yet
        {1900, 1949, 1, formats::NO_CARGO, 0, 0.0f},  // no longer
        {1900, 2000, 1, OFF, 0, 0.0f},                // its input cargo is off
        {1900, 2000, 1, GRAIN, 1, 2.5f},              // an enabled input
    };
    for (const Case& c : cases) {
        SupplyFixture f;
        auto& slot = f.sim.industry_inputs[PRODUCER].slots[0];
        // Resetting the slot also drops the fixture's last year of 3000, so both year limits come
        // from the case.
        slot = {};
        slot.output_cargo = COAL;
        slot.first_year = c.first;
        slot.last_year = c.last;
        slot.fixed_rate = c.fixed;
        slot.slot_rate = 2.5f;
        slot.cargo_a = c.cargo_a;
        const std::int32_t g = f.industry(PRODUCER);
        // lots_waiting is indexed by output slot, not by cargo. Slot 0 makes coal, so these four
        // turn up in the station's waiting[COAL].
        f.building(g).set(B::lots_waiting[0], 4);
        const std::int32_t st = f.station();
        f.link(g, st);
        f.station_mut(st).set(S::waiting[GOODS], 5);  // cleared
        f.recompute(st);
        auto r = f.station_mut(st);
        EXPECT_EQ(r.get(S::slot_flag_a[COAL]), c.flag) << c.first << " " << int(c.cargo_a);
        EXPECT_EQ(r.get(S::supply[COAL]), c.supply) << c.first;
        EXPECT_EQ(r.get(S::waiting[COAL]), 4) << c.first;
        EXPECT_EQ(r.get(S::waiting[GOODS]), 0);
    }
}

// Town weight adds up over the linked buildings: two of type 39 give 4, so each weighs 2, while
// eight of type 18 give 8 at 1 each. Demand is T, half the weight, times the cargo's factor: 2.0 x
// 2.0 = 4 for TOWN_A and 4.0 x 3.0 = 12 for TOWN_B. A large town also sets the plain town flag.
TEST(StationSupply, TownWeightsAndTheirYearLimits) {
    struct Case {
        std::uint8_t type;
        int count;
        std::uint8_t option;
        std::uint8_t town, large;
        float demand_a, demand_b;
    };
    const Case cases[] = {
        {39, 2, 0, 1, 0, 4.0f, 0.0f},   // W = 4, T = 2.0: the first limit
        {18, 8, 0, 1, 1, 0.0f, 12.0f},  // W = 8, T = 4.0: the second limit
        {18, 3, 0, 0, 0, 0.0f, 0.0f},   // W = 3: no town
        {39, 2, 1, 0, 0, 0.0f, 0.0f},   // only types 20 and 24 count
    };
    for (const Case& c : cases) {
        SupplyFixture f;
        const std::int32_t st = f.station();
        for (int i = 0; i < c.count; ++i)
            f.link(f.industry(c.type), st);
        auto v = f.open();
        // The option lives on the view, so this test opens and closes its own instead of calling
        // recompute.
        v.option_34545 = c.option;
        station_recompute_supply_demand(v, st);
        v.close(f.sim);
        auto r = f.station_mut(st);
        EXPECT_EQ(r.get(S::serves_town), c.town) << int(c.type) << " x" << c.count;
        EXPECT_EQ(r.get(S::serves_large_town), c.large) << int(c.type) << " x" << c.count;
        EXPECT_EQ(r.get(S::demand[TOWN_A]), c.demand_a) << int(c.type);
        EXPECT_EQ(r.get(S::demand[TOWN_B]), c.demand_b) << int(c.type);
        EXPECT_EQ(r.get(S::slot_flag_b[TOWN_A]), c.demand_a > 0 ? 1 : 0);
    }
}

// The level is D x F / delivered with the fraction dropped, so 0.8 becomes 0. A station under five
// years old uses the young formula instead, where 1.5 becomes 1. D equals the demand column
// because the consumer has a single link.
TEST(StationSupply, DemandLevelsOldAndYoungStations) {
    struct Case {
        std::uint16_t built;
        std::uint8_t demand;
        float delivered;
        std::uint8_t level;
    };
    // F = 2, delivered threshold 0.5, young constants 1.0 and 0.5; y = 1950.
    const Case cases[] = {
        {1900, 10, 0.0f, 9},  // nothing delivered: 9
        {1900, 10, 5.0f, 4},  // 10 x 2 / 5
        {1900, 2, 5.0f, 0},   // 2 x 2 / 5 = 0.8
        {1946, 2, 5.0f, 1},   // age 4: (0 x 6 + 2 x 1 + 1) x 0.5
        {1945, 2, 5.0f, 0},   // age 5 is not young
        {1950, 2, 5.0f, 4},   // age 0: 5.5 capped by D + F = 4
        {1960, 2, 5.0f, 4},   // built "in the future": as age 0
    };
    for (const Case& c : cases) {
        SupplyFixture f;
        f.sim.industry_inputs[CONSUMER].input_demand[0] = c.demand;
        const std::int32_t g = f.industry(CONSUMER);
        // The station's age comes from its own building, not from the industry that wants the
        // grain. This one is kept apart and never linked, so it only supplies the year.
        const std::int32_t own = f.industry(0);
        f.building(own).set(B::built_year, c.built);
        const std::int32_t st = f.station();
        f.station_mut(st).set(S::building, own);
        f.station_mut(st).set(S::delivered[GRAIN], c.delivered);
        f.link(g, st);
        f.recompute(st);
        EXPECT_EQ(f.station_mut(st).get(S::demand_level[GRAIN]), c.level)
            << c.built << " " << int(c.demand) << " " << c.delivered;
    }
}

TEST(StationSupply, FrozenStationKeepsAndDroppedLotsCount) {
    SupplyFixture f;
    const std::int32_t st = f.station();
    const std::int32_t other = f.station();
    // Two coal lots dropped at the other station, whose building is linked.
    std::uint16_t head = 0;
    // Each new lot points at the one before, and the first holds 0, which ends the list. Only the
    // low byte of the index is written, which is enough for the few lots here.
    for (int i = 0; i < 2; ++i) {
        Bytes lot(L::size, 0);
        lot[L::cargo.at] = COAL;
        lot[L::next_dropped.at] = static_cast<std::uint8_t>(head);
        head = static_cast<std::uint16_t>(*pool_alloc(f.sim.map, L::pool, lot));
    }
    f.station_mut(other).set(S::dropped_head, head);
    const std::int32_t own = f.industry(0);
    // The lots are reached in steps: from st over its link to this building, from the building to
    // the station it names, and from there down the dropped list.
    f.building(own).set(B::station, static_cast<std::uint16_t>(other));
    f.link(own, st);
    f.recompute(st);
    EXPECT_EQ(f.station_mut(st).get(S::waiting[COAL]), 2);
    // The flag is 2 for cargo found only as dropped lots, against 1 for cargo that an output slot
    // offers.
    EXPECT_EQ(f.station_mut(st).get(S::slot_flag_a[COAL]), 2);

    f.station_mut(st).set(S::supply_frozen, 1);
    // A rebuild would bring this back to 2, so a 7 that survives shows that the frozen station was
    // left untouched.
    f.station_mut(st).set(S::waiting[COAL], 7);
    f.recompute(st);
    EXPECT_EQ(f.station_mut(st).get(S::waiting[COAL]), 7);
}

// The receipt adds one unit to the cargo's stock, then converts while each stock covers its units.
// In the first case 4 + 1 = 5 falls to 3, then 1. Each of those two conversions makes two lots at
// rate 1.5, so a fraction counts as a whole lot and the total is 4. Cargo that is not taken adds
// no stock but still counts as received and still sets off conversion. When both inputs name one
// stock, each is checked alone: 3 covers 2 twice over, and 3 - 4 leaves -1.
TEST(IndustryReceipt, ConvertsWholeUnitsOfStock) {
    struct Case {
        const char* what;
        std::uint32_t cargo;
        std::uint8_t units_a, stock_a, units_b, stock_b;
        float rate;
        std::int16_t first;
        std::uint8_t fixed;
        float start0, start1;
        float end0, end1;
        int lots;
    };
    const Case cases[] = {
        {"two per conversion", GRAIN, 2, 0, 0, 0, 1.5f, 0, 0, 4.0f, 0.0f, 1.0f, 0.0f, 4},
        {"cargo not taken", OFF, 2, 0, 0, 0, 1.0f, 0, 0, 4.0f, 0.0f, 0.0f, 0.0f, 2},
        {"same stock twice", GRAIN, 2, 0, 2, 0, 1.0f, 0, 0, 2.0f, 0.0f, -1.0f, 0.0f, 1},
        {"two stocks", COAL, 1, 0, 2, 1, 0.5f, 0, 0, 3.0f, 3.0f, 1.0f, 0.0f, 2},
        {"no rate", GRAIN, 1, 0, 0, 0, 0.0f, 0, 0, 1.0f, 0.0f, 0.0f, 0.0f, 0},
        {"not yet", GRAIN, 1, 0, 0, 0, 1.0f, 1960, 0, 1.0f, 0.0f, 2.0f, 0.0f, 0},
        {"fixed rate", GRAIN, 1, 0, 0, 0, 1.0f, 0, 1, 1.0f, 0.0f, 2.0f, 0.0f, 0},
        {"stock past the eight", GRAIN, 1, 8, 0, 0, 1.0f, 0, 0, 1.0f, 0.0f, 2.0f, 0.0f, 0},
        // A stock no whole unit can lower converts once, not for ever.
        {"too large to lower", GRAIN, 1, 0, 0, 0, 1.0f, 0, 0, 1e30f, 0.0f, 1e30f, 0.0f, 1},
    };
    for (const Case& c : cases) {
        SupplyFixture f;
        auto& slot = f.sim.industry_inputs[CONVERTER].slots[0];
        slot.units_a = c.units_a;
        slot.stock_a = c.stock_a;
        slot.units_b = c.units_b;
        slot.stock_b = c.stock_b;
        slot.slot_rate = c.rate;
        slot.first_year = c.first;
        slot.fixed_rate = c.fixed;
        const std::int32_t g = f.industry(CONVERTER);
        f.building(g).set(B::stock[0], c.start0);
        f.building(g).set(B::stock[1], c.start1);
        auto v = f.open();
        industry_receive_cargo(v, g, c.cargo);
        v.close(f.sim);
        auto r = f.building(g);
        EXPECT_EQ(r.get(B::stock[0]), c.end0) << c.what;
        EXPECT_EQ(r.get(B::stock[1]), c.end1) << c.what;
        EXPECT_EQ(r.get(B::lots_received), 1) << c.what;
        EXPECT_EQ(r.get(B::lots_made[0]), c.lots) << c.what;
    }
}

// Coal is not an output of the converter, so the 9 set on the station is wrong on purpose: it
// drops to 0 if the station is rebuilt and stays if it is not.
TEST(IndustryReceipt, StationsRecomputedOnlyAfterAConversionThatMakesLots) {
    struct Case {
        const char* what;
        float stock;
        std::uint8_t no_lots;
        std::int16_t waiting;
    };
    const Case cases[] = {
        {"converted", 1.0f, 0, 0},  // recomputed: the stray count is cleared
        {"nothing to convert", 0.0f, 0, 9},
        {"makes no lots", 1.0f, 1, 9},
    };
    for (const Case& c : cases) {
        SupplyFixture f;
        auto& slot = f.sim.industry_inputs[CONVERTER].slots[0];
        slot.units_a = 2;
        slot.slot_rate = 1.0f;
        const std::int32_t g = f.industry(CONVERTER);
        const std::int32_t st = f.station();
        f.link(g, st);
        f.building(g).set(B::stock[0], c.stock);
        // With this set, the conversion still uses up the stock but makes no lots, so the stations
        // are not rebuilt.
        f.building(g).set(B::destroyed, c.no_lots);
        f.station_mut(st).set(S::waiting[COAL], 9);
        auto v = f.open();
        industry_receive_cargo(v, g, GRAIN);
        v.close(f.sim);
        EXPECT_EQ(f.station_mut(st).get(S::waiting[COAL]), c.waiting) << c.what;
        // One unit always arrives, and two are used only if one was there before: 1 + 1 - 2 = 0,
        // but 0 + 1 = 1 stays below the two needed.
        EXPECT_EQ(f.building(g).get(B::stock[0]), c.stock + 1.0f - 2.0f * (c.stock > 0)) << c.what;
    }
}

// An offered lot is not shared out as demand is: both linked stations count it in full.
TEST(IndustryOutput, EveryLinkedStationCountsTheOffer) {
    SupplyFixture f;
    const std::int32_t g = f.industry(PRODUCER);
    const std::int32_t a = f.station();
    const std::int32_t b = f.station();
    f.link(g, a);
    f.link(g, b);
    const std::int32_t lone = f.industry(PRODUCER);
    auto v = f.open();
    industry_make_lot(v, g, COAL);
    // The same cargo from an industry without links must leave a and b alone; had it reached them,
    // their counts below would be 2.
    industry_output_to_stations(v, lone, COAL);  // no links: nothing
    v.close(f.sim);
    for (const std::int32_t st : {a, b}) {
        auto r = f.station_mut(st);
        EXPECT_EQ(r.get(S::lots_offered), 1);
        EXPECT_EQ(r.get(S::waiting[COAL]), 1);
        EXPECT_EQ(r.get(S::slot_flag_a[COAL]), 1);
    }
}

}  // namespace
}  // namespace kelbo::sim
