#pragma once
// Terrain types and the terrain grid. Every tile shows one of 613 ground
// texture slots; the slots are numbered type by type (19 types, 18 is water),
// and the grid keeps per tile the texture word plus an ordered list of overlay
// words (blends, borders, rivers, roads, field marks) for the map renderer.
// The overlay passes live in terrain_overlays.hpp, ground blending in
// terrain_blend.cpp.

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "formats/bytes.hpp"
#include "formats/map/map.hpp"

namespace kelbo::formats {

inline constexpr std::size_t TERRAIN_TYPE_COUNT = 19;
inline constexpr std::uint8_t TERRAIN_WATER = 18;
inline constexpr std::size_t TERRAIN_SLOT_COUNT = 613;
inline constexpr std::size_t TERRAIN_LAYER_COUNT = 225;
// Texture words above this show no valid slot and count as type 0.
inline constexpr std::uint16_t TERRAIN_MAX_TEXTURE_WORD = 39231;

// Bits of the ground texture word besides the slot (bits 6..15).
inline constexpr std::uint16_t TEXTURE_RIVER_BIT = 0x0001;
inline constexpr std::uint16_t TEXTURE_PAIR_ORIENTATION_MASK = 0x0030;

// Derived bits the grid keeps in its copies of tile bytes 2 and 6, and the
// road bit of tile byte 3.
inline constexpr std::uint8_t TILE_BYTE6_HAS_LAYERS = 0x80;
inline constexpr std::uint8_t TILE_BYTE2_DRAWN_OVER = 0x40;
inline constexpr std::uint8_t TILE_BYTE3_ROAD = 0x20;
// Tile byte 6: the tile is part of a station.
inline constexpr std::uint8_t TILE_BYTE6_STATION = 0x02;

// Slot counts of one terrain type: base variants, alternate variants, edge
// pieces and blend pieces.
struct TerrainTypeCounts {
    std::uint8_t a0, a1, a2, a3;
};

inline constexpr std::array<TerrainTypeCounts, TERRAIN_TYPE_COUNT> TERRAIN_TYPE_COUNTS{{
    {3, 0, 2, 8},  {6, 0, 2, 0},  {6, 0, 2, 0},  {6, 3, 2, 0}, {6, 3, 2, 0},
    {6, 3, 2, 0},  {6, 3, 2, 0},  {6, 4, 2, 0},  {5, 0, 2, 0}, {5, 0, 0, 12},
    {5, 0, 0, 12}, {5, 0, 0, 12}, {8, 0, 2, 0},  {4, 0, 2, 0}, {4, 0, 2, 0},
    {4, 0, 2, 0},  {4, 0, 2, 0},  {5, 0, 0, 12}, {4, 0, 0, 0},
}};

// The types whose twelve blend pieces are pre-rotated; they dominate their
// neighbours and take no blends themselves.
constexpr bool terrain_is_blend_dominant(std::uint32_t type) {
    return type == 9 || type == 10 || type == 11 || type == 17;
}

// Whether the unordered type pair has three dedicated pair slots on each side.
bool terrain_is_pair(std::uint32_t a, std::uint32_t b);

// Byte length of the packed table image (see TerrainTypes::image).
inline constexpr std::size_t TERRAIN_TABLE_IMAGE_LEN =
    TERRAIN_TYPE_COUNT * 5 * 4 + TERRAIN_TYPE_COUNT * TERRAIN_TYPE_COUNT * 4 +
    TERRAIN_SLOT_COUNT * 2 + TERRAIN_TYPE_COUNT * 2 + TERRAIN_SLOT_COUNT;
// Offset of the slot -> type bytes inside that image.
inline constexpr std::size_t TERRAIN_TABLE_SLOT_TYPE_OFFSET =
    TERRAIN_TABLE_IMAGE_LEN - TERRAIN_SLOT_COUNT;

// The slot numbering of the ground textures and the renderer's texture layers.
struct TerrainTypes {
    // Per type: r0 base, r1 alternate, r2 edge, r3 blend, r4 mixed slot starts.
    std::array<std::array<std::int32_t, 5>, TERRAIN_TYPE_COUNT> starts{};
    // First of the three pair slots of [type][partner], 0 for no pair.
    std::array<std::array<std::int32_t, TERRAIN_TYPE_COUNT>, TERRAIN_TYPE_COUNT> pair_starts{};
    std::array<std::uint16_t, TERRAIN_SLOT_COUNT> slot_layer{};
    std::array<std::uint16_t, TERRAIN_TYPE_COUNT> first_layer{};
    std::array<std::uint8_t, TERRAIN_SLOT_COUNT> slot_type{};
    std::int32_t slot_count = 0;
    std::int32_t layer_count = 0;

