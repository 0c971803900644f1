// Moving trains: the head-car look-ahead and its edge cases (the car's own
// bytes unchanged after), a car stepping onto its next slot, a train run
// from station A to station B and back through the train step, and the
// removal of a wreck when its time has come.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sim/core/counters.hpp"
#include "sim/trainstep/motion.hpp"
#include "sim/trainstep/path.hpp"
#include "train_motion_fixture.hpp"

namespace kelbo::sim {
namespace {

using CarRec = CarRecord;
using K = TrackRecord;
using T = TrainRecord;
using testing::MotionFixture;

constexpr std::int32_t UNIT = 65536;

// A one-car train standing on slot 0 at (4,5) of a route east along y = 5,
// slots 0..3 queued.
struct LookFixture : MotionFixture {
    std::int32_t train = 0, car = 0, station = 0;
    LookFixture(std::uint8_t slot0_flags, std::int32_t position) {
        line(2, 9, 5);
        station = MotionFixture::station(4, 5);
        train = MotionFixture::train();
        stop_at(train, station);
        car = find_record<TrainRecord>(sim.map, train)->get(T::head_car);
        auto v = open();
        train_route_init(v, train);
        for (std::uint32_t i = 0; i < 4; ++i) {
            v.route_set_step(train, i, static_cast<std::uint16_t>(4 + i), 5, 6, 2);
            v.route_set_flags_low(train, i, i == 0 ? slot0_flags : 0);
        }
        v.write(T::route_tail, train, 3);
        v.write(T::route_count, train, 4);
        v.write(T::active, train, 1);
        v.write(T::may_run, train, 1);
        v.write(CarRec::tile_x, car, 4);
        v.write(CarRec::tile_y, car, 5);
        v.write(CarRec::dir_in, car, 6);
        v.write(CarRec::dir_out, car, 2);
        v.write(CarRec::marks_tile, car, 1);
        v.write(CarRec::position, car, position);
        v.close(sim);
    }
};

TEST(HeadCarLookahead, EdgeCases) {
    struct Case {
        const char* what;
        std::uint8_t slot0_flags;
        std::int32_t position, distance;
        bool next_held;
        std::int32_t result;
        bool blocked;
    };
    for (const Case c : {
             Case{"no distance", 0, 0, 0, false, 0, false},
             Case{"inside the piece", 0, 0, 20 * UNIT, false, 20 * UNIT, false},
             Case{"next piece held", 0, 0, 200 * UNIT, true, 64 * UNIT - 10 * UNIT - 1, true},
             Case{"centre near the end, next held", 0, 59 * UNIT, 200 * UNIT, true, 0, true},
             Case{"turn point at the stop", 1, 0, 200 * UNIT, false, 32 * UNIT, false},
         }) {
        LookFixture f(c.slot0_flags, c.position);
        const std::int32_t other = f.MotionFixture::train();
        if (c.next_held) f.piece(5, 5).set(K::occupant_a, static_cast<std::uint16_t>(other));
        auto v = f.open();
        const formats::Bytes before = v.record_bytes(PoolKind::Car, f.car);
        EXPECT_EQ(head_car_lookahead(v, f.car, c.distance), c.result) << c.what;
        EXPECT_EQ(v.record_bytes(PoolKind::Car, f.car), before) << c.what;
        EXPECT_EQ(v.read(T::state, f.train), c.blocked ? STATE_NO_WAY : STATE_RUNNING) << c.what;
        EXPECT_EQ(v.read(T::held, f.train), c.blocked ? 1 : 0) << c.what;
        EXPECT_EQ(v.read(T::state_value, f.train), c.blocked ? 1 : 0) << c.what;
        v.close(f.sim);
    }
}

TEST(CarAdvance, AMoveToThePieceEndStepsOntoTheNextSlot) {
    LookFixture f(0, 44 * UNIT);
    auto v = f.open();
    EXPECT_EQ(car_advance(v, f.car, 20 * UNIT), 20 * UNIT);
    EXPECT_EQ(v.read(CarRec::route_index, f.car), 1);
    EXPECT_EQ(v.read(CarRec::tile_x, f.car), 5);
    EXPECT_EQ(v.read(CarRec::position, f.car), 0);
    EXPECT_EQ(v.read(CarRec::path_len, f.car), 64 * UNIT);
    // The head entered (5,5): the tile counts and the piece is visited.
    EXPECT_EQ(v.read(T::entered_tiles, f.train), 1);
    EXPECT_EQ(v.read(T::redraw_tile_x, f.train), 5);
    EXPECT_NE(f.piece(5, 5).get(K::track_flags) & K::flag_visited, 0);
    // A car type without animation steps keeps its frames.
    EXPECT_EQ(v.read(CarRec::anim_frame_a, f.car), 0);
    EXPECT_EQ(v.read(CarRec::anim_dist_a, f.car), 20 * UNIT);
    v.close(f.sim);
}

TEST(CarAdvance, ACarThatCannotStepWaitsAndTheMoveEnds) {
    // The head car stands on its stop's turn point with the cargo work done,
    // and the track ahead is held: it stays at the piece's end. Asking again
    // within the move once redid the cargo work half a million times.
    LookFixture f(1, 0);
    const std::int32_t other = f.MotionFixture::train();
    f.piece(5, 5).set(K::occupant_a, static_cast<std::uint16_t>(other));
    auto v = f.open();
    v.write(CarRec::skip_stop, f.car, 1);
    EXPECT_EQ(car_advance(v, f.car, 40 * UNIT), 32 * UNIT);
    EXPECT_EQ(v.read(CarRec::route_index, f.car), 0);
    EXPECT_EQ(v.read(CarRec::position, f.car), 32 * UNIT);
    EXPECT_EQ(v.read(CarRec::skip_stop, f.car), 0);
    EXPECT_EQ(v.read(T::state, f.train), STATE_WAIT_TRACK);
    v.close(f.sim);
    EXPECT_EQ(f.sim.step_counters.count("train_stop_cargo_work"), 0u);

    // A car whose train names no train has no route to step along: it is
    // put at its piece's end, and the move ends there counting nothing.
    LookFixture g(0, 44 * UNIT);
    auto w = g.open();
    w.write(CarRec::train, g.car, 999);
    EXPECT_EQ(car_advance(w, g.car, 40 * UNIT), 0);
    EXPECT_EQ(w.read(CarRec::route_index, g.car), 0);
    EXPECT_EQ(w.read(CarRec::position, g.car), 64 * UNIT);
    w.close(g.sim);
}

TEST(CarPlace, ATailCarPutFarAlongAFullRingReleasesTheSlotsBehindIt) {
    // The head ran 30 slots in the step that placed it; without the release
    // the full ring would never let the path search extend it again.
    MotionFixture f(40);
    f.line(2, 38, 5);
    const std::int32_t t = f.train(2);
    auto v = f.open();
    train_route_init(v, t);
    for (std::uint32_t i = 0; i < 32; ++i)
        v.route_set_step(t, i, static_cast<std::uint16_t>(3 + i), 5, 6, 2);
    for (std::uint32_t i = 0; i < 32; ++i)
        v.route_set_flags_low(t, i, 0);
    v.write(T::route_tail, t, 31);
    v.write(T::route_count, t, 32);
    v.write(T::active, t, 1);
    const std::int32_t head = v.read(T::head_car, t), tail = v.read(T::tail_car, t);
    v.write(CarRec::route_index, head, 30);
    v.write(CarRec::tile_x, head, 33);
    v.write(CarRec::tile_y, head, 5);
    v.write(CarRec::dir_in, head, 6);
    v.write(CarRec::dir_out, head, 2);
    v.write(CarRec::position, head, 32 * UNIT);
    v.write(CarRec::marks_tile, head, 1);
    car_place(v, tail);
    EXPECT_EQ(v.read(CarRec::marks_tile, tail), 1);
    EXPECT_EQ(v.read(CarRec::route_index, tail), 30);
    EXPECT_EQ(v.read(CarRec::position, tail), 12 * UNIT);
    EXPECT_EQ(v.read(T::route_count, t), 10);  // slot 30, 31 and eight behind
    v.close(f.sim);
}

// A two-car train ordered from A at (3,5) to B at (10,5) on a line from
// (2,5) to (13,5), moving 16.0 a step.
struct LineFixture : MotionFixture {
    std::int32_t a = 0, b = 0, train = 0;
    LineFixture() {
        line(2, 13, 5);
        a = station(3, 5);
        b = station(10, 5);
        train = MotionFixture::train(2);
        stop_at(train, a);
        stop_at(train, b);
        auto t = *find_record_mut<TrainRecord>(sim.map, train);
        t.set(T::start_ordered, 1);
        t.set(T::may_run, 1);
        t.set(T::speed, 4 * UNIT);
        // Distance per unit of speed and minute: 1.0.
        const std::uint32_t va =
            formats::DATA_IMAGE_BASE + TrainConstants::distance_per_speed_minute.at;
        image.set_u32(va, 0);
        image.set_u32(va + 4, 0x3FF00000u);
    }
};

TEST(TrainStep, RunsFromStationToStationAndStopsOnItsTurnPoint) {
    LineFixture f;
    // The engine: top speed 4 at full throttle, a day to reach it.
    const std::uint32_t engine = formats::engine_row_va(0);
    f.image.set_i32(engine + 20, 4).set_i32(engine + 28, 1);
    f.image.set_f32(formats::DATA_IMAGE_BASE + TrainConstants::throttle_scale.at, 0.01f);
    f.image.set_f32(formats::DATA_IMAGE_BASE + TrainConstants::dwell_multiplier_low.at, 1.0f);
    f.image.set_u32(formats::DATA_IMAGE_BASE + TrainConstants::dwell_multiplier_floor.at + 4,
                    0x3FE00000u);  // 0.5
    auto v = f.open(1000);
    v.write(T::throttle, f.train, 100.0f);
    v.write(T::condition_c, f.train, 1.0f);  // not worn
    const std::int32_t head = v.read(T::head_car, f.train);
    const std::int32_t second = v.read(T::tail_car, f.train);
    train_step(v, static_cast<std::uint64_t>(f.train), 4, 1);
    // Placed at A: the head car in the middle of A's piece, both cars on the map.
    EXPECT_EQ(v.read(T::active, f.train), 1);
    EXPECT_EQ(v.read(CarRec::marks_tile, second), 1);
    EXPECT_NE(v.tile_find_object(3, 5, OBJECT_CAR), 0);
    auto cargo_work = [&] { return v.step_counters.count("train_stop_cargo_work"); };
    std::int32_t steps = 1;
    for (; steps < 200 && cargo_work() == 0; ++steps)
        train_step(v, static_cast<std::uint64_t>(f.train), 4, 1);
    ASSERT_EQ(cargo_work(), 1u);
    // The head car stands on B's turn point; the car behind follows on the line.
    EXPECT_EQ(v.read(CarRec::tile_x, head), 10);
    EXPECT_EQ(v.read(CarRec::tile_y, head), 5);
    EXPECT_TRUE(car_at_current_stop(v, f.train, head));
    EXPECT_EQ(v.read(CarRec::skip_stop, head), 1);
    EXPECT_LT(v.read(CarRec::tile_x, second), 10);
    EXPECT_EQ(v.read(CarRec::marks_tile, second), 1);
    EXPECT_EQ(v.read(T::held, f.train), 1);
    // The work is asked once; the train stands out its stop (the minutes
    // pass), departs from a standstill and, its engine up to speed again,
    // turns back toward A.
    for (std::int32_t k = 0; k < 12; ++k) {
        v.clock += 1000;
        train_step(v, static_cast<std::uint64_t>(f.train), 4, 1);
    }
    EXPECT_EQ(cargo_work(), 1u);
    EXPECT_EQ(v.read(T::current_stop, f.train), 0);
    EXPECT_LT(v.read(CarRec::tile_x, head), 10);
    EXPECT_EQ(v.read(T::state, f.train), STATE_RUNNING);
    v.close(f.sim);
}

TEST(TrainStep, AWreckGoesWhenItsTimeHasCome) {
    for (const std::int32_t late : {0, 1}) {
        MotionFixture f;
        const std::int32_t t = f.train();
        const std::int32_t car = find_record<TrainRecord>(f.sim.map, t)->get(T::head_car);
        auto v = f.open(5000);
        v.write(T::crashed, t, 1);
        v.write(T::repair_time, t, 5000 + late);
        train_step(v, static_cast<std::uint64_t>(t), 4, 1);
        EXPECT_EQ(find_record<TrainRecord>(f.sim.map, t).has_value(), late == 1) << late;
        EXPECT_EQ(find_record<CarRecord>(f.sim.map, car).has_value(), late == 1) << late;
        EXPECT_EQ(v.extras(t) != nullptr, late == 1) << late;
        v.close(f.sim);
    }
}

TEST(TrainStep, WhenATrainMovesAndRollsForIncidents) {
    struct Case {
        const char* what;
        std::uint8_t held, may_run, state, path_failed;
        std::int32_t wait_timer;
        std::int16_t motion;
        bool moves;
        std::uint8_t state_after;
        std::int16_t motion_after;
    };
    for (const Case c : {
             Case{"running", 0, 1, 0, 0, 0, 9, true, 0, 9},
             Case{"motion runs up", 0, 1, 0, 0, 0, 10, true, 0, 0},
             Case{"standing out its wait", 1, 1, 4, 0, 100, 10, false, 4, 10},
             Case{"not allowed to run", 0, 0, 0, 0, 0, 10, false, STATE_STOPPED, 10},
             Case{"no way until replanned", 1, 1, STATE_NO_WAY, 1, 0, 10, false, STATE_NO_WAY, 10},
             // A held train stands still: it departs from a standstill and
             // its speed ramps up from the next step on.
             Case{"departs", 1, 1, STATE_CONSIST_DUE, 0, 0, 9, false, 0, 9},
         }) {
        LookFixture f(0, 0);
        const std::uint32_t va =
            formats::DATA_IMAGE_BASE + TrainConstants::distance_per_speed_minute.at;
        f.image.set_u32(va, 0);
        f.image.set_u32(va + 4, 0x3FF00000u);
        auto v = f.open(2000);
        v.write(T::speed, f.train, 4 * UNIT);
        v.write(T::held, f.train, c.held);
        v.write(T::may_run, f.train, c.may_run);
        v.write(T::state, f.train, c.state);
        v.write(T::path_failed, f.train, c.path_failed);
        v.write(T::wait_timer, f.train, c.wait_timer);
        v.write(T::motion_count, f.train, c.motion);
        train_step(v, static_cast<std::uint64_t>(f.train), 4, 1);
        EXPECT_EQ(v.read(CarRec::position, f.car), c.moves ? 16 * UNIT : 0) << c.what;
        EXPECT_EQ(v.read(T::state, f.train), c.state_after) << c.what;
        EXPECT_EQ(v.read(T::motion_count, f.train), c.motion_after) << c.what;
        EXPECT_EQ(v.read(T::step_start, f.train), 0) << c.what;
        EXPECT_EQ(v.read(T::step_speed, f.train), c.moves ? 4 * UNIT : 0) << c.what;
        v.close(f.sim);
    }
}

}  // namespace
}  // namespace kelbo::sim
