#pragma once
// The derived marks of tile byte 6: flat (bit 0), open ground (bit 2),
// interior (bit 3, set = not an interior tile), blocked (bit 4) and uniform
// shade (bit 5). They are recomputed over a rectangle after anything changes
// the ground, the objects or the track of its tiles. Callers refresh in this
// order: `tile_flat_marks` and `tile_marks_rect` on the changed rectangle,
// then `shade_rect` on that rectangle grown by one tile on every side.
//
// Rectangles are inclusive on both ends and clamped to the map first; an
// empty rectangle does nothing.

#include <cstdint>

#include "formats/map/map.hpp"

namespace kelbo::sim {

inline constexpr std::uint8_t MARK_FLAT = 0x01;
inline constexpr std::uint8_t MARK_OPEN = 0x04;
inline constexpr std::uint8_t MARK_NOT_INTERIOR = 0x08;
inline constexpr std::uint8_t MARK_BLOCKED = 0x10;
inline constexpr std::uint8_t MARK_UNIFORM_SHADE = 0x20;

// Tile byte 0 bits: the river bit and the reserved-cell bit.
inline constexpr std::uint8_t TILE_RIVER_BIT = 0x01;
inline constexpr std::uint8_t TILE_RESERVED_BIT = 0x08;
// Tile byte 3 bit 5: road.
inline constexpr std::uint8_t TILE_ROAD_BIT = 0x20;

// Bit 0 of byte 6: the four corner elevations are equal.
void tile_flat_marks(formats::Map& map, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                     std::int32_t y1);

// The blocked, open-ground and interior marks; also clears the ground-cover
// kind of tiles whose cover detail has run out.
void tile_marks_rect(formats::Map& map, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                     std::int32_t y1);

// The light level 0..31 of a tile from its corner elevations a = (x, y),
// b = (x + 1, y), c = (x + 1, y + 1), d = (x, y + 1). Its arc tangent is
// the project's own, so every machine gets the same level; it only feeds the
// uniform-shade mark, which is drawing state and never a simulation decision.
std::uint8_t slope_light_level(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);

// Bit 5 of byte 6: the tile's light level equals the averages of every 2 x 2
// window of light levels that contains it. Drawing state only: it must stay
// out of the state digest and out of every simulation decision.
void shade_rect(formats::Map& map, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                std::int32_t y1);

// The terrain type of a tile; 0 outside the map or for a word above 39231.
std::uint8_t tile_terrain_type(const formats::Map& map, std::int32_t x, std::int32_t y);

}  // namespace kelbo::sim