    std::int32_t r0(std::uint32_t t) const { return starts[t][0]; }
    std::int32_t r1(std::uint32_t t) const { return starts[t][1]; }
    std::int32_t r2(std::uint32_t t) const { return starts[t][2]; }
    std::int32_t r3(std::uint32_t t) const { return starts[t][3]; }
    std::int32_t r4(std::uint32_t t) const { return starts[t][4]; }

    // Type of a ground texture word: 0 for a word above 39231. Inline: the
    // editor's whole-map actions ask it for every tile.
    std::uint8_t type_of_word(std::uint16_t word) const {
        if (word > TERRAIN_MAX_TEXTURE_WORD) return 0;
        return slot_type[word >> 6];
    }
    // Texture layer of a slot: 0 for a slot outside the table.
    std::uint16_t layer_of_slot(std::int32_t slot) const;

    // The table packed in its kept order: starts (19 x 5 i32), pair starts
    // (19 x 19 i32), slot -> layer (613 u16), first layers (19 u16) and
    // slot -> type (613 bytes), little endian.
    Bytes image() const;
};

// The shared table, built on first use and read-only afterwards.
const TerrainTypes& terrain_types();

// Classic terrain code (maps of the older layout) -> terrain type.
std::uint8_t terrain_class_of_code(std::uint16_t code);

// (first, last) slot of the variants a cell of `type` at (col, row) picks from.
std::pair<std::int32_t, std::int32_t> terrain_texture_range(std::uint32_t type, std::int32_t col,
                                                            std::int32_t row);

// Whether a cell at (col, row) of a type with alternate variants takes them:
// a fixed scatter of about one place in forty. Inline: a repaint of a whole
// map asks it for every tile.
inline bool terrain_alternate_place(std::int32_t col, std::int32_t row) {
    const std::uint32_t v =
        (static_cast<std::uint32_t>(row) + 256u * static_cast<std::uint32_t>(col)) * 1103515245u;
    return static_cast<std::int32_t>(v) % 40 == 1;
}

// The two ranges terrain_texture_range gives for one type, found once for a
// loop over many places.
struct TerrainTextureRanges {
    std::pair<std::int32_t, std::int32_t> base;
    std::pair<std::int32_t, std::int32_t> alternate;
    bool has_alternate = false;

