// Trains through the construction commands: purchase with its price and
// first orders, deletion with its postings, the orders table, consist and
// mode edits, track priority and engine replacement.

#include <gtest/gtest.h>

#include "build_fixture.hpp"
#include "formats/exe/data_image.hpp"
#include "sim/build/dispatch.hpp"
#include "sim/build/train.hpp"
#include "sim/trains/train_stop.hpp"
#include "sim/trainstep/cars.hpp"

namespace kelbo::sim {
namespace {

using testing::BuildWorld;
using testing::OpenContext;
using C = CompanyRecord;
using T = TrainRecord;
using StopRec = TrainStop;

constexpr std::int32_t TENDER_ENGINE = 3, LONE_ENGINE = 4;
constexpr std::uint8_t LOCO = 5, TENDER = 6, NEW_LOCO = 7, CARRIAGE = 9;
// Holds the limit that a train's throttle is compared with. The image sets it to 50, and the
// priority test below goes from 50 to 51 to cross it.
constexpr std::uint32_t THRESHOLD_VA = 0x537814;

// Engine 3 costs 12346 with a tender; engine 4 costs 5000 and has none;
// car type 9 is a carriage.
test::DataImageBuilder train_data() {
    test::DataImageBuilder d = testing::build_data();
    const std::uint32_t e = formats::engine_row_va(TENDER_ENGINE),
                        f = formats::engine_row_va(LONE_ENGINE);
    // In an engine row, +12 is the price, +43 says whether a tender comes with it, and +44 and +45
    // are the car types of locomotive and tender. The lone engine leaves +43 alone and so gets a
    // single car.
    d.set_i32(e + 12, 12346).set_u8(e + 43, 1).set_u8(e + 44, LOCO).set_u8(e + 45, TENDER);
    d.set_i32(f + 12, 5000).set_u8(f + 44, NEW_LOCO);
    d.set_u8(formats::car_row_va(CARRIAGE) + 46, 2);
    d.set_f32(THRESHOLD_VA, 50.0f);
    return d;
}

// A world with the engine data and one company, plus helpers that run commands and read back a
// train's cars and orders.
struct TrainWorld : BuildWorld {
    std::int32_t company = 0;
    // The company is added in the constructor body because the base world has to exist first.
    TrainWorld() : BuildWorld(16, 12, train_data()) { company = add_company(1e6, true); }
    std::uint64_t run(const auto& cmd) { return world.apply_build(BuildCommand{cmd}); }
    // Buys a tender engine and returns the new train's id. Bit 0 of the result means refused, and
    // the upper 32 bits hold the id. The check is an EXPECT because gtest's ASSERT macros cannot
    // be used in a function that returns a value.
    std::int32_t buy(std::int32_t copy_from = 0) {
        const std::uint64_t r = run(build_cmd::BuyTrain{company, 0, TENDER_ENGINE, copy_from});
        EXPECT_EQ(r & 1, 0u);
        return static_cast<std::int32_t>(r >> 32);
    }
    // Walks the chain from the head car through next_car, where 0 ends it, so the list shows the
    // order of the cars as well as their types.
    std::vector<std::uint8_t> car_types(std::int32_t train) {
        std::vector<std::uint8_t> out;
        for (std::int32_t c = rec<T>(train).get(T::head_car); c != 0;
             c = rec<CarRecord>(c).get(CarRecord::next_car))
            out.push_back(rec<CarRecord>(c).get(CarRecord::car_type));
        return out;
    }
    // Finds the entry holding a train's stops, or null if it has none. The pointer leads into the
    // map's own list, so fetch it again after a command that may add or remove trains.
    const formats::TrainExtras* extras(std::int32_t train) {
        for (const auto& e : map().train_extras)
            if (e.train_id == static_cast<std::uint64_t>(train)) return &e;
        return nullptr;
    }
    // A stop takes 14 bytes and begins with its station id, low byte first, so stop 1 is read from
    // bytes 14 and 15. The train must have an extras entry, since the pointer is not checked.
    std::uint16_t stop_station(std::int32_t train, std::size_t k) {
        const auto& b = extras(train)->cars;
        return static_cast<std::uint16_t>(b[k * 14] | (b[k * 14 + 1] << 8));
    }
    std::vector<std::uint16_t> stations(std::int32_t train) {
        std::vector<std::uint16_t> out;
        // The train's cars field is its number of stops here, not the length of the train.
        for (std::size_t k = 0; k < rec<T>(train).get(T::cars); ++k)
            out.push_back(stop_station(train, k));
        return out;
    }
};

TEST(BuildTrain, PurchaseNeedsTwoStationsAndChargesTheExactPrice) {
    TrainWorld w;
    // With -90 per cent the price is 12346 x 0.1 = 1234.6. The accounts keep the fraction, while
    // the train's whole-number price field drops it and reads 1234.
    w.rec<C>(w.company).set(C::modifiers[26], -90);  // trains cost a tenth
    const std::int32_t s1 = w.add_station(2, 2);
    const formats::Map before = w.map();
    // One station on the map is not enough. The result has bit 0 set for the refusal, and the map
    // must be left as it was.
    EXPECT_EQ(w.run(build_cmd::BuyTrain{w.company, 0, TENDER_ENGINE, 0}), 0xC01u);
    EXPECT_EQ(w.map(), before);
    EXPECT_EQ(w.sim().step_counters.count("train_create"), 0u);

    const std::int32_t s2 = w.add_station(9, 2);
    const std::int32_t t = w.buy();
    ASSERT_GT(t, 0);
    EXPECT_EQ(w.sim().step_counters.count("train_create"), 1u);
    EXPECT_EQ(w.car_types(t), (std::vector<std::uint8_t>{LOCO, TENDER}));
    auto r = w.rec<T>(t);
    EXPECT_EQ(r.get(T::price), 1234);
    EXPECT_NEAR(w.rec<C>(w.company).get(C::balance[4]), 1234.6, 1e-4);
    EXPECT_NEAR(w.rec<C>(w.company).get(C::balance[0]), 1e6 - 1234.6, 1e-4);
    EXPECT_EQ(w.rec<C>(w.company).get(C::train_count), 1);
    EXPECT_EQ(r.get(T::company), w.company);
    EXPECT_EQ(r.get(T::state), 3);
    EXPECT_EQ(r.get(T::held), 1);
    EXPECT_EQ(r.get(T::start_ordered), 0);
    EXPECT_EQ(r.get(T::throttle), 85.0f);
    EXPECT_EQ(r.get(T::being_built), 0);
    // A company without stations of its own starts at the map's first two.
    EXPECT_EQ(w.stations(t), (std::vector<std::uint16_t>{static_cast<std::uint16_t>(s1),
                                                         static_cast<std::uint16_t>(s2)}));
    EXPECT_EQ(r.get(T::current_stop), 0);
    EXPECT_EQ(w.extras(t)->cars[2], 2);  // two cars of cargo 0
    // The stations are 7 tiles apart and each leg adds 8. The orders run there and back, so the
    // total is 2 x 15 = 30.
    EXPECT_EQ(r.get(T::orders_distance), 2 * (7 + 8));
}

TEST(BuildTrain, FirstStopsFollowTheCompanysStations) {
    struct Case {
        std::int32_t own;  // stations of the company (the first one removed when 3)
        bool expansion;
        std::size_t stops;
        std::uint8_t cargo;
    };
    // With one station of its own the company gets a single stop. With three, the first is taken
    // out, so the second and third are used. The last case changes only the industry set, and the
    // default cargo goes from 0 to 38.
    for (const Case& c : {Case{1, false, 1, 0}, Case{3, false, 2, 0}, Case{3, true, 2, 38}}) {
        TrainWorld w;
        if (c.expansion) w.map().header[formats::HeaderBlock::industry_set.at] = 1;
        // This station belongs to no company. It brings the map up to the two stations that a
        // purchase needs, even when the company has only one, and must not appear among the stops.
        w.add_station(1, 1);
        std::vector<std::int32_t> mine;
        for (std::int32_t k = 0; k < c.own; ++k)
            mine.push_back(w.add_station(3 + k, 5, w.company));
        if (c.own == 3) w.rec<StationRecord>(mine[0]).set(StationRecord::supply_frozen, 1);
        // add_station leaves this count to the test, and the purchase depends on it when choosing
        // between the company's own stations and the map's.
        w.rec<C>(w.company).set(C::station_count, c.own);
        const std::int32_t t = w.buy();
        ASSERT_EQ(w.rec<T>(t).get(T::cars), c.stops);
        // With three stations the frozen first one is skipped, so the stops start at mine[1].
        const std::size_t first = c.own == 3 ? 1 : 0;
        for (std::size_t k = 0; k < c.stops; ++k) {
            EXPECT_EQ(w.stop_station(t, k), mine[first + k]);
            EXPECT_EQ(w.extras(t)->cars[k * 14 + 4], c.cargo);
            EXPECT_EQ(w.extras(t)->cars[k * 14 + 5], c.cargo);
        }
    }
}

TEST(BuildTrain, CopiedOrdersAreByteForByte) {
    TrainWorld w;
    for (std::int32_t k = 0; k < 3; ++k)
        w.add_station(2 + 3 * k, 2);
    const std::int32_t a = w.buy();
    // The source's orders are changed first, with a third stop and a wait setting, so a copy
    // cannot be confused with the default orders of a new train.
    w.run(build_cmd::InsertStop{a, 2, 3, false, 0, 0});
    w.run(build_cmd::StopWait{a, 1, 2});
    const std::int32_t b = w.buy(a);
    EXPECT_EQ(w.extras(b)->cars, w.extras(a)->cars);
    EXPECT_EQ(w.rec<T>(b).get(T::current_stop), 0);
    // A source that does not exist falls back to the first stations.
    const std::int32_t c = w.buy(99);
    EXPECT_EQ(w.rec<T>(c).get(T::cars), 2);
}

TEST(BuildTrain, DeletionWritesThePriceOffAndLeavesNothing) {
    TrainWorld w;
    w.add_station(2, 2);
    w.add_station(9, 2);
    const std::int32_t keep = w.buy();
    const std::int32_t t = w.buy();
    // A price unlike the purchase price shows that the write-off uses the value stored in the
    // train, not the engine table.
    w.rec<T>(t).set(T::price, 50000);
    const auto before = w.rec<C>(w.company);
    // The figures are taken out as plain numbers before the command, because the company's record
    // changes under it.
    const double acct4 = before.get(C::balance[4]), cash = before.get(C::balance[0]);
    const double year = before.get(C::ledger_year[6]), total = before.get(C::ledger_total[6]);
    const double book = before.get(C::balance[7]);
    double sum_before = 0;
    for (std::size_t k = 0; k < C::account_count; ++k)
        sum_before += before.get(C::balance[k]);
    EXPECT_EQ(w.run(build_cmd::DeleteTrain{t}), 0u);
    const auto c = w.rec<C>(w.company);
    EXPECT_DOUBLE_EQ(c.get(C::balance[4]), acct4 - 50000);
    EXPECT_DOUBLE_EQ(c.get(C::ledger_year[6]), year - 50000);
    EXPECT_DOUBLE_EQ(c.get(C::ledger_total[6]), total - 50000);
    EXPECT_DOUBLE_EQ(c.get(C::balance[0]), cash);
    // The books still balance: the loss leaves the equity too, so the
    // balance sheet's assets less debt are its equity.
    double sum_after = 0;
    for (std::size_t k = 0; k < C::account_count; ++k)
        sum_after += c.get(C::balance[k]);
    EXPECT_DOUBLE_EQ(sum_after, sum_before);
    EXPECT_DOUBLE_EQ(c.get(C::balance[7]), book + 50000);
    EXPECT_EQ(c.get(C::train_count), 1);
    EXPECT_FALSE(find_record<T>(w.map(), t));
    EXPECT_EQ(w.extras(t), nullptr);
    // The two cars left are the locomotive and tender of the other train.
    EXPECT_EQ(w.map().pool(CarRecord::pool).records.size(), 2u);
    EXPECT_EQ(w.sim().step_counters.count("train_delete"), 1u);

    // A train whose company is gone is removed all the same.
    pool_free(w.map().pool(C::pool), static_cast<std::uint64_t>(w.company));
    {
        OpenContext o(w);
        train_delete(o.ctx, keep);
    }
    EXPECT_FALSE(find_record<T>(w.map(), keep));
    EXPECT_TRUE(w.map().train_extras.empty());
    EXPECT_TRUE(w.map().pool(CarRecord::pool).records.empty());
}

TEST(BuildTrain, OrdersInsertAndDeleteTable) {
    struct Case {
        std::vector<std::uint16_t> stops;
        std::int8_t current;
        bool insert;
        std::int32_t k;
        std::vector<std::uint16_t> want;
        std::int8_t want_current;
    };
    // An insert index past the end, 7 of 3, goes to the front and moves the current stop from 1 to
    // 2. A current stop of -1 stays -1. Deleting the last stop while it is current wraps to 0, and
    // deleting one before the current moves it from 2 to 1. Deleting the only stop leaves -1.
    const Case cases[] = {
        {{11, 12, 13}, 1, true, 7, {14, 11, 12, 13}, 2},
        {{11, 12, 13}, -1, true, 1, {11, 14, 12, 13}, -1},
        {{11, 12, 13}, 2, false, 2, {11, 12}, 0},
        {{11, 12, 13}, 2, false, 1, {11, 13}, 1},
        {{11}, 0, false, 0, {}, -1},
    };
    for (const Case& c : cases) {
        TrainWorld w;
        w.add_station(2, 2);
        w.add_station(9, 2);
        const std::int32_t t = w.buy();
        {
            OpenContext o(w);
            // Stops are written as bare 14-byte entries with only the low byte of the station id
            // filled in, so ids in the table must stay below 256.
            formats::Bytes stops(c.stops.size() * 14, 0);
            for (std::size_t k = 0; k < c.stops.size(); ++k)
                stops[k * 14] = static_cast<std::uint8_t>(c.stops[k]);
            train_stops_store(o.view, t, stops, static_cast<std::uint32_t>(c.stops.size()));
            o.view.write(T::current_stop, t, c.current);
        }
        if (c.insert)
            w.run(build_cmd::InsertStop{t, c.k, 14, false, 0, 0});
        else
            w.run(build_cmd::DeleteStop{t, c.k});
        EXPECT_EQ(w.stations(t), c.want) << c.k;
        EXPECT_EQ(w.rec<T>(t).get(T::current_stop), c.want_current) << c.k;
        // A train without orders cannot go on running: it changes to state 7 and is held.
        if (c.want.empty()) {
            EXPECT_EQ(w.rec<T>(t).get(T::state), 7);
            EXPECT_EQ(w.rec<T>(t).get(T::held), 1);
        }
    }
}

TEST(BuildTrain, ConsistAndModeEditsSpareWaypoints) {
    TrainWorld w;
    w.add_station(2, 2);
    w.add_station(9, 2);
    const std::int32_t t = w.buy();
    // An index equal to the number of stops appends, so this one becomes the third stop and the
    // waypoint after it the fourth.
    w.run(build_cmd::InsertStop{t, 2, 1, false, 0, 0});
    w.run(build_cmd::InsertStop{t, 3, 0, true, 0x1234, 7});
    ASSERT_EQ(w.rec<T>(t).get(T::cars), 4);
    // The waypoint is entry 3 and starts at byte 3 x 14 = 42. Its bytes are copied out before the
    // edit, to be compared with those left afterwards.
    const formats::Bytes waypoint(w.extras(t)->cars.begin() + 42, w.extras(t)->cars.end());
    // Stop index 255 addresses all stops at once. In the cargo list 255 is an empty slot: three
    // slots are filled, so the car count becomes 3, and the gap between them stays where it is.
    w.run(build_cmd::StopCargo{t, 255, {1, 2, 255, 3, 255, 255}});
    const formats::Bytes& b = w.extras(t)->cars;
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(b[k * 14 + 2], 3);
        EXPECT_EQ((std::vector<std::uint8_t>(b.begin() + k * 14 + 4, b.begin() + k * 14 + 12)),
                  (std::vector<std::uint8_t>{1, 2, 255, 3, 255, 255, 255, 255}));
    }
    EXPECT_EQ(formats::Bytes(b.begin() + 42, b.end()), waypoint);
    w.run(build_cmd::StopWait{t, 1, 5});
    // The wait mode has only the top two bits of byte 3. The 5 does not fit and reads back as 1,
    // its two low bits.
    EXPECT_EQ(w.extras(t)->cars[14 + 3] >> 6, 1);
    w.run(build_cmd::StopSell{t, 0, 2});
    // The sell mode sits in bits 4 and 5 of the same byte, so 2 shows as 0x20. With the header
    // option set below, the field reads 3 after a command with mode 1.
    EXPECT_EQ(w.extras(t)->cars[3] & 0x30, 0x20);
    w.map().header[formats::HeaderBlock::option_34545.at] = 1;
    w.run(build_cmd::StopSell{t, 0, 1});
    EXPECT_EQ(w.extras(t)->cars[3] & 0x30, 0x30);
}

TEST(BuildTrain, TrackPriorityFollowsThrottleAndClass) {
    TrainWorld w;
    w.add_station(2, 2);
    w.add_station(9, 2);
    const std::int32_t t = w.buy();
    // 50 equals the threshold and does not count as above it, so the mark stays 0; 51 raises it to
    // 2.
    w.run(build_cmd::TrainThrottle{t, 50});
    EXPECT_EQ(w.rec<T>(t).get(T::incident_mark), 0);
    w.run(build_cmd::TrainThrottle{t, 51});
    EXPECT_EQ(w.rec<T>(t).get(T::incident_mark), 2);
    // Class 0 takes the priority away although the throttle is still above the threshold, so both
    // conditions are needed.
    w.run(build_cmd::TrainClass{t, 0});
    EXPECT_EQ(w.rec<T>(t).get(T::incident_mark), 0);
    // A change of class sets the running state anew, and it must not start a crashed train again.
    w.rec<T>(t).set(T::crashed, 1);
    w.run(build_cmd::TrainClass{t, 3});
    EXPECT_EQ(w.rec<T>(t).get(T::may_run), 0);
}

TEST(BuildTrain, ANewEngineKeepsTheCarriagesInOrder) {
    TrainWorld w;
    w.add_station(2, 2);
    w.add_station(9, 2);
    const std::int32_t t = w.buy();
    std::vector<std::int32_t> carriages;
    {
        OpenContext o(w);
        // The carriages go in behind the locomotive and tender. Their ids are kept so the test can
        // tell the same records from new ones of the same type.
        for (int k = 0; k < 4; ++k)
            carriages.push_back(car_alloc(o.view, t, CARRIAGE, 0));
    }
    // Both values differ from those of a fresh train, so it shows which one the new engine resets:
    // the condition returns to 100, while the throttle stays at 60.
    w.rec<T>(t).set(T::condition_a, 20.0f);
    w.rec<T>(t).set(T::throttle, 60.0f);
    const double acct4 = w.rec<C>(w.company).get(C::balance[4]);
    // Read before the command, which overwrites the price with that of the new engine.
    const std::int32_t old_price = w.rec<T>(t).get(T::price);
    EXPECT_EQ(w.run(build_cmd::ReplaceEngine{t, LONE_ENGINE}), 0u);
    EXPECT_EQ(w.car_types(t),
              (std::vector<std::uint8_t>{NEW_LOCO, CARRIAGE, CARRIAGE, CARRIAGE, CARRIAGE}));
    auto r = w.rec<T>(t);
    const std::int32_t head = r.get(T::head_car);
    // The new locomotive links straight to the first old carriage, so the tender is gone from the
    // chain and the carriages were kept, not rebuilt.
    EXPECT_EQ(w.rec<CarRecord>(head).get(CarRecord::next_car), carriages[0]);
    EXPECT_EQ(r.get(T::tail_car), carriages[3]);
    EXPECT_EQ(r.get(T::condition_a), 100.0f);
    EXPECT_EQ(r.get(T::throttle), 60.0f);
    EXPECT_EQ(r.get(T::price), 5000);
    // The old price leaves the account and the new one enters it: 12346 out and 5000 in, a fall of
    // 7346.
    EXPECT_DOUBLE_EQ(w.rec<C>(w.company).get(C::balance[4]), acct4 - old_price + 5000);
    EXPECT_EQ(r.get(T::state), 1);
    // The state a bought train starts in, 3, is now kept as the pending one while the train is in
    // state 1.
    EXPECT_EQ(r.get(T::pending_state), 3);
}

}  // namespace
}  // namespace kelbo::sim
