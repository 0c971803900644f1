#pragma once
// The site rule that decides whether a building type may stand at a position,
// and the cover and relief classes of a tile that town growth weighs.

#include <cstdint>

#include "formats/exe/data_image.hpp"
#include "formats/map/map.hpp"
#include "sim/towns/growth.hpp"

namespace kelbo::sim {

// Cell word masks of the site rule.
inline constexpr std::uint16_t CELL_CHECKED = 0x03C3;
inline constexpr std::uint16_t CELL_NO_ROAD = 0x0001;
inline constexpr std::uint16_t CELL_NEEDS_ROAD = 0x0200;
inline constexpr std::uint16_t CELL_ON_LAND = 0x02C1;
inline constexpr std::uint16_t CELL_ON_WATER = 0x0102;
// The cell where track enters the building (a station's entrance).
inline constexpr std::uint16_t CELL_TRACK_ENTRY = 0x0010;

// Whether the building type may stand with its position at (pos_x, pos_y).
// With `junctions` (the window town growth keeps while it builds) the track
// test reads the window instead of the tiles' track pieces, and tiles outside
// the window are not tested for track. Changes nothing; false for a footprint
// that leaves the map or a type outside the building table.
bool building_site_ok(const formats::Map& map, const formats::DataImage& image, std::int32_t pos_x,
                      std::int32_t pos_y, std::uint32_t type, bool want_road,
                      const JunctionGrid* junctions = nullptr);

struct GrowthClasses {
    std::uint8_t cover = 0;   // 0..2
    std::uint8_t relief = 0;  // 0..2
    friend bool operator==(const GrowthClasses&, const GrowthClasses&) = default;
};

// The cover and relief classes of the tile from itself and the tiles one and
// two steps away along the axes. A tile with no sampled tile inside the map
// gives (0, 0).
GrowthClasses tile_growth_classes(const formats::Map& map, std::int32_t x, std::int32_t y);

}  // namespace kelbo::sim
