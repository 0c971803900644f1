// A train's cars, engine, speed, status and tallies.
#include "game/info/transport/train_facts.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "info_world.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"

namespace kelbo::game {
namespace {

using TfTrain = sim::TrainRecord;
using TfCar = sim::CarRecord;

// A world with one usable engine. Car type 1 points to engine type 1, whose kind is 2, and that is
// the number a train's status reports. Type 2 is of the engine kind but has index -1, so it must
// not count as an engine with a name.
struct TrainWorld : info_test::InfoWorld {
    TrainWorld() {
        data.car_types.resize(4);
        data.car_types[0].kind = 2;  // a freight car
        data.car_types[1].kind = 0;  // engine 1's own row
        data.car_types[1].engine_index = 1;
        data.car_types[2].kind = 0;  // an engine row naming no engine
        data.car_types[2].engine_index = -1;
        data.engine_types.resize(2);
        data.engine_types[1].engine_kind = 2;
    }
    // A train of cars of the given types, chained in order.
    std::int32_t train(std::initializer_list<std::uint8_t> types) {
        const std::int32_t t = add<TfTrain>();
        std::int32_t prev = 0;
        for (const std::uint8_t type : types) {
            const std::int32_t c = add<TfCar>();
            rec<TfCar>(c).set(TfCar::car_type, type);
            // An id of 0 means that no car has been made yet, since ids start at 1. The first car
            // becomes the head and each later one is linked from its predecessor, so the chain has
            // the order of the list.
            if (prev == 0)
                rec<TfTrain>(t).set(TfTrain::head_car, c);
            else
                rec<TfCar>(prev).set(TfCar::next_car, static_cast<std::int16_t>(c));
            prev = c;
        }
        return t;
    }
    formats::ByteView train_bytes(std::int32_t t) { return bytes(TfTrain::pool, t); }
};

TEST(TrainCars, FollowTheChainOnceAndAtMost64) {
    TrainWorld w;
    const std::int32_t two = w.train({0, 0});
    EXPECT_EQ(train_car_records(w.ctx(), w.train_bytes(two)).size(), 2u);
    // A car linked to itself is taken once.
    const std::int32_t self = w.train({0});
    const std::int32_t car = w.rec<TfTrain>(self).get(TfTrain::head_car);
    // Without a check for cars already taken, this loop would yield the same car until the limit
    // of 64.
    w.rec<TfCar>(car).set(TfCar::next_car, static_cast<std::int16_t>(car));
    EXPECT_EQ(train_car_records(w.ctx(), w.train_bytes(self)).size(), 1u);
    // A chain of 70 cars yields the first 64.
    const std::int32_t long_train =
        w.train({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    const auto cars = train_car_records(w.ctx(), w.train_bytes(long_train));
    ASSERT_EQ(cars.size(), 64u);
    // A head car that is missing gives no cars.
    w.rec<TfTrain>(two).set(TfTrain::head_car, 999);
    EXPECT_TRUE(train_car_records(w.ctx(), w.train_bytes(two)).empty());
}

TEST(TrainFacts, EngineNameSpeedAndStatus) {
    TrainWorld w;
    const std::int32_t freight = w.train({0, 0, 3});    // type 3: a row without a kind
    const std::int32_t hauled = w.train({0, 9, 1, 0});  // type 9 lies past the table
    const auto cars = [&](std::int32_t t) { return train_car_records(w.ctx(), w.train_bytes(t)); };
    // Set after the train is built, yet in time: the car type table is looked up when the name is
    // asked for. Kind 5 is not an engine, so the search finds none and gives a dash.
    w.data.car_types[3].kind = 5;
    EXPECT_EQ(train_engine_name(w.ctx(), cars(freight)), "-");
    // Type 9 has no row in the table of four. It is passed over and the search goes on to the
    // third car, the engine.
    EXPECT_EQ(train_engine_name(w.ctx(), cars(hauled)), "Engine 1");
    EXPECT_EQ(train_engine_name(w.ctx(), cars(w.train({2}))), "-");

    // The sign survives the step from fixed point to whole miles: -(3 << 16) is -196608 and prints
    // as -3.
    w.rec<TfTrain>(hauled).set(TfTrain::speed, -(3 << 16));
    EXPECT_EQ(train_speed_text(w.lang, w.train_bytes(hauled)), "-3 mph");

    auto r = w.rec<TfTrain>(hauled);
    r.set(TfTrain::condition_a, 90.0f);
    r.set(TfTrain::throttle, 0.5f);
    r.set(TfTrain::service_year, 1850);
    r.set(TfTrain::train_weight, 120);
    r.set(TfTrain::may_run, 3);
    r.set(TfTrain::broken, 1);
    const auto s = train_status(w.ctx(1860 * 483840), static_cast<std::uint32_t>(hauled));
    ASSERT_TRUE(s);
    EXPECT_FLOAT_EQ(s->condition_a, 90.0f);
    EXPECT_FLOAT_EQ(s->throttle, 0.5f);
    EXPECT_EQ(s->age, 10);
    EXPECT_EQ(s->weight, 120);
    EXPECT_EQ(s->speed_setting, 3);
    EXPECT_TRUE(s->has_engine);
    // Reached in two steps: the car type's engine_index 1, then engine_types[1], whose kind is 2.
    EXPECT_EQ(s->engine_type, 2);
    EXPECT_TRUE(s->broken_down);
    // Bought in a later year: age 0; no engine among the cars.
    w.rec<TfTrain>(freight).set(TfTrain::service_year, 1900);
    const auto f = train_status(w.ctx(1860 * 483840), static_cast<std::uint32_t>(freight));
    EXPECT_EQ(f->age, 0);
    EXPECT_FALSE(f->has_engine);
    // Without an engine the type is 0, so has_engine has to be read first to know whether the
    // number means anything.
    EXPECT_EQ(f->engine_type, 0);
    EXPECT_FALSE(train_status(w.ctx(), 999));
}

// The bound applies to each tally, not to the sum, and includes its own value: 5000000 passes and
// 5000001 fails. The sum is returned even when it is not valid.
TEST(TrainTallySum, IsValidOnlyWhenEveryMagnitudeIsWithinTheBound) {
    TrainWorld w;
    const std::int32_t t = w.train({});
    // The lowest 32-bit value has a magnitude of 2147483648, one more than the type can hold as a
    // positive number. The bound is therefore 64 bits wide, and so is the sum, which reaches
    // -4294967296 for two of them.
    constexpr std::int32_t least = std::numeric_limits<std::int32_t>::min();
    const struct {
        std::int32_t a, b;
        std::uint64_t bound;
        TallySum want;
    } cases[] = {
        {5000000, -5000000, 5000000, {true, 0}},
        {5000001, 0, 5000000, {false, 5000001}},
        {least, least, 2147483648ull, {true, 2 * std::int64_t{least}}},
        {least, 0, 2147483647ull, {false, least}},
    };
    for (const auto& c : cases) {
        // All cases share one train. Both entries are written each time, so nothing is left over
        // from the case before; the other tallies stay 0.
        w.rec<TfTrain>(t).set(TfTrain::tally_a[0], c.a);
        w.rec<TfTrain>(t).set(TfTrain::tally_a[3], c.b);
        EXPECT_EQ(train_tally_sum(w.train_bytes(t), TfTrain::tally_a.at, c.bound), c.want) << c.a;
    }
    // Past the record's end the tallies read as 0.
    EXPECT_EQ(train_tally_sum(w.train_bytes(t).first(100), TfTrain::tally_a.at, 0),
              (TallySum{true, 0}));
}

}  // namespace
}  // namespace kelbo::game
