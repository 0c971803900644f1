// The occupied window and track occupancy: claims and releases on plain and
// double pieces, a held train's claims, the state changes that give up and
// take back the track, the occupancy test with its right of way, and the
// route of a train that holds no slot.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sim/trains/route_free.hpp"
#include "sim/trainstep/motion.hpp"
#include "sim/trainstep/path.hpp"
#include "train_motion_fixture.hpp"

namespace kelbo::sim {
namespace {

using T = TrainRecord;
using K = TrackRecord;
using testing::MotionFixture;

struct Step {
    std::uint16_t x, y;
    std::uint8_t a, b, flags = 0;
};

// Gives the train a route of the steps, all queued, and makes it active.
void set_route(TrainStepView& v, std::int32_t t, const std::vector<Step>& steps) {
    train_route_init(v, t);
    for (std::uint32_t i = 0; i < steps.size(); ++i) {
        v.route_set_step(t, i, steps[i].x, steps[i].y, steps[i].a, steps[i].b);
        v.route_set_flags_low(t, i, steps[i].flags);
    }
    v.write(T::route_tail, t, static_cast<std::int32_t>(steps.size()) - 1);
    v.write(T::route_count, t, static_cast<std::int32_t>(steps.size()));
    v.write(T::active, t, 1);
}

std::size_t claims(const MotionFixture& f) {
    return f.sim.map.pool(formats::MapPool::Pool80).count;
}

TEST(TrainWindow, ClaimsAndReleasesOnPlainPieces) {
    MotionFixture f;
    f.line(2, 8, 5);
    const std::int32_t t = f.train();
    auto v = f.open();
    set_route(v, t, {{3, 5, 6, 2}, {4, 5, 6, 2}, {5, 5, 6, 2}, {6, 5, 6, 2}});
    train_route_window(v, t, 2, 0);
    EXPECT_EQ(v.read(T::window_start, t), 2);
    EXPECT_EQ(v.read(T::window_end, t), 0);
    EXPECT_EQ(claims(f), 3u);
    for (std::int32_t x : {3, 4, 5}) {
        EXPECT_EQ(f.piece(x, 5).get(K::occupant_a), t) << x;
        EXPECT_EQ(f.piece(x, 5).get(K::occupant_a_dir_out), 2) << x;
    }
    EXPECT_EQ(f.piece(6, 5).get(K::occupant_a), 0);
    // The front moves back by two slots, then the back moves up to it.
    train_route_window(v, t, 0, -1);
    EXPECT_EQ(claims(f), 1u);
    EXPECT_EQ(f.piece(4, 5).get(K::occupant_a), 0);
    EXPECT_EQ(f.piece(5, 5).get(K::occupant_a), 0);
    EXPECT_EQ(f.piece(3, 5).get(K::occupant_a), t);
    // Releasing a window of one slot frees its claim and empties it.
    train_route_window(v, t, -1, -1);
    EXPECT_EQ(claims(f), 0u);
    EXPECT_EQ(f.piece(3, 5).get(K::occupant_a), 0);
    EXPECT_EQ(v.read(T::window_start, t), -1);
    EXPECT_EQ(v.read(T::window_end, t), -1);
    v.close(f.sim);
}

TEST(TrainWindow, APieceClaimedTwiceKeepsItsOccupantUntilTheLastRelease) {
    MotionFixture f;
    f.line(2, 8, 5);
    const std::int32_t t = f.train();
    auto v = f.open();
    // Out and back over (4,5): two claims of one plain piece.
    set_route(v, t, {{4, 5, 6, 2}, {5, 5, 6, 2, 1}, {4, 5, 2, 6}});
    train_route_window(v, t, 2, 0);
    EXPECT_EQ(claims(f), 3u);
    train_route_window(v, t, -1, 1);  // releases slot 0
    EXPECT_EQ(f.piece(4, 5).get(K::occupant_a), t);
    train_route_window(v, t, -1, -1);
    EXPECT_EQ(f.piece(4, 5).get(K::occupant_a), 0);
    EXPECT_EQ(claims(f), 0u);
    v.close(f.sim);
}

TEST(TrainWindow, DoublePiecesTakeTheSecondSlotAndHeldTrainsKeepClaimsOnly) {
    MotionFixture f;
    f.lay(4, 5, testing::EAST_WEST, K::flag_double);
    f.lay(5, 5, testing::EAST_WEST);
    const std::int32_t a = f.train(), b = f.train();
    auto v = f.open();
    set_route(v, a, {{4, 5, 6, 2}});
    set_route(v, b, {{4, 5, 2, 6}});
    // With both slots free the first claim on a double piece goes to slot b.
    train_route_window(v, a, 0, 0);
    EXPECT_EQ(f.piece(4, 5).get(K::occupant_b), a);
    EXPECT_EQ(f.piece(4, 5).get(K::occupant_a), 0);
    train_route_window(v, b, 0, 0);
    EXPECT_EQ(f.piece(4, 5).get(K::occupant_a), b);
    // Standing gives up the occupant slots but keeps the claim records.
    train_set_state(v, a, true, 1, STATE_WAIT_TRACK);
    EXPECT_EQ(f.piece(4, 5).get(K::occupant_b), 0);
    EXPECT_EQ(claims(f), 2u);
    // Running on over a piece whose slot a another train holds takes slot b.
    train_set_state(v, a, false, 0, STATE_RUNNING);
    EXPECT_EQ(f.piece(4, 5).get(K::occupant_b), a);
    EXPECT_EQ(f.piece(4, 5).get(K::occupant_a), b);
    // A held train's release frees its claim and leaves the occupant slots.
    train_set_state(v, a, true, 1, STATE_WAIT_TRACK);
    f.piece(4, 5).set(K::occupant_b, static_cast<std::uint16_t>(a));
    train_route_window(v, a, -1, -1);
    EXPECT_EQ(f.piece(4, 5).get(K::occupant_b), a);
    EXPECT_EQ(claims(f), 1u);
    v.close(f.sim);
}

TEST(TrainState, SameHeldTouchesNoTrackAndAPendingStateTakesOver) {
    MotionFixture f;
    f.line(2, 8, 5);
    const std::int32_t t = f.train();
    auto v = f.open();
    set_route(v, t, {{3, 5, 6, 2}, {4, 5, 6, 2}});
    train_route_window(v, t, 1, 0);
    v.write(T::pending_state, t, 4);
    train_set_state(v, t, false, 1, STATE_WAIT_TRACK);  // held was 0 already
    EXPECT_EQ(v.read(T::state, t), STATE_WAIT_TRACK);
    EXPECT_EQ(v.read(T::state_value, t), 1);
    EXPECT_EQ(v.read(T::pending_state, t), 0);
    EXPECT_EQ(f.piece(3, 5).get(K::occupant_a), t);

    v.write(T::pending_state, t, STATE_CONSIST_CHANGED);
    v.write(T::wait_base, t, 500);
    train_set_state(v, t, false, 0, STATE_RUNNING);
    EXPECT_EQ(v.read(T::state, t), STATE_CONSIST_CHANGED);
    EXPECT_EQ(v.read(T::held, t), 1);
    EXPECT_EQ(v.read(T::wait_timer, t), 1500);
    EXPECT_EQ(v.read(T::pending_state, t), 0);
    EXPECT_EQ(f.piece(3, 5).get(K::occupant_a), 0);
    EXPECT_EQ(f.piece(4, 5).get(K::occupant_a), 0);
    v.close(f.sim);
}

TEST(TrackHeldByOther, ConflictsAndRightOfWay) {
    struct Case {
        const char* what;
        bool double_piece;
        std::uint8_t dirs, other_in, other_out, a, b, own_mark, other_mark;
        bool held, other_pushed;
    };
    const std::uint8_t straight = testing::EAST_WEST;
    const std::uint8_t with_branch = testing::EAST_WEST | (1u << 1);
    for (const Case c : {
             Case{"plain piece", false, straight, 6, 2, 6, 2, 0, 0, true, false},
             Case{"double, opposite ways out", true, straight, 6, 2, 2, 6, 0, 0, false, false},
             Case{"double, same side out", true, straight, 6, 2, 6, 2, 0, 0, true, false},
             Case{"double, neighbour side out", true, with_branch, 6, 2, 6, 1, 0, 0, true, false},
             Case{"higher right pushes aside", false, straight, 6, 2, 6, 2, 5, 3, false, true},
             Case{"right 1 is always held", false, straight, 6, 2, 6, 2, 1, 0, true, false},
             Case{"equal right is held", false, straight, 6, 2, 6, 2, 3, 3, true, false},
         }) {
        MotionFixture f;
        f.lay(4, 5, c.dirs, c.double_piece ? K::flag_double : 0);
        const std::int32_t own = f.train(), other = f.train();
        auto p = f.piece(4, 5);
        p.set(K::occupant_a, static_cast<std::uint16_t>(other));
        p.set(K::occupant_a_dir_in, c.other_in);
        p.set(K::occupant_a_dir_out, c.other_out);
        auto v = f.open();
        v.write(T::incident_mark, own, c.own_mark);
        v.write(T::incident_mark, other, c.other_mark);
        const auto [held, who] = track_held_by_other(v, 4, 5, own, c.a, c.b);
        EXPECT_EQ(held, c.held) << c.what;
        if (held) {
            EXPECT_EQ(who, other) << c.what;
        }
        EXPECT_EQ(v.read(T::state, other) == STATE_WAIT_TRACK && v.read(T::held, other) == 1,
                  c.other_pushed)
            << c.what;
        // The train's own key never conflicts.
        EXPECT_FALSE(track_held_by_other(v, 4, 5, other, c.a, c.b).first) << c.what;
        v.close(f.sim);
    }
}

TEST(TrainRouteFree, AnEmptyWindowCutsNothing) {
    // The cut back to the front would leave the tail at -1 with a wrong count.
    MotionFixture f;
    const std::int32_t t = f.train();
    auto v = f.open();
    train_route_init(v, t);
    v.write(T::route_count, t, 10);
    v.write(T::route_tail, t, 12);
    v.write(T::path_failed, t, 1);
    v.write(CarRecord::marks_tile, v.read(T::head_car, t), 1);
    train_route_free(v, t);
    EXPECT_EQ(v.read(T::route_tail, t), 12);
    EXPECT_EQ(v.read(T::route_count, t), 10);
    EXPECT_EQ(v.read(T::path_failed, t), 0);
    EXPECT_NE(f.sim.deviation_notes.find("train_route_free_no_window"), nullptr);
    v.close(f.sim);
}

}  // namespace
}  // namespace kelbo::sim