    // terrain_texture_range(type, col, row).
    const std::pair<std::int32_t, std::int32_t>& at(std::int32_t col, std::int32_t row) const {
        return has_alternate && terrain_alternate_place(col, row) ? alternate : base;
    }
};
TerrainTextureRanges terrain_texture_ranges(std::uint32_t type);

// Layer words: bits 0..2 class (drawing priority), 3..5 kind tag, 6..15 shape
// or texture layer, 16 and up rotation in quarter turns.
inline constexpr std::uint32_t LAYER_BLEND = 0;   // class 0
inline constexpr std::uint32_t LAYER_BORDER = 9;  // class 1
inline constexpr std::uint32_t LAYER_RIVER = 18;  // class 2
inline constexpr std::uint32_t LAYER_ROAD = 27;   // class 3
inline constexpr std::uint32_t LAYER_FIELD = 4;   // class 4

constexpr std::uint32_t layer_class(std::uint32_t word) {
    return word & 7;
}
constexpr std::uint32_t layer_shape(std::uint32_t word) {
    return (word >> 6) & 0x3FF;
}
constexpr std::uint32_t layer_rotation(std::uint32_t word) {
    return word >> 16;
}
constexpr std::uint32_t layer_word(std::uint32_t base, std::uint32_t shape,
                                   std::uint32_t rotation) {
    return base + shape * 64 + rotation * 65536;
}

// One step of the corner-completing blend-shape search over an 8-direction
// mask (bit 0 north, clockwise to bit 7 north-west).
struct BlendShape {
    std::uint8_t shape = 0;     // 0..4, or 255 when no shape fits
    std::uint8_t rotation = 0;  // quarter turns
    std::uint8_t mask = 0;      // what is left for the next call
    friend bool operator==(const BlendShape&, const BlendShape&) = default;
};
BlendShape blend_shape_from_mask(std::uint8_t mask);

struct TerrainCell {
    std::vector<std::uint32_t> layers;  // descending class, drawn first on top
    std::uint16_t texture = 0;
    std::uint8_t byte2 = 0;
    std::uint8_t byte3 = 0;
    std::uint8_t byte6 = 0;
    friend bool operator==(const TerrainCell&, const TerrainCell&) = default;
};

// The tile list does not match the map's width and height.
struct TerrainGridError {
    std::uint64_t tiles = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    std::string message() const;
    friend bool operator==(const TerrainGridError&, const TerrainGridError&) = default;
};

// Per-tile ground words and overlay lists, row-major. Every operation takes
// map positions (col, row) and does nothing (or answers 0 / false) outside
// the grid. `rng` arguments are game-generator states, advanced by the draws
// made.
//
// A grid covers the whole map or a window of it: cells[0] is the tile at
// (col0, row0). A window treats a position outside it as lying past the
// map's edge, so it must reach one tile beyond every tile whose neighbours an
// operation reads; then it gives the same results as the whole-map grid.
struct TerrainGrid {
    std::vector<TerrainCell> cells;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t col0 = 0;
    std::int32_t row0 = 0;

    // One cell per tile: texture from tile bytes 0..1, copies of bytes 2, 3
    // and 6, no layers.
    static std::expected<TerrainGrid, TerrainGridError> from_tiles(const Map& map);
    // The same for the tiles x0..x1, y0..y1 (inclusive, clipped to the map);
    // a rectangle that misses the map gives an empty grid.
    static std::expected<TerrainGrid, TerrainGridError> from_tiles_rect(
        const Map& map, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);
    // Writes texture words and bytes 2, 3 and 6 back into the map's tiles;
    // only a whole-map grid can.
    std::expected<void, TerrainGridError> write_tiles(Map& map) const;

    // Whether the cell list matches width x height; a grid that does not
    // is left alone by every operation.
    bool consistent() const { return cells.size() == std::size_t{width} * height; }
    bool contains(std::int32_t col, std::int32_t row) const;
    // Index of the cell at a position the grid contains.
    std::size_t index(std::int32_t col, std::int32_t row) const {
        return static_cast<std::size_t>(std::int64_t{row} - row0) * width +
               static_cast<std::size_t>(std::int64_t{col} - col0);
    }
    TerrainCell* cell(std::int32_t col, std::int32_t row);
    const TerrainCell* cell(std::int32_t col, std::int32_t row) const;

    std::uint8_t type_at(std::int32_t col, std::int32_t row) const;
    // Gives the cell a new base or alternate variant; returns the old word.
    std::uint16_t pick_variant(std::int32_t col, std::int32_t row, std::uint32_t& rng);
    bool clear_layer(std::int32_t col, std::int32_t row, std::uint32_t cls, bool all,
                     std::uint32_t& rng);
    void push_overlay(std::int32_t col, std::int32_t row, std::uint32_t word);
    void refresh_cell(std::int32_t col, std::int32_t row);

    // The last column and row the grid holds (one before the first when empty).
    std::int64_t col1() const { return std::int64_t{col0} + width - 1; }
    std::int64_t row1() const { return std::int64_t{row0} + height - 1; }

    // Ground blending over columns x.. and rows y.. (w by h, clipped).
    void recompute_rect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                        std::uint32_t& rng);
    // River pass, road pass, then ground blending over the whole grid.
    void recompute_all(std::uint32_t& rng);
};

}  // namespace kelbo::formats
