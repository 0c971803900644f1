#pragma once
// The small layers of a tile the editor paints directly: rivers with their
// flow orientation (tile byte 0 bits 1..2: 0 up, 1 right, 2 down, 3 left),
// vegetation (a kind in the low nibble of byte 2, an amount in the low five
// bits of byte 3), the road bit and the reserved-cell bit.

#include <array>
#include <cstdint>

#include "formats/map/map.hpp"
#include "sim/map/tile_rect.hpp"

namespace kelbo::sim {

// The tree kinds the editor offers, in the order of its choices.
inline constexpr std::array<std::uint8_t, 8> EDITOR_TREE_KINDS{1, 2, 4, 5, 6, 7, 8, 9};

// The roll a tile must reach to take vegetation of a kind (kinds above 13
// use the last entry).
inline constexpr std::array<std::uint8_t, 14> VEGETATION_CHANCE{0,  60, 60, 60, 70, 75, 80,
                                                                92, 60, 60, 0,  0,  0,  0};

// Re-orients the river tile (x, y), which lies on the map, to an open side
// (one whose neighbour is a river or off the map); `advance` turns it on to
// the next open side.
void river_tile_orient(formats::Map& map, std::int32_t x, std::int32_t y, bool advance);

// Sets or clears the river bit of a tile and re-orients the river around it;
// laying a tile re-orients the whole river connected to it. The rectangle of
// tiles that changed, grown by one and clipped.
TileRect lay_river_tile(formats::Map& map, std::int32_t x, std::int32_t y, bool set);

// Adds (direction +1) or cuts (-1) vegetation of `kind` under a round brush.
// Draws one number per visited tile, columns outer and rows inner.
TileRect vegetation_brush(formats::Map& map, std::uint32_t& rng, std::int32_t x, std::int32_t y,
                          std::int32_t radius, std::int32_t direction, std::uint8_t kind);

}  // namespace kelbo::sim
