/*
 * Rebuilds the overlay words that rivers, roads and territory borders put on a tile. For each cell
 * the old words of the class are cleared first, then the neighbours are turned into a direction
 * mask, and the mask selects the piece and its quarter turns. Rivers and roads push one word per
 * cell, borders as many as the surroundings need. Piece variants come from the position and not
 * from the generator, so repeating a pass on the same tiles picks the same variants. The full
 * recompute runs rivers, roads and then ground blending; borders are a separate call.
 */
#include "formats/terrain/terrain_overlays.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "formats/terrain/terrain_detail.hpp"

namespace kelbo::formats {

namespace {

using namespace terrain_detail;

// Position-dependent variant of a river or road piece.
std::uint32_t overlay_variant(std::int32_t col, std::int32_t row) {
    // Unsigned arithmetic wraps, so negative positions work too. The result is 0..32767 and
    // callers reduce it by modulo: column 1, row 0 gives 19564, which is variant 4 of 6 for a
    // river and 7 of 9 for a road.
    const std::uint32_t v = static_cast<std::uint32_t>(row) * 1639436823u +
                            static_cast<std::uint32_t>(col) * 1282155771u + 12345u;
    return (v >> 16) & 0x7FFF;
}

// Four-direction mask of the neighbours that satisfy `has`; a side on the
// map's edge always counts.
template <typename Has>
std::uint32_t mask4(const TerrainGrid& grid, std::int32_t col, std::int32_t row, Has has) {
    std::uint32_t m = 0;
    for (std::uint32_t d = 0; d < 4; ++d) {
        const std::int32_t c = col + DIR4_DX[d];
        const std::int32_t r = row + DIR4_DY[d];
        // The contains test has to come first, since it keeps the cell pointer from being
        // dereferenced outside the grid. For a window, its own rim counts as the edge.
        if (!grid.contains(c, r) || has(*grid.cell(c, r))) m |= 1u << d;
    }
    return m;
}

// ---- rivers ----

struct RiverEntry {
    std::uint8_t group;  // NO_RIVER_ENTRY: none
    std::uint8_t rotation;
};
constexpr std::uint8_t NO_RIVER_ENTRY = 255;
constexpr RiverEntry RN{NO_RIVER_ENTRY, 0};

// [orientation][four-direction river mask]
constexpr std::array<std::array<RiverEntry, 16>, 4> RIVER_TABLE{{
    {{{6, 2},
      {6, 2},
      RN,
      {2, 0},
      RN,
      {0, 2},
      RN,
      {5, 0},
      RN,
      {1, 1},
      RN,
      {4, 1},
      RN,
      {3, 2},
      RN,
      {4, 1}}},
    {{{6, 1},
      RN,
      {6, 1},
      {1, 0},
      RN,
      RN,
      {2, 3},
      {4, 0},
      RN,
      RN,
      {0, 1},
      {3, 1},
      RN,
      RN,
      {5, 3},
      {4, 0}}},
    {{{6, 0},
      RN,
      RN,
      RN,
      {6, 0},
      {0, 0},
      {1, 3},
      {3, 0},
      RN,
      RN,
      RN,
      RN,
      {2, 2},
      {5, 2},
      {4, 3},
      {4, 3}}},
    {{{6, 3},
      RN,
      RN,
      RN,
      RN,
      RN,
      RN,
      RN,
      {6, 3},
      {2, 1},
      {0, 3},
      {5, 1},
      {1, 2},
      {4, 2},
      {3, 3},
      {4, 2}}},
}};

// Row is the group, column the position variant modulo 6. Groups with fewer looks repeat them to
// fill the row, so the lookup needs no length.
constexpr std::array<std::array<std::uint8_t, 6>, 7> RIVER_SHAPES{{
    {0, 9, 12, 15, 16, 17},
    {1, 10, 13, 1, 10, 13},
    {2, 11, 14, 2, 11, 14},
    {3, 3, 3, 3, 3, 3},
    {4, 4, 4, 4, 4, 4},
    {5, 5, 5, 5, 5, 5},
    {6, 6, 6, 6, 6, 6},
}};
constexpr std::array<std::uint8_t, 6> RIVER_FALLBACK_SHAPES{4, 2, 3, 3, 4, 2};

// Rotation of a river mouth by the orientation it points in.
constexpr std::array<std::uint8_t, 4> MOUTH_ROTATION{0, 3, 2, 1};

// The blend word (texture layer 11, rotation 0) that a river mouth swaps for
// texture layer 6, kind tag aside.
constexpr std::uint32_t MOUTH_BLEND_WORD = 11 * 64;
constexpr std::uint32_t MOUTH_BLEND_REPLACEMENT = 6 * 64;
constexpr std::uint32_t KIND_TAG_BITS = 0x38;

bool is_water(const TerrainCell& c) {
    return terrain_types().type_of_word(c.texture) == TERRAIN_WATER;
}

// The position must lie inside the grid. Clearing comes before the river bit test, so a tile that
// lost its river also loses its river word.
void river_cell(TerrainGrid& grid, std::int32_t col, std::int32_t row) {
    std::uint32_t unused_rng = 0;
    grid.clear_layer(col, row, 2, false, unused_rng);
    TerrainCell& cell = *grid.cell(col, row);
    if ((cell.texture & TEXTURE_RIVER_BIT) == 0) return;

    // Orientation 0..3. On land it selects the table row, on water it is the direction of the tile
    // downstream.
    const std::uint32_t l = (cell.texture >> 1) & 3;
    std::uint32_t shape = 0;
    std::uint32_t rotation = 0;
    if (!is_water(cell)) {
        const std::uint32_t mask = mask4(grid, col, row, [](const TerrainCell& n) {
            return (n.texture & TEXTURE_RIVER_BIT) != 0;
        });
        RiverEntry e = RIVER_TABLE[l][mask];
        // Try the opposite orientation: orientation 0 with mask 6 has no entry, but orientation 2
        // gives group 1, rotation 3. Masks 2, 8 and 10 are empty for both 0 and 2, as are 1, 4 and
        // 5 for 1 and 3; those take an unrotated fallback shape.
        if (e.group == NO_RIVER_ENTRY) e = RIVER_TABLE[l ^ 2][mask];
        const std::uint32_t variant = overlay_variant(col, row) % 6;
        if (e.group == NO_RIVER_ENTRY) {
            shape = RIVER_FALLBACK_SHAPES[variant];
        } else {
            shape = RIVER_SHAPES[e.group][variant];
            rotation = e.rotation;
        }
    } else {
        // A river mouth: the piece depends on what lies downstream.
        const std::int32_t c = col + DIR4_DX[l];
        const std::int32_t r = row + DIR4_DY[l];
        const TerrainCell* next = grid.cell(c, r);
        shape = next == nullptr ? 0 : is_water(*next) ? 7 : 8;
        rotation = MOUTH_ROTATION[l];
        for (std::uint32_t& w : cell.layers) {
            // Masking out only the kind tag means the rotation must be 0 as well for a match. The
            // tag is put back, so just the texture layer changes.
            if (layer_class(w) == 0 && (w & ~KIND_TAG_BITS) == MOUTH_BLEND_WORD)
                w = MOUTH_BLEND_REPLACEMENT | (w & KIND_TAG_BITS);
        }
    }
    grid.push_overlay(col, row, layer_word(LAYER_RIVER, shape, rotation));
}

// ---- roads ----

constexpr std::uint8_t CORNER = 255;
struct RoadEntry {
    std::uint8_t group;  // CORNER: look up the corner table
    std::uint8_t rotation;
};
// Indexed by the road mask with the side bits below. Group 4 covers no or one side, 0 two opposite
// sides, 2 three sides and 3 all four; the adjacent pairs 3, 6, 9 and 12 go to the corner lookup.
constexpr std::array<RoadEntry, 16> ROAD_TABLE{{
    {4, 2},
    {4, 2},
    {4, 1},
    {CORNER, 0},
    {4, 0},
    {0, 0},
    {CORNER, 3},
    {2, 0},
    {4, 3},
    {CORNER, 1},
    {0, 1},
    {2, 1},
    {CORNER, 2},
    {2, 2},
    {2, 3},
    {3, 0},
}};

// Row is the group, column the position variant modulo 9. Rows 1, 5, 6 and 7 must keep their own
// number in every column, because road_joins recognises a corner by exactly these shapes.
constexpr std::array<std::array<std::uint8_t, 9>, 8> ROAD_SHAPES{{
    {0, 8, 9, 10, 11, 12, 0, 0, 0},
    {1, 1, 1, 1, 1, 1, 1, 1, 1},
    {2, 13, 14, 2, 13, 14, 2, 2, 2},
    {3, 3, 3, 3, 3, 3, 3, 3, 3},
    {4, 4, 4, 4, 4, 4, 4, 4, 4},
    {5, 5, 5, 5, 5, 5, 5, 5, 5},
    {6, 6, 6, 6, 6, 6, 6, 6, 6},
    {7, 7, 7, 7, 7, 7, 7, 7, 7},
}};

constexpr std::uint32_t N4 = 1, E4 = 2, S4 = 4, W4 = 8;

// Group of a corner piece (e = two adjacent sides) by which of its two
// neighbours join it.
std::uint8_t corner_group(std::uint32_t e, std::uint32_t f) {
    struct Corner {
        std::uint32_t e, six, seven;
    };
    // For each corner: the side whose join alone gives group 6, the one that gives 7.
    static constexpr std::array<Corner, 4> corners{{
        {N4 | E4, N4, E4},
        {E4 | S4, E4, S4},
        {N4 | W4, W4, N4},
        {S4 | W4, S4, W4},
    }};
    for (const auto& c : corners) {
        if (c.e != e) continue;
        // Every joining side also has a road, so f is a subset of e. For north and east (e = 3), f
        // = 3 gives 5, f = 1 gives 6, f = 2 gives 7 and f = 0 gives 1.
        if (f == c.e) return 5;
        if (f == c.six) return 6;
        if (f == c.seven) return 7;
        return 1;
    }
    return 1;
}

bool has_road(const TerrainCell& c) {
    return (c.byte3 & TILE_BYTE3_ROAD) != 0;
}

std::optional<std::uint32_t> first_road_word(const TerrainCell& c) {
    for (std::uint32_t w : c.layers)
        if (layer_class(w) == 3) return w;
    return std::nullopt;
}

// Corner pieces join the neighbouring corners they meet.
bool road_joins(const TerrainCell& c) {
    const auto w = first_road_word(c);
    if (!w) return false;
    const std::uint32_t s = layer_shape(*w);
    return s == 1 || s == 5 || s == 6 || s == 7;
}

void road_cell(TerrainGrid& grid, std::int32_t col, std::int32_t row) {
    std::uint32_t unused_rng = 0;
    grid.clear_layer(col, row, 3, false, unused_rng);
    if (!has_road(*grid.cell(col, row))) return;
    const std::uint32_t e = mask4(grid, col, row, has_road);
    // Unlike e, this mask reads the road words the neighbours hold right now, so it depends on
    // which of them have been drawn already.
    const std::uint32_t f =
        mask4(grid, col, row, [](const TerrainCell& n) { return has_road(n) && road_joins(n); });
    const RoadEntry entry = ROAD_TABLE[e];
    const std::uint8_t group = entry.group == CORNER ? corner_group(e, f) : entry.group;
    const std::uint32_t shape = ROAD_SHAPES[group][overlay_variant(col, row) % 9];
    grid.push_overlay(col, row, layer_word(LAYER_ROAD, shape, entry.rotation));
}

// ---- territory borders ----

bool territory_draws_borders(const SlotPool& pool, std::uint32_t id) {
    const PoolRecord* r = Map::record_by_id(pool.records, id);
    // A missing record or an unreadable flag byte counts as no borders.
    return r != nullptr && load_u8(r->bytes, TERRITORY_BORDER_FLAG_OFFSET).value_or(0) != 0;
}

}  // namespace

// Cells read only their neighbours' texture words, never their river words, so one sweep in any
// order is enough. The 64-bit counters can step past the last column or row without overflowing.
void terrain_river_pass(TerrainGrid& grid) {
    if (!grid.consistent()) return;
    for (std::int64_t row = grid.row0; row <= grid.row1(); ++row)
        for (std::int64_t col = grid.col0; col <= grid.col1(); ++col)
            river_cell(grid, static_cast<std::int32_t>(col), static_cast<std::int32_t>(row));
}

void terrain_road_pass(TerrainGrid& grid) {
    if (!grid.consistent()) return;
    for (std::int64_t row = grid.row0; row <= grid.row1(); ++row)
        for (std::int64_t col = grid.col0; col <= grid.col1(); ++col)
            road_cell(grid, static_cast<std::int32_t>(col), static_cast<std::int32_t>(row));
    // In the first sweep a corner sees neighbours to the east and south before they are redrawn,
    // so corners are done again. Being a corner depends only on the road bits, so a redrawn corner
    // still joins and the order of this sweep does not matter.
    for (std::int64_t row = grid.row0; row <= grid.row1(); ++row) {
        for (std::int64_t col = grid.col0; col <= grid.col1(); ++col) {
            const auto c = static_cast<std::int32_t>(col);
            const auto r = static_cast<std::int32_t>(row);
            if (road_joins(*grid.cell(c, r))) road_cell(grid, c, r);
        }
    }
}

// The rectangle is inclusive and clipped to the grid. The ids must be laid out like the grid's
// cells, so a window needs ids for that window; tiles past the end of the list count as territory
// 0.
void terrain_borders_rect(TerrainGrid& grid, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                          std::int32_t y1, std::span<const std::uint8_t> ids,
                          const SlotPool& territories) {
    if (grid.width == 0 || grid.height == 0 || !grid.consistent()) return;
    x0 = std::max(x0, grid.col0);
    y0 = std::max(y0, grid.row0);
    x1 = static_cast<std::int32_t>(std::min<std::int64_t>(x1, grid.col1()));
    y1 = static_cast<std::int32_t>(std::min<std::int64_t>(y1, grid.row1()));
    // Called only for positions the grid contains.
    auto id_at = [&](std::int32_t col, std::int32_t row) -> std::uint32_t {
        const std::size_t i = grid.index(col, row);
        return i < ids.size() ? ids[i] : 0;
    };
    std::uint32_t unused_rng = 0;
    for (std::int32_t row = y0; row <= y1; ++row) {
        for (std::int32_t col = x0; col <= x1; ++col) {
            grid.clear_layer(col, row, 1, false, unused_rng);
            if (grid.type_at(col, row) == TERRAIN_WATER) continue;
            // Draw the borders toward every higher-numbered territory around
            // the cell, lowest first.
            std::uint32_t own = id_at(col, row);
            // Only the lower-numbered side draws a border. With own 2, territory 5 to the north
            // and north-east and 7 to the east, the first round draws mask 3 for 5, the second
            // mask 4 for 7, and the third finds nothing. Raising own each round guarantees the
            // end; 256 lies above every one-byte id.
            for (;;) {
                std::array<std::uint32_t, 8> nid{};
                std::array<bool, 8> counts{};
                std::uint32_t next = 256;
                for (std::uint32_t d = 0; d < 8; ++d) {
                    const std::int32_t c = col + DIR_DX[d];
                    const std::int32_t r = row + DIR_DY[d];
                    if (!grid.contains(c, r)) continue;
                    nid[d] = id_at(c, r);
                    // The flag of the higher-numbered neighbour decides, not that of the cell's
                    // own territory.
                    counts[d] = nid[d] > own && grid.type_at(c, r) != TERRAIN_WATER &&
                                territory_draws_borders(territories, nid[d]);
                    if (counts[d]) next = std::min(next, nid[d]);
                }
                if (next == 256) break;
                std::uint32_t mask = 0;
                for (std::uint32_t d = 0; d < 8; ++d)
                    if (counts[d] && nid[d] == next) mask |= 1u << d;
                while (mask != 0) {
                    // One call covers part of the mask and hands back the rest, so scattered
                    // neighbours yield several words.
                    const BlendShape b = blend_shape_from_mask(static_cast<std::uint8_t>(mask));
                    grid.push_overlay(col, row, layer_word(LAYER_BORDER, b.shape, b.rotation));
                    mask = b.mask;
                }
                own = next;
            }
        }
    }
}

// Blending must come last: it puts a pair piece into the ground slot only on a cell without
// layers, so river and road words have to be there already. It is also the only step that advances
// rng.
void TerrainGrid::recompute_all(std::uint32_t& rng) {
    terrain_river_pass(*this);
    terrain_road_pass(*this);
    // Without the clamp a size above INT32_MAX would turn negative and recompute_rect would return
    // at once.
    recompute_rect(col0, row0, static_cast<std::int32_t>(std::min<std::uint32_t>(width, INT32_MAX)),
                   static_cast<std::int32_t>(std::min<std::uint32_t>(height, INT32_MAX)), rng);
}

}  // namespace kelbo::formats
