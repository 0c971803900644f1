#include <gtest/gtest.h>

#include "formats/terrain/terrain.hpp"
#include "formats/terrain/terrain_overlays.hpp"
#include "support/terrain_map.hpp"

namespace kelbo::formats {
namespace {

using support::terrain_grid;
using Words = std::vector<std::uint32_t>;

// A 3 x 3 grid of `centre`'s type around which the listed neighbours
// (direction bit -> type) differ; every other cell has type `rest`.
TerrainGrid around(std::uint8_t centre, std::uint8_t rest,
                   std::initializer_list<std::pair<int, std::uint8_t>> neighbours) {
    static constexpr int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static constexpr int dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    std::vector<std::uint8_t> types(9, rest);
    types[4] = centre;
    for (auto [dir, type] : neighbours)
        types[(1 + dy[dir]) * 3 + 1 + dx[dir]] = type;
    return terrain_grid(3, 3, types);
}

std::uint32_t blend_word(std::int32_t slot, std::uint32_t rotation) {
    return layer_word(LAYER_BLEND, terrain_types().layer_of_slot(slot), rotation);
}

std::int32_t slot_at(const TerrainGrid& g, std::int32_t c, std::int32_t r) {
    return g.cell(c, r)->texture >> 6;
}

std::uint32_t orientation_at(const TerrainGrid& g, std::int32_t c, std::int32_t r) {
    return (g.cell(c, r)->texture >> 4) & 3;
}

// Blends only the centre cell.
void blend_centre(TerrainGrid& g, std::uint32_t& rng) {
    g.recompute_rect(1, 1, 1, 1, rng);
}

TEST(GroundBlend, PairPieceOnBareCellElseOverlay) {
    std::uint32_t rng = 0;
    TerrainGrid g = around(3, 3, {{0, 4}});  // type 4 to the north only
    blend_centre(g, rng);
    EXPECT_EQ(slot_at(g, 1, 1), 116);  // pair (3,4), l > g: offset 0
    EXPECT_EQ(orientation_at(g, 1, 1), 0u);
    EXPECT_TRUE(g.cell(1, 1)->layers.empty());
    EXPECT_EQ(rng, 0u);

    // With a road word the slot stays and the edge of type 4 is drawn.
    TerrainGrid r = around(3, 3, {{0, 4}});
    r.cell(1, 1)->layers = {27};
    blend_centre(r, rng);
    EXPECT_EQ(slot_at(r, 1, 1), 86);
    EXPECT_EQ(r.cell(1, 1)->layers, (Words{27, blend_word(137, 0)}));

    // Type 5 with type 3 north, north-west and west: o = 7, l < g.
    TerrainGrid s = around(5, 5, {{0, 3}, {7, 3}, {6, 3}});
    blend_centre(s, rng);
    EXPECT_EQ(slot_at(s, 1, 1), 197);
    EXPECT_EQ(orientation_at(s, 1, 1), 3u);
    EXPECT_TRUE(s.cell(1, 1)->layers.empty());
}

TEST(GroundBlend, CornerPartsTable) {
    struct Case {
        std::uint8_t g, l;
        std::initializer_list<int> dirs;  // of type l among north (0), north-west (7), west (6)
        std::int32_t pair_slot;
        std::uint32_t orientation;
    };
    // (g, l) = (3, 4): pair start 116, l > g; (4, 3): 158, l < g.
    const Case cases[] = {
        {3, 4, {0}, 116 + 0, 0},    {4, 3, {0}, 158 + 2, 0},       {3, 4, {7}, 116 + 0, 1},
        {4, 3, {7}, 158 + 2, 1},    {3, 4, {0, 7}, 116 + 1, 0},    {4, 3, {0, 7}, 158 + 1, 2},
        {3, 4, {6}, 116 + 0, 2},    {4, 3, {6}, 158 + 2, 2},       {3, 4, {7, 6}, 116 + 1, 1},
        {4, 3, {7, 6}, 158 + 1, 3}, {3, 4, {0, 7, 6}, 116 + 2, 3}, {4, 3, {0, 7, 6}, 158, 3},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> types(9, c.g);
        for (int d : c.dirs)
            types[d == 0 ? 1 : d == 7 ? 0 : 3] = c.l;
        TerrainGrid g = terrain_grid(3, 3, types);
        std::uint32_t rng = 0;
        blend_centre(g, rng);
        EXPECT_EQ(slot_at(g, 1, 1), c.pair_slot) << int(c.g) << "/" << c.dirs.size();
        EXPECT_EQ(orientation_at(g, 1, 1), c.orientation) << int(c.g) << "/" << c.dirs.size();
        EXPECT_TRUE(g.cell(1, 1)->layers.empty());
    }
}

TEST(GroundBlend, CornerOverlaysWithoutPair) {
    std::uint32_t rng = 0;
    // (3, 8) is no pair: north and north-west give Q 1, P 0: slot r2(8) + 1.
    TerrainGrid g = around(3, 3, {{0, 8}, {7, 8}});
    blend_centre(g, rng);
    EXPECT_EQ(slot_at(g, 1, 1), 86);
    EXPECT_EQ(g.cell(1, 1)->layers, (Words{blend_word(296 + 1, 0)}));

    // All three (Q 2): the cell takes the mixed slot r4(g) + l and draws its
    // own edge r2(g) with rotation P - 1 = 3.
    TerrainGrid h = around(5, 5, {{0, 3}, {7, 3}, {6, 3}});
    h.cell(1, 1)->layers = {27};
    blend_centre(h, rng);
    EXPECT_EQ(slot_at(h, 1, 1), 178 + 3);
    EXPECT_EQ(h.cell(1, 1)->layers, (Words{27, blend_word(176, 3)}));

    // North-west and west on a non-pair: Q 1, P 1.
    TerrainGrid k = around(13, 13, {{7, 14}, {6, 14}});
    blend_centre(k, rng);
    EXPECT_EQ(k.cell(1, 1)->layers, (Words{blend_word(483 + 1, 1)}));
    EXPECT_EQ(rng, 0u);
}

TEST(GroundBlend, NorthThenWestDrawsThePendingPair) {
    std::uint32_t rng = 0;
    // o = 5 on a pair: the north part makes the pair piece, the west part is
    // then drawn as an overlay together with the pending north part.
    TerrainGrid g = around(3, 3, {{0, 4}, {6, 4}});
    blend_centre(g, rng);
    EXPECT_EQ(slot_at(g, 1, 1), 116);
    EXPECT_EQ(orientation_at(g, 1, 1), 0u);
    EXPECT_EQ(g.cell(1, 1)->layers, (Words{blend_word(137, 0), blend_word(137, 2)}));

    // The pending part carries over to the next neighbour type of the same
    // cell: type 3 north makes the pair piece of (5,3); type 6 west then
    // finds a part pending and draws both as overlays. The pair piece stays.
    TerrainGrid h = around(5, 5, {{0, 3}, {6, 6}});
    blend_centre(h, rng);
    EXPECT_EQ(slot_at(h, 1, 1), 197 + 2);
    EXPECT_EQ(h.cell(1, 1)->layers, (Words{blend_word(95, 0), blend_word(218, 2)}));
}

TEST(GroundBlend, TypeZeroCellsTakeEightNeighbourBlends) {
    std::uint32_t rng = 0;
    // A single type-2 neighbour east: shape 1, rotation 0, plus 3 for shape 1.
    TerrainGrid g = around(0, 0, {{2, 2}});
    blend_centre(g, rng);
    EXPECT_EQ(g.cell(1, 1)->layers, (Words{blend_word(66, 3)}));
    EXPECT_EQ(slot_at(g, 1, 1), 0);

    // North and east (shape 2, rotation 1): the cell's slot becomes the mixed
    // slot r4(0) + l and the drawn slot is r2(0) with rotation 2.
    TerrainGrid h = around(0, 0, {{0, 2}, {2, 2}});
    blend_centre(h, rng);
    EXPECT_EQ(slot_at(h, 1, 1), 13 + 2);
    EXPECT_EQ(h.cell(1, 1)->layers, (Words{blend_word(3, 2)}));

    // A lone corner (shape 0) keeps its rotation: south-west is rotation 2.
    TerrainGrid k = around(0, 0, {{5, 4}});
    blend_centre(k, rng);
    EXPECT_EQ(k.cell(1, 1)->layers, (Words{blend_word(137, 2)}));
    EXPECT_EQ(rng, 0u);
}

TEST(GroundBlend, DominantTypes) {
    std::uint32_t rng = 0;
    // A type-9 neighbour north of a type-3 cell: pre-rotated piece
    // r3(9) + rotation * 3 + shape, drawn without rotation.
    TerrainGrid g = around(3, 3, {{0, 9}});
    blend_centre(g, rng);
    EXPECT_EQ(g.cell(1, 1)->layers, (Words{blend_word(322 + 1 * 3 + 1, 0)}));

    // Type 10 cells take no blends at all.
    TerrainGrid h = around(10, 3, {});
    blend_centre(h, rng);
    EXPECT_TRUE(h.cell(1, 1)->layers.empty());
    TerrainGrid w = around(10, 18, {});
    blend_centre(w, rng);
    EXPECT_TRUE(w.cell(1, 1)->layers.empty());

    // Type 0 inside a ring of type 10: shape 4, not drawn for these types.
    TerrainGrid k = around(0, 10, {});
    blend_centre(k, rng);
    EXPECT_TRUE(k.cell(1, 1)->layers.empty());
    // Three sides of type 17 give shape 3: not drawn either.
    TerrainGrid m = around(0, 0, {{0, 17}, {2, 17}, {4, 17}});
    blend_centre(m, rng);
    EXPECT_TRUE(m.cell(1, 1)->layers.empty());
    EXPECT_EQ(rng, 0u);
}

TEST(GroundBlend, ShoresAndWater) {
    std::uint32_t rng = 0;
    // Water with type-0 land north: shore shape 1, rotation 1. At (1,1)
    // 1 * 109 + 1 * 23 = 132 has bit 7 set: slot r3(0) + 1.
    TerrainGrid g = around(18, 18, {{0, 0}});
    blend_centre(g, rng);
    EXPECT_EQ(g.cell(1, 1)->layers, (Words{blend_word(5 + 1, 1)}));
    // At (0,1), 109 has bit 7 clear: slot r3(0) + 1 + 5.
    TerrainGrid h = terrain_grid(1, 2, {0, 18});
    h.recompute_rect(0, 1, 1, 1, rng);
    EXPECT_EQ(h.cell(0, 1)->layers, (Words{blend_word(5 + 6, 1)}));
    // Shapes 3 and 4 have no second variant: water inside a ring of beach.
    TerrainGrid k = around(18, 0, {});
    blend_centre(k, rng);
    EXPECT_EQ(k.cell(1, 1)->layers, (Words{blend_word(5 + 4, 0)}));

    // Water never blends onto land, beach only onto water; water takes the
    // corner blends of other land types.
    TerrainGrid l = around(3, 3, {{0, 18}, {2, 0}});
    blend_centre(l, rng);
    EXPECT_TRUE(l.cell(1, 1)->layers.empty());
    TerrainGrid m = around(18, 18, {{6, 2}});
    blend_centre(m, rng);
    EXPECT_EQ(m.cell(1, 1)->layers, (Words{blend_word(65 + 0, 2)}));
    EXPECT_EQ(rng, 0u);
}

TEST(GroundBlend, MixedAndPairSlotsStartOverFromABaseSlot) {
    TerrainGrid g = terrain_grid(1, 1, {3});
    g.cell(0, 0)->texture = static_cast<std::uint16_t>(116 << 6 | 0x39);
    std::uint32_t rng = 0;
    g.recompute_rect(0, 0, 1, 1, rng);
    EXPECT_EQ(rng, 12345u);  // exactly one draw
    EXPECT_EQ(g.cell(0, 0)->texture, 86 << 6 | 0x39);
    // A word without a valid slot is type 0 and starts from slot 0..2.
    g.cell(0, 0)->texture = 0xFFFF;
    g.recompute_rect(0, 0, 1, 1, rng);
    EXPECT_EQ(g.cell(0, 0)->texture, (21468 % 3) << 6 | 0x3F);
}

TEST(GroundBlend, OtherClassesStayInFrontInOrder) {
    std::uint32_t rng = 0;
    TerrainGrid g = around(0, 0, {{2, 2}});
    g.cell(1, 1)->layers = {4, 27, 18, 9, 5 * 64, 6 * 64};
    blend_centre(g, rng);
    EXPECT_EQ(g.cell(1, 1)->layers, (Words{4, 27, 18, 9, blend_word(66, 3)}));
    // Without blends the old class-0 words just go, and the cell is refreshed.
    TerrainGrid h = terrain_grid(1, 1, {3});
    h.cell(0, 0)->layers = {5 * 64};
    h.cell(0, 0)->byte6 = TILE_BYTE6_HAS_LAYERS;
    h.cell(0, 0)->byte2 = TILE_BYTE2_DRAWN_OVER;
    h.recompute_rect(0, 0, 1, 1, rng);
    EXPECT_TRUE(h.cell(0, 0)->layers.empty());
    EXPECT_EQ(h.cell(0, 0)->byte6, 0);
    EXPECT_EQ(h.cell(0, 0)->byte2, 0);
}

TEST(GroundBlend, RectangleIsClipped) {
    TerrainGrid g = terrain_grid(3, 1, {0, 2, 0});
    std::uint32_t rng = 0;
    g.recompute_rect(2, 0, 50, 50, rng);
    EXPECT_TRUE(g.cell(0, 0)->layers.empty());
    EXPECT_EQ(g.cell(2, 0)->layers.size(), 1u);
    g.recompute_rect(-5, -5, 6, 6, rng);
    EXPECT_EQ(g.cell(0, 0)->layers.size(), 1u);
    g.recompute_rect(0, 0, 0, 5, rng);
    g.recompute_rect(0, 0, 5, -1, rng);
    TerrainGrid empty;
    empty.recompute_rect(0, 0, 10, 10, rng);
    // A grid whose cells do not match its size is left alone.
    TerrainGrid broken;
    broken.width = 4;
    broken.height = 4;
    broken.cells.resize(3);
    broken.recompute_all(rng);
    terrain_borders_rect(broken, 0, 0, 3, 3, {}, SlotPool{});
    EXPECT_EQ(broken.type_at(0, 0), 0);
    EXPECT_TRUE(broken.cells[0].layers.empty());
    EXPECT_EQ(rng, 0u);
}

// A small map with land types, water, a river, a road and two territories,
// recomputed whole and written back into its tiles.
TEST(GroundBlend, SmallMapEndToEnd) {
    // clang-format off
    const std::vector<std::uint8_t> types{
        3, 3, 4, 4, 0,
        3, 3, 4, 0, 18,
        5, 5, 3, 0, 18,
        9, 5, 3, 18, 18,
    };
    // clang-format on
    Map map = support::terrain_map(5, 4, types);
    map.tiles[5 * 2 + 3].set_terrain(
        static_cast<std::uint16_t>(map.tiles[13].terrain() | 1 | 1 << 1));
    map.tiles[5 * 2 + 4].set_terrain(
        static_cast<std::uint16_t>(map.tiles[14].terrain() | 1 | 3 << 1));
    map.tiles[5 * 3 + 4].set_terrain(
        static_cast<std::uint16_t>(map.tiles[19].terrain() & ~0x3F));  // a plain water tile
    for (int c = 0; c < 3; ++c)
        map.tiles[5 + c].bytes[3] |= TILE_BYTE3_ROAD;
    map.tiles[0].set_terrain(static_cast<std::uint16_t>(97 << 6));  // a stale mixed slot
    for (std::size_t i = 0; i < map.tiles.size(); ++i)
        map.tiles[i].bytes[9] = i % 5 < 2 ? 1 : 2;

    auto grid = TerrainGrid::from_tiles(map);
    ASSERT_TRUE(grid);
    std::uint32_t rng = 7;
    grid->recompute_all(rng);
    const TerrainGrid recomputed = *grid;
    std::vector<std::uint8_t> ids;
    for (const Tile& t : map.tiles)
        ids.push_back(t.bytes[9]);
    SlotPool territories;
    PoolRecord t2;
    t2.id = 2;
    t2.bytes.assign(40, 0);
    t2.bytes[TERRITORY_BORDER_FLAG_OFFSET] = 1;
    territories.records.push_back(t2);
    terrain_borders_rect(*grid, 0, 0, 4, 3, ids, territories);

    // Only the stale mixed slot drew from the generator.
    EXPECT_EQ(rng, 7u * 1103515245u + 12345u);
    EXPECT_GE(slot_at(*grid, 0, 0), 86);
    EXPECT_LT(slot_at(*grid, 0, 0), 92);
    // (2,0) is type 4 with type 3 to the west only: o = 4 on the pair (4,3),
    // l < g, no layers: pair piece 158 + 2, orientation 2.
    EXPECT_EQ(slot_at(*grid, 2, 0), 158 + 2);
    EXPECT_EQ(orientation_at(*grid, 2, 0), 2u);
    // (1,0) territory 1 borders territory 2 to the east, south-east.
    EXPECT_EQ(grid->cell(1, 0)->layers, (Words{layer_word(LAYER_BORDER, 1, 0)}));
    // Every road cell has exactly one road word.
    for (int c = 0; c < 3; ++c) {
        int roads = 0;
        for (std::uint32_t w : grid->cell(c, 1)->layers)
            roads += layer_class(w) == 3;
        EXPECT_EQ(roads, 1) << c;
    }
    // The river mouth at (4,2) points west at land: shape 8, rotation 1.
    const Words& mouth = grid->cell(4, 2)->layers;
    ASSERT_FALSE(mouth.empty());
    EXPECT_EQ(mouth.front(), layer_word(LAYER_RIVER, 8, 1));
    // The dominant type 9 takes nothing, but gives its neighbours blends.
    EXPECT_TRUE(grid->cell(0, 3)->layers.empty());
    bool dominant_blend = false;
    for (std::uint32_t w : grid->cell(1, 3)->layers)
        dominant_blend |= layer_class(w) == 0 && layer_shape(w) >= terrain_types().first_layer[9] &&
                          layer_shape(w) < terrain_types().first_layer[10];
    EXPECT_TRUE(dominant_blend);

    // Derived bits follow the layer lists.
    for (const TerrainCell& c : grid->cells)
        EXPECT_EQ((c.byte6 & TILE_BYTE6_HAS_LAYERS) != 0, !c.layers.empty());

    // Recomputing again changes nothing but the generator. (Once borders are
    // drawn a rerun differs: a cell with any layer word takes no pair piece.)
    TerrainGrid again = recomputed;
    std::uint32_t rng2 = 99;
    again.recompute_all(rng2);
    EXPECT_EQ(again.cells, recomputed.cells);
    TerrainGrid bordered = *grid;
    bordered.recompute_all(rng2);
    EXPECT_NE(bordered.cells, grid->cells);
    EXPECT_EQ(slot_at(*grid, 1, 2), 197 + 1);  // pair piece before the borders
    EXPECT_GE(slot_at(bordered, 1, 2), 167);   // a base slot, drawn over, after them
    EXPECT_LT(slot_at(bordered, 1, 2), 173);

    ASSERT_TRUE(grid->write_tiles(map));
    for (std::size_t i = 0; i < map.tiles.size(); ++i) {
        EXPECT_EQ(map.tiles[i].terrain(), grid->cells[i].texture);
        EXPECT_EQ(map.tiles[i].bytes[6], grid->cells[i].byte6);
        EXPECT_EQ(map.tiles[i].bytes[9], ids[i]);
    }
}

}  // namespace
}  // namespace kelbo::formats
