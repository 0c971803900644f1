#include "sim/editor/height.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "sim/editor/brush.hpp"
#include "tile_fixture.hpp"

namespace kelbo::sim {
namespace {

using testing::corner;
using testing::tile_map;

formats::Map level_map(std::int16_t h) {
    formats::Map m = tile_map(20, 20);
    for (auto& e : m.elevation)
        e = h;
    return m;
}

TEST(HeightBrush, StepsFallOffWithDistance) {
    struct Case {
        std::uint8_t mode;
        std::int32_t r, s;
        std::int16_t start;
        std::int32_t dx, dy;  // corner relative to the centre (10, 10)
        std::int16_t want;
    };
    const std::vector<Case> cases{
        {0, 5, 20, 0, 0, 0, 20},    // (5 * 20 + 2) / 5
        {0, 5, 20, 0, 4, 0, 4},     // (1 * 20 + 2) / 5
        {0, 5, 20, 0, 3, 3, 4},     // distance trunc(4.24) = 4
        {0, 5, 20, 0, 5, 0, 0},     // the rim does not change
        {0, 5, -20, 0, 0, 0, -19},  // -98 / 5 truncates towards zero
        {1, 1, 20, 50, 0, 0, 30},   // level to 0 by steps of 20
        {1, 1, 20, 15, 0, 0, 0},        {1, 1, 20, -25, 0, 0, -5},
        {0, 5, 20, 505, 0, 0, 510},  // clamped
        {0, 5, -400, -200, 0, 0, -255},
    };
    for (const Case& c : cases) {
        formats::Map m = level_map(c.start);
        const TileRect r = height_brush(m, c.mode, 10, 10, c.r, c.s);
        EXPECT_EQ(corner(m, 10 + c.dx, 10 + c.dy), c.want)
            << int(c.mode) << " r" << c.r << " s" << c.s << " at " << c.dx << "," << c.dy;
        EXPECT_EQ(r, (TileRect{10 - c.r - 1, 10 - c.r - 1, 10 + c.r + 1, 10 + c.r + 1}));
    }
}

TEST(HeightBrush, LevelHereStopsAtTheClickedHeight) {
    formats::Map m = level_map(0);
    corner(m, 10, 10) = 80;
    corner(m, 11, 10) = 70;
    corner(m, 12, 10) = 100;
    height_brush(m, 3, 10, 10, 4, 50);
    EXPECT_EQ(corner(m, 10, 10), 80);
    EXPECT_EQ(corner(m, 11, 10), 80);  // step 38 would pass 80
    EXPECT_EQ(corner(m, 12, 10), 80);
    EXPECT_EQ(corner(m, 13, 10), 13);  // (1 * 50 + 2) / 4 up from 0
}

TEST(HeightBrush, SmoothChangesOnlyInnerCorners) {
    formats::Map m = level_map(0);
    corner(m, 10, 10) = 64;
    height_brush(m, 2, 10, 10, 1, 45);
    // P = (1 * 45 * 6) / 8 = 33, Q = 0: B = (31 * 64 + 32) >> 6 = 31.
    EXPECT_EQ(corner(m, 10, 10), 31);
    EXPECT_EQ(corner(m, 11, 10), 0);

    // At the edges: cx = 0 and cx >= width - 1 (likewise rows) never change.
    formats::Map e = level_map(0);
    for (std::int32_t y = 0; y <= 20; ++y)
        for (std::int32_t x = 0; x <= 20; ++x)
            corner(e, x, y) = static_cast<std::int16_t>((x * 7 + y * 13) % 50);
    formats::Map before = e;
    height_brush(e, 2, 19, 19, 3, 60);
    height_brush(e, 2, 0, 0, 3, 60);
    for (std::int32_t k = 0; k <= 20; ++k)
        for (auto [x, y] : {std::pair{0, k}, {k, 0}, {19, k}, {20, k}, {k, 19}, {k, 20}})
            EXPECT_EQ(corner(e, x, y), corner(before, x, y)) << x << "," << y;
    EXPECT_NE(e.elevation, before.elevation);
}

// The round brushes' distance: the root truncated, saturating at the ends
// of the 64-bit range rather than undefined.
TEST(BrushDistance, TruncatesTheRootAndSaturatesBeyondTheRange) {
    constexpr std::int64_t big = std::numeric_limits<std::int64_t>::max();
    struct Case {
        std::int64_t dx, dy, want;
    };
    for (const Case c : {Case{0, 0, 0}, Case{3, 4, 5}, Case{-3, -4, 5}, Case{1, 1, 1},
                         Case{2, 3, 3}, Case{-(std::int64_t{1} << 30), 0, std::int64_t{1} << 30},
                         // The root of 2 x 2^126 is past 2^63.
                         Case{big, big, big}, Case{-big - 1, -big - 1, big}})
        EXPECT_EQ(brush_distance(c.dx, c.dy), c.want) << c.dx << " " << c.dy;
}

}  // namespace
}  // namespace kelbo::sim
