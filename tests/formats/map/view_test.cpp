/*
 * Checks how a camera centre, level and rotation become the words of a MapView, and how those
 * words sit in a map header. from_camera limits its input and stores offsets; to_camera turns the
 * offsets back into a centre, so the tests compare known offsets, round trips and extreme centres.
 * The last test puts a view into a built map image and follows it through parse, set_view and
 * to_bytes.
 */
#include "formats/map/view.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "formats/map/map.hpp"
#include "support/map_image_builder.hpp"

namespace kelbo::formats {
namespace {

using support::MapImageBuilder;

// Fills word 0 and words 9 to 15, which from_camera leaves alone, with distinct values, so that a
// stray write shows up as a changed word.
MapView view_with_extra_words() {
    MapView v;
    v.words[0] = 0xA0A0A0A0;
    for (std::size_t i = 9; i < 16; ++i)
        v.words[i] = static_cast<std::uint32_t>(0x1000 + i);
    return v;
}

TEST(MapView, FromCameraLimitsLevelAndRotation) {
    struct Case {
        std::int32_t level;
        std::uint32_t rotation;
        std::int32_t stored_level;
        std::uint32_t stored_rotation;
    };
    // Levels are clamped to 2..7 while rotations wrap modulo 4: level 9 is stored as 7 and -100 as
    // 2, rotation 5 as 1 and 6 as 2.
    for (const Case c :
         {Case{1, 5, 2, 1}, Case{9, 0, 7, 0}, Case{-100, 3, 2, 3}, Case{4, 6, 4, 2}}) {
        MapView v = view_with_extra_words();
        v.from_camera(3.0f, 4.0f, c.level, c.rotation, 64, 32);
        EXPECT_EQ(v.level(), c.stored_level);
        EXPECT_EQ(v.rotation(), c.stored_rotation);
        EXPECT_EQ(v.view_width(), 1024);
        EXPECT_EQ(v.view_height(), 508);
        EXPECT_EQ(v.map_width(), 64u);
        EXPECT_EQ(v.map_height(), 32u);
        EXPECT_TRUE(v.is_valid());
        // The uninterpreted words are kept.
        EXPECT_EQ(v.words[0], 0xA0A0A0A0u);
        for (std::size_t i = 9; i < 16; ++i)
            EXPECT_EQ(v.words[i], 0x1000 + i);
    }
}

TEST(MapView, KnownOffsetsAtLevelSeven) {
    MapView v;
    v.from_camera(10.0f, 20.0f, 7, 0, 100, 100);
    // At level 7 and rotation 0, x is (10 - 20) * 64 - 1024 / 2 = -1152 and y is (10 + 20) * 32 -
    // 508 / 2 = 706.
    EXPECT_EQ(v.x_offset(), -1152);
    EXPECT_EQ(v.y_offset(), 706);
    const auto c = v.to_camera(100, 100);
    EXPECT_FLOAT_EQ(c.x, 10.0f);
    EXPECT_FLOAT_EQ(c.y, 20.0f);
}

TEST(MapView, ValidityAndUnusableLevels) {
    MapView v;
    v.from_camera(10.0f, 20.0f, 2, 0, 100, 100);
    const auto at_two = v.to_camera(100, 100);
    for (std::int32_t level : {0, 1, 8, -5}) {
        MapView w = v;
        // The offsets stay those computed for level 2; with just the level word replaced, the
        // centre depends on which level to_camera falls back to.
        w.words[1] = static_cast<std::uint32_t>(level);
        EXPECT_FALSE(w.is_valid()) << level;
        const auto c = w.to_camera(100, 100);
        // The nearest usable level is expected: 0, 1 and -5 convert as level 2, and 8 converts as
        // level 7.
        const auto expected = level < 2 ? at_two : [&] {
            MapView seven = v;
            seven.words[1] = 7;
            return seven.to_camera(100, 100);
        }();
        EXPECT_FLOAT_EQ(c.x, expected.x) << level;
        EXPECT_FLOAT_EQ(c.y, expected.y) << level;
    }
    for (std::int32_t level = 2; level <= 7; ++level) {
        v.words[1] = static_cast<std::uint32_t>(level);
        EXPECT_TRUE(v.is_valid());
    }
}

// Converting back gives the centre up to the rounding of the stored offsets.
TEST(MapView, CameraRoundTripForEveryRotationAndLevel) {
    const std::uint32_t w = 256;
    const std::uint32_t h = 96;
    for (std::uint32_t rotation = 0; rotation < 4; ++rotation) {
        for (std::int32_t level = 2; level <= 7; ++level) {
            // The last pair lies outside the 256 x 96 map, so a centre beyond the edge has to come
            // back unclamped.
            for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, std::pair{10.5f, 3.25f},
                                       std::pair{255.0f, 95.0f}, std::pair{-4.0f, 120.0f}}) {
                MapView v;
                v.from_camera(x, y, level, rotation, w, h);
                const auto c = v.to_camera(w, h);
                // One unit of rounding in each offset moves the centre by at
                // most 1 / 2^(level - 2) tiles.
                const float tol = 1.0f / static_cast<float>(1 << (level - 2));
                EXPECT_NEAR(c.x, x, tol) << rotation << " " << level;
                EXPECT_NEAR(c.y, y, tol) << rotation << " " << level;
            }
        }
    }
}

