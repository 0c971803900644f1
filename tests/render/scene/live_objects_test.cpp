/*
 * Simulation snapshots turned into flat lists of drawable cars and animations, and two such lists
 * blended for a moment in between, are checked here. The collecting tests fill a SceneBuilder with
 * valid and invalid records and compare what survives and how its position is converted. The
 * blending tests need no simulation: they build the previous and current lists by hand and pass a
 * time t between them. Objects are paired by id, and one that has moved too far is shown at its
 * current place instead of gliding.
 */
#include "render/scene/live_objects.hpp"

#include <gtest/gtest.h>

#include "support/scene_builder.hpp"

namespace kelbo::render {
namespace {

using support::SceneAnim;
using support::SceneBuilder;
using support::SceneCar;

TEST(CollectLiveObjects, Cars) {
    SceneBuilder b(40, 40);
    // Positions are 64ths of a tile added to the tile number: 10 + 32/64 gives 10.5 and 20 - 16/64
    // gives 19.75. Facing 13 comes out as direction 5, which is 13 modulo 8.
    b.car(4, {.tile_x = 10, .tile_y = 20, .pos_x = 32, .pos_y = -16, .car_type = 3, .facing = 13})
        .car(2, {.tile_x = 1, .tile_y = 1})
        .car(5, {.tile_x = 1, .tile_y = 1, .length = 42})  // too short
        .car(6, {.tile_x = 1, .tile_y = 1, .on_map = 0})   // not on the map
        .car(7, {.tile_x = -32768 + 5, .tile_y = 1})       // bit 15 set
        .car(8, {.tile_x = 1, .tile_y = -1});
    const LiveObjects live = collect_live_objects(b.sim());
    ASSERT_EQ(live.cars.size(), 2u);
    // Record 4 was added before record 2, so finding 2 first shows that the list follows the ids
    // and not the order of adding.
    EXPECT_EQ(live.cars[0].id, 2u);
    EXPECT_EQ(live.cars[1], (LiveCar{4, 10.5f, 19.75f, 3, 5}));
    EXPECT_TRUE(live.anims.empty());
}

TEST(CollectLiveObjects, Anims) {
    SceneBuilder b(40, 40);
    // The two sub-tile offsets lie on either side of a wrap: 200 counts as 200 - 256 = -56, or
    // -0.875 tile, while 191 stays positive at nearly 3 tiles. The change of sign is therefore not
    // at 128, as a plain signed byte would have it.
    b.anim(3, {.frame = 4,
               .sprite = 1,
               .tile_x = 5,
               .tile_y = 6,
               .sub_x = 200,
               .sub_y = 191,
               .height = 37})
        .anim(4, {.kind = 2, .frame = 0, .tile_x = 1, .tile_y = 1})
        .anim(5, {.kind = 3, .tile_x = 1, .tile_y = 1})      // not an effect that moves
        .anim(6, {.frame = 255, .tile_x = 1, .tile_y = 1})   // not started
        .anim(7, {.tile_x = 1, .tile_y = 1, .length = 34});  // too short
    const LiveObjects live = collect_live_objects(b.sim());
    ASSERT_EQ(live.anims.size(), 2u);
    const LiveAnim& a = live.anims[0];
    EXPECT_EQ(a.id, 3u);
    EXPECT_FLOAT_EQ(a.x, 5 - 0.875f);
    EXPECT_FLOAT_EQ(a.y, 6 + 191.0f / 64);
    EXPECT_EQ(a.rise, 37.0f);
    EXPECT_EQ(a.group, 1);
    EXPECT_EQ(a.column, 4);
    EXPECT_EQ(live.anims[1].id, 4u);
}

TEST(BlendLiveCars, GlideJumpAndDirection) {
    struct Case {
        const char* what;
        LiveCar prev;
        LiveCar cur;
        float t;
        LiveCar want;
    };
    // Position moves in proportion to t, but direction cannot be blended and switches at t = 0.5.
    // The distance is measured in a straight line: 3 and 4 tiles make exactly 5, which still
    // glides. A jump, a changed type or an unknown id takes the whole current car, its direction
    // included, even at t = 0.25.
    const std::vector<Case> cases{
        {"glide 3 tiles", {1, 0, 0, 2, 1}, {1, 3, 0, 2, 5}, 0.25f, {1, 0.75f, 0, 2, 1}},
        {"half way shows the new direction",
         {1, 0, 0, 2, 1},
         {1, 3, 0, 2, 5},
         0.5f,
         {1, 1.5f, 0, 2, 5}},
        {"exactly 5 tiles glides", {1, 0, 0, 2, 1}, {1, 3, 4, 2, 5}, 0.5f, {1, 1.5f, 2, 2, 5}},
        {"6 tiles jump", {1, 0, 0, 2, 1}, {1, 6, 0, 2, 5}, 0.25f, {1, 6, 0, 2, 5}},
        {"type change", {1, 0, 0, 2, 1}, {1, 1, 0, 3, 5}, 0.25f, {1, 1, 0, 3, 5}},
        {"new car", {9, 0, 0, 2, 1}, {1, 1, 0, 2, 5}, 0.25f, {1, 1, 0, 2, 5}},
    };
    for (const Case& c : cases) {
        const LiveObjects prev{{c.prev}, {}};
        const LiveObjects cur{{c.cur}, {}};
        const auto out = blend_live_cars(prev, cur, c.t);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0], c.want) << c.what;
    }
    // Cars only in the previous snapshot disappear; the order is the current one.
    const LiveObjects prev{{{1, 0, 0, 0, 0}, {2, 0, 0, 0, 0}, {5, 0, 0, 0, 0}}, {}};
    const LiveObjects cur{{{2, 1, 0, 0, 0}, {5, 1, 0, 0, 0}}, {}};
    const auto out = blend_live_cars(prev, cur, 0.5f);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].id, 2u);
    // Car 5 is third in the old list and second in the new one. Reaching 0.5 proves it was matched
    // by id; matched by index it would meet car 2 and jump to 1.
    EXPECT_FLOAT_EQ(out[1].x, 0.5f);
}

TEST(BlendLiveAnims, ClampedAndLimited) {
    struct Case {
        LiveAnim prev;
        LiveAnim cur;
        float t;
        LiveAnim want;
    };
    // A t outside 0 to 1 is clamped, so 1.7 gives the current place and -2.0 the previous one. The
    // group comes from the current snapshot even at t = 0, while the column is still the previous
    // one at 0.25. The limit compares squares: moves of 2 and 1 give 4 + 1 = 5, above 4, so the
    // last case jumps.
    const std::vector<Case> cases{
        {{1, 0, 0, 10, 0, 3}, {1, 1, 1, 20, 1, 4}, 0.25f, {1, 0.25f, 0.25f, 12.5f, 1, 3}},
        {{1, 0, 0, 10, 0, 3}, {1, 1, 1, 20, 1, 4}, 1.7f, {1, 1, 1, 20, 1, 4}},
        {{1, 0, 0, 10, 0, 3}, {1, 1, 1, 20, 1, 4}, -2.0f, {1, 0, 0, 10, 1, 3}},
        {{1, 0, 0, 10, 0, 3}, {1, 2, 1, 20, 1, 4}, 0.25f, {1, 2, 1, 20, 1, 4}},  // 5 > 4
    };
    for (const Case& c : cases) {
        const auto out = blend_live_anims({{}, {c.prev}}, {{}, {c.cur}}, c.t);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0], c.want) << c.t;
    }
}

}  // namespace
}  // namespace kelbo::render
