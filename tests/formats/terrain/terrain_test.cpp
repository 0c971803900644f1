/*
 * Checks the terrain slot table, the lookups built on it and the editable tile grid. A texture
 * word carries a slot number from bit 6 up and six low bits below it; the table maps a slot to a
 * type and a layer, and the grid operations rely on the same slot ranges. Most grid tests build a
 * map, convert it with from_tiles, set cells directly and then call the operation under test.
 * Random picks advance an rng value passed by reference, so the expected numbers depend on the
 * order of the calls.
 */
#include "formats/terrain/terrain.hpp"

#include <gtest/gtest.h>

#include "support/terrain_map.hpp"

namespace kelbo::formats {
namespace {

using support::base_word;

TEST(TerrainTypes, StartTablesAndCounts) {
    const TerrainTypes& t = terrain_types();
    EXPECT_EQ(t.slot_count, 613);
    EXPECT_EQ(t.layer_count, 225);
    // Each row holds the bounds r0 to r4 of one type. From r4 on come 19 mixed slots, one per
    // type, so type 0 ends at 13 + 19 = 32, where type 1 starts. Types with pairs add three slots
    // per partner: type 3 ends at 97 + 19 + 4 * 3 = 128.
    const std::array<std::array<std::int32_t, 5>, 19> starts{{
        {0, 3, 3, 5, 13},          {32, 38, 38, 40, 40},      {59, 65, 65, 67, 67},
        {86, 92, 95, 97, 97},      {128, 134, 137, 139, 139}, {167, 173, 176, 178, 178},
        {209, 215, 218, 220, 220}, {251, 257, 261, 263, 263}, {291, 296, 296, 298, 298},
        {317, 322, 322, 322, 334}, {353, 358, 358, 358, 370}, {389, 394, 394, 394, 406},
        {425, 433, 433, 435, 435}, {454, 458, 458, 460, 460}, {479, 483, 483, 485, 485},
        {504, 508, 508, 510, 510}, {529, 533, 533, 535, 535}, {554, 559, 559, 559, 571},
        {590, 594, 594, 594, 594},
    }};
    EXPECT_EQ(t.starts, starts);

    // A pair has separate slots on each side, so the table is directional: {3, 4} starts at 116
    // among type 3's slots and {4, 3} at 158 among type 4's.
    struct Pair {
        std::uint8_t type, partner;
        std::int32_t start;
    };
    const Pair pairs[] = {{3, 4, 116}, {3, 5, 119}, {3, 6, 122}, {3, 7, 125}, {4, 3, 158},
                          {4, 5, 161}, {4, 6, 164}, {5, 3, 197}, {5, 4, 200}, {5, 6, 203},
                          {5, 7, 206}, {6, 3, 239}, {6, 4, 242}, {6, 5, 245}, {6, 7, 248},
                          {7, 3, 282}, {7, 5, 285}, {7, 6, 288}};
    int pair_count = 0;
    for (const auto& p : pairs)
        EXPECT_EQ(t.pair_starts[p.type][p.partner], p.start);
    // Zero means "no pair"; it cannot be mistaken for a start, because slot 0 is type 0's first
    // base slot. Counting over the whole table shows that nothing beyond the 18 listed entries is
    // set.
    for (std::size_t a = 0; a < 19; ++a)
        for (std::size_t b = 0; b < 19; ++b)
            pair_count += t.pair_starts[a][b] != 0;
    EXPECT_EQ(pair_count, 18);
    EXPECT_FALSE(terrain_is_pair(4, 7));
    EXPECT_TRUE(terrain_is_pair(7, 6));

    // A type owns one layer per slot from r0 up to r4, plus three for each pair with a higher
    // partner. Type 3 takes 11 + 4 * 3, from 29 to 52; type 4 takes 11 + 2 * 3, from 52 to 69,
    // since its pair with type 3 already has layers.
    const std::array<std::uint16_t, 19> first{0,   13,  21,  29,  52,  69,  86,  100, 112, 119,
                                              136, 153, 170, 180, 186, 192, 198, 204, 221};
    EXPECT_EQ(t.first_layer, first);
}

TEST(TerrainTypes, SlotTypesAndLayers) {
    const TerrainTypes& t = terrain_types();
    EXPECT_EQ(t.slot_type[612], 18);  // water's last mixed slot
    EXPECT_EQ(t.slot_layer[612], t.first_layer[18]);
    EXPECT_EQ(t.slot_type[97], 3);   // type 3's first mixed slot ...
    EXPECT_EQ(t.slot_layer[97], 0);  // ... drawn with type 0's look
    // The offset from r4 is the number of the other type, whose first layer is reused; mixed slots
    // therefore add nothing to the layer count.
    EXPECT_EQ(t.slot_layer[97 + 9], t.first_layer[9]);
    EXPECT_EQ(t.slot_layer[66], 28);  // type 2 edge piece 66 = r0 + 7
    EXPECT_EQ(t.slot_layer[137], 61);
    // Both sides of a pair share its three layers.
    EXPECT_EQ(t.slot_layer[116], 40);
    EXPECT_EQ(t.slot_layer[158], 40);
    EXPECT_EQ(t.slot_layer[160], 42);
    EXPECT_EQ(t.slot_layer[248], 97);
    EXPECT_EQ(t.slot_layer[290], 99);
    EXPECT_EQ(t.slot_type[127], 3);
    EXPECT_EQ(t.slot_type[128], 4);
    for (std::size_t s = 0; s < 613; ++s)
        EXPECT_LT(t.slot_layer[s], 225) << s;
    // Slots on either side of the valid range 0..612 fall back to layer 0.
    EXPECT_EQ(t.layer_of_slot(613), 0);
    EXPECT_EQ(t.layer_of_slot(-1), 0);

    // 39231 is 612 * 64 + 63, the highest word with a valid slot. One more gives slot 613, and
    // such words count as type 0.
    EXPECT_EQ(t.type_of_word(39231), 18);
    EXPECT_EQ(t.type_of_word(39232), 0);
    EXPECT_EQ(t.type_of_word(0xFFFF), 0);
    EXPECT_EQ(t.type_of_word(251 * 64 + 0x3F), 7);
}

TEST(TerrainTypes, PackedImageKeepsItsOrder) {
    const TerrainTypes& t = terrain_types();
    const Bytes img = t.image();
    // The packed parts follow each other without gaps: 19 * 5 * 4 = 380 bytes of starts, 19 * 19 *
    // 4 of pair starts up to 1824, 613 * 2 of slot layers up to 3050, 19 * 2 of first layers up to
    // 3088, then 613 type bytes, which makes 3701.
    ASSERT_EQ(img.size(), 3701u);
    EXPECT_EQ(TERRAIN_TABLE_SLOT_TYPE_OFFSET, 3088u);
    EXPECT_EQ(img[3088 + 612], 18);
    EXPECT_EQ(img[3088 + 128], 4);
    EXPECT_EQ(load_i32(img, (3 * 5 + 0) * 4), 86);  // r0 of type 3
    EXPECT_EQ(load_i32(img, (3 * 5 + 4) * 4), 97);  // r4 of type 3
    EXPECT_EQ(load_i32(img, 380 + (3 * 19 + 4) * 4), 116);
    EXPECT_EQ(load_u16(img, 1824 + 2 * 158), 40);
    EXPECT_EQ(load_u16(img, 1824 + 2 * 613 + 2 * 18), 221);
}

TEST(TerrainTypes, ClassOfCode) {
    // The cases take the first and last code of each range. Types 13 to 17 have no codes: after
    // type 12 ends at 388 comes type 18, and codes from 407 on give 0.
    const std::pair<std::uint16_t, std::uint8_t> cases[] = {
        {0, 0},    {26, 0},   {27, 1},   {48, 1},   {49, 2},   {70, 2},   {71, 3},    {107, 3},
        {108, 4},  {141, 4},  {142, 5},  {178, 5},  {179, 6},  {215, 6},  {216, 7},   {250, 7},
        {251, 8},  {271, 8},  {272, 9},  {302, 9},  {303, 10}, {333, 10}, {334, 11},  {364, 11},
        {365, 12}, {388, 12}, {389, 18}, {406, 18}, {407, 0},  {1023, 0}, {65535, 0},
    };
    for (auto [code, type] : cases)
        EXPECT_EQ(terrain_class_of_code(code), type) << code;
}

TEST(BlendShape, FromMask) {
    // Mask bits run around the cell: even bits are edges (0 north, 2 east, 4 south, 6 west) and
    // odd bits are the corners between them. The third value of a result is the mask still to be
    // drawn by further calls.
    struct Case {
        std::uint8_t mask;
        BlendShape want;
    };
    // An edge brings in both neighbouring corners. Rotations 0, 1, 2 and 3 start a run at bits 1,
    // 7, 5 and 3, so 0x11 widens to bits 7, 0, 1 and 3, 4, 5; the southern run is taken and 0x83
    // stays for the next call.
    const Case cases[] = {
        {0x01, {1, 1, 0}},                           // north: 7, 0, 1
        {0x04, {1, 0, 0}},                           // east: 1, 2, 3
        {0x10, {1, 3, 0}},                           // south: 3, 4, 5
        {0x40, {1, 2, 0}},                           // west: 5, 6, 7
        {0x05, {2, 1, 0}},                           // north and east: run of 5 from bit 7
        {0x02, {0, 0, 0}},                           // a lone corner
        {0x80, {0, 1, 0}},    {0x22, {0, 0, 0x20}},  // two lone corners, one per call
        {0x11, {1, 3, 0x83}},                        // north and south: run from bit 3 first
        {0x83, {1, 1, 0}},    {0x15, {3, 1, 0}},     // north, east, south: run of 7 from bit 7
        {0xFF, {4, 0, 0}},    {0x7F, {4, 0, 0}},
        {0x55, {4, 0, 0}},  // all four edges complete every corner
        {0x00, {255, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(blend_shape_from_mask(c.mask), c.want) << int(c.mask);
}

TEST(BlendShape, EveryMaskEndsWithValidShapes) {
    for (int m = 1; m < 256; ++m) {
        std::uint8_t mask = static_cast<std::uint8_t>(m);
        int calls = 0;
        while (mask != 0) {
            const BlendShape b = blend_shape_from_mask(mask);
            EXPECT_LE(b.shape, 4) << m;
            EXPECT_LT(b.rotation, 4) << m;
            // Only edges are compared, since corners may be added: 0x11 leaves 0x83, which has the
            // new bits 1 and 7.
            EXPECT_EQ(b.mask & ~mask & 0x55, 0) << m;  // no edge appears from nowhere
            mask = b.mask;
            // Four calls are the limit because 0xAA, four corners without edges, needs one for
            // each corner. The assertion also ends the loop if a mask never reaches zero.
            ASSERT_LE(++calls, 4) << m;
        }
    }
}

// A position where the alternate variants apply, found by the documented
// hash (row + 256 col) * 1103515245, read signed, remainder 40 == 1.
std::pair<std::int32_t, std::int32_t> alternate_position() {
    for (std::int32_t col = 0; col < 64; ++col)
        for (std::int32_t row = 0; row < 64; ++row) {
            // The product is formed unsigned so that it wraps instead of overflowing. Read as
            // signed it can be negative, and then the remainder is never 1.
            const auto h = static_cast<std::int32_t>(
                (static_cast<std::uint32_t>(row) + 256u * static_cast<std::uint32_t>(col)) *
                1103515245u);
            if (h % 40 == 1) return {col, row};
        }
    // Callers must check for -1, which stands for no match within the 64 by 64 positions.
    return {-1, -1};
}

TEST(TerrainGrid, PickVariantRangesAndBits) {
    const auto [ac, ar] = alternate_position();
    ASSERT_GE(ac, 0);
    // Both ends are inclusive. Type 7 has alternates from r1 = 257 up to r2 - 1 = 260, while type
    // 1 has r1 equal to r2 and so stays in its base range even here. Position (0, 0) hashes to 0
    // and is not alternate.
    EXPECT_EQ(terrain_texture_range(7, ac, ar), (std::pair{257, 260}));
    EXPECT_EQ(terrain_texture_range(1, ac, ar), (std::pair{32, 37}));
    EXPECT_EQ(terrain_texture_range(7, 0, 0), (std::pair{251, 256}));
    EXPECT_EQ(terrain_texture_range(0, 0, 0), (std::pair{0, 2}));

    Map map = support::terrain_map(64, 64, {});
    auto grid = TerrainGrid::from_tiles(map);
    ASSERT_TRUE(grid);
    std::uint32_t rng = 0;
    // Type 7 at the alternate position draws once among 257..260.
    grid->cell(ac, ar)->texture = base_word(7, 0x3F);
    // The old word is returned and the new one stored in the cell.
    EXPECT_EQ(grid->pick_variant(ac, ar, rng), base_word(7, 0x3F));
    EXPECT_EQ(rng, 12345u);
    EXPECT_EQ(grid->cell(ac, ar)->texture, 257 * 64 + 0x0F);  // 12345 >> 16 = 0: first slot
    // Type 1 there keeps to its base range.
    grid->cell(ac, ar)->texture = base_word(1);
    grid->pick_variant(ac, ar, rng);
    EXPECT_EQ(rng, 12345u * 1103515245u + 12345u);
    const std::int32_t slot = grid->cell(ac, ar)->texture >> 6;
    // The second state is 3554416254; its bits 16 to 30 read 21468, which divides by 6 without
    // remainder, so the slot is 32.
    EXPECT_EQ(slot, 32 + 21468 % 6);
    // Pair orientation bits go, bits 0..3 stay.
    grid->cell(0, 0)->texture = 0x0031;
    grid->pick_variant(0, 0, rng);
    EXPECT_EQ(grid->cell(0, 0)->texture & 0x3F, 0x01);
    EXPECT_LE(grid->cell(0, 0)->texture >> 6, 2);
    // Outside the grid nothing happens and nothing is drawn.
    const std::uint32_t before = rng;
    EXPECT_EQ(grid->pick_variant(-1, 0, rng), 0);
    EXPECT_EQ(grid->pick_variant(0, 64, rng), 0);
    EXPECT_EQ(rng, before);
    EXPECT_EQ(grid->type_at(64, 0), 0);
}

TEST(TerrainGrid, TypeAtTreatsInvalidWordsAsTypeZero) {
    Map map = support::terrain_map(2, 1, {18, 18});
    auto grid = TerrainGrid::from_tiles(map);
    ASSERT_TRUE(grid);
    // The words are written straight into the cells because the map helper is given types, not raw
    // words.
    grid->cells[0].texture = 39231;
    grid->cells[1].texture = 39232;
    EXPECT_EQ(grid->type_at(0, 0), 18);
    EXPECT_EQ(grid->type_at(1, 0), 0);
}

TEST(TerrainGrid, PushOverlayKeepsDescendingClassNewestFirst) {
    Map map = support::terrain_map(1, 1, {3});
    auto grid = TerrainGrid::from_tiles(map);
    ASSERT_TRUE(grid);
    TerrainCell& c = *grid->cell(0, 0);
    // The class sits in the low three bits: 27, 18, 9 and 0 give 3, 2, 1 and 0. Word 4 has class 4
    // and goes to the front although 27 is the larger number, and 5 * 64 has class 0 and lands
    // just before the old 0.
    c.layers = {27, 18, 9, 0};
    grid->push_overlay(0, 0, 9 + 64);
    EXPECT_EQ(c.layers, (std::vector<std::uint32_t>{27, 18, 9 + 64, 9, 0}));
    grid->push_overlay(0, 0, 4);
    grid->push_overlay(0, 0, 0 + 5 * 64);
    EXPECT_EQ(c.layers, (std::vector<std::uint32_t>{4, 27, 18, 9 + 64, 9, 5 * 64, 0}));
    EXPECT_EQ(c.byte6 & TILE_BYTE6_HAS_LAYERS, TILE_BYTE6_HAS_LAYERS);
    EXPECT_EQ(c.byte2 & TILE_BYTE2_DRAWN_OVER, TILE_BYTE2_DRAWN_OVER);
}

// The derived "drawn over" bit counts slot r4 itself as inside its type's own
// range, while the re-pick of clear_layer (and of blending) treats r4 as a
// mixed slot: the two boundaries differ on purpose.
TEST(TerrainGrid, RefreshAndClearDisagreeOnSlotR4) {
    Map map = support::terrain_map(1, 1, {3});
    auto grid = TerrainGrid::from_tiles(map);
    ASSERT_TRUE(grid);
    TerrainCell& c = *grid->cell(0, 0);
    c.byte2 = 0x81;
    c.byte6 = 0x01;
    struct Case {
        std::int32_t slot;
        bool drawn_over;
    };
    for (const Case k :
         {Case{86, false}, Case{96, false}, Case{97, false}, Case{98, true}, Case{116, true}}) {
        c.texture = static_cast<std::uint16_t>(k.slot << 6);
        grid->refresh_cell(0, 0);
        EXPECT_EQ((c.byte2 & 0x40) != 0, k.drawn_over) << k.slot;
        // Bits 0 and 7 of byte2 belong to other uses and must survive a refresh.
        EXPECT_EQ(c.byte2 & 0x81, 0x81);
        EXPECT_EQ(c.byte6, 0x01);
    }
    // clear_layer re-picks at slot r4 = 97.
    c.texture = 97 << 6 | 0x2B;
    std::uint32_t rng = 0;
    EXPECT_FALSE(grid->clear_layer(0, 0, 0, false, rng));
    // Unlike pick_variant, which clears bits 4 and 5, this re-pick keeps all six low bits; 0x2B
    // has bit 5 set to show it.
    EXPECT_EQ(c.texture, 86 << 6 | 0x2B);  // 86 + (0 mod 6), bits 0..5 kept
    EXPECT_EQ(rng, 12345u);
}

TEST(TerrainGrid, ClearLayer) {
    Map map = support::terrain_map(1, 1, {3});
    auto grid = TerrainGrid::from_tiles(map);
    ASSERT_TRUE(grid);
    TerrainCell& c = *grid->cell(0, 0);
    std::uint32_t rng = 0;

    // A mixed slot is re-picked; the call reports no change although
    // class-0 words went.
    c.texture = static_cast<std::uint16_t>((97 + 5) << 6 | 0x01);
    c.layers = {27, 0, 64};
    c.byte6 = TILE_BYTE6_HAS_LAYERS;
    EXPECT_FALSE(grid->clear_layer(0, 0, 0, false, rng));
    EXPECT_EQ(c.layers, (std::vector<std::uint32_t>{27}));
    EXPECT_EQ(c.texture, 86 << 6 | 0x01);
    EXPECT_EQ(rng, 12345u);

    // Base slot: removes the class and refreshes.
    c.layers = {18, 9, 18 + 64};
    EXPECT_TRUE(grid->clear_layer(0, 0, 2, false, rng));
    EXPECT_EQ(c.layers, (std::vector<std::uint32_t>{9}));
    EXPECT_EQ(rng, 12345u);
    EXPECT_FALSE(grid->clear_layer(0, 0, 2, false, rng));
    // With the fourth argument true the class does not matter: word 9 has class 1 and goes
    // although 5 is asked for. The result tells whether layers went, so the same kind of call on
    // an empty list gives false.
    EXPECT_TRUE(grid->clear_layer(0, 0, 5, true, rng));
    EXPECT_TRUE(c.layers.empty());
    EXPECT_EQ(c.byte6 & TILE_BYTE6_HAS_LAYERS, 0);
    EXPECT_EQ(c.byte2 & TILE_BYTE2_DRAWN_OVER, 0);
    EXPECT_FALSE(grid->clear_layer(0, 0, 0, true, rng));
    EXPECT_EQ(rng, 12345u);

    // A word without a valid slot counts as type 0 and is re-picked there.
    c.texture = 0xFFFF;
    EXPECT_FALSE(grid->clear_layer(0, 0, 1, true, rng));
    // The draw continues from state 12345, so the value is 21468 again, this time taken modulo the
    // three base slots of type 0.
    EXPECT_EQ(c.texture >> 6, 0 + 21468 % 3);
    EXPECT_EQ(c.texture & 0x3F, 0x3F);
    EXPECT_FALSE(grid->clear_layer(3, 3, 0, true, rng));
}

TEST(TerrainGrid, FromTilesAndBack) {
    Map map = support::terrain_map(3, 2, {1, 2, 3, 4, 5, 18});
    // Bytes 0 and 1 hold the terrain word and are left alone. The others get values that differ
    // between tiles and positions, so a swapped byte or tile would show.
    for (std::size_t i = 0; i < map.tiles.size(); ++i)
        for (std::size_t b = 2; b < TILE_SIZE; ++b)
            map.tiles[i].bytes[b] = static_cast<std::uint8_t>(i * 16 + b);
    auto grid = TerrainGrid::from_tiles(map);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->width, 3u);
    EXPECT_EQ(grid->height, 2u);
    EXPECT_EQ(grid->type_at(2, 0), 3);
    EXPECT_EQ(grid->type_at(2, 1), 18);
    const TerrainCell& c = *grid->cell(1, 1);
    EXPECT_EQ(c.texture, base_word(5));
    EXPECT_EQ(c.byte2, 4 * 16 + 2);
    EXPECT_EQ(c.byte3, 4 * 16 + 3);
    EXPECT_EQ(c.byte6, 4 * 16 + 6);
    EXPECT_TRUE(c.layers.empty());

    const Map before = map;
    grid->cell(1, 1)->texture = 0x1234;
    grid->cell(1, 1)->byte2 = 0xA2;
    grid->cell(1, 1)->byte3 = 0xA3;
    grid->cell(1, 1)->byte6 = 0xA6;
    ASSERT_TRUE(grid->write_tiles(map));
    for (std::size_t i = 0; i < map.tiles.size(); ++i) {
        // Cell (1, 1) is tile 1 * 3 + 1 = 4, the only one edited.
        if (i == 4) continue;
        EXPECT_EQ(map.tiles[i], before.tiles[i]) << i;
    }
    const Tile& t = map.tiles[4];
    EXPECT_EQ(t.terrain(), 0x1234);
    EXPECT_EQ(t.bytes[2], 0xA2);
    EXPECT_EQ(t.bytes[3], 0xA3);
    EXPECT_EQ(t.bytes[6], 0xA6);
    for (std::size_t b : {4, 5, 7, 8, 9})
        EXPECT_EQ(t.bytes[b], before.tiles[4].bytes[b]) << b;

    Map wrong = map;
    wrong.tiles.pop_back();
    // The error carries the tile count found, then the width and height it should have matched: 5
    // against 3 * 2.
    EXPECT_EQ(TerrainGrid::from_tiles(wrong).error(), (TerrainGridError{5, 3, 2}));
    EXPECT_FALSE(grid->write_tiles(wrong));
    // A 2 by 3 map has the same tile count as the 3 by 2 grid, so the dimensions themselves have
    // to be compared.
    Map other = support::terrain_map(2, 3, {});
    EXPECT_FALSE(grid->write_tiles(other));
}

}  // namespace
}  // namespace kelbo::formats
