#pragma once
// The overlay passes of the terrain grid: river pieces on tiles with the
// river bit, road pieces on tiles with the road bit, and territory borders.
// Each pass first removes its own class of layer words from a cell, so the
// passes can be rerun at any time.

#include <cstdint>
#include <span>

#include "formats/map/map.hpp"
#include "formats/terrain/terrain.hpp"

namespace kelbo::formats {

// Territory record byte that makes a territory draw its borders.
inline constexpr std::size_t TERRITORY_BORDER_FLAG_OFFSET = 36;

// River pieces (class 2) over the whole grid, rows in order, left to right.
void terrain_river_pass(TerrainGrid& grid);

// Road pieces (class 3) over the whole grid, in two sweeps so that corner
// pieces see their neighbours' first results on all sides.
void terrain_road_pass(TerrainGrid& grid);

// Territory borders (class 1) over columns x0..x1 and rows y0..y1, inclusive
// and clipped to the grid. `ids` holds the territory id of every cell of the
// grid (row-major from its first cell; missing entries count as 0),
// `territories` the territory pool.
void terrain_borders_rect(TerrainGrid& grid, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                          std::int32_t y1, std::span<const std::uint8_t> ids,
                          const SlotPool& territories);

}  // namespace kelbo::formats
