// The scenario flood on a 4 x 4 map: its level, its spread over other
// territories, the corners it flattens and a territory without tiles.

#include <gtest/gtest.h>

#include "formats/terrain/terrain.hpp"
#include "scenario_run_fixture.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/map/tilemark.hpp"
#include "sim/scenario/rules/flood.hpp"

namespace kelbo::sim {
namespace {

using testing::RunGame;
using testing::table_of;

std::int16_t& corner(formats::Map& m, std::int32_t x, std::int32_t y) {
    return m.elevation[static_cast<std::size_t>(y) * (m.width + 1) + static_cast<std::size_t>(x)];
}

bool water(const formats::Map& m, std::int32_t x, std::int32_t y) {
    return formats::terrain_types().type_of_word(map_tile(m, x, y)->terrain()) ==
           formats::TERRAIN_WATER;
}

// Corners 10 in columns 0..2 and 20 in columns 3..4: tiles of columns 0
// and 1 sum to 40, column 2 to 60, column 3 to 80. Territory 1 holds the
// tile (0, 0) alone.
RunGame valley() {
    RunGame g;
    formats::Map& m = g.sim().map;
    for (std::int32_t y = 0; y <= 4; ++y)
        for (std::int32_t x = 0; x <= 4; ++x)
            corner(m, x, y) = x >= 3 ? 20 : 10;
    map_tile(m, 0, 0)->bytes[9] = 1;
    map_tile(m, 0, 2)->bytes[0] |= TILE_RIVER_BIT;
    return g;
}

TEST(Flood, StrengthOneOverSum40FloodsUpTo44AcrossTerritories) {
    RunGame g = valley();
    formats::Map& m = g.sim().map;
    const std::vector<std::uint8_t> grid = flood_grid(m, 0, 0, 11);
    for (std::int32_t y = 0; y < 4; ++y) {
        EXPECT_EQ(grid[tile_index(m, 0, y)], FLOOD_WET);
        EXPECT_EQ(grid[tile_index(m, 1, y)], FLOOD_WET);
        EXPECT_EQ(grid[tile_index(m, 2, y)], FLOOD_TOO_HIGH);
        EXPECT_EQ(grid[tile_index(m, 3, y)], FLOOD_UNVISITED);
    }

    // Effect 233 with code -100 floods with the test value as strength.
    g.apply(table_of({{233, -100}}), {0, 0, 1, 1});
    EXPECT_EQ(g.sim().step_counters.count("scenario_flood"), 1u);
    for (std::int32_t y = 0; y < 4; ++y) {
        EXPECT_TRUE(water(m, 0, y));
        EXPECT_TRUE(water(m, 1, y));
        EXPECT_FALSE(water(m, 2, y));
        EXPECT_FALSE(water(m, 3, y));
    }
    EXPECT_EQ(map_tile(m, 0, 2)->bytes[0] & TILE_RIVER_BIT, 0);
    // The flooded tiles' corners lie at the level; the corners they share
    // with column 2 follow, the far ones keep their height.
    for (std::int32_t y = 0; y <= 4; ++y) {
        for (std::int32_t x = 0; x <= 2; ++x)
            EXPECT_EQ(corner(m, x, y), 11) << x << "," << y;
        EXPECT_EQ(corner(m, 3, y), 20);
    }
    ASSERT_TRUE(g.sim().shade_dirty);

    // Flooding water again only sets the corners to the new level.
    g.apply(table_of({{233, 2}}), {0, 0, 1, 0});
    EXPECT_EQ(corner(m, 0, 0), 13);
    EXPECT_EQ(corner(m, 3, 0), 20);
    EXPECT_EQ(g.sim().step_counters.count("scenario_flood"), 2u);
}

TEST(Flood, ANegativeLowestSumRoundsItsQuarterDown) {
    RunGame g;
    formats::Map& m = g.sim().map;
    for (std::int16_t& c : m.elevation)
        c = 100;
    // Tile (1, 1): corners -3, -2, -2, -2, sum -9; -9 >> 2 is -3.
    corner(m, 1, 1) = -3;
    corner(m, 2, 1) = -2;
    corner(m, 1, 2) = -2;
    corner(m, 2, 2) = -2;
    map_tile(m, 1, 1)->bytes[9] = 2;
    g.apply(table_of({{233, 1}}), {0, 0, 2, 0});
    EXPECT_EQ(corner(m, 1, 1), -2);
    EXPECT_EQ(corner(m, 2, 2), -2);
    EXPECT_EQ(corner(m, 0, 0), 100);
    EXPECT_TRUE(water(m, 1, 1));
    EXPECT_FALSE(water(m, 0, 0));
}

TEST(Flood, ATerritoryWithoutTilesChangesNothing) {
    RunGame g = valley();
    const formats::Map before = g.sim().map;
    g.apply(table_of({{233, 5}}), {0, 0, 2, 0});
    g.apply(table_of({{233, 0}}), {0, 0, 1, 0});  // strength below 1
    EXPECT_EQ(g.sim().map.tiles, before.tiles);
    EXPECT_EQ(g.sim().map.elevation, before.elevation);
    EXPECT_EQ(g.sim().step_counters.count("scenario_flood"), 0u);
}

}  // namespace
}  // namespace kelbo::sim
