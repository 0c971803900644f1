/*
 * Checks how a building type's cell table is turned into tiles and ground corners.
 * footprint_placement works out the anchor, centre, corners and bounding box from a position, and
 * store_footprint_placement writes them into an object record. footprint_level_ground and
 * footprint_mark_tiles take the anchor itself: cell (row, column) lies on tile (x - column, y -
 * row), so footprints extend towards lower coordinates. Different bits of a cell's word decide
 * whether it is a core cell, is occupied or is levelled.
 */
#include "sim/map/footprint.hpp"

#include <gtest/gtest.h>

#include "sim/map/tile_objects.hpp"
#include "tile_fixture.hpp"

namespace kelbo::sim {
namespace {

using testing::corner;
using testing::FootprintTable;
using testing::list_kinds;
using testing::tile_at;
using testing::tile_map;

// Must differ from 8, which one test fills as a second type, and stay below BUILDING_TYPE_COUNT,
// where lookups give nothing.
constexpr std::uint32_t T = 7;

TEST(Footprint, SingleCoreCellIsAnchoredAtThePosition) {
    FootprintTable table;
    table.cell(T, 0, 0, 0x0001);
    const auto img = table.image();
    const auto p = footprint_placement(img, T, 5, 6, 20, 20);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->anchor_x, 5);
    EXPECT_EQ(p->anchor_y, 6);
    EXPECT_EQ(p->centre_x, 5);
    EXPECT_EQ(p->centre_y, 6);
    // With a single core cell the four corners fall together on that cell.
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(p->corner_x[k], 5);
        EXPECT_EQ(p->corner_y[k], 6);
    }
    EXPECT_EQ((std::array{p->min_x, p->min_y, p->max_x, p->max_y}),
              (std::array<std::int16_t, 4>{5, 6, 5, 6}));
}

TEST(Footprint, ThreeByThreeAnchorCentreAndCorners) {
    FootprintTable table;
    table.block(T, 0, 2, 0, 2, 0x0001);
    const auto img = table.image();
    // Three cells centred on 10 cover 9 to 11. Cell (0, 0) lies at the high end, so the anchor is
    // (11, 11) while the centre, (9 + 11) / 2, is back at the position.
    const auto p = footprint_placement(img, T, 10, 10, 64, 64);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->pos_x, 10);
    EXPECT_EQ(p->anchor_x, 11);
    EXPECT_EQ(p->anchor_y, 11);
    EXPECT_EQ((std::array{p->min_x, p->min_y, p->max_x, p->max_y}),
              (std::array<std::int16_t, 4>{9, 9, 11, 11}));
    EXPECT_EQ(p->centre_x, 10);
    EXPECT_EQ(p->centre_y, 10);
    // The corners run from the anchor (11, 11) to (9, 11), (9, 9) and (11, 9). The stored arrays
    // depend on this order.
    EXPECT_EQ(p->corner_x, (std::array<std::int16_t, 4>{11, 9, 9, 11}));
    EXPECT_EQ(p->corner_y, (std::array<std::int16_t, 4>{11, 11, 9, 9}));

    // The filler 0xEE shows which bytes are written. Eighteen 16-bit values starting at offset 10
    // end at byte 45, so bytes 9 and 46 must keep the filler and a record needs at least 46 bytes.
    // One of 45 is refused.
    formats::Bytes rec(60, 0xEE);
    ASSERT_TRUE(store_footprint_placement(rec, *p));
    EXPECT_EQ(rec[9], 0xEE);
    EXPECT_EQ(formats::load_i16(rec, 10), 11);  // corner_x[0]
    EXPECT_EQ(formats::load_i16(rec, 18), 11);  // corner_y[0]
    EXPECT_EQ(formats::load_i16(rec, 26), 10);  // pos_x
    EXPECT_EQ(formats::load_i16(rec, 30), 11);  // anchor_x
    EXPECT_EQ(formats::load_i16(rec, 34), 10);  // centre_x
    EXPECT_EQ(formats::load_i16(rec, 38), 9);   // min_x
    EXPECT_EQ(formats::load_i16(rec, 44), 11);  // max_y
    EXPECT_EQ(rec[46], 0xEE);
    formats::Bytes short_rec(45, 0);
    EXPECT_FALSE(store_footprint_placement(short_rec, *p));
}

