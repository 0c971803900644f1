/*
 * Tests whether a building may stand on a tile and how the ground around a tile is graded for
 * growth, on small hand-made maps. The site tests write footprint cells and a first byte into a
 * FootprintTable, turn it into an image and pass that with the map to building_site_ok. The growth
 * tests set corner heights or tile bytes directly and compare the relief and cover that
 * tile_growth_classes returns.
 */
#include "sim/towns/site.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "sim/map/tile_objects.hpp"
#include "sim/map/tilemark.hpp"
#include "tile_fixture.hpp"

namespace kelbo::sim {
namespace {

using formats::Map;
using testing::corner;
using testing::FootprintTable;
using testing::tile_at;
using testing::tile_map;

constexpr std::uint32_t T = 12;

TEST(BuildingSite, RuleTable) {
    struct Case {
        const char* what;
        std::uint16_t cell;
        std::uint8_t first_byte;
        bool want_road;
        std::function<void(Map&)> prepare;
        bool ok;
        // Tiles of the 3 by 3 map run from 0 to 2, so the one row that overrides this with 3 tests
        // the first column past the edge.
        std::int32_t pos_x = 1;
    };
    const auto nothing = [](Map&) {};
    const auto road = [](Map& m) { tile_at(m, 1, 1).bytes[3] |= TILE_ROAD_BIT; };
    const auto water = [](Map& m) { tile_at(m, 1, 1).set_terrain(testing::word_of_type(18)); };
    const auto track = [](Map& m) { tile_at(m, 1, 1).bytes[7] = 3; };
    // The cell's bits say which ground it accepts: 0x0001 takes land but refuses road and water,
    // 0x0002 takes water but refuses land, 0x0040 takes road. 0x0200 needs a road just when roads
    // are wanted, so the same plain tile fails with want_road true and passes with it false. The
    // first byte works both ways: track refuses a design whose byte is 1, while bit 5 of byte 2
    // refuses one whose byte is 0.
    const Case cases[] = {
        {"plain land", 0x0001, 1, false, nothing, true},
        {"outside the map", 0x0001, 1, false, nothing, false, 3},
        {"reserved tile", 0x0001, 1, false,
         [](Map& m) { tile_at(m, 1, 1).bytes[0] |= TILE_RESERVED_BIT; }, false},
        {"river tile", 0x0040, 1, false,
         [](Map& m) { tile_at(m, 1, 1).bytes[0] |= TILE_RIVER_BIT; }, false},
        {"building there", 0x0001, 1, false,
         [](Map& m) { tile_add_object(m, 1, 1, OBJECT_BUILDING, testing::add_building(m)); },
         false},
        {"bit 0 on a road", 0x0001, 1, false, road, false},
        {"bit 6 on a road", 0x0040, 1, false, road, true},
        {"bit 9 without road, roads wanted", 0x0200, 1, true, nothing, false},
        {"bit 9 without road, roads not wanted", 0x0200, 1, false, nothing, true},
        {"bit 9 on a road, roads wanted", 0x0200, 1, true, road, true},
        {"bit 1 on land", 0x0002, 1, false, nothing, false},
        {"bit 0 on water", 0x0001, 1, false, water, false},
        {"bit 1 on water", 0x0002, 1, false, water, true},
        {"bit 8 on water", 0x0100, 1, false, water, true},
        {"track, first byte set", 0x0001, 1, false, track, false},
        {"track, first byte 0", 0x0001, 0, false, track, true},
        {"byte 3 bit 6, first byte set", 0x0001, 1, false,
         [](Map& m) { tile_at(m, 1, 1).bytes[3] |= 0x40; }, false},
        {"byte 2 bit 7, first byte set", 0x0001, 1, false,
         [](Map& m) { tile_at(m, 1, 1).bytes[2] |= 0x80; }, false},
        {"byte 2 bit 5, first byte set", 0x0001, 1, false,
         [](Map& m) { tile_at(m, 1, 1).bytes[2] |= 0x20; }, true},
        {"byte 2 bit 5, first byte 0", 0x0001, 0, false,
         [](Map& m) { tile_at(m, 1, 1).bytes[2] |= 0x20; }, false},
    };
    for (const Case& c : cases) {
        FootprintTable table;
        table.cell(T, 0, 0, c.cell).first_byte(T, c.first_byte);
        const auto img = table.image();
        auto m = tile_map(3, 3);
        c.prepare(m);
        // Copied after prepare has run, so the comparison below catches a site check that writes
        // to the tiles.
        const auto before = m;
        EXPECT_EQ(building_site_ok(m, img, c.pos_x, 1, T, c.want_road), c.ok) << c.what;
        EXPECT_EQ(m.tiles, before.tiles) << c.what;
    }
}

TEST(BuildingSite, EveryCheckedCellMustFit) {
    FootprintTable table;
    table.block(T, 0, 1, 0, 1, 0x0001).first_byte(T, 1);
    const auto img = table.image();
    auto m = tile_map(4, 4);
    // Anchor (2, 2): the cells cover tiles 1..2 in both directions.
    EXPECT_TRUE(building_site_ok(m, img, 1, 1, T, false));
    // With first byte 1, track on tile (1, 1) blocks position (1, 1). Position (2, 2) covers tiles
    // 2..3 and misses it.
    tile_at(m, 1, 1).bytes[7] = 1;
    EXPECT_FALSE(building_site_ok(m, img, 1, 1, T, false));
    EXPECT_TRUE(building_site_ok(m, img, 2, 2, T, false));
    EXPECT_FALSE(building_site_ok(m, img, 3, 3, T, false));  // reaches past the edge
    EXPECT_FALSE(building_site_ok(m, img, 1, 1, formats::BUILDING_TYPE_COUNT, false));
}

TEST(BuildingSite, UncheckedCellsAreSkippedButADesignMustClaimATile) {
    FootprintTable table;
    table.cell(T, 0, 0, 0x0010).first_byte(T, 1);  // drawn, but not a checked cell
    auto img = table.image();
    auto m = tile_map(3, 3);
    EXPECT_FALSE(building_site_ok(m, img, 1, 1, T, false));
    // With a checked cell beside it, the unchecked one may lie on a
    // reserved tile.
    // (Anchor (2, 1): the unchecked cell is on tile (2, 1).)
    table.cell(T, 0, 1, 0x0001);
    // Columns count back from the anchor: at position 1 with two columns, column 0 lies on x 2 and
    // column 1 on x 1. The checked cell therefore meets plain land. The image must be taken again
    // to hold the new cell.
    img = table.image();
    tile_at(m, 2, 1).bytes[0] |= TILE_RESERVED_BIT;
    EXPECT_TRUE(building_site_ok(m, img, 1, 1, T, false));
    EXPECT_FALSE(building_site_ok(m, FootprintTable{}.image(), 1, 1, T, false));
}

TEST(BuildingSite, TheJunctionWindowReplacesTheTrackTest) {
    FootprintTable table;
    table.cell(T, 0, 0, 0x0001).first_byte(T, 1);
    const auto img = table.image();
    auto m = tile_map(5, 5);
    tile_at(m, 2, 2).bytes[7] = 4;  // track on the tile
    JunctionGrid far{.cells = {1}, .x0 = 0, .y0 = 0, .width = 1, .height = 1};
    EXPECT_TRUE(building_site_ok(m, img, 2, 2, T, false, &far));  // outside the window

    // The window spans tiles 1..3 both ways, so tile (2, 2) is cell (2 - 1) * 3 + (2 - 1) = 4, the
    // one set below.
    JunctionGrid over{
        .cells = std::vector<std::uint8_t>(9, 0), .x0 = 1, .y0 = 1, .width = 3, .height = 3};
    EXPECT_TRUE(building_site_ok(m, img, 2, 2, T, false, &over));  // window says no track
    over.cells[4] = 1;
    EXPECT_FALSE(building_site_ok(m, img, 2, 2, T, false, &over));
    // Clearing the track on the map changes nothing, because the window's cell still decides.
    tile_at(m, 2, 2).bytes[7] = 0;
    EXPECT_FALSE(building_site_ok(m, img, 2, 2, T, false, &over));
}

TEST(GrowthClasses, ReliefFromTheDiagonalCornerDifference) {
    for (const auto& [step, relief] : {std::pair{0, 0}, {1, 1}, {3, 2}}) {
        auto m = tile_map(7, 7);
        // The loops include 7 because 7 tiles have 8 corners a side. Step 3 gives a diagonal
        // difference of 6 and relief class 2.
        for (std::int32_t y = 0; y <= 7; ++y)
            for (std::int32_t x = 0; x <= 7; ++x)
                corner(m, x, y) = static_cast<std::int16_t>(-step * (x + y));
        // Every sampled tile has a diagonal difference of 2 * step.
        EXPECT_EQ(tile_growth_classes(m, 3, 3).relief, relief) << step;
        EXPECT_EQ(tile_growth_classes(m, 0, 0).relief, relief) << step;  // clipped rings
    }
}

TEST(GrowthClasses, CoverCountsOnlyOpenGroundOfKindsOneAndTwo) {
    auto m = tile_map(7, 7);
    EXPECT_EQ(tile_growth_classes(m, 3, 3), (GrowthClasses{0, 0}));
    for (auto& t : m.tiles) {
        t.bytes[2] = 2;
        t.bytes[3] = 0;
        t.bytes[6] = MARK_OPEN;
    }
    // The tile itself with detail 1: c = 32 * 100 / 192 = 16.
    tile_at(m, 3, 3).bytes[3] = 1;
    EXPECT_EQ(tile_growth_classes(m, 3, 3).cover, 1);
    for (auto& t : m.tiles)
        t.bytes[3] = 1;
    EXPECT_EQ(tile_growth_classes(m, 3, 3).cover, 2);
    for (auto& t : m.tiles)
        t.bytes[2] = 3;
    EXPECT_EQ(tile_growth_classes(m, 3, 3).cover, 0);
    // The detail in bytes[3] keeps its 1 from above, so it is the missing open mark that brings
    // kind 1 down to 0.
    for (auto& t : m.tiles)
        t.bytes[2] = 1, t.bytes[6] = 0;
    EXPECT_EQ(tile_growth_classes(m, 3, 3).cover, 0);
}

}  // namespace
}  // namespace kelbo::sim
