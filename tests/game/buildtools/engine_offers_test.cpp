// The engines a company can buy, and a train's stops.
#include "game/buildtools/engine_offers.hpp"

#include <gtest/gtest.h>

#include "game/buildtools/train_stops.hpp"
#include "info_world.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trains/train_stop.hpp"

namespace kelbo::game {
namespace {

using EoCompany = sim::CompanyRecord;

struct EngineWorld : info_test::InfoWorld {
    std::int32_t company = 0;
    EngineWorld() {
        company = add<EoCompany>();
        // Engines 0 to 2 have rows, so index 5 is out of range in the tests below.
        data.engine_types.resize(3);
    }
    // Engine e of car type c, sold first..last, allowed in the map.
    void engine(std::uint32_t e, std::uint8_t car, std::uint16_t first, std::uint16_t last,
                std::uint8_t kind = 0, std::int32_t price = 10000, std::string_view name = "") {
        // One engine is spread over three places: its row here, the car type's years and name in
        // the data image, and the map's permission flag. Purchase checks need all of them.
        auto& row = data.engine_types[e];
        row.row_flag = true;
        row.engine_kind = kind;
        row.price = price;
        row.running_cost = price / 10;
        // The speed follows the index, 40 for engine 0 and 42 for engine 2, so an offer can be
        // traced back to its row.
        row.top_speed = 40 + static_cast<std::int32_t>(e);
        poke(formats::engine_row_va(e) + formats::ENGINE_FIRST_CAR, car, 1);
        poke(formats::car_row_va(car) + formats::CAR_FIRST_YEAR, first, 2);
        poke(formats::car_row_va(car) + formats::CAR_LAST_YEAR, last, 2);
        for (std::size_t k = 0; k < name.size(); ++k)
            poke(formats::car_row_va(car) + static_cast<std::uint32_t>(k),
                 static_cast<std::uint8_t>(name[k]), 1);
        sim::state_block(sim.map).set(formats::StateBlock::engine_allowed[e], 1);
    }
    void percent(std::uint32_t e, std::int16_t p) {
        // An engine's own modifier sits at 127 plus its index, so engine 2 uses slot 129.
        rec<EoCompany>(company).set(EoCompany::modifiers[127 + e], p);
    }
    bool can_buy(std::int32_t e, std::int32_t year, std::int32_t month) const {
        return engine_purchasable(data, sim, e, company, year, month);
    }
};

TEST(EnginePurchasable, ModifiersFirstThenRowMapLeaveAndYears) {
    EngineWorld w;
    w.engine(0, 10, 1860, 1880);
    // The years are found in two steps: engine row 0 names car type 10, whose row holds 1860 and
    // 1880.
    EXPECT_EQ(engine_service_years(w.data, 0),
              (std::pair<std::uint16_t, std::uint16_t>{1860, 1880}));
    EXPECT_FALSE(w.can_buy(0, 1860, 5));
    EXPECT_TRUE(w.can_buy(0, 1860, 6));  // from month 6 of its first year
    // The last year counts in full, through month 12, unlike the first, which opens only in month
    // 6.
    EXPECT_TRUE(w.can_buy(0, 1880, 12));
    EXPECT_FALSE(w.can_buy(0, 1881, 1));
    w.percent(0, 5);
    EXPECT_TRUE(w.can_buy(0, 1800, 1));  // a positive sum: at any date
    w.percent(0, -5);
    EXPECT_FALSE(w.can_buy(0, 1870, 1));  // a negative one: never
    // The sum goes back to zero so that the years would allow 1870 again and only the cleared map
    // flag can refuse it.
    w.percent(0, 0);
    sim::state_block(w.sim.map).set(formats::StateBlock::engine_allowed[0], 0);
    EXPECT_FALSE(w.can_buy(0, 1870, 1));
    // A positive sum never offers a row that does not exist.
    w.percent(5, 50);
    EXPECT_FALSE(w.can_buy(5, 1870, 1));
    EXPECT_FALSE(w.can_buy(-1, 1870, 1));
}

TEST(PurchasableEngines, SortedByFirstYearThenIndexAtTheListPrice) {
    EngineWorld w;
    // The name ends in the single byte E9, which the offer must return as the letter é in the
    // test's own string encoding.
    w.engine(0, 10, 1850, 1900, 0, 10000, "STM\xe9");
    w.engine(1, 11, 1840, 1900, 2, 20000, "ELEC1");
    w.engine(2, 12, 1850, 1900, 1, 30000, "DSL");
    // Engine purchase +100 %, electric engines -50 %; list prices take
    // territory 1's modifiers (there is none).
    w.rec<EoCompany>(w.company).set(EoCompany::modifiers[26], 100);
    // Slot 29 applies to kind 2 only. Engine 1 costs 20000 times 2.0 times 0.5, again 20000, while
    // engine 0 is simply doubled from 10000 to 20000.
    w.rec<EoCompany>(w.company).set(EoCompany::modifiers[29], -50);
    const auto offers = purchasable_engines(w.data, w.sim, w.company, 1860, 1);
    ASSERT_EQ(offers.size(), 3u);
    EXPECT_EQ(offers[0].engine, 1);
    EXPECT_EQ(offers[0].short_name, "ELEC1");
    EXPECT_EQ(offers[0].price, 20000);
    // The stored running cost is 2000. The electric -50 % halves it, but the +100 % on purchases
    // leaves it alone.
    EXPECT_EQ(offers[0].running_cost, 1000);
    EXPECT_EQ(offers[0].first_year, 1840);
    // Engines 0 and 2 both start in 1850, so the lower index decides.
    EXPECT_EQ(offers[1].engine, 0);
    EXPECT_EQ(offers[1].short_name, "STM\u00e9");
    EXPECT_EQ(offers[1].price, 20000);
    EXPECT_EQ(offers[1].top_speed, 40);
    EXPECT_EQ(offers[2].engine, 2);
    EXPECT_TRUE(electric_engine_available(w.data, w.sim, w.company, 1860, 1));
    EXPECT_FALSE(electric_engine_available(w.data, w.sim, w.company, 1830, 1));
    // Three characters of ELEC1 are added after the prefix. Record 9999 has nothing to read, and
    // the prefix comes back unchanged.
    EXPECT_EQ(append_exe_record_name(w.data, 11, 0, 3, "x "), "x ELE");
    EXPECT_EQ(append_exe_record_name(w.data, 9999, 0, 3, "x"), "x");
}

TEST(TrainStops, WholeStoredEntriesUpToTheStopCount) {
    info_test::InfoWorld w;
    using S = sim::TrainStop;
    const std::int32_t t = w.add<sim::TrainRecord>();
    // The count of 3 exceeds the two whole entries stored below, so the stored bytes set the
    // limit.
    w.rec<sim::TrainRecord>(t).set(sim::TrainRecord::cars, 3);
    formats::TrainExtras extras;
    extras.train_id = static_cast<std::uint64_t>(t);
    extras.cars.assign(2 * S::size + 5, 0);  // two whole entries and a part
    formats::RecordFaults f;
    // The span writes straight into the bytes of extras, so the fields must be set before
    // push_back copies them into the map.
    formats::RecordSpan<S> first(formats::MutableByteView(extras.cars).first(S::size), f);
    first.set(S::station, 7);
    // A count of 9 is more than the six slots an entry has; the result must stop at six.
    first.set(S::consist_slot_count, 9);
    for (std::size_t k = 0; k < 6; ++k)
        first.set(S::consist_slots[k], static_cast<std::uint8_t>(k + 1));
    // The two top bits, C0, are expected as the 3 that ends the stop's values, apart from the
    // waypoint flag.
    first.set(S::flags, S::flag_waypoint | 0xC0);
    first.set(S::tile_x, -4);
    first.set(S::tile_y, 12);
    w.sim.map.train_extras.push_back(extras);
    const auto stops = train_stops(w.sim, t);
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0], (TrainStopInfo{{1, 2, 3, 4, 5, 6}, 7, -4, 12, true, 3}));
    // The second entry is all zero bytes and still counts as a stop, with default values.
    EXPECT_EQ(stops[1], TrainStopInfo{});
    EXPECT_TRUE(train_stops(w.sim, 0).empty());
    // A train without stored extras has no stops, just like id 0.
    EXPECT_TRUE(train_stops(w.sim, w.add<sim::TrainRecord>()).empty());
}

}  // namespace
}  // namespace kelbo::game
