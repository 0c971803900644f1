#pragma once
// The derived track state of map tiles: whether a tile shows a track shape
// the classic track-piece tables know (the junction mark), and the crossing
// marks, bridge sprites and overhead-line masts of the pieces, re-derived
// for a rectangle after track or buildings change.

#include <cstdint>
#include <optional>

#include "formats/bytes.hpp"
#include "formats/exe/data_image.hpp"
#include "formats/map/map.hpp"
#include "sim/map/tile_rect.hpp"

namespace kelbo::sim {

// Tile bits used here.
inline constexpr std::uint8_t TILE6_ELECTRIC_OK = 0x40;
inline constexpr std::uint8_t TILE6_JUNCTION = 0x80;

// The junction results of a rectangle taken before a change, one byte per
// tile in row order.
struct JunctionSnapshot {
    TileRect rect;
    formats::Bytes bytes;
};

// What the tile refresh works on: the map, the data image holding the
// track-piece tables, and the optional inputs a construction operation
// gives it.
struct TileRefreshContext {
    formats::Map& map;
    const formats::DataImage& image;
    const JunctionSnapshot* snapshot = nullptr;
    // One byte per tile of the whole map, row-major (company liquidation).
    const formats::Bytes* whole_map_grid = nullptr;
    // The game's electrified-track option: masts where tile byte 6 bit 6 is set.
    bool electric = false;
};

// Whether the tile shows a known track shape: its own piece, or the diagonals
// of its neighbours cutting its corners. False off the map.
bool tile_track_junction(const TileRefreshContext& ctx, std::int32_t x, std::int32_t y);

// Re-derives crossing marks, bridge sprites, masts, junction marks and the
// ground marks that depend on them over the rectangle (inclusive, clamped to
// the map), then the tile marks of the rectangle grown by one tile.
void track_tiles_recompute(TileRefreshContext& ctx, std::int32_t x0, std::int32_t y0,
                           std::int32_t x1, std::int32_t y1);

// The mast code of a direction set (-1: no mast; else the axis is code & 3).
std::int32_t track_mast_code(std::uint8_t dirs);

}  // namespace kelbo::sim