TEST(MapView, ExtremeCentresSaturateInsteadOfOverflowing) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    MapView v;
    // The difference x - y is infinite here; it saturates at the int32 maximum before half the
    // view width, 512, is taken off.
    v.from_camera(inf, -inf, 7, 0, 10, 10);
    EXPECT_EQ(v.x_offset(), std::numeric_limits<std::int32_t>::max() - 512);
    // At the lower end, taking off 512 must stop at the minimum instead of wrapping.
    v.from_camera(-inf, 0.0f, 7, 0, 10, 10);
    EXPECT_EQ(v.x_offset(), std::numeric_limits<std::int32_t>::min());
    // NaN counts as 0, which leaves minus half of the 1024 x 508 view.
    v.from_camera(nan, nan, 7, 0, 10, 10);
    EXPECT_EQ(v.x_offset(), -512);
    EXPECT_EQ(v.y_offset(), -254);
    // Offsets near the ends of the range still convert (the classic sums wrap).
    v.words[2] = 0x7FFFFFFF;
    v.words[4] = 1024;
    (void)v.to_camera(10, 10);
}

TEST(MapView, MapViewReadsAndWritesTheLastHeaderBytes) {
    for (std::uint32_t version : {MAP_VERSION_233C, MAP_VERSION_2348}) {
        MapView stored = view_with_extra_words();
        stored.from_camera(5.0f, 6.0f, 5, 3, 8, 4);
        MapImageBuilder b(version, 8, 4);
        b.view(stored);
        Map m = Map::parse(b.build()).value();
        EXPECT_EQ(m.view(), stored);
        // The view fills the last 64 header bytes; 4 bytes in is word 1, the level 5 set above.
        EXPECT_EQ(load_u32(m.header, m.header.size() - 64 + 4), 5u);

        MapView changed = m.view();
        // Starting from the stored view keeps the extra words, so the comparisons below cover them
        // as well.
        changed.from_camera(1.0f, 2.0f, 3, 1, 8, 4);
        const Bytes before = m.header;
        m.set_view(changed);
        EXPECT_EQ(m.view(), changed);
        EXPECT_TRUE(std::equal(before.begin(), before.end() - 64, m.header.begin()));
        EXPECT_EQ(Map::parse(m.to_bytes())->view(), changed);
    }
    // A map without a header has an all-zero, invalid view.
    EXPECT_FALSE(Map{}.view().is_valid());
}

}  // namespace
}  // namespace kelbo::formats
