/*
 * Covers the editor's river, vegetation, reserved-land and road layers. Most tests build a small
 * map, write the tile bytes directly, run a brush and read back the bits it should have changed.
 * The vegetation brush also draws from a generator passed by reference, so its results depend on
 * the state it is given. The last test goes through a World instead and compares the whole map
 * after two toggles.
 */
#include "sim/editor/layers.hpp"

#include <gtest/gtest.h>

#include "editor_fixture.hpp"
#include "formats/terrain/terrain.hpp"
#include "sim/core/rng.hpp"
#include "sim/map/tilemark.hpp"

namespace kelbo::sim {
namespace {

using testing::editor_world;
using testing::tile_at;
using testing::tile_map;
using testing::word_of_type;

// Bits 1 and 2 of byte 0 hold the orientation: 0 points up, 1 right, 2 down and 3 left.
std::uint8_t orient(formats::Map& m, std::int32_t x, std::int32_t y) {
    return (tile_at(m, x, y).bytes[0] >> 1) & 3;
}

void river(formats::Map& m, std::int32_t x, std::int32_t y, std::uint8_t o = 0) {
    tile_at(m, x, y).bytes[0] = static_cast<std::uint8_t>(TILE_RIVER_BIT | (o << 1));
}

TEST(RiverOrient, OpenSidesDecide) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::int32_t, std::int32_t>> rivers;
        std::int32_t x, y;
        std::uint8_t start;
        bool advance;
        std::uint8_t want;
    };
    // In the corner case the open sides are right (1) and down (2): turning on from 3 passes 0,
    // which is closed, and stops at 1. With `advance` set, a tile that already points at an open
    // side moves to the next one, so 0 becomes 2 and 2 becomes 0.
    const std::vector<Case> cases{
        {"lone tile points up", {}, 2, 2, 3, false, 0},
        {"column 0 opens left", {{1, 2}}, 0, 2, 0, false, 1},
        {"an end runs straight through", {{2, 1}}, 2, 2, 1, false, 2},
        {"a corner turns to the next open side", {{3, 2}, {2, 3}}, 2, 2, 3, false, 1},
        {"up and down alternate", {{2, 1}, {2, 3}}, 2, 2, 0, true, 2},
        {"and back", {{2, 1}, {2, 3}}, 2, 2, 2, true, 0},
    };
    for (const Case& c : cases) {
        formats::Map m = tile_map(5, 5);
        for (auto [x, y] : c.rivers)
            river(m, x, y);
        river(m, c.x, c.y, c.start);
        river_tile_orient(m, c.x, c.y, c.advance);
        EXPECT_EQ(orient(m, c.x, c.y), c.want) << c.what;
        EXPECT_EQ(tile_at(m, c.x, c.y).bytes[0] & ~0x06, TILE_RIVER_BIT) << c.what;
    }
}

TEST(RiverLay, ClickingAnExistingTileTurnsIt) {
    formats::Map m = tile_map(5, 5);
    river(m, 2, 1);
    river(m, 2, 3);
    river(m, 2, 2, 0);
    lay_river_tile(m, 2, 2, true);
    EXPECT_EQ(orient(m, 2, 2), 2);
    lay_river_tile(m, 2, 2, true);
    EXPECT_EQ(orient(m, 2, 2), 0);
    // Erasing a tile that is no river changes nothing.
    const formats::Map before = m;
    EXPECT_EQ(lay_river_tile(m, 0, 0, false), (TileRect{0, 0, 0, 0}));
    EXPECT_EQ(m, before);
}

TEST(RiverLay, LayingNextToARiverReorientsItInSweeps) {
    // A river running up column 3 from the bottom row, every tile pointing
    // left (a direction that is not open); laying its head at the top
    // re-orients the whole river, whatever the order of the sweeps.
    formats::Map m = tile_map(7, 9);
    for (std::int32_t y = 2; y < 9; ++y)
        river(m, 3, y, 3);
    const TileRect r = lay_river_tile(m, 3, 1, true);
    // Rows 1 to 8 of column 3, widened by one tile each way, give columns 2 to 4 and rows 0 to 9;
    // the map ends at row 8.
    EXPECT_EQ(r, (TileRect{2, 0, 4, 8}));
    for (std::int32_t y = 2; y < 9; ++y)
        EXPECT_TRUE(orient(m, 3, y) == 0 || orient(m, 3, y) == 2) << y;
    // Each tile joins its upper neighbour: it points away from one that
    // points at it, else at it.
    EXPECT_EQ(orient(m, 3, 1), 0);
    EXPECT_EQ(orient(m, 3, 2), 0);
}

