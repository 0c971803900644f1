// The trains list and a train's page.
#include "game/info/transport/info_trains.hpp"

#include <gtest/gtest.h>

#include "info_world.hpp"
#include "sim/cargo/lot_record.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trains/train_stop.hpp"

namespace kelbo::game {
namespace {

using ItTrain = sim::TrainRecord;
using ItCar = sim::CarRecord;
using ItStation = sim::StationRecord;

// The clock value at which 1860 begins, with 483840 units to a year. The product is 899942400,
// which fits in 32 bits. A train bought in 1850 is 10 years old at this time.
constexpr std::int32_t YEAR_1860 = 1860 * 483840;

struct Stop {
    std::uint16_t station;
    std::uint8_t mode;
};

// Packs stops the way the map stores them: TrainStop::size bytes each, the station number low byte
// first and the mode in the flags byte. Bytes not written here stay 0.
formats::Bytes stop_bytes(std::initializer_list<Stop> stops) {
    formats::Bytes b(stops.size() * sim::TrainStop::size, 0);
    std::size_t k = 0;
    for (const Stop& s : stops) {
        b[k * sim::TrainStop::size + sim::TrainStop::station.at] =
            static_cast<std::uint8_t>(s.station);
        b[k * sim::TrainStop::size + sim::TrainStop::station.at + 1] =
            static_cast<std::uint8_t>(s.station >> 8);
        b[k * sim::TrainStop::size + sim::TrainStop::flags.at] = s.mode;
        ++k;
    }
    return b;
}

// A world with three named stations, one company and a car type table that covers each label of
// the consist. The stations are added first to last as Avon, Bute and Exe and get the ids 1, 2 and
// 3, which the stop lists below use as plain numbers; adding one before them would shift every
// route.
struct TrainsWorld : info_test::InfoWorld {
    std::int32_t a = 0, b = 0, x = 0, company = 0;
    TrainsWorld() {
        // Kind 0 is an engine, 1 a tender and 2 a car named by its cargo. Cargo 3 gives "Cargo 3
        // car", 44 "Restaurant car", 45 "Caboose" and 127 plain "Car". A type of 6 or more lies
        // past the table and is shown by its number, as "Vehicle 9" is.
        data.car_types.resize(6);
        data.car_types[0] = {.kind = 2, .cargo = 3};
        data.car_types[1] = {.kind = 0, .engine_index = 1};
        data.car_types[2] = {.kind = 1};
        data.car_types[3] = {.kind = 2, .cargo = 44};
        data.car_types[4] = {.kind = 2, .cargo = 45};
        data.car_types[5] = {.kind = 2, .cargo = 127};
        a = station("Avon");
        b = station("Bute");
        x = station("Exe");
        company = add<sim::CompanyRecord>();
        put_text(sim::CompanyRecord::pool, company, sim::CompanyRecord::name.at, "Erie");
    }
    std::int32_t station(std::string_view name) {
        const std::int32_t s = add<ItStation>();
        put_text(ItStation::pool, s, ItStation::name.at, name);
        return s;
    }
    // A train of cars of the given types, with its stored stops.
    std::int32_t train(std::initializer_list<std::uint8_t> types, std::uint8_t stop_count,
                       formats::Bytes stops) {
        const std::int32_t t = add<ItTrain>();
        std::int32_t prev = 0;
        for (const std::uint8_t type : types) {
            const std::int32_t c = add<ItCar>();
            rec<ItCar>(c).set(ItCar::car_type, type);
            // Ids start at 1, so 0 can stand for "no car yet". The first car hangs on the train,
            // each later one on the car before it.
            if (prev == 0)
                rec<ItTrain>(t).set(ItTrain::head_car, c);
            else
                rec<ItCar>(prev).set(ItCar::next_car, static_cast<std::int16_t>(c));
            prev = c;
        }
        // The field called cars takes the stop count here, not the number of cars made above. The
        // route depends on it: with a count of 0 it is a dash although two stops are stored.
        rec<ItTrain>(t).set(ItTrain::cars, stop_count);
        rec<ItTrain>(t).set(ItTrain::company, company);
        rec<ItTrain>(t).set(ItTrain::service_year, 1850);
        // Stops live outside the train record, in an entry tied to it by the train's id. It goes
        // to the end of the list, so pop_back right after this call removes this train's entry and
        // no other.
        sim.map.train_extras.push_back({std::move(stops), {}, static_cast<std::uint64_t>(t)});
        return t;
    }
    std::vector<std::string> row_of(std::int32_t t) {
        const InfoTable list = info_trains(ctx(YEAR_1860));
        for (std::size_t k = 0; k < list.row_ids.size(); ++k)
            if (list.row_ids[k] == static_cast<std::uint32_t>(t)) return list.rows[k];
        return {};
    }
};

const InfoTable& table_block(const InfoBlock& b) {
    return std::get<InfoTable>(b);
}

// The result is as long as the smaller of the count and the number of whole entries in the bytes.
// Three stored stops with a count of 9 give 3; one byte less with a count of 3 gives 2, so no
// entry is read past the end.
TEST(TrainStopList, TakesTheCountedEntriesThatAreStoredWhole) {
    const formats::Bytes three = stop_bytes({{7, 0x48}, {8, 0}, {9, 0xC0}});
    const struct {
        std::size_t bytes;
        std::uint8_t count;
        std::vector<TrainStopEntry> want;
    } cases[] = {
        {three.size(), 3, {{7, 0x48}, {8, 0}, {9, 0xC0}}},
        {three.size(), 2, {{7, 0x48}, {8, 0}}},
        {three.size(), 9, {{7, 0x48}, {8, 0}, {9, 0xC0}}},
        {three.size() - 1, 3, {{7, 0x48}, {8, 0}}},  // the third is cut short
        {three.size(), 0, {}},
        {0, 4, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(train_stop_list(formats::ByteView(three).first(c.bytes), c.count), c.want)
            << c.bytes << " " << int{c.count};
}

TEST(TrainsList, RowsOnBothLayouts) {
    TrainsWorld w;
    const std::int32_t t = w.train({1, 0, 0}, 3, stop_bytes({{1, 0}, {3, 0}, {2, 0}}));
    // Speed is fixed point with 16 fraction bits, so 42 << 16 reads as 42 mph.
    w.rec<ItTrain>(t).set(ItTrain::speed, 42 << 16);
    const InfoTable list = info_trains(w.ctx(YEAR_1860));
    EXPECT_EQ(list.title, "Trains");
    ASSERT_EQ(list.columns.size(), 8u);
    EXPECT_EQ(list.columns[4].title, "Route");
    EXPECT_FLOAT_EQ(list.columns[4].weight, 3.6f);
    EXPECT_TRUE(list.columns[3].right_align);
    // The route names the first and the last stop only, so Exe in the middle is left out. The
    // train has no name set and falls back to "Train 0".
    EXPECT_EQ(w.row_of(t), (std::vector<std::string>{"Train 0", "Erie", "Engine 1", "3",
                                                     "Avon - Bute", "42 mph", "10", "-"}));
    w.sim.map.version = formats::MAP_VERSION_233C;
    EXPECT_EQ(w.row_of(t),
              (std::vector<std::string>{"Train 0", "-", "-", "-", "-", "-", "-", "-"}));
}

TEST(TrainsList, RouteEndsFromTheStoredStopsOnly) {
    TrainsWorld w;
    const struct {
        std::uint8_t count;
        formats::Bytes stops;
        bool extras;
        std::string want;
    } cases[] = {
        {3, stop_bytes({{1, 0}, {3, 0}, {2, 0}}), true, "Avon - Bute"},
        {1, stop_bytes({{3, 0x08}}), true, "Exe - Exe"},
        {0, stop_bytes({{1, 0}, {2, 0}}), true, "-"},
        {5, stop_bytes({{1, 0}, {3, 0}}), true, "Avon - Exe"},  // two stored of five
        {2, stop_bytes({{1, 0}, {2, 0}}), false, "-"},          // no extras entry
        {2, stop_bytes({{1, 0}, {99, 0}}), true, "Avon - -"},   // a station gone
    };
    // Each case adds another train to the same world, and row_of picks it by id. A single stop is
    // both ends of its route, and its waypoint flag 0x08 does not hide the name there. A station
    // that is gone turns only its own end into a dash.
    for (const auto& c : cases) {
        const std::int32_t t = w.train({}, c.count, c.stops);
        // Takes away the entry that train() has just pushed, leaving a count of 2 with no stops
        // stored.
        if (!c.extras) w.sim.map.train_extras.pop_back();
        EXPECT_EQ(w.row_of(t)[4], c.want) << int{c.count};
    }
}

TEST(TrainsList, AgeIsTheYearsSincePurchaseAndNeverBelowZero) {
    TrainsWorld w;
    const std::int32_t t = w.train({}, 0, {});
    // Age is the clock's year less the purchase year. 1861 would give -1 and is held at 0.
    for (const auto& [bought, want] : {std::pair{1850, "10"}, {1860, "0"}, {1861, "0"}}) {
        w.rec<ItTrain>(t).set(ItTrain::service_year, static_cast<std::uint16_t>(bought));
        EXPECT_EQ(w.row_of(t)[6], want) << bought;
    }
}

TEST(TrainPage, FactsConsistAndRoute) {
    TrainsWorld w;
    const std::int32_t t = w.train({1, 2, 0, 3, 4, 5, 9, 0, 0}, 4,
                                   stop_bytes({{1, 0x00}, {2, 0x48}, {3, 0x80}, {2, 0xC0}}));
    w.put_text(ItTrain::pool, t, ItTrain::name.at, "Flyer");
    auto r = w.rec<ItTrain>(t);
    // Counted from 0, so 1 marks the second row, shown as "2>".
    r.set(ItTrain::current_stop, 1);
    r.set(ItTrain::train_weight, 310);
    r.set(ItTrain::held, 1);
    // Car 8 carries a lot of cargo 6, car 9 a lot that is gone.
    const std::int32_t lot = w.add<sim::LotRecord>();
    w.rec<sim::LotRecord>(lot).set(sim::LotRecord::cargo, 6);
    // Seven steps along the chain from the head car lead to the eighth car, which takes the real
    // lot; the car after it gets a lot id without a record.
    std::int32_t car = r.get(ItTrain::head_car);
    for (int k = 0; k < 7; ++k)
        car = w.rec<ItCar>(car).get(ItCar::next_car);
    w.rec<ItCar>(car).set(ItCar::lot, lot);
    w.rec<ItCar>(w.rec<ItCar>(car).get(ItCar::next_car)).set(ItCar::lot, 999);

    const InfoPage page = info_train(w.ctx(YEAR_1860), static_cast<std::uint32_t>(t));
    EXPECT_EQ(page.title, "Flyer");
    EXPECT_EQ(page.subtitle, "Trains");
    ASSERT_EQ(page.left.size(), 2u);
    EXPECT_EQ(std::get<InfoPairs>(page.left[0]).pairs,
              (std::vector<std::pair<std::string, std::string>>{{"Company", "Erie"},
                                                                {"Engine", "Engine 1"},
                                                                {"Purchased", "1850"},
                                                                {"Age", "10 years"},
                                                                {"Speed", "0 mph"},
                                                                {"Status", "stopped"},
                                                                {"Weight", "310 t"},
                                                                {"Profit", "-"}}));
    const InfoTable& consist = table_block(page.left[1]);
    EXPECT_EQ(consist.title, "Consist");
    // A carried lot is named by its own cargo, not by the car's type: car 8 is a "Cargo 3 car"
    // carrying "Cargo 6". Where the lot id is set but finds no record, the cargo is unknown and
    // the cell says "loaded" instead of "empty".
    const std::vector<std::vector<std::string>> cars{
        {"1", "Engine 1", "empty"},    {"2", "Tender", "empty"},
        {"3", "Cargo 3 car", "empty"}, {"4", "Restaurant car", "empty"},
        {"5", "Caboose", "empty"},     {"6", "Car", "empty"},
        {"7", "Vehicle 9", "empty"},   {"8", "Cargo 3 car", "Cargo 6"},
        {"9", "Cargo 3 car", "loaded"}};
    EXPECT_EQ(consist.rows, cars);
    // Row ids count cars from 0 while the first column counts from 1, so the ninth car has id 8.
    EXPECT_EQ(consist.row_ids.back(), 8u);

    ASSERT_EQ(page.right.size(), 2u);
    const InfoTable& route = table_block(page.right[0]);
    // The two top bits of the mode give the wait: 0x40 is half full, 0x80 is full, and both 0x00
    // and 0xC0 are no wait. Bit 0x08 makes the stop a waypoint, which replaces the station's name,
    // so 0x48 shows "waypoint" and "half full".
    EXPECT_EQ(route.rows, (std::vector<std::vector<std::string>>{{"1", "Avon", "no wait"},
                                                                 {"2>", "waypoint", "half full"},
                                                                 {"3", "Exe", "full"},
                                                                 {"4", "Bute", "no wait"}}));
    EXPECT_EQ(std::get<InfoText>(page.right[1]).text.find("TODO"), std::string::npos);

    // No stop is marked before the first; a broken-down train has its
    // condition on the full layout only.
    r.set(ItTrain::current_stop, -1);
    r.set(ItTrain::broken, 1);
    const InfoPage broken = info_train(w.ctx(YEAR_1860), static_cast<std::uint32_t>(t));
    EXPECT_EQ(table_block(broken.right[0]).rows[1][0], "2");
    // The condition is added after the usual eight pairs, so it is the last one. A train that is
    // not broken down has no such pair and ends on the profit.
    EXPECT_EQ(std::get<InfoPairs>(broken.left[0]).pairs.back(),
              (std::pair<std::string, std::string>{"Condition", "broken down"}));

    w.sim.map.version = formats::MAP_VERSION_233C;
    const InfoPage old = info_train(w.ctx(YEAR_1860), static_cast<std::uint32_t>(t));
    ASSERT_EQ(old.left.size(), 3u);
    EXPECT_NE(std::get<InfoText>(old.left[0]).text.find("0x233C"), std::string::npos);
    const auto& pairs = std::get<InfoPairs>(old.left[1]).pairs;
    // The broken flag is still set, yet there are eight pairs and not nine, each with a dash for
    // its value.
    ASSERT_EQ(pairs.size(), 8u);
    for (const auto& [caption, value] : pairs)
        EXPECT_EQ(value, "-") << caption;
    // The consist is the same on both layouts, since the cars are still followed. The route keeps
    // its four rows too; only the train's own facts are withheld.
    EXPECT_EQ(table_block(old.left[2]).rows, cars);
    EXPECT_EQ(table_block(old.right[0]).rows.size(), 4u);

    const InfoPage none = info_train(w.ctx(YEAR_1860), 777);
    EXPECT_EQ(none, (InfoPage{"Trains", "", {}, {}}));
}

}  // namespace
}  // namespace kelbo::game
