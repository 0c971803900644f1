/*
 * Checks the mark bits kept in byte 6 of a tile, which are derived from other map data and must be
 * refreshed when that data changes. tile_flat_marks reads the four corner heights, and
 * tile_marks_rect works out blocked, open and interior from terrain, cover, tracks and buildings,
 * clearing worn-out cover on the way. shade_rect compares the slope_light_level results around a
 * tile and sets the uniform shade bit. The rectangles include both end tiles and are cut to the
 * map, so callers may pass bounds that lie outside it.
 */
#include "sim/map/tilemark.hpp"

#include <gtest/gtest.h>

#include "formats/terrain/terrain.hpp"
#include "sim/map/tile_objects.hpp"
#include "tile_fixture.hpp"

namespace kelbo::sim {
namespace {

using testing::corner;
using testing::tile_at;
using testing::tile_map;
using testing::word_of_type;

std::uint8_t marks(formats::Map& m, std::int32_t x, std::int32_t y) {
    return tile_at(m, x, y).bytes[6];
}

// Ground cover kind 1 with detail 5: open ground unless something blocks it.
void give_cover(formats::Map& m) {
    for (auto& t : m.tiles) {
        t.bytes[2] = 1;
        // The detail must not be 0, because tile_marks_rect clears cover kind 1 when its detail is
        // used up and the tile would no longer be open.
        t.bytes[3] = 5;
    }
}

TEST(TileMarks, FlatMarkFollowsTheFourCorners) {
    auto m = tile_map(3, 3);
    tile_flat_marks(m, 0, 0, 2, 2);
    for (const auto& t : m.tiles)
        EXPECT_EQ(t.bytes[6] & MARK_FLAT, MARK_FLAT);
    // Corner (1, 1) is shared by tiles (0, 0), (1, 0), (0, 1) and (1, 1). Tile (2, 2) uses corners
    // 2 and 3 on both axes and stays flat.
    corner(m, 1, 1) = 1;
    tile_flat_marks(m, -5, -5, 10, 10);
    EXPECT_EQ(marks(m, 0, 0) & MARK_FLAT, 0);
    EXPECT_EQ(marks(m, 1, 1) & MARK_FLAT, 0);
    EXPECT_EQ(marks(m, 1, 0) & MARK_FLAT, 0);
    EXPECT_EQ(marks(m, 2, 2) & MARK_FLAT, MARK_FLAT);
}

TEST(TileMarks, EdgeRowsAndColumnsAreNeverInterior) {
    auto m = tile_map(6, 6);
    give_cover(m);
    tile_marks_rect(m, 0, 0, 5, 5);
    for (std::int32_t y = 0; y < 6; ++y) {
        for (std::int32_t x = 0; x < 6; ++x) {
            EXPECT_EQ(marks(m, x, y) & MARK_OPEN, MARK_OPEN) << x << "," << y;
            // The top edge is two rows deep and the other three edges one, so on this 6 by 6 map
            // the interior is x 1 to 4 and y 2 to 4.
            const bool edge = y <= 1 || x == 0 || x == 5 || y == 5;
            EXPECT_EQ((marks(m, x, y) & MARK_NOT_INTERIOR) != 0, edge) << x << "," << y;
        }
    }
}

TEST(TileMarks, BlockedNeighbourOrMissingCoverMakesATileNotInterior) {
    auto m = tile_map(7, 7);
    give_cover(m);
    tile_at(m, 3, 3).bytes[7] = 9;  // track
    tile_at(m, 2, 4).bytes[3] = 0;  // cover detail used up
    tile_marks_rect(m, 0, 0, 6, 6);
    EXPECT_EQ(marks(m, 3, 3) & (MARK_BLOCKED | MARK_OPEN), MARK_BLOCKED);
    EXPECT_NE(marks(m, 3, 2) & MARK_NOT_INTERIOR, 0);  // next to the track
    EXPECT_NE(marks(m, 4, 3) & MARK_NOT_INTERIOR, 0);
    EXPECT_EQ(tile_at(m, 2, 4).bytes[2] & 0x0F, 0);  // kind cleared
    EXPECT_NE(marks(m, 2, 4) & MARK_NOT_INTERIOR, 0);
    // Tile (4, 4) touches the track tile (3, 3) only diagonally, and that does not cost it its
    // interior state. Being next to (4, 3), which is merely not interior, does not either, so the
    // mark does not spread.
    EXPECT_EQ(marks(m, 4, 4) & MARK_NOT_INTERIOR, 0);
}

TEST(TileMarks, BlockedRuleTable) {
    struct Case {
        const char* what;
        std::uint32_t type;
        std::uint8_t cover;
        std::uint8_t byte0_or;
        bool building;
        bool track;
        bool blocked;
    };
    const Case cases[] = {
        {"plain land", 1, 1, 0, false, false, false},
        {"water", 18, 1, 0, false, false, true},
        {"type 9", 9, 1, 0, false, false, true},
        {"type 11", 11, 1, 0, false, false, true},
        {"type 0 without cover 4", 0, 1, 0, false, false, true},
        {"type 0 with cover 4", 0, 4, 0, false, false, false},
        {"type 0 with cover 4 and track", 0, 4, 0, false, true, true},
        {"river bit", 1, 1, TILE_RIVER_BIT, false, false, true},
        {"track", 1, 1, 0, false, true, true},
        {"building on cover 9", 1, 9, 0, true, false, true},
        {"building on cover 10", 1, 10, 0, true, false, false},
    };
    for (const Case& c : cases) {
        auto m = tile_map(3, 3, c.type);
        formats::Tile& t = tile_at(m, 1, 1);
        t.bytes[0] |= c.byte0_or;
        // The cover has to be written before the building is added: this assignment replaces the
        // whole byte, including the structure bit that tile_add_object sets in it.
        t.bytes[2] = c.cover;
        // A detail above 0 keeps the cover from being cleared before the rule under test is
        // applied.
        t.bytes[3] = 3;
        // Byte 8 counts as track just as byte 7 does in the test above.
        if (c.track) t.bytes[8] = 1;
        if (c.building) tile_add_object(m, 1, 1, OBJECT_BUILDING, testing::add_building(m));
        tile_marks_rect(m, 1, 1, 1, 1);
        EXPECT_EQ((marks(m, 1, 1) & MARK_BLOCKED) != 0, c.blocked) << c.what;
        EXPECT_EQ((marks(m, 1, 1) & MARK_OPEN) != 0, !c.blocked) << c.what;
    }
    // A word above 39231 has no terrain type and counts as type 0.
    auto m = tile_map(1, 1);
    // 39232 is 613 * 64, the first word of texture slot 613. The last word with a terrain type,
    // 39231, is the end of slot 612.
    m.tiles[0].set_terrain(39232);
    m.tiles[0].bytes[2] = 1;
    tile_marks_rect(m, 0, 0, 0, 0);
    EXPECT_NE(m.tiles[0].bytes[6] & MARK_BLOCKED, 0);
    EXPECT_EQ(tile_terrain_type(m, 0, 0), 0);
}

TEST(TileMarks, CoverKindsThatWearOut) {
    for (std::uint8_t kind = 0; kind < 16; ++kind) {
        auto m = tile_map(1, 1);
        // The detail in byte 3 is 0 here, which is what wears cover out. Bit 4 is set to show that
        // clearing the kind leaves the high half of the byte alone: kind 5 turns 0x15 into 0x10,
        // while kind 3 stays 0x13.
        m.tiles[0].bytes[2] = static_cast<std::uint8_t>(0x10 | kind);
        tile_marks_rect(m, 0, 0, 0, 0);
        const bool wears = kind == 1 || kind == 2 || (kind >= 4 && kind <= 9);
        EXPECT_EQ(m.tiles[0].bytes[2], wears ? 0x10 : 0x10 | kind) << int{kind};
    }
}

TEST(TileMarks, LightLevels) {
    // Level ground sits at 16 within the range 0 to 31. Raising a corner moves the level up or
    // down depending on which corner it is, and by different amounts, so the order of the
    // arguments matters.
    EXPECT_EQ(slope_light_level(0, 0, 0, 0), 16);
    // One corner raised by 20, seen from the four tiles that share it.
    EXPECT_EQ(slope_light_level(20, 0, 0, 0), 27);
    EXPECT_EQ(slope_light_level(0, 20, 0, 0), 10);
    EXPECT_EQ(slope_light_level(0, 0, 20, 0), 4);
    EXPECT_EQ(slope_light_level(0, 0, 0, 20), 21);
    // A step of one height unit shows the rounding: only the first corner reaches the next level,
    // and the other three stay at 16.
    EXPECT_EQ(slope_light_level(1, 0, 0, 0), 17);
    EXPECT_EQ(slope_light_level(0, 1, 0, 0), 16);
    EXPECT_EQ(slope_light_level(0, 0, 1, 0), 16);
    EXPECT_EQ(slope_light_level(0, 0, 0, 1), 16);
    // Extreme slopes stay inside 0..31.
    EXPECT_LE(slope_light_level(-32768, 32767, 32767, -32768), 31);
    EXPECT_LE(slope_light_level(32767, -32768, -32768, 32767), 31);
}

TEST(TileMarks, UniformShadeOnLevelGroundAndAroundARaisedCorner) {
    auto m = tile_map(8, 8);
    shade_rect(m, 0, 0, 7, 7);
    for (const auto& t : m.tiles)
        EXPECT_EQ(t.bytes[6] & MARK_UNIFORM_SHADE, MARK_UNIFORM_SHADE);

    // Corner (4, 4) changes the light level of tiles 3 and 4 on both axes. A tile also looks at
    // its direct neighbours, which widens the affected area by one on each side, to 2 to 5.
    corner(m, 4, 4) = 20;
    shade_rect(m, 0, 0, 7, 7);
    for (std::int32_t y = 0; y < 8; ++y) {
        for (std::int32_t x = 0; x < 8; ++x) {
            // Every tile within two of the raised corner's four tiles sees a
            // window with another light level.
            const bool near = x >= 2 && x <= 5 && y >= 2 && y <= 5;
            EXPECT_EQ((marks(m, x, y) & MARK_UNIFORM_SHADE) == 0, near) << x << "," << y;
        }
    }
}

TEST(TileMarks, ShadeIsClampedAndAveragesOnlyCellsInsideTheMap) {
    auto m = tile_map(3, 3);
    // The corner tile's own level differs from its one neighbour inside.
    corner(m, 0, 0) = 20;
    // Set the bit beforehand, so that clearing it on (0, 0) is visible and tiles outside the
    // rectangle can be seen to keep their old value.
    for (auto& t : m.tiles)
        t.bytes[6] = MARK_UNIFORM_SHADE;
    shade_rect(m, -4, -4, 0, 0);
    EXPECT_EQ(marks(m, 0, 0) & MARK_UNIFORM_SHADE, 0);
    // Tile (1, 0) has the changed tile as a neighbour and would lose the bit if it were
    // recomputed. Callers therefore have to pass a rectangle wider than the change itself.
    EXPECT_EQ(marks(m, 1, 0) & MARK_UNIFORM_SHADE, MARK_UNIFORM_SHADE);  // outside the rect
    shade_rect(m, 5, 5, 9, 9);                                           // empty after clamping
    shade_rect(m, 2, 2, 2, 2);
    // Three of the four sides' worth of neighbours are not needed for a result: only cells on the
    // map count. Taking missing cells as level 0 would pull the average away from 16 and clear the
    // bit.
    EXPECT_EQ(marks(m, 2, 2) & MARK_UNIFORM_SHADE, MARK_UNIFORM_SHADE);
}

TEST(TileMarks, TerrainTypeOfATile) {
    auto m = tile_map(2, 1, 7);
    // The low six bits are not part of the texture slot, so filling them must leave the type at
    // 18.
    tile_at(m, 1, 0).set_terrain(static_cast<std::uint16_t>(word_of_type(18) | 0x3F));
    EXPECT_EQ(tile_terrain_type(m, 0, 0), 7);
    EXPECT_EQ(tile_terrain_type(m, 1, 0), 18);
    EXPECT_EQ(tile_terrain_type(m, 2, 0), 0);
    EXPECT_EQ(tile_terrain_type(m, 0, -1), 0);
}

TEST(TileMarks, ShadingTouchesOnlyTheUniformShadeBit) {
    auto m = testing::tile_map(4, 4);
    // 0xDF has just bit 5 clear and the other bytes are distinct, so a write to a wrong byte or
    // bit changes a value that is compared below.
    for (auto& t : m.tiles)
        t.bytes = {1, 2, 3, 4, 5, 6, 0xDF, 8, 9, 10};
    corner(m, 2, 2) = 40;
    const auto before = m;
    shade_rect(m, 0, 0, 3, 3);
    for (std::size_t i = 0; i < m.tiles.size(); ++i) {
        auto expect = before.tiles[i].bytes;
        // The shade bit is taken from the result, because its value is not the point here; the
        // rest must equal the old byte.
        expect[6] =
            static_cast<std::uint8_t>(expect[6] | (m.tiles[i].bytes[6] & MARK_UNIFORM_SHADE));
        EXPECT_EQ(m.tiles[i].bytes, expect) << i;
    }
    EXPECT_EQ(m.elevation, before.elevation);
}

}  // namespace
}  // namespace kelbo::sim