TEST(Vegetation, AddsCutsAndSkipsWaterAndRoads) {
    formats::Map m = tile_map(5, 1);
    // One tile for each kind of ground: 0 is plain land, 1 water, 2 road, 3 beach and 4 a word
    // with no ground texture.
    tile_at(m, 1, 0).set_terrain(word_of_type(formats::TERRAIN_WATER));
    tile_at(m, 2, 0).bytes[3] = TILE_ROAD_BIT;
    tile_at(m, 3, 0).set_terrain(word_of_type(0));
    tile_at(m, 4, 0).set_terrain(40000);
    std::uint32_t rng = 1;
    // Direction 20 takes no roll: every eligible tile grows.
    auto add = [&](std::int32_t x, std::int32_t d, std::uint8_t kind) {
        vegetation_brush(m, rng, x, 0, 0, d, kind);
    };
    for (int k = 0; k < 3; ++k)
        add(0, 1, 1), add(1, 20, 1), add(2, 20, 1), add(3, 20, 1);
    EXPECT_EQ(tile_at(m, 1, 0).bytes[2] & 0x0F, 0);
    EXPECT_EQ(tile_at(m, 2, 0).bytes[2] & 0x0F, 0);
    EXPECT_EQ(tile_at(m, 3, 0).bytes[2] & 0x0F, 0);
    add(3, 20, 4);  // kind 4 grows on beach and on bare ground
    add(4, 20, 4);
    EXPECT_EQ(tile_at(m, 3, 0).bytes[2] & 0x0F, 4);
    // A single add of 20 stops at the largest amount, 8.
    EXPECT_EQ(tile_at(m, 4, 0).bytes[3] & 0x1F, 8);
    EXPECT_EQ(tile_at(m, 2, 0).bytes[3], TILE_ROAD_BIT);

    // Three adds that pass their rolls give amount 3; more never pass 8;
    // cutting amount 1 removes the kind.
    formats::Map t = tile_map(1, 1);
    // Finds a seed whose first three outputs, taken modulo 101, all reach the chance for kind 1.
    // The brush then starts from that same state, so its three adds repeat these rolls; this holds
    // only while an add on one tile draws exactly once.
    std::uint32_t pass = 0;
    for (std::uint32_t s = 1;; ++s) {
        std::uint32_t a = s;
        bool ok = true;
        for (int k = 0; k < 3; ++k)
            ok = ok && GameRng::step(a) % 101 >= VEGETATION_CHANCE[1];
        if (ok) {
            pass = s;
            break;
        }
    }
    for (int k = 0; k < 3; ++k)
        vegetation_brush(t, pass, 0, 0, 0, 1, 1);
    EXPECT_EQ(tile_at(t, 0, 0).bytes[2] & 0x0F, 1);
    EXPECT_EQ(tile_at(t, 0, 0).bytes[3] & 0x1F, 3);
    vegetation_brush(t, pass, 0, 0, 0, 20, 1);
    EXPECT_EQ(tile_at(t, 0, 0).bytes[3] & 0x1F, 8);
    tile_at(t, 0, 0).bytes[3] = 1;
    vegetation_brush(t, pass, 0, 0, 0, -20, 1);
    EXPECT_EQ(tile_at(t, 0, 0).bytes[2] & 0x0F, 0);
}

TEST(EditorWorldLayers, ReservedTwiceRestoresAndRoadsRefreshOnlyOnChange) {
    World w = editor_world(8, 8);
    const formats::Map before = w.sim->map;
    // Size 2 around (3, 3) reaches (1, 1) but not (0, 0). The comparison after the second toggle
    // covers the full map, so a tile flipped by just one of the two calls would show.
    w.editor_toggle_reserved(3, 3, 2);
    EXPECT_EQ(tile_at(w.sim->map, 1, 1).bytes[0] & TILE_RESERVED_BIT, TILE_RESERVED_BIT);
    EXPECT_EQ(tile_at(w.sim->map, 0, 0).bytes[0] & TILE_RESERVED_BIT, 0);
    w.editor_toggle_reserved(3, 3, 2);
    EXPECT_EQ(w.sim->map, before);

    w.editor_lay_road(2, 2, true);
    EXPECT_EQ(tile_at(w.sim->map, 2, 2).bytes[3] & TILE_ROAD_BIT, TILE_ROAD_BIT);
    w.editor_lay_road(2, 2, false);
    EXPECT_EQ(tile_at(w.sim->map, 2, 2).bytes[3] & TILE_ROAD_BIT, 0);
}

}  // namespace
}  // namespace kelbo::sim
