#pragma once
// The Height tool: raising, lowering, levelling and smoothing the corner
// elevations under a round brush.

#include <cstdint>

#include "formats/map/map.hpp"
#include "sim/map/tile_rect.hpp"

namespace kelbo::sim {

enum class HeightMode : std::uint8_t {
    Raise = 0,  // by the strength; a negative strength lowers
    LevelZero = 1,
    Smooth = 2,
    LevelHere = 3,  // towards the clicked corner's height
};

// Heights written by the editor stay within this range.
inline constexpr std::int32_t EDITOR_HEIGHT_MIN = -255;
inline constexpr std::int32_t EDITOR_HEIGHT_MAX = 510;

// Changes the corners within distance r of corner (x, y); returns the tiles
// whose marks and shading must be recomputed, clipped to the map.
TileRect height_brush(formats::Map& map, std::uint8_t mode, std::int32_t x, std::int32_t y,
                      std::int32_t r, std::int32_t strength);

}  // namespace kelbo::sim
