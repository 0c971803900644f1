// The computer players' fleet: the target size, the stop choice (freight
// reach, track of others, car counts), the order list a train is given and
// the yearly re-planning and engine renewal.

#include <gtest/gtest.h>

#include "ai_line_fixture.hpp"
#include "sim/ai/replan.hpp"
#include "sim/ai/stops.hpp"
#include "sim/ai/trains.hpp"
#include "sim/build/train.hpp"
#include "sim/trains/train_stop.hpp"

namespace kelbo::sim::testing {
namespace {

using C = CompanyRecord;
using St = StationRecord;
using T = TrainRecord;

// A station of the company offering `offer` of each listed cargo slot.
std::int32_t offering(LineWorld& w, std::int32_t x, std::int32_t y, std::int32_t company,
                      std::initializer_list<std::size_t> slots, float offer) {
    const std::int32_t s = w.add_station(x, y, company);
    for (const std::size_t k : slots)
        w.rec<St>(s).set(St::ai_offer[k], offer);
    return s;
}

// A straight east-west line on row y from x0 to x1, owned by the company;
// the pieces' ids from west to east.
std::vector<std::int32_t> line(LineWorld& w, std::int32_t y, std::int32_t x0, std::int32_t x1,
                               std::uint8_t owner) {
    std::vector<std::int32_t> ids;
    for (std::int32_t x = x0; x <= x1; ++x) {
        std::uint8_t dirs = 0;
        if (x > x0) dirs |= dir_bit(6);
        if (x < x1) dirs |= dir_bit(2);
        ids.push_back(w.lay(x, y, dirs, owner));
    }
    return ids;
}

StopBytes stop_at(std::int32_t station, std::uint8_t first_car) {
    StopBytes s{};
    s[0] = static_cast<std::uint8_t>(station);
    s[1] = static_cast<std::uint8_t>(station >> 8);
    s[2] = 1;
    s[4] = first_car;
    return s;
}

TEST(AiTrains, FleetTargetFollowsTrackCargoAndCalendar) {
    struct Case {
        FleetFigures f;
        std::int32_t target;
    };
    for (const Case c : {
             Case{{40, 10, 20.0f, 0.0f, 1870, 3}, 4},    // the worked example
             Case{{40, 10, 20.0f, 0.0f, 1870, 7}, 7},    // never below the stations
             Case{{0, 0, 0.0f, 0.0f, 1870, 0}, 2},       // never below 2
             Case{{40, 10, 20.0f, 0.0f, 1651, 3}, 968},  // one year on
             Case{{40, 10, 20.0f, 0.0f, 1650, 3}, 968},  // counts as one year
             Case{{40, 10, 20.0f, 0.0f, 1600, 3}, 968},
             Case{{40, 10, 20.0f, 0.0f, 2200, 3}, 3},  // the calendar stops at 2100
         })
        EXPECT_EQ(ai_fleet_target(c.f), c.target) << c.f.year << " " << c.f.stations;
}

// The square of the distance is taken in 32 bits and wraps (50000² + 50000²
// leaves 705032704); a square that wraps negative has a NaN root, which
// reads as 0.
TEST(AiStops, StationDistanceTruncatesAndANegativeSquareReadsZero) {
    struct Case {
        std::int32_t dx, dy, want;
    };
    for (const Case c :
         {Case{3, 4, 5}, Case{-3, 4, 5}, Case{2, 3, 3}, Case{46340, 0, 46340}, Case{46341, 0, 0},
          Case{50000, 0, 0}, Case{50000, 50000, 26552}, Case{65536, 0, 0}}) {
        LineWorld w(10, 10);
        const std::int32_t a = w.add_station(0, 0);
        const std::int32_t b = w.add_station(c.dx, c.dy);
        OpenContext o(w);
        EXPECT_EQ(ai_station_distance(o.ctx.view, b, a), c.want) << c.dx << " " << c.dy;
    }
}

TEST(AiStops, FreightReachesFortyTilesFromTheFirstStop) {
    for (const std::uint8_t first_car : {std::uint8_t{2}, std::uint8_t{0}}) {
        LineWorld w(84, 10);
        const std::int32_t co = w.computer(1e6);
        line(w, 4, 0, 81, static_cast<std::uint8_t>(co));
        const std::int32_t far = offering(w, 0, 4, co, {0, 2}, 100.0f);  // 41 tiles
        const std::int32_t a = offering(w, 41, 4, co, {}, 0.0f);
        const std::int32_t near = offering(w, 81, 4, co, {0, 2}, 10.0f);  // 40 tiles
        OpenContext o(w);
        o.ctx.company = co;
        o.ctx.sim_factor = 1.0f;
        const auto pick = ai_pick_stop(o.ctx, stop_at(a, first_car), 0);
        ASSERT_TRUE(pick) << int{first_car};
        const std::int32_t chosen = (*pick)[0] | ((*pick)[1] << 8);
        EXPECT_EQ(chosen, first_car >= 2 ? near : far) << int{first_car};
    }
}

TEST(AiStops, ARouteMostlyOnOthersTrackIsRefused) {
    for (const std::int32_t unowned : {3, 4}) {
        LineWorld w(20, 10);
        const std::int32_t co = w.computer(1e6);
        const auto ids = line(w, 4, 0, 9, static_cast<std::uint8_t>(co));
        for (std::int32_t x = 3; x < 3 + unowned; ++x)
            w.rec<TrackRecord>(ids[static_cast<std::size_t>(x)]).set(TrackRecord::owner, 99);
        const std::int32_t a = offering(w, 0, 4, co, {}, 0.0f);
        const std::int32_t s = offering(w, 9, 4, co, {0}, 50.0f);
        OpenContext o(w);
        o.ctx.company = co;
        o.ctx.sim_factor = 1.0f;
        const auto pick = ai_pick_stop(o.ctx, stop_at(a, 0), 0);
        EXPECT_EQ(pick.has_value(), unowned == 3) << unowned;
        if (pick) {
            EXPECT_EQ((*pick)[0], s);
        } else {
            // Every fruitless scan raised the ratio, up to the last at 5.0.
            EXPECT_FLOAT_EQ(o.ctx.sim_factor, 5.0f);
        }
    }
}

TEST(AiStops, CarCountsByYearAndCargos) {
    struct Case {
        std::uint16_t year;
        std::vector<std::size_t> slots;
        std::vector<std::uint8_t> cars;
    };
    for (const Case& c : {Case{1834, {0}, {0, 0}}, Case{1849, {0}, {0, 0, 0}},
                          Case{1850, {0}, {0, 0, 0}}, Case{1850, {0, 3, 5}, {0, 3, 3, 5}}}) {
        LineWorld w(16, 10);
        const std::int32_t co = w.computer(1e6);
        const std::int32_t s = w.add_station(5, 5, co);
        for (const std::size_t k : c.slots)
            w.rec<St>(s).set(St::ai_offer[k], 10.0f);
        OpenContext o(w);
        o.view.year = c.year;
        o.ctx.company = co;
        o.ctx.sim_factor = 1.0f;
        const auto pick = ai_pick_stop(o.ctx, std::nullopt, 0);
        ASSERT_TRUE(pick);
        EXPECT_EQ((*pick)[0], s);
        EXPECT_EQ((*pick)[3], 0);
        ASSERT_EQ((*pick)[2], c.cars.size()) << c.year;
        for (std::size_t i = 0; i < c.cars.size(); ++i)
            EXPECT_EQ((*pick)[4 + i], c.cars[i]) << c.year << " car " << i;
    }
}

TEST(AiTrains, OrdersAreSecondWithWaitModeThenFirstAndTheClassByDistance) {
    for (const std::int32_t dist : {80, 81}) {
        LineWorld w(90, 8);
        const std::int32_t co = w.computer(1e6);
        const std::int32_t a = w.add_station(2, 4, co);
        const std::int32_t b = w.add_station(2 + dist, 4, co);
        OpenContext o(w);
        o.ctx.company = co;
        const TrainCreated made = train_create(o.ctx, AI_ENGINE, co);
        ASSERT_TRUE(made.ok);
        StopBytes first = stop_at(a, 0), second = stop_at(b, 1);
        second[3] = 0x85;
        ai_assign_stops(o.ctx, made.train, first, second);
        const std::int32_t t = made.train;
        ASSERT_EQ(o.view.read(T::cars, t), 2);
        EXPECT_EQ(o.view.stop_get(t, 0, TrainStop::station), b);
        EXPECT_EQ(o.view.stop_get(t, 0, TrainStop::flags), 0x45);  // wait mode 1, low bits kept
        EXPECT_EQ(o.view.stop_get(t, 1, TrainStop::station), a);
        EXPECT_EQ(o.view.stop_get(t, 1, TrainStop::flags), 0);
        EXPECT_EQ(o.view.read(T::current_stop, t), 1);
        EXPECT_EQ(o.view.read(T::may_run, t), dist > 80 ? 3 : 2);
    }
}

TEST(AiTrains, YearlyReviewReplansOldStopsAndRenewsOldEngines) {
    constexpr std::uint16_t Y = 1900;
    LineWorld w(16, 10);
    const std::int32_t co = w.computer(1e6);
    const std::int32_t s1 = w.add_station(4, 4, co);
    w.add_station(10, 4, co);
    w.rec<St>(s1).set(St::supply[0], 10.0f);
    std::vector<std::int32_t> trains;
    {
        OpenContext o(w);
        o.view.year = Y;
        for (int k = 0; k < 4; ++k)
            trains.push_back(train_create(o.ctx, AI_ENGINE, co).train);
    }
    // Stops set 6 and 7 years ago; engines 25 and 26 years old.
    w.rec<T>(trains[0]).set(T::built_year, Y - 6);
    w.rec<T>(trains[1]).set(T::built_year, Y - 7);
    w.rec<T>(trains[2]).set(T::purchase_year, Y - 25);
    w.rec<T>(trains[3]).set(T::purchase_year, Y - 26);
    w.rec<T>(trains[2]).set(T::built_year, Y);
    w.rec<T>(trains[3]).set(T::built_year, Y);
    w.rec<T>(trains[0]).set(T::active, 0);
    w.rec<T>(trains[1]).set(T::active, 0);
    // Exactly the cash floor still allows the renewal.
    w.rec<C>(co).set(C::balance[0], -100000.0);
    OpenContext o(w);
    o.view.year = Y;
    o.ctx.company = co;
    ai_manage_trains(o.ctx);
    EXPECT_EQ(w.rec<T>(trains[0]).get(T::built_year), Y - 6);
    EXPECT_EQ(w.rec<T>(trains[1]).get(T::built_year), Y);  // stamped though its re-plan failed
    EXPECT_EQ(w.rec<C>(co).get(C::ai_old_stops_year), Y);
    EXPECT_EQ(w.rec<C>(co).get(C::ai_renewal_year), Y);
    EXPECT_EQ(o.view.step_counters.count("train_replace_engine"), 1u);
    EXPECT_EQ(o.ctx.sim_factor, 0.0f);
    // The state block forbids purchases here: the fleet stayed as it was.
    EXPECT_EQ(pool_ids_i32(w.map(), T::pool).size(), 4u);
}

TEST(AiTrains, AnInactiveTrainIsNotReplannedAndDrawsNothing) {
    LineWorld w(16, 10);
    const std::int32_t co = w.computer(1e6);
    w.add_station(4, 4, co);
    w.add_station(10, 4, co);
    OpenContext o(w);
    o.ctx.company = co;
    const std::int32_t t = train_create(o.ctx, AI_ENGINE, co).train;
    o.view.write(T::active, t, 0);
    const std::uint32_t seed = o.view.seed_word;
    EXPECT_FALSE(ai_replan_train_stops(o.ctx, t));
    EXPECT_FALSE(ai_replan_train_stops(o.ctx, 0));
    EXPECT_FALSE(ai_replan_train_stops(o.ctx, 999));
    EXPECT_EQ(o.view.seed_word, seed);
}

TEST(AiTrains, EachPassOfTheYearlyReviewAddsTheServiceWhereTheOffersAreNotReset) {
    // The review makes one pass of the figures per train it re-plans and
    // one more after the last. The offers of the company's own stations and
    // of its home network are reset on every pass; a stop at another
    // network's station takes the service of every pass. Replans of trains
    // standing in the depot and of running ones count alike.
    constexpr std::uint16_t Y = 1900;
    for (const int standing : {0, 1, 3}) {
        for (const bool one_runs : {false, true}) {
            LineWorld w(16, 10);
            const std::int32_t co = w.computer(1e6);
            const std::int32_t rival = w.computer(1e6);
            const std::int32_t own = w.add_station(4, 4, co);
            const std::int32_t away = w.add_station(10, 4, rival);
            w.rec<St>(own).set(St::supply[0], 10.0f);
            w.rec<St>(away).set(St::network, 5);
            w.rec<St>(away).set(St::ai_service[0], 0.5f);
            std::int32_t runner = 0;
            std::vector<std::int32_t> old;
            {
                OpenContext o(w);
                o.view.year = Y;
                o.ctx.company = co;
                runner = train_create(o.ctx, AI_ENGINE, co).train;
                ai_assign_stops(o.ctx, runner, stop_at(own, 0), stop_at(away, 0));
                o.view.write(T::trip_time, runner, 4.0f);
                for (int k = 0; k < standing; ++k)
                    old.push_back(train_create(o.ctx, AI_ENGINE, co).train);
            }
            w.rec<T>(runner).set(T::built_year, Y);
            for (const std::int32_t t : old) {
                w.rec<T>(t).set(T::built_year, Y - 7);
                w.rec<T>(t).set(T::active, 0);
            }
            // A running train due for new stops finds none here: its replan
            // changes nothing either, through the other path.
            if (one_runs) w.rec<T>(runner).set(T::built_year, Y - 7);
            OpenContext o(w);
            o.view.year = Y;
            o.ctx.company = co;
            ai_manage_trains(o.ctx);
            const int passes = 1 + standing + (one_runs ? 1 : 0);
            EXPECT_EQ(w.rec<St>(own).get(St::ai_service[0]), 0.25f) << standing << one_runs;
            EXPECT_EQ(w.rec<St>(away).get(St::ai_service[0]), 0.5f + 0.25f * passes)
                << standing << one_runs;
            EXPECT_EQ(w.rec<St>(own).get(St::ai_offer[0]), 5.0f);
            for (const std::int32_t t : old)
                EXPECT_EQ(w.rec<T>(t).get(T::built_year), Y);
            EXPECT_EQ(w.rec<C>(co).get(C::ai_old_stops_year), Y);
        }
    }
}

}  // namespace
}  // namespace kelbo::sim::testing
