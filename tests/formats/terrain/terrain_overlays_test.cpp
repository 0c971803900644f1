#include "formats/terrain/terrain_overlays.hpp"

#include <gtest/gtest.h>

#include "support/terrain_map.hpp"

namespace kelbo::formats {
namespace {

using support::terrain_grid;
using Words = std::vector<std::uint32_t>;

// The position variant of the overlay pieces, as the classic game hashes it.
std::uint32_t variant(std::int32_t col, std::int32_t row) {
    const std::uint32_t v = static_cast<std::uint32_t>(row) * 0x61B7D217u +
                            static_cast<std::uint32_t>(col) * 0x4C6C24FBu + 12345u;
    return (v >> 16) & 0x7FFF;
}

void set_river(TerrainGrid& g, std::int32_t col, std::int32_t row, std::uint16_t orientation) {
    TerrainCell& c = *g.cell(col, row);
    c.texture = static_cast<std::uint16_t>((c.texture & ~0x7) | 1 | (orientation << 1));
}

TEST(RiverPass, LandPieces) {
    // A lone river tile, orientation north: mask 0 gives group 6, rotation 2.
    TerrainGrid g = terrain_grid(3, 3, std::vector<std::uint8_t>(9, 3));
    set_river(g, 1, 1, 0);
    terrain_river_pass(g);
    EXPECT_EQ(g.cell(1, 1)->layers, (Words{layer_word(LAYER_RIVER, 6, 2)}));
    EXPECT_TRUE(g.cell(0, 0)->layers.empty());

    // River neighbours east and west only: no entry for north or south, so
    // the fallback shapes apply with rotation 0.
    TerrainGrid h = terrain_grid(3, 3, std::vector<std::uint8_t>(9, 3));
    for (std::int32_t c = 0; c < 3; ++c)
        set_river(h, c, 1, 0);
    terrain_river_pass(h);
    const std::uint8_t fallback[6] = {4, 2, 3, 3, 4, 2};
    EXPECT_EQ(h.cell(1, 1)->layers,
              (Words{layer_word(LAYER_RIVER, fallback[variant(1, 1) % 6], 0)}));
    // The west end counts the map edge as river: mask west + east = 10 too.
    EXPECT_EQ(h.cell(0, 1)->layers,
              (Words{layer_word(LAYER_RIVER, fallback[variant(0, 1) % 6], 0)}));

    // Orientation east with river north and east (mask 3): R[1][3] = group 1, rotation 0.
    TerrainGrid k = terrain_grid(3, 3, std::vector<std::uint8_t>(9, 3));
    set_river(k, 1, 1, 1);
    set_river(k, 1, 0, 1);
    set_river(k, 2, 1, 1);
    terrain_river_pass(k);
    const std::uint8_t group1[6] = {1, 10, 13, 1, 10, 13};
    EXPECT_EQ(k.cell(1, 1)->layers, (Words{layer_word(LAYER_RIVER, group1[variant(1, 1) % 6], 0)}));
    // Orientation west has no entry for mask 3 but its opposite, east, has.
    set_river(k, 1, 1, 3);
    terrain_river_pass(k);
    EXPECT_EQ(k.cell(1, 1)->layers, (Words{layer_word(LAYER_RIVER, group1[variant(1, 1) % 6], 0)}));
    // A rerun replaces the pieces instead of adding to them.
    terrain_river_pass(k);
    EXPECT_EQ(k.cell(1, 1)->layers.size(), 1u);
}

TEST(RiverPass, MouthsLookDownstream) {
    // Column of water over a last row of land.
    TerrainGrid g = terrain_grid(2, 3, {18, 18, 18, 18, 3, 18});
    set_river(g, 0, 1, 2);  // points south at land in the last row
    set_river(g, 1, 1, 2);  // points south at water
    set_river(g, 0, 0, 0);  // points north, off the map
    set_river(g, 1, 0, 1);  // points east, off the map
    terrain_river_pass(g);
    EXPECT_EQ(g.cell(0, 1)->layers, (Words{layer_word(LAYER_RIVER, 8, 2)}));
    EXPECT_EQ(g.cell(1, 1)->layers, (Words{layer_word(LAYER_RIVER, 7, 2)}));
    EXPECT_EQ(g.cell(0, 0)->layers, (Words{layer_word(LAYER_RIVER, 0, 0)}));
    EXPECT_EQ(g.cell(1, 0)->layers, (Words{layer_word(LAYER_RIVER, 0, 3)}));
    // A word above 39231 downstream counts as land.
    TerrainGrid h = terrain_grid(1, 2, {18, 18});
    h.cell(0, 1)->texture = 0xFFC0;
    set_river(h, 0, 0, 2);
    terrain_river_pass(h);
    EXPECT_EQ(h.cell(0, 0)->layers, (Words{layer_word(LAYER_RIVER, 8, 2)}));
}

// The river pass swaps a mouth's shore blend (layer 11, rotation 0) for
// layer 6; ground blending, which recompute_all runs afterwards, removes every
// class-0 word and decides the shore pieces again, so the swap does not last.
TEST(RiverPass, MouthRewriteIsUndoneByBlending) {
    // (0,1) is a river mouth in water with type-0 land east of it; at this
    // position the shore piece is slot 11 = texture layer 11, rotation 0.
    TerrainGrid g = terrain_grid(2, 2, {18, 18, 18, 0});
    set_river(g, 0, 1, 0);
    const std::uint32_t mouth = layer_word(LAYER_RIVER, 7, 0);  // north is water
    std::uint32_t rng = 0;
    g.recompute_all(rng);
    EXPECT_EQ(g.cell(0, 1)->layers, (Words{mouth, 704}));

    // The river pass alone swaps that word for layer 6 (kind tag kept) ...
    TerrainCell& c = *g.cell(0, 1);
    c.layers.insert(c.layers.end(), {704 | 0x08, 704 + 65536, 704 + 64});
    terrain_river_pass(g);
    EXPECT_EQ(c.layers, (Words{mouth, 384, 384 | 0x08, 704 + 65536, 704 + 64}));

    // ... but recompute_all blends after the river pass and decides the shore
    // again, so the swap never survives a full recompute.
    g.recompute_all(rng);
    EXPECT_EQ(c.layers, (Words{mouth, 704}));
}

void set_road(TerrainGrid& g, std::int32_t col, std::int32_t row) {
    g.cell(col, row)->byte3 |= TILE_BYTE3_ROAD;
}

TEST(RoadPass, MapCornerCountsAsJoinedRoad) {
    TerrainGrid g = terrain_grid(3, 3, std::vector<std::uint8_t>(9, 1));
    set_road(g, 0, 0);
    terrain_road_pass(g);
    // e = f = north + west: corner table group 5, rotation 1.
    EXPECT_EQ(g.cell(0, 0)->layers, (Words{layer_word(LAYER_ROAD, 5, 1)}));
    EXPECT_TRUE(g.cell(1, 0)->layers.empty());
}

TEST(RoadPass, StraightsAndEnds) {
    TerrainGrid g = terrain_grid(3, 4, std::vector<std::uint8_t>(12, 1));
    set_road(g, 1, 1);
    set_road(g, 1, 2);
    set_road(g, 1, 3);
    terrain_road_pass(g);
    // (1,1): only south: group 4, rotation 0. (1,2): north and south: group 0.
    // (1,3): north and the map edge south: also group 0.
    const std::uint8_t group0[9] = {0, 8, 9, 10, 11, 12, 0, 0, 0};
    EXPECT_EQ(g.cell(1, 1)->layers, (Words{layer_word(LAYER_ROAD, 4, 0)}));
    EXPECT_EQ(g.cell(1, 2)->layers, (Words{layer_word(LAYER_ROAD, group0[variant(1, 2) % 9], 0)}));
    EXPECT_EQ(g.cell(1, 3)->layers, (Words{layer_word(LAYER_ROAD, group0[variant(1, 3) % 9], 0)}));
}

TEST(RoadPass, SecondSweepJoinsCorners) {
    // A 2 x 2 block of road. After the first sweep the corners are 1, 7, 6
    // and 5 (each saw only the neighbours before it); the second sweep makes
    // them all meet as group 5.
    TerrainGrid g = terrain_grid(4, 4, std::vector<std::uint8_t>(16, 1));
    for (auto [c, r] : {std::pair{1, 1}, {2, 1}, {1, 2}, {2, 2}})
        set_road(g, c, r);
    g.cell(1, 1)->layers = {18, 0};  // other classes stay where they are
    terrain_road_pass(g);
    EXPECT_EQ(g.cell(1, 1)->layers, (Words{layer_word(LAYER_ROAD, 5, 3), 18, 0}));
    EXPECT_EQ(g.cell(2, 1)->layers, (Words{layer_word(LAYER_ROAD, 5, 2)}));
    EXPECT_EQ(g.cell(1, 2)->layers, (Words{layer_word(LAYER_ROAD, 5, 0)}));
    EXPECT_EQ(g.cell(2, 2)->layers, (Words{layer_word(LAYER_ROAD, 5, 1)}));

    // An L of three: the corner sees straight-end neighbours that do not
    // join, and stays group 1 (shape 1).
    TerrainGrid l = terrain_grid(4, 4, std::vector<std::uint8_t>(16, 1));
    for (auto [c, r] : {std::pair{1, 1}, {2, 1}, {1, 2}})
        set_road(l, c, r);
    terrain_road_pass(l);
    EXPECT_EQ(l.cell(1, 1)->layers, (Words{layer_word(LAYER_ROAD, 1, 3)}));
    EXPECT_EQ(l.cell(2, 1)->layers, (Words{layer_word(LAYER_ROAD, 4, 3)}));
    EXPECT_EQ(l.cell(1, 2)->layers, (Words{layer_word(LAYER_ROAD, 4, 2)}));

    // Removing the road bit removes the piece on the next run.
    l.cell(2, 1)->byte3 = 0;
    terrain_road_pass(l);
    EXPECT_TRUE(l.cell(2, 1)->layers.empty());
}

PoolRecord territory(std::uint64_t id, std::uint8_t flag, std::size_t len = 40) {
    PoolRecord r;
    r.id = id;
    r.bytes.assign(len, 0);
    if (len > TERRITORY_BORDER_FLAG_OFFSET) r.bytes[TERRITORY_BORDER_FLAG_OFFSET] = flag;
    return r;
}

TEST(TerritoryBorders, HigherTerritoriesLowestFirst) {
    // Centre territory 2; north 5 and south 7 are flagged; west 1 is lower;
    // east 9 is flagged but water; north-east 3 is not flagged; south-west 6
    // has no record; south-east 8 has a record too short for the flag.
    TerrainGrid g = terrain_grid(3, 3, {1, 1, 1, 1, 1, 18, 1, 1, 1});
    const std::vector<std::uint8_t> ids{2, 5, 3, 1, 2, 9, 6, 7, 8};
    SlotPool pool;
    for (auto r : {territory(1, 1), territory(2, 1), territory(3, 0), territory(5, 1),
                   territory(7, 1), territory(8, 1, 36), territory(9, 1)})
        pool.records.push_back(r);
    g.cell(1, 1)->layers = {9 + 64 * 20, 0};  // an old border goes
    terrain_borders_rect(g, 0, 0, 2, 2, ids, pool);

    const std::uint32_t toward5 = layer_word(LAYER_BORDER, 1, 1);  // north: run 7, 0, 1
    const std::uint32_t toward7 = layer_word(LAYER_BORDER, 1, 3);  // south: run 3, 4, 5
    // Drawn toward 5 first, then 7; the newest word of a class comes first.
    EXPECT_EQ(g.cell(1, 1)->layers, (Words{toward7, toward5, 0}));
    // The water cell draws nothing even next to higher territories.
    EXPECT_TRUE(g.cell(2, 1)->layers.empty());
    // (0,1) territory 1: neighbours 2 (several), 5 and 7; 2 first.
    const Words& w = g.cell(0, 1)->layers;
    ASSERT_FALSE(w.empty());
    for (std::uint32_t word : w)
        EXPECT_EQ(layer_class(word), 1u);
}

TEST(TerritoryBorders, RectangleIsClippedAndOnlyItsCellsChange) {
    TerrainGrid g = terrain_grid(3, 1, {1, 1, 1});
    const std::vector<std::uint8_t> ids{1, 2, 1};
    SlotPool pool;
    pool.records = {territory(2, 1)};
    g.cell(2, 0)->layers = {9};
    terrain_borders_rect(g, -10, -10, 0, 100, ids, pool);
    EXPECT_EQ(g.cell(0, 0)->layers, (Words{layer_word(LAYER_BORDER, 1, 0)}));  // east: 1, 2, 3
    EXPECT_TRUE(g.cell(1, 0)->layers.empty());
    EXPECT_EQ(g.cell(2, 0)->layers, (Words{9}));  // outside the rectangle
    terrain_borders_rect(g, 0, 0, 99, 0, ids, pool);
    EXPECT_EQ(g.cell(2, 0)->layers, (Words{layer_word(LAYER_BORDER, 1, 2)}));  // west: 5, 6, 7
    // A short id list reads as territory 0 beyond its end; empty rectangles do nothing.
    terrain_borders_rect(g, 0, 0, 2, 0, std::span<const std::uint8_t>(ids).first(1), pool);
    terrain_borders_rect(g, 2, 0, 1, 0, ids, pool);
    TerrainGrid empty;
    terrain_borders_rect(empty, 0, 0, 5, 5, ids, pool);
}

}  // namespace
}  // namespace kelbo::formats