TEST(Footprint, NoCoreCellGivesNoCornersAndTypesOutsideTheTableNothing) {
    FootprintTable table;
    // Bit 6 occupies a tile but is no core bit, so the first type has a box and no corners. Bit 9
    // does neither, which leaves the second type without even a box.
    table.cell(T, 1, 1, 0x0040).cell(8, 1, 1, 0x0200);
    const auto img = table.image();
    const auto p = footprint_placement(img, T, 3, 3, 10, 10);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->corner_x, (std::array<std::int16_t, 4>{-1, -1, -1, -1}));
    EXPECT_EQ((std::array{p->min_x, p->min_y, p->max_x, p->max_y}),
              (std::array<std::int16_t, 4>{3, 3, 3, 3}));
    // A footprint without occupied cells keeps the start values of the box.
    const auto q = footprint_placement(img, 8, 3, 3, 10, 10);
    ASSERT_TRUE(q);
    // A minimum of 9999 above a maximum of 0 is how an empty box is recognised; callers must not
    // loop over it or store it as a real area.
    EXPECT_EQ((std::array{q->min_x, q->max_x}), (std::array<std::int16_t, 2>{9999, 0}));
    EXPECT_FALSE(footprint_placement(img, formats::BUILDING_TYPE_COUNT, 3, 3, 10, 10));
    EXPECT_EQ(building_type_byte(img, formats::BUILDING_TYPE_COUNT), 0);
}

TEST(Footprint, LevellingMovesCornersHalfWayToTheRoundedMean) {
    FootprintTable table;
    table.cell(T, 0, 0, 0x0001);
    const auto img = table.image();
    auto m = tile_map(4, 4);
    corner(m, 2, 2) = 10;  // corner (x + 1, y + 1) of tile (1, 1)
    corner(m, 0, 0) = 50;  // not under the footprint
    // The corners of tile (1, 1) are 0, 0, 0 and 10. Their mean 2.5 rounds to 3; halfway from 0 to
    // 3 is 1.5, rounded to 2, and halfway from 10 to 3 is 6.5, rounded to 7.
    footprint_level_ground(m, img, T, 1, 1);
    EXPECT_EQ(corner(m, 1, 1), 2);
    EXPECT_EQ(corner(m, 2, 1), 2);
    EXPECT_EQ(corner(m, 1, 2), 2);
    EXPECT_EQ(corner(m, 2, 2), 7);
    EXPECT_EQ(corner(m, 0, 0), 50);
}

TEST(Footprint, LevellingSharesCornersAndStaysInsideItsLimits) {
    FootprintTable table;
    table.block(T, 0, 0, 0, 1, 0x0080);  // two cells side by side share two corners
    const auto img = table.image();
    auto m = tile_map(4, 4);
    for (auto& e : m.elevation)
        e = 1000;
    footprint_level_ground(m, img, T, 2, 1);
    // Six distinct corners, all 1000: mean 1000, midpoint 1000, limited to 510.
    EXPECT_EQ(corner(m, 1, 1), LEVEL_MAX);
    EXPECT_EQ(corner(m, 3, 2), LEVEL_MAX);
    // Limits apply only to corners the footprint moves, so a corner beside it keeps a height above
    // LEVEL_MAX.
    EXPECT_EQ(corner(m, 0, 1), 1000);
    for (auto& e : m.elevation)
        e = -1000;
    footprint_level_ground(m, img, T, 2, 1);
    EXPECT_EQ(corner(m, 2, 2), LEVEL_MIN);
    // Cells off the map are skipped: nothing qualifies, nothing changes.
    const auto before = m.elevation;
    footprint_level_ground(m, img, T, -1, -1);
    EXPECT_EQ(m.elevation, before);
}

TEST(Footprint, MarkingPutsABuildingObjectOnEveryOccupiedTileInsideTheMap) {
    FootprintTable table;
    table.block(T, 0, 1, 0, 1, 0x0002).cell(T, 2, 0, 0x0200).cell(T, 0, 2, 0x0040);
    const auto img = table.image();
    auto m = tile_map(4, 4);
    footprint_mark_tiles(m, img, T, 42, 1, 1);
    // Cells (0..1, 0..1) on tiles 0..1; cell (0, 2) lies off the map; bit 9
    // alone does not occupy; bit 6 does.
    for (std::int32_t y = 0; y < 4; ++y) {
        for (std::int32_t x = 0; x < 4; ++x) {
            const bool marked = x <= 1 && y <= 1;
            // The lookup gives an optional reference. An empty one compares unequal to 42, so
            // unmarked tiles need no check of their own.
            EXPECT_EQ(tile_has_object_kind(m, x, y, OBJECT_BUILDING) == 42, marked);
        }
    }
    EXPECT_EQ(list_kinds(m, 0, 0), (std::vector<std::uint8_t>{3}));
    EXPECT_NE(tile_at(m, 1, 1).bytes[2] & TILE_STRUCTURE_BIT, 0);
    // From anchor (3, 3) the cell in row 0, column 2 lies on tile (1, 3), inside the map this
    // time.
    footprint_mark_tiles(m, img, T, 43, 3, 3);
    EXPECT_EQ(tile_has_object_kind(m, 1, 3, OBJECT_BUILDING), 43);  // the bit-6 cell
}

}  // namespace
}  // namespace kelbo::sim
