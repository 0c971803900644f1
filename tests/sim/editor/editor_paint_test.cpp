/*
 * Checks the terrain painting tools at growing scales: a single repicked tile, the beach and
 * mixed-terrain passes over a rectangle, and fills of a region or a whole map. The tools take the
 * generator state by reference, so the tests watch that value as well as the tiles: it must stay
 * unchanged where nothing should be drawn, and match between two fills that should behave alike.
 * Expected results also cover vegetation bits, corner heights and the rectangles a fill reports.
 */
#include "sim/editor/paint.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "editor_fixture.hpp"
#include "formats/terrain/terrain.hpp"
#include "sim/core/rng.hpp"

namespace kelbo::sim {
namespace {

using formats::TERRAIN_WATER;
using testing::corner;
using testing::tile_at;
using testing::tile_map;
using testing::type_at;
using testing::word_of_type;

constexpr std::uint8_t GRASS = 5;

TEST(EditorPaint, RepaintingAMatchingTileDrawsNothing) {
    formats::Map m = tile_map(4, 4, GRASS);
    tile_at(m, 1, 1).bytes[0] |= 0x30;
    std::uint32_t rng = 77;
    // The slot stays (false); only bits 4..5 are cleared.
    EXPECT_FALSE(repick_terrain_tile(m, rng, 1, 1, GRASS));
    EXPECT_EQ(rng, 77u);
    EXPECT_EQ(tile_at(m, 1, 1).bytes[0] & 0x30, 0);
    EXPECT_FALSE(repick_terrain_tile(m, rng, 2, 2, GRASS));
    // Column 4 lies outside a 4 x 4 map; the call returns false without a draw.
    EXPECT_FALSE(repick_terrain_tile(m, rng, 4, 0, 1));
    EXPECT_EQ(rng, 77u);
    EXPECT_TRUE(repick_terrain_tile(m, rng, 2, 2, 1));
    EXPECT_NE(rng, 77u);
    EXPECT_EQ(type_at(m, 2, 2), 1);
}

TEST(EditorPaint, ShoresTurnLandNextToWaterIntoBeach) {
    formats::Map m = tile_map(6, 6, GRASS);
    for (auto& t : m.tiles) {
        t.bytes[2] = 0x13;  // kind 3 and the structure bit
        t.bytes[3] = 0x25;  // amount 5 and the road bit
    }
    tile_at(m, 2, 2).set_terrain(word_of_type(TERRAIN_WATER));
    // This second water tile lies outside the rectangle passed below, so its neighbours, such as
    // (1, 4), must stay grass.
    tile_at(m, 0, 5).set_terrain(word_of_type(TERRAIN_WATER));
    std::uint32_t rng = 1;
    beach_shores(m, rng, 1, 1, 4, 4);
    for (std::int32_t y = 0; y < 6; ++y)
        for (std::int32_t x = 0; x < 6; ++x) {
            // Diagonal neighbours count, so one water tile makes a ring of eight beach tiles.
            // Those lose their kind and amount (0x13 to 0x10, 0x25 to 0x20) but keep the structure
            // and road bits, while the water tile keeps both bytes whole.
            const bool shore = x >= 1 && x <= 3 && y >= 1 && y <= 3 && !(x == 2 && y == 2);
            EXPECT_EQ(type_at(m, x, y) == 0, shore) << x << "," << y;
            EXPECT_EQ(tile_at(m, x, y).bytes[2], shore ? 0x10 : 0x13);
            EXPECT_EQ(tile_at(m, x, y).bytes[3], shore ? 0x20 : 0x25);
        }
}

TEST(EditorPaint, MixedSeedsTakeTheirTypeFromTheRoll) {
    // Mix row 0: desert for rolls 0..70, wasteland for 71..99.
    for (auto [roll, want] : {std::pair{0u, 1}, {70u, 1}, {71u, 2}, {99u, 2}}) {
        // Searches for a seed whose first output modulo 100 is the wanted roll. This works because
        // the type roll is the first draw for a lone seed; a draw added before it would shift the
        // roll and fail the test with the mix table unchanged.
        std::uint32_t seed = 1;
        for (;; ++seed) {
            std::uint32_t s = seed;
            if (GameRng::step(s) % 100 == roll) break;
        }
        formats::Map m = tile_map(3, 3, GRASS);
        // A 1 x 1 square: one seed, no position draws, one roll.
        scatter_mixed_terrain(m, seed, 1, 1, 1, 1, 0);
        EXPECT_EQ(type_at(m, 1, 1), want) << roll;
        EXPECT_EQ(type_at(m, 0, 0), GRASS);
    }
    // Beach and water are left alone.
    formats::Map water = tile_map(2, 2, TERRAIN_WATER);
    std::uint32_t rng = 5;
    scatter_mixed_terrain(water, rng, 0, 0, 2, 2, 3);
    EXPECT_EQ(type_at(water, 1, 1), TERRAIN_WATER);
}

TEST(EditorPaint, BelowFillWithWaterFloodsTheValleyFlat) {
    formats::Map m = tile_map(8, 3, GRASS);
    // Corners in columns 2 to 5 are 10 or 11 high and the others 40. The clicked tile (3, 1) has
    // corners 11, 10, 11 and 10, a sum of 42, and 42 >> 2 gives the level 10 that the flooded
    // tiles take.
    for (std::int32_t y = 0; y <= 3; ++y)
        for (std::int32_t x = 0; x <= 8; ++x)
            corner(m, x, y) = static_cast<std::int16_t>(x >= 2 && x <= 5 ? 10 + x % 2 : 40);
    std::uint32_t rng = 3;
    const FillResult f = fill_terrain(m, rng, 3, 1, TERRAIN_WATER, 1, true);
    ASSERT_TRUE(f.applied);
    // Tiles 2..4 have all four corners in the valley.
    for (std::int32_t y = 0; y < 3; ++y)
        for (std::int32_t x = 0; x < 8; ++x) {
            const bool flooded = x >= 2 && x <= 4;
            EXPECT_EQ(type_at(m, x, y) == TERRAIN_WATER, flooded) << x;
            if (flooded) {
                EXPECT_EQ(tile_corner_sum(m, x, y), 4 * 10) << x;  // 42 >> 2
            }
        }
    EXPECT_EQ(type_at(m, 1, 1), 0);  // the shore
    EXPECT_EQ(type_at(m, 5, 1), 0);
    EXPECT_EQ(type_at(m, 6, 1), GRASS);
    EXPECT_EQ(f.marks, (TileRect{0, 0, 7, 2}));
    // The flooded 3 x 3 block at (2, 0) grows by 2 on each side: x starts at 0, y at -2, and both
    // sizes are 3 + 4 = 7. Unlike the marks, this rectangle is not clipped to the map.
    EXPECT_EQ(std::tie(f.fx, f.fy, f.fw, f.fh), std::make_tuple(0, -2, 7, 7));
}

TEST(EditorPaint, MatchFillOnBareGroundTakesTypeZeroToo) {
    formats::Map m = tile_map(4, 1, GRASS);
    tile_at(m, 0, 0).set_terrain(40000);  // no ground texture
    tile_at(m, 2, 0).set_terrain(word_of_type(0));
    std::uint32_t rng = 3;
    // Tile 2 is cut off from the clicked tile by grass, and changes because the last argument does
    // not ask for a connected fill.
    const FillResult f = fill_terrain(m, rng, 0, 0, 7, 2, false);
    EXPECT_TRUE(f.applied);
    EXPECT_EQ(type_at(m, 0, 0), 7);
    EXPECT_EQ(type_at(m, 1, 0), GRASS);
    EXPECT_EQ(type_at(m, 2, 0), 7);
    EXPECT_EQ(f.marks, (TileRect{0, 0, 3, 0}));
    EXPECT_FALSE(fill_terrain(m, rng, 4, 0, 7, 2, false).applied);
}

// A map of scattered types (water among them, and tiles without a ground
// texture) over uneven ground whose last corner is 0.
formats::Map patchy_map(std::uint32_t w, std::uint32_t h) {
    formats::Map m = tile_map(w, h, GRASS);
    std::uint32_t rng = 5;
    for (std::int32_t y = 0; y < static_cast<std::int32_t>(h); ++y)
        for (std::int32_t x = 0; x < static_cast<std::int32_t>(w); ++x) {
            // Roll 0 gives a tile without texture, 1 to 3 water, and 4 to 9 the types 5 to 7. The
            // fixed seed makes equal sizes give equal maps.
            const std::int32_t roll = rng_range(rng, 0, 9);
            formats::Tile& t = tile_at(m, x, y);
            if (roll == 0)
                t.set_terrain(40000);
            else
                t.set_terrain(word_of_type(roll < 4 ? TERRAIN_WATER : GRASS + roll % 3));
            t.bytes[2] = 0x13;
            t.bytes[3] = 0x25;
        }
    for (std::int16_t& e : m.elevation)
        e = static_cast<std::int16_t>(rng_range(rng, -20, 60));
    // The comparison below drops this corner from one copy, where it then reads as 0; another
    // height here would make the two maps differ before any fill.
    m.elevation.back() = 0;
    return m;
}

TEST(EditorPaint, FillsOfWholeGridsMatchTheFillOfACornerShortMap) {
    // A map short of its last corner is filled tile by tile through the
    // accessors, which read that corner as 0 and write nothing there; the
    // same map with the corner, 0, is filled row by row. Every tile, every
    // other corner, the generator and the result must agree.
    struct Case {
        const char* what;
        std::uint8_t type, mode;
        bool adjacent;
    };
    const std::vector<Case> cases{
        {"water below, everywhere", TERRAIN_WATER, 1, false},
        {"grass above, everywhere", GRASS, 0, false},
        {"type 7 on matching water, everywhere", 7, 2, false},
        {"water below, connected", TERRAIN_WATER, 1, true},
        {"type 7 above, connected", 7, 0, true},
    };
    for (const std::uint32_t side : {13u, 40u})
        for (const Case& c : cases) {
            formats::Map whole = patchy_map(side, side + 3);
            formats::Map cut = whole;
            cut.elevation.pop_back();
            std::uint32_t rng_whole = 9, rng_cut = 9;
            const std::int32_t x = static_cast<std::int32_t>(side / 2);
            const FillResult a = fill_terrain(whole, rng_whole, x, 4, c.type, c.mode, c.adjacent);
            const FillResult b = fill_terrain(cut, rng_cut, x, 4, c.type, c.mode, c.adjacent);
            EXPECT_EQ(whole.tiles, cut.tiles) << c.what << " " << side;
            EXPECT_TRUE(
                std::equal(cut.elevation.begin(), cut.elevation.end(), whole.elevation.begin()))
                << c.what << " " << side;
            EXPECT_EQ(rng_whole, rng_cut) << c.what << " " << side;
            // The generator must have moved, or two fills that did nothing would agree and pass.
            EXPECT_NE(rng_whole, 9u) << c.what << " " << side;
            EXPECT_EQ(std::tie(a.applied, a.marks, a.fx, a.fy, a.fw, a.fh),
                      std::tie(b.applied, b.marks, b.fx, b.fy, b.fw, b.fh))
                << c.what << " " << side;
        }
}

TEST(EditorPaint, WholeMapAdjacentFillNeedsNoDeepStack) {
    // All 4,194,304 tiles form one connected region, so a fill that called itself for each
    // neighbour could nest millions deep; finishing at all is part of the check.
    formats::Map m = tile_map(2048, 2048, GRASS);
    std::uint32_t rng = 11;
    const FillResult f = fill_terrain(m, rng, 1000, 1000, 7, 0, true);
    ASSERT_TRUE(f.applied);
    EXPECT_EQ(f.marks, (TileRect{0, 0, 2047, 2047}));
    for (const formats::Tile& t : m.tiles)
        ASSERT_EQ(formats::terrain_types().type_of_word(t.terrain()), 7);
}

}  // namespace
}  // namespace kelbo::sim
