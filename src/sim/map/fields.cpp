/*
 * Turns a building's flagged footprint cells into changed ground and repaints the terrain around
 * them. farm_fields_for_building drives the layout: for each such cell it pushes the tile's old
 * ground onto the saved chain, then gives the tile a cover or a texture as field_spec directs, and
 * after the last cell it redraws the textured area once. saved_tiles_restore later puts the ground
 * back from the chain head and the same (x, y). Redraws share ctx.ground_flags, which one call
 * writes and the next reads back as layer entries, and the caller's rng, so the order of calls
 * decides the result.
 */
#include "sim/map/fields.hpp"

#include <algorithm>
#include <climits>

#include "formats/exe/footprint.hpp"
#include "formats/terrain/terrain.hpp"
#include "formats/terrain/terrain_overlays.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/core/rng.hpp"
#include "sim/map/footprint.hpp"
#include "sim/map/struct_record.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/map/tilemark.hpp"

namespace kelbo::sim {

using formats::Map;
using formats::MapPool;
using formats::TerrainCell;
using formats::TerrainGrid;
using formats::Tile;

namespace {

// Indexed by cover kind. A draw mod 101 is accepted from the entry upwards: 92 for kind 7 leaves
// 92..100, 9 values of 101, while 0 accepts every draw. The kinds field_spec hands out, 10 to 12,
// have 0, so for farm fields terrain and road alone can refuse.
constexpr std::array<std::uint8_t, 14> COVER_REFUSAL{0,  60, 60, 60, 70, 75, 80,
                                                     92, 60, 60, 0,  0,  0,  0};

// Layer entries the redraw puts into cells before recomputing them.
constexpr std::uint32_t ENTRY_GROUND = 0;
constexpr std::uint32_t ENTRY_BORDER = 1;
constexpr std::uint32_t ENTRY_RIVER = 2;
constexpr std::uint32_t ENTRY_ROAD = 3;
constexpr std::uint32_t ENTRY_FIELD = 4;

// The texture word bits kept when the saved ground is put back.
constexpr std::uint16_t TEXTURE_LOW_BITS = 0x000F;

bool has_layer_class(const TerrainCell& cell, std::uint32_t cls) {
    return std::any_of(cell.layers.begin(), cell.layers.end(),
                       [cls](std::uint32_t w) { return formats::layer_class(w) == cls; });
}

// The territory id of every cell of the grid, in the grid's order.
std::vector<std::uint8_t> territory_ids(const Map& map, const TerrainGrid& grid) {
    std::vector<std::uint8_t> ids(grid.cells.size());
    std::size_t i = 0;
    for (std::int64_t y = grid.row0; y <= grid.row1(); ++y)
        for (std::int64_t x = grid.col0; x <= grid.col1(); ++x)
            ids[i++] = map.tiles[tile_index(map, static_cast<std::int32_t>(x),
                                            static_cast<std::int32_t>(y))]
                           .bytes[9];
    return ids;
}

const formats::SlotPool& territories(const Map& map) {
    return kind_pool(map, PoolKind::Territory);
}

// Per cell, 1 when a layer word of the class is present.
std::vector<std::uint8_t> class_flags(const TerrainGrid& grid, std::uint32_t cls) {
    std::vector<std::uint8_t> out(grid.cells.size());
    for (std::size_t i = 0; i < grid.cells.size(); ++i)
        out[i] = has_layer_class(grid.cells[i], cls) ? 1 : 0;
    return out;
}

bool junction_marked(const JunctionGrid* junctions, std::int32_t x, std::int32_t y) {
    return junctions != nullptr && junctions->at(x, y) == std::uint8_t{1};
}

std::int32_t saturate_i32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

void widen_by_point(std::optional<TileRect>& rect, std::int32_t x, std::int32_t y) {
    widen(rect, TileRect{x, y, x, y});
}

}  // namespace

// The second value counts for Cover and the third for Texture; the unused one stays 0. A type
// without a case gets the default spec, so its field tiles are saved on the chain but keep their
// look.
FieldSpec field_spec(std::uint32_t type) {
    switch (type) {
        case 10:
            return {FieldMode::Cover, 12, 0};
        case 11:
            return {FieldMode::Texture, 0, 10};
        case 16:
            return {FieldMode::Texture, 0, 9};
        case 29:
            return {FieldMode::Cover, 10, 0};
        case 30:
            return {FieldMode::Cover, 11, 0};
        case 33:
            return {FieldMode::Texture, 0, 11};
        default:
            return {};
    }
}

std::optional<std::uint8_t> cover_refusal_chance(std::uint8_t kind) {
    if (kind >= COVER_REFUSAL.size()) return std::nullopt;
    return COVER_REFUSAL[kind];
}

std::uint16_t saved_tile_push(Map& map, std::uint16_t next, std::int32_t x, std::int32_t y,
                              std::int32_t dx, std::int32_t dy) {
    using S = SavedTileRecord;
    // Starts zeroed, so a tile off the map still gets a record, with ground and texture 0; the
    // restore skips its tile and frees the record.
    std::array<std::uint8_t, S::size> rec{};
    const auto r = record_span<SavedTileRecord>(map, rec);
    // The offsets are stored as signed bytes, so they must lie in -128..127 to come back
    // unchanged.
    r.set(S::dx, static_cast<std::int8_t>(dx));
    r.set(S::dy, static_cast<std::int8_t>(dy));
    if (const Tile* tile = map_tile(map, x + dx, y + dy)) {
        // Packs the low nibbles of bytes 2 and 3 into one byte, byte 3's on top: 0x5A and 0x27
        // give 0x7A. The texture field takes the upper 12 bits of the terrain word; its low four
        // bits are not saved.
        r.set(S::ground,
              static_cast<std::uint8_t>((tile->bytes[2] & 0x0F) | ((tile->bytes[3] & 0x0F) << 4)));
        r.set(S::texture, static_cast<std::uint16_t>(tile->terrain() >> 4));
    }
    r.set(S::next, next);
    const auto id = pool_alloc(map, S::pool, rec);
    // Returning next leaves the caller's chain whole, merely without this tile.
    if (!id) return next;
    if (*id > 0xFFFF) {
        // The chain links are 16 bits wide; the tile stays unsaved.
        pool_free(map.pool(S::pool), *id);
        return next;
    }
    return static_cast<std::uint16_t>(*id);
}

// Walks from the newest record to the oldest, so a tile saved twice ends with its earliest ground.
// (x, y) must be the point the offsets were counted from when the tiles were pushed. Every record
// reached is freed, so the head must not be used again afterwards.
void saved_tiles_restore(Map& map, std::uint16_t head, std::int32_t x, std::int32_t y) {
    using S = SavedTileRecord;
    auto& pool = map.pool(S::pool);
    std::uint16_t id = head;
    for (std::size_t steps = pool.records.size() + 1; id != 0 && steps > 0; --steps) {
        const formats::Bytes* found = pool_get(pool, id);
        if (found == nullptr) return;
        // A copy, because the record is freed before its next link is read at the end of the loop
        // body.
        const formats::Bytes bytes = *found;
        const RecordView<SavedTileRecord> rec = record_view<SavedTileRecord>(map, bytes);
        const std::int8_t dx = rec.get(S::dx);
        const std::int8_t dy = rec.get(S::dy);
        const std::uint8_t ground = rec.get(S::ground);
        const std::uint16_t texture = rec.get(S::texture) & 0x0FFF;
        if (Tile* tile = map_tile(map, x + dx, y + dy)) {
            tile->bytes[2] = static_cast<std::uint8_t>((tile->bytes[2] & 0xF0) | (ground & 0x0F));
            // Keeps the top three bits of the current byte 3 and clears the low five, then puts
            // the saved nibble back: byte 0x35 with ground 0x7A becomes 0x27.
            tile->bytes[3] = static_cast<std::uint8_t>((tile->bytes[3] & 0xE0) | (ground >> 4));
            tile->set_terrain(
                static_cast<std::uint16_t>((tile->terrain() & TEXTURE_LOW_BITS) | (texture << 4)));
        }
        pool_free(pool, id);
        id = rec.get(S::next);
    }
}

void field_tile_set_cover(Map& map, std::uint32_t& rng, std::int32_t x, std::int32_t y,
                          std::uint8_t kind) {
    if (Tile* tile = map_tile(map, x, y)) {
        const std::uint8_t t = formats::terrain_types().type_of_word(tile->terrain());
        // Terrain type 0 accepts kind 4 and nothing else; water accepts no cover.
        const bool terrain_ok = (t != 0 && t != formats::TERRAIN_WATER) || (t == 0 && kind == 4);
        const bool road = (tile->bytes[3] & TILE_ROAD_BIT) != 0;
        // The draw comes last in the condition below, so a tile refused for its terrain, its road
        // or its kind takes nothing from rng. Moving the draw forward would shift every later
        // random result.
        const auto refusal = cover_refusal_chance(kind);
        // A kind without a chance entry is never given.
        if (terrain_ok && !road && refusal && GameRng::step(rng) % 101 >= *refusal) {
            const std::uint8_t old_kind = tile->bytes[2] & 0x0F;
            tile->bytes[2] = static_cast<std::uint8_t>((tile->bytes[2] & 0xF0) | kind);
            // Matters for bit 0x20 alone: the detail write below replaces the low five bits in
            // either case, but keeps the top three.
            if (old_kind == 0) tile->bytes[3] &= 0xC0;
            std::uint32_t u = 0;
            // Redraws until the detail is 0, 1, 2, 7 or 8, so the number of draws taken from rng
            // varies.
            do {
                u = GameRng::step(rng) % 9;
            } while (u >= 3 && u <= 6);
            tile->bytes[3] = static_cast<std::uint8_t>((tile->bytes[3] & 0xE0) | u);
        }
    }
    // Runs even when the cover was refused.
    tile_marks_rect(map, x - 1, y - 1, x + 1, y + 1);
}

bool field_tile_set_texture(Map& map, std::optional<TileRect>& shade_dirty, std::uint32_t& rng,
                            std::int32_t x, std::int32_t y, std::uint8_t terrain) {
    Tile* tile = map_tile(map, x, y);
    if (tile == nullptr) return false;
    // Widened whether or not the slot changes; a tile off the map returns before this and takes no
    // draw.
    widen_by_point(shade_dirty, x - 1, y - 1);
    return field_tile_set_texture(*tile, rng, x, y, terrain);
}

bool field_tile_set_texture(Tile& tile, std::uint32_t& rng, std::int32_t x, std::int32_t y,
                            std::uint8_t terrain) {
    const auto range = formats::terrain_texture_range(terrain, x, y);
    // The draw runs only when the present slot lies outside the range, both ends included. For a
    // range of 40..43, slot 41 stays and costs no draw, while slot 12 is drawn anew. The result
    // reports the slot alone: it is false when just the orientation bits were cleared.
    return fields_detail::set_texture_slot(
        tile, range, [&] { return rng_range(rng, range.first, range.second); });
}

// base_ and alternate_ are built from ranges_, so ranges_ must stay declared before them in the
// class.
TexturePainter::TexturePainter(std::uint8_t terrain)
    : ranges_(formats::terrain_texture_ranges(terrain)),
      base_(ranges_.base.first, ranges_.base.second),
      alternate_(ranges_.alternate.first, ranges_.alternate.second) {}

std::uint16_t farm_fields_for_building(Map& map, RedrawContext& ctx,
                                       const formats::DataImage& image, std::uint32_t& rng,
                                       std::uint8_t row, std::uint8_t field_kind, std::int32_t x,
                                       std::int32_t y, std::uint16_t head) {
    const FieldSpec spec = field_spec(field_kind);
    std::optional<TileRect> textured;
    formats::FootprintCells cells(image, row);
    while (const auto cell = cells.next_with(formats::FOOTPRINT_FARM_FLAG)) {
        const auto c = static_cast<std::int32_t>(cell->col);
        const auto r = static_cast<std::int32_t>(cell->row);
        // Field cells count towards lower coordinates: with (x, y) = (20, 30), the cell in column
        // 2 and row 1 is tile (18, 29), saved with the offset (-2, -1).
        const std::int32_t tx = x - c;
        const std::int32_t ty = y - r;
        // Must come before the tile is changed, or the chain would hold the new field instead of
        // the ground under it. It also runs for a tile whose cover is then refused.
        head = saved_tile_push(map, head, x, y, -c, -r);
        switch (spec.mode) {
            case FieldMode::Cover:
                field_tile_set_cover(map, rng, tx, ty, spec.cover_kind);
                break;
            case FieldMode::Texture:
                field_tile_set_texture(map, ctx.shade_dirty, rng, tx, ty, spec.terrain_type);
                widen_by_point(textured, tx, ty);
                break;
            case FieldMode::SaveOnly:
                break;
        }
    }
    // One redraw after all tiles are textured, so that it sees the finished field. Cover tiles
    // need none here, as field_tile_set_cover refreshes their marks itself.
    if (textured) {
        // Grows the textured rectangle by one tile on each side: columns 18..20 give start 17 and
        // width 5, that is 17..21.
        ground_redraw_rect(map, ctx, rng, textured->x0 - 1, textured->y0 - 1,
                           textured->x1 - textured->x0 + 3, textured->y1 - textured->y0 + 3);
    }
    return head;
}

std::uint16_t farm_fields_for_building(Map& map, RedrawContext& ctx,
                                       const formats::DataImage& image, std::uint32_t& rng,
                                       std::uint8_t row, std::int32_t x, std::int32_t y,
                                       std::uint16_t head) {
    return farm_fields_for_building(map, ctx, image, rng, row, building_type_byte(image, row), x, y,
                                    head);
}

// With x0 = 5 and w = 3 on a wide enough map, the asked columns are 5..7 and the result is 4..9.
// With x0 = -2 and w = 5 the start is clamped to 0 and the result is 0..6.
std::optional<TileRect> ground_redraw_reach(const Map& map, std::int32_t x0, std::int32_t y0,
                                            std::int32_t w, std::int32_t h) {
    const auto r = clamp_to_map(map, x0, y0, std::int64_t{x0} + w - 1, std::int64_t{y0} + h - 1);
    if (!r) return std::nullopt;
    // The work rectangle reaches one tile around the asked one; its far side
    // is counted from the clamped start, as the classic redraw does.
    return clamp_to_map(map, std::int64_t{r->x0} - 1, std::int64_t{r->y0} - 1,
                        std::int64_t{r->x0} + w + 1, std::int64_t{r->y0} + h + 1);
}

// Works with two rectangles: r, the asked tiles clipped to the map, is recomputed, and g, the
// wider reach, is seeded with layer entries, given borders and written back. A request wholly off
// the map returns before anything is drawn or marked.
void ground_redraw_rect(Map& map, RedrawContext& ctx, std::uint32_t& rng, std::int32_t x0,
                        std::int32_t y0, std::int32_t w, std::int32_t h,
                        const std::vector<std::uint8_t>* field_mask, RedrawGrid reach) {
    const auto r = clamp_to_map(map, x0, y0, std::int64_t{x0} + w - 1, std::int64_t{y0} + h - 1);
    if (!r) return;
    const auto g = ground_redraw_reach(map, x0, y0, w, h);
    if (!g) return;
    // The passes change cells of the work rectangle only and read the types
    // and territories of their eight neighbours, so a window one tile wider
    // (clipped to the map, whose edge it then shares) sees all they see.
    auto grid = reach == RedrawGrid::WholeMap
                    ? TerrainGrid::from_tiles(map)
                    : TerrainGrid::from_tiles_rect(map, g->x0 - 1, g->y0 - 1, g->x1 + 1, g->y1 + 1);
    if (!grid) return;
    const std::vector<std::uint8_t> ids = territory_ids(map, *grid);
    const std::size_t n = map.tiles.size();
    // Flags of another size are replaced by zeros, which drops what earlier redraws left there.
    if (ctx.ground_flags.size() != n) ctx.ground_flags.assign(n, 0);

    for (std::int32_t y = g->y0; y <= g->y1; ++y) {
        for (std::int32_t x = g->x0; x <= g->x1; ++x) {
            // Dereferenced without a test because the grid covers g in both modes.
            TerrainCell& cell = *grid->cell(x, y);
            const Tile& tile = map.tiles[tile_index(map, x, y)];
            auto& layers = cell.layers;
            // The ground entry goes to the back, the others to the front one after another, so a
            // tile with all of them starts with field, road, river and ends with ground.
            // Reordering these lines changes the layer order.
            if (ctx.ground_flags[tile_index(map, x, y)] == 1) layers.push_back(ENTRY_GROUND);
            if ((tile.bytes[0] & TILE_RIVER_BIT) != 0) layers.insert(layers.begin(), ENTRY_RIVER);
            if ((tile.bytes[3] & TILE_ROAD_BIT) != 0) layers.insert(layers.begin(), ENTRY_ROAD);
            if (junction_marked(ctx.junctions, x, y)) layers.insert(layers.begin(), ENTRY_FIELD);
        }
    }
    // The mask replaces this first border pass; the one after the recompute runs either way. Tiles
    // beyond the end of a short mask count as 0.
    if (field_mask != nullptr) {
        for (std::int32_t y = g->y0; y <= g->y1; ++y)
            for (std::int32_t x = g->x0; x <= g->x1; ++x) {
                const std::size_t i = tile_index(map, x, y);
                if (i < field_mask->size() && (*field_mask)[i] != 0)
                    grid->cell(x, y)->layers.push_back(ENTRY_BORDER);
            }
    } else {
        formats::terrain_borders_rect(*grid, g->x0, g->y0, g->x1, g->y1, ids, territories(map));
    }
    // The write-back stores byte2 and byte6 for all of g while the recompute is asked for r, so
    // the cells around r must already carry their tiles' own values.
    for (std::int32_t y = g->y0; y <= g->y1; ++y)
        for (std::int32_t x = g->x0; x <= g->x1; ++x) {
            TerrainCell& cell = *grid->cell(x, y);
            const Tile& tile = map.tiles[tile_index(map, x, y)];
            cell.byte2 = tile.bytes[2];
            cell.byte6 = tile.bytes[6];
        }
    grid->recompute_rect(r->x0, r->y0, r->x1 - r->x0 + 1, r->y1 - r->y0 + 1, rng);
    formats::terrain_borders_rect(*grid, g->x0, g->y0, g->x1, g->y1, ids, territories(map));
    for (std::int32_t y = g->y0; y <= g->y1; ++y)
        for (std::int32_t x = g->x0; x <= g->x1; ++x) {
            const TerrainCell& cell = *grid->cell(x, y);
            const std::size_t i = tile_index(map, x, y);
            // Rewritten for all of g; the next redraw that reaches this tile turns a 1 back into a
            // ground entry.
            ctx.ground_flags[i] = has_layer_class(cell, 0) ? 1 : 0;
            Tile& tile = map.tiles[i];
            tile.set_terrain(cell.texture);
            tile.bytes[2] = cell.byte2;
            tile.bytes[6] = cell.byte6;
        }
    // The far corner is summed in 64 bits and saturated because w and h are the caller's unclipped
    // values: x0 = 5 with w = INT32_MAX would overflow 32 bits.
    tile_marks_rect(map, r->x0 - 1, r->y0 - 1, saturate_i32(std::int64_t{r->x0} + w + 1),
                    saturate_i32(std::int64_t{r->y0} + h + 1));
    widen(ctx.shade_dirty, *r);
}

std::vector<std::uint8_t> ground_base_flags(const Map& map, const JunctionGrid& junctions,
                                            std::uint32_t rng_start) {
    // A map whose tile list does not match its size has no ground to draw.
    if (map.tiles.size() != std::size_t{map.width} * map.height || map.tiles.empty())
        return std::vector<std::uint8_t>(map.tiles.size(), 0);
    return ground_base_flags_rect(map, junctions, rng_start,
                                  {0, 0, static_cast<std::int32_t>(map.width) - 1,
                                   static_cast<std::int32_t>(map.height) - 1});
}

std::vector<std::uint8_t> ground_base_flags_rect(const Map& map, const JunctionGrid& junctions,
                                                 std::uint32_t rng_start, const TileRect& r) {
    // An inverted rectangle gives an empty list, whereas a grid that cannot be built gives w * h
    // zeros, so the size still fits the rectangle.
    if (r.x1 < r.x0 || r.y1 < r.y0) return {};
    const std::size_t w = static_cast<std::size_t>(std::int64_t{r.x1} - r.x0 + 1);
    const std::size_t h = static_cast<std::size_t>(std::int64_t{r.y1} - r.y0 + 1);
    std::vector<std::uint8_t> out(w * h, 0);
    auto grid = TerrainGrid::from_tiles_rect(map, r.x0 - 1, r.y0 - 1, r.x1 + 1, r.y1 + 1);
    if (!grid) return out;
    // Marks the surrounding ring as well as r, since the recompute looks at neighbouring cells.
    for (std::int64_t y = grid->row0; y <= grid->row1(); ++y)
        for (std::int64_t x = grid->col0; x <= grid->col1(); ++x) {
            const auto cx = static_cast<std::int32_t>(x);
            const auto cy = static_cast<std::int32_t>(y);
            if (junction_marked(&junctions, cx, cy))
                grid->cell(cx, cy)->layers.push_back(ENTRY_FIELD);
        }
    // Draws advance this copy, so asking for the flags leaves the caller's random sequence alone.
    std::uint32_t rng = rng_start;
    grid->recompute_all(rng);
    std::size_t i = 0;
    for (std::int32_t y = r.y0; y <= r.y1; ++y)
        for (std::int32_t x = r.x0; x <= r.x1; ++x) {
            const TerrainCell* cell = grid->cell(x, y);
            out[i++] = cell != nullptr && has_layer_class(*cell, 0) ? 1 : 0;
        }
    return out;
}

std::vector<std::uint8_t> territory_border_flags(const Map& map) {
    auto grid = TerrainGrid::from_tiles(map);
    if (!grid) return std::vector<std::uint8_t>(map.tiles.size(), 0);
    const std::vector<std::uint8_t> ids = territory_ids(map, *grid);
    // Runs the border pass on a fresh grid without any recompute, so no random draw is involved
    // and the map stays unchanged.
    formats::terrain_borders_rect(*grid, 0, 0, static_cast<std::int32_t>(map.width) - 1,
                                  static_cast<std::int32_t>(map.height) - 1, ids, territories(map));
    return class_flags(*grid, 1);
}

}  // namespace kelbo::sim
