/*
 * Checks how farm fields around a building change the ground and how that change is undone.
 * saved_tile_push keeps a tile's ground in a pool record linked to an earlier one,
 * farm_fields_for_building saves each field cell this way and then changes its cover or texture,
 * and saved_tiles_restore walks the chain from its head, writes the ground back and frees the
 * records. Records hold offsets, so restoring needs the same building position as pushing. The
 * calls share the map, the redraw context and one generator state, and the tests compare that
 * state as strictly as the tiles.
 */
#include "sim/map/fields.hpp"

#include <gtest/gtest.h>

#include "formats/terrain/terrain.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/rng.hpp"
#include "sim/map/tilemark.hpp"
#include "tile_fixture.hpp"

namespace kelbo::sim {
namespace {

using formats::Map;
using formats::MapPool;
using testing::FootprintTable;
using testing::tile_at;
using testing::tile_map;
using testing::word_of_type;

// The kind is the low half of byte 2; the high half holds other bits, such as the structure bit,
// and is masked off.
std::uint8_t cover_kind(Map& m, std::int32_t x, std::int32_t y) {
    return tile_at(m, x, y).bytes[2] & 0x0F;
}

// The redraw context with its own dirty rectangle and ground flags.
struct Redraw {
    std::optional<TileRect> dirty;
    std::vector<std::uint8_t> flags;
    // ctx refers to the two members above instead of copying them, so they must be declared before
    // it. A copied Redraw would still write to the original's rectangle and flags.
    RedrawContext ctx{dirty, flags};
};

// A generator state whose next draw mod `m` satisfies `want`.
template <typename Pred>
std::uint32_t state_with_draw(std::uint32_t m, Pred want) {
    // step advances the state it is given, so it runs on the copy t and the untouched s is
    // returned: the caller's own first step then repeats the wanted draw. The loop has no upper
    // limit, so want must accept at least one remainder below m.
    for (std::uint32_t s = 1;; ++s) {
        std::uint32_t t = s;
        if (want(GameRng::step(t) % m)) return s;
    }
}

TEST(SavedTiles, PushAndRestoreRoundTrip) {
    auto m = tile_map(6, 6);
    auto& a = tile_at(m, 2, 3);
    a.set_terrain(0xABCD);
    a.bytes[2] = 0x97;
    a.bytes[3] = 0x5C;
    auto& b = tile_at(m, 4, 4);
    b.set_terrain(0x1234);
    b.bytes[2] = 0x03;
    b.bytes[3] = 0xF6;

    // The base (4, 4) plus the offset (-2, -1) gives tile (2, 3). The second argument is the
    // record to link to, and 0 ends the chain.
    const std::uint16_t first_id = saved_tile_push(m, 0, 4, 4, -2, -1);  // tile (2, 3)
    std::uint16_t head = saved_tile_push(m, first_id, 4, 4, 0, 0);       // tile (4, 4)
    head = saved_tile_push(m, head, 4, 4, 3, 3);                         // outside: saved as zeros
    const auto& pool = m.pool(MapPool::Pool88);
    ASSERT_EQ(pool.records.size(), 3u);
    // Bytes 0 and 1 are the offsets -2 and -1. Bytes 2 to 4 read as one little-endian number,
    // 0x0ABCC7: cover kind 7, then the low half C of byte 3, then terrain bits 4 to 15 as 0xABC.
    // The last two bytes are the link, 0 here because this record was pushed first.
    EXPECT_EQ(*pool_get(pool, first_id),
              (formats::Bytes{0xFE, 0xFF, 0xC7, 0xBC, 0x0A, 0x00, 0x00}));
    const formats::Bytes& top = *pool_get(pool, head);
    EXPECT_EQ(top[0], 3);
    EXPECT_EQ((formats::Bytes{top.begin() + 2, top.begin() + 5}), (formats::Bytes{0, 0, 0}));

    // Give both tiles values that differ from the saved ones in the restored bits and in the kept
    // bits, so that a mask that is too wide or too narrow shows up below.
    a.set_terrain(0x0007);
    a.bytes[2] = 0x60;
    a.bytes[3] = 0x1F;
    b.set_terrain(0xFFF0);
    b.bytes[2] = 0xFF;
    b.bytes[3] = 0x00;
    // The walk starts at the record for the outside tile, which must be skipped on the map but
    // still freed, and then reaches tiles (4, 4) and (2, 3).
    saved_tiles_restore(m, head, 4, 4);
    EXPECT_TRUE(pool.records.empty());
    // Terrain bits 4..15 come back, bits 0..3 stay; the cover kind comes
    // back, byte 2 bits 4..7 stay; byte 3 bits 0..3 come back, bit 4 is
    // cleared and bits 5..7 stay.
    EXPECT_EQ(a.terrain(), 0xABC7);
    EXPECT_EQ(a.bytes[2], 0x67);
    EXPECT_EQ(a.bytes[3], 0x0C);
    EXPECT_EQ(b.terrain(), 0x1230);
    EXPECT_EQ(b.bytes[2], 0xF3);
    EXPECT_EQ(b.bytes[3], 0x06);

    const auto before = m;
    // Head 0 means that nothing was saved. Neither it nor an unknown id may touch a tile.
    saved_tiles_restore(m, 0, 4, 4);
    saved_tiles_restore(m, 77, 4, 4);  // no such record
    EXPECT_EQ(m.tiles, before.tiles);
}

TEST(SavedTiles, ADamagedChainEnds) {
    auto m = tile_map(3, 3);
    const std::uint16_t one = saved_tile_push(m, 0, 1, 1, 0, 0);
    const std::uint16_t two = saved_tile_push(m, one, 1, 1, 1, 0);
    // Make the first record point back at the second: a cycle.
    formats::store_le<std::uint16_t>(*pool_get_mut(m.pool(MapPool::Pool88), one), 5, two);
    // The link at offset 5 now leads from two to one and back to two. The walk has to stop by
    // itself and still leave no record behind.
    saved_tiles_restore(m, two, 1, 1);
    EXPECT_TRUE(m.pool(MapPool::Pool88).records.empty());
}

TEST(FarmFields, CoverFieldsMakeAChainAndTakeTheirKind) {
    // A cell is given as type, row, column and bits, and it lies on tile (x - column, y - row).
    // Bit 6 marks a field cell: with the building at (5, 5), cells (0, 1), (1, 0) and (2, 2) fall
    // on tiles (4, 5), (5, 4) and (3, 3). The word 0x0003 has bit 6 clear, so tile (5, 5) is
    // neither saved nor covered, while 0x0041 counts in spite of its extra bit.
    FootprintTable table;
    table.cell(10, 0, 0, 0x0003)
        .cell(10, 0, 1, 0x0040)
        .cell(10, 1, 0, 0x0040)
        .cell(10, 2, 2, 0x0041);
    const auto img = table.image();
    auto m = tile_map(8, 8);
    Redraw redraw;
    auto& [dirty, flags, ctx] = redraw;
    std::uint32_t rng = 5;
    const std::uint16_t head = farm_fields_for_building(m, ctx, img, rng, 10, 10, 5, 5, 0);
    const auto& pool = m.pool(MapPool::Pool88);
    ASSERT_EQ(pool.records.size(), 3u);
    // The last field cell in row order, (2, 2), heads the chain.
    const formats::Bytes& top = *pool_get(pool, head);
    EXPECT_EQ(static_cast<std::int8_t>(top[0]), -2);
    EXPECT_EQ(static_cast<std::int8_t>(top[1]), -2);
    EXPECT_EQ(cover_kind(m, 4, 5), 12);
    EXPECT_EQ(cover_kind(m, 5, 4), 12);
    EXPECT_EQ(cover_kind(m, 3, 3), 12);
    EXPECT_EQ(cover_kind(m, 5, 5), 0);  // not a field cell
    EXPECT_FALSE(dirty);                // no texture changed

    // Restoring from the returned head takes the cover off again, which works only if each tile
    // was saved before it was changed.
    saved_tiles_restore(m, head, 5, 5);
    EXPECT_EQ(cover_kind(m, 4, 5), 0);
    EXPECT_EQ(cover_kind(m, 3, 3), 0);
}

TEST(FarmFields, CellsComeFromTheRowTheModeFromTheFieldKind) {
    // Row 40 names field kind 10 (cover 12) in its byte 0; as a type of its
    // own, 40 would only save its tiles.
    FootprintTable table;
    table.cell(40, 0, 1, 0x0040).first_byte(40, 10);
    const auto img = table.image();
    // The first overload is told the field kind, the second reads it from byte 0 of row 40. Both
    // must end with the same cover on tile (3 - 1, 3).
    for (const bool explicit_kind : {true, false}) {
        auto m = tile_map(6, 6);
        Redraw redraw;
        auto& [dirty, flags, ctx] = redraw;
        std::uint32_t rng = 5;
        const std::uint16_t head = explicit_kind
                                       ? farm_fields_for_building(m, ctx, img, rng, 40, 10, 3, 3, 0)
                                       : farm_fields_for_building(m, ctx, img, rng, 40, 3, 3, 0);
        EXPECT_NE(head, 0);
        EXPECT_EQ(cover_kind(m, 2, 3), 12);
    }
    // The same row with a field kind that only saves leaves the ground alone.
    auto m = tile_map(6, 6);
    Redraw redraw;
    auto& [dirty, flags, ctx] = redraw;
    std::uint32_t rng = 5;
    farm_fields_for_building(m, ctx, img, rng, 40, 12, 3, 3, 0);
    EXPECT_EQ(cover_kind(m, 2, 3), 0);
}

TEST(FarmFields, SaveOnlyTypesChangeNothingButTheChain) {
    FootprintTable table;
    table.cell(12, 0, 0, 0x0040).cell(12, 1, 1, 0x0040);
    const auto img = table.image();
    auto m = tile_map(4, 4);
    Redraw redraw;
    auto& [dirty, flags, ctx] = redraw;
    std::uint32_t rng = 9;
    const auto tiles = m.tiles;
    const std::uint16_t head = farm_fields_for_building(m, ctx, img, rng, 12, 12, 2, 2, 0);
    EXPECT_NE(head, 0);
    EXPECT_EQ(m.pool(MapPool::Pool88).records.size(), 2u);
    EXPECT_EQ(m.tiles, tiles);
    // Saving takes no random draw. An extra one would shift the results of whatever uses the same
    // generator state next.
    EXPECT_EQ(rng, 9u);
    EXPECT_EQ(field_spec(12).mode, FieldMode::SaveOnly);
    // A texture kind carries a terrain type, 11 here, in place of a cover kind, which stays 0.
    EXPECT_EQ(field_spec(33), (FieldSpec{FieldMode::Texture, 0, 11}));
}

TEST(FarmFields, TextureFieldsRepickInsideTheirTypeAndRedrawTheGround) {
    FootprintTable table;
    // Both words have bit 6 set, so the field covers tiles (4, 4) and (3, 4). Field kind 11 turns
    // them into terrain type 10; the kind and the terrain type are separate numbers.
    table.cell(11, 0, 0, 0x0041).cell(11, 0, 1, 0x0040);
    const auto img = table.image();
    auto m = tile_map(8, 8);
    Redraw redraw;
    auto& [dirty, flags, ctx] = redraw;
    std::uint32_t rng = 3;
    farm_fields_for_building(m, ctx, img, rng, 11, 11, 4, 4, 0);
    for (const std::int32_t x : {3, 4}) {
        // The permitted slots depend on the tile's position as well as on the type, so the range
        // is looked up again for each x. The slot is the terrain word without its low six bits.
        const auto [lo, hi] = formats::terrain_texture_range(10, x, 4);
        const std::int32_t slot = tile_at(m, x, 4).terrain() >> 6;
        EXPECT_GE(slot, lo);
        EXPECT_LE(slot, hi);
        EXPECT_EQ(tile_terrain_type(m, x, 4), 10);
    }
    // The flags start out empty and are sized to the whole map by the redraw. They are stored row
    // by row, so 4 * 8 + 5 is tile (5, 4) on this map of width 8.
    ASSERT_EQ(flags.size(), m.tiles.size());
    // The land next to the new ground takes its blend words.
    EXPECT_EQ(flags[4 * 8 + 5], 1);
    EXPECT_EQ(flags[4 * 8 + 4], 0);  // blend-dominant cells take none
    ASSERT_TRUE(dirty);
    // The field spans x 3 to 4, and the redraw must reach one tile further on both sides, to 2 and
    // 5, because neighbours blend with the new ground.
    EXPECT_LE(dirty->x0, 2);
    EXPECT_GE(dirty->x1, 5);
}

TEST(FieldCover, SkippedTilesTakeNoDraw) {
    auto m = tile_map(3, 3);
    tile_at(m, 1, 1).bytes[3] = TILE_ROAD_BIT;
    tile_at(m, 2, 1).set_terrain(word_of_type(18));
    m.tiles[0].set_terrain(word_of_type(0));
    std::uint32_t rng = 1;
    field_tile_set_cover(m, rng, 1, 1, 12);
    field_tile_set_cover(m, rng, 2, 1, 12);
    field_tile_set_cover(m, rng, 0, 0, 12);  // type 0 takes only kind 4
    field_tile_set_cover(m, rng, 5, 5, 12);  // outside the map
    EXPECT_EQ(rng, 1u);
    EXPECT_EQ(cover_kind(m, 1, 1), 0);
    EXPECT_EQ(cover_kind(m, 2, 1), 0);
    EXPECT_EQ(cover_kind(m, 0, 0), 0);
    // The marks are refreshed in every case: the water tile is blocked.
    EXPECT_NE(tile_at(m, 2, 1).bytes[6] & MARK_BLOCKED, 0);
    // Type 0 accepts cover kind 4, so this call gets as far as the random draw and the state moves
    // on.
    field_tile_set_cover(m, rng, 0, 0, 4);
    EXPECT_NE(rng, 1u);
}

TEST(FieldCover, OneDrawBelowTheChanceLeavesTheTile) {
    auto m = tile_map(3, 3);
    // Find a state whose draw mod 101 lies in 0 to 59, a result for which cover kind 1 is not
    // placed.
    const std::uint32_t start = state_with_draw(101, [](std::uint32_t r) { return r < 60; });
    std::uint32_t rng = start;
    field_tile_set_cover(m, rng, 1, 1, 1);
    std::uint32_t expected = start;
    // One step on a copy gives the state after exactly one draw. A refused tile must not go on to
    // draw a detail value as well.
    GameRng::step(expected);
    EXPECT_EQ(rng, expected);
    EXPECT_EQ(cover_kind(m, 1, 1), 0);
}

TEST(FieldCover, DetailIsNeverThreeToSixAndKeepsTheRightBits) {
    for (std::uint32_t seed = 0; seed < 200; ++seed) {
        auto m = tile_map(3, 3);
        auto& t = tile_at(m, 1, 1);
        // Even seeds start from a tile that already has cover kind 3, odd seeds from a bare one.
        // Both must end with kind 12 and a freshly chosen detail.
        const bool had_cover = seed % 2 == 0;
        t.bytes[2] = had_cover ? 0x03 : 0x00;
        t.bytes[3] = 0xDF;  // all bits but the road bit
        std::uint32_t rng = seed;
        field_tile_set_cover(m, rng, 1, 1, 12);
        ASSERT_EQ(t.bytes[2] & 0x0F, 12);
        // The detail takes up bits 0 to 4. They start as 31, which is not an accepted result, so a
        // detail left unwritten would fail here.
        const std::uint8_t detail = t.bytes[3] & 0x1F;
        EXPECT_TRUE(detail <= 2 || detail == 7 || detail == 8) << int{detail};
        EXPECT_EQ(t.bytes[3] & 0xE0, 0xC0);
    }
}

TEST(FieldTexture, InRangeTexturesAreKeptButLoseTheirPairBits) {
    auto m = tile_map(4, 4, 10);
    auto& t = tile_at(m, 2, 2);
    // Set the low six bits. The texture slot lies above them, so the tile still counts as type 10.
    t.set_terrain(static_cast<std::uint16_t>(t.terrain() | 0x3F));
    std::optional<TileRect> dirty;
    std::uint32_t rng = 11;
    EXPECT_FALSE(field_tile_set_texture(m, dirty, rng, 2, 2, 10));
    EXPECT_EQ(rng, 11u);
    // Bits 4 and 5 are cleared and bits 0 to 3 stay, so 0x3F becomes 0x0F. The false result means
    // that the texture was kept, yet the tile is still added to the dirty rectangle.
    EXPECT_EQ(t.terrain(), word_of_type(10) | 0x0F);
    EXPECT_EQ(dirty, (TileRect{1, 1, 1, 1}));

    EXPECT_TRUE(field_tile_set_texture(m, dirty, rng, 0, 3, 9));
    const auto [lo, hi] = formats::terrain_texture_range(9, 0, 3);
    const std::int32_t slot = tile_at(m, 0, 3).terrain() >> 6;
    EXPECT_TRUE(slot >= lo && slot <= hi);
    // Tile (x, y) adds the point (x - 1, y - 1) without clamping. Tile (2, 2) gave (1, 1) and tile
    // (0, 3) adds (-1, 2), so the rectangle now spans x -1 to 1 and y 1 to 2.
    EXPECT_EQ(dirty, (TileRect{-1, 1, 1, 2}));

    const auto before = m;
    EXPECT_FALSE(field_tile_set_texture(m, dirty, rng, 4, 0, 9));
    EXPECT_EQ(m.tiles, before.tiles);
}

TEST(GroundRedraw, RectangleIsClampedAndWidensTheDirtyArea) {
    auto m = tile_map(6, 6);
    std::optional<TileRect> dirty = TileRect{4, 4, 5, 5};
    std::vector<std::uint8_t> flags;
    RedrawContext ctx{dirty, flags};
    std::uint32_t rng = 1;
    ground_redraw_rect(m, ctx, rng, -2, -2, 4, 3);
    // The negative start is clamped to (0, 0) and joined with the rectangle already there, (4, 4)
    // to (5, 5). Replacing the old rectangle would lose ground that still waits to be drawn.
    EXPECT_EQ(dirty, (TileRect{0, 0, 5, 5}));
    EXPECT_EQ(flags.size(), 36u);
    const auto before = m;
    ground_redraw_rect(m, ctx, rng, 6, 0, 3, 3);  // nothing of it on the map
    EXPECT_EQ(m.tiles, before.tiles);
}

TEST(GroundFlags, WholeMapFlagsFromBlendsAndBorders) {
    auto m = tile_map(4, 4);
    tile_at(m, 0, 0).set_terrain(word_of_type(10));
    JunctionGrid none;
    const auto flags = ground_base_flags(m, none, 0);
    ASSERT_EQ(flags.size(), 16u);
    EXPECT_EQ(flags[1], 1);  // next to the blend-dominant tile
    EXPECT_EQ(flags[0], 0);
    EXPECT_EQ(flags[15], 0);

    formats::Bytes rec(64, 0);
    rec[36] = 1;
    // Byte 9 of a tile holds its territory id. Columns 2 and 3 get the new record's id, so the
    // border runs between columns 1 and 2, and only the side with the lower id is flagged.
    const auto id = *pool_alloc(m, MapPool::Territories, rec);
    for (std::int32_t x = 2; x < 4; ++x)
        for (std::int32_t y = 0; y < 4; ++y)
            tile_at(m, x, y).bytes[9] = static_cast<std::uint8_t>(id);
    const auto borders = territory_border_flags(m);
    ASSERT_EQ(borders.size(), 16u);
    EXPECT_EQ(borders[1], 1);  // the lower territory draws toward the higher one
    EXPECT_EQ(borders[2], 0);
    EXPECT_EQ(borders[0], 0);
}

}  // namespace
}  // namespace kelbo::sim
