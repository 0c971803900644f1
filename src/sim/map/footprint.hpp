#pragma once
// Building footprints placed on the map. A footprint placed with its anchor
// tile at (ax, ay) puts cell (r, c) on tile (ax - c, ay - r): it spreads left
// and up from the anchor. This module gives the placement record that
// building creation keeps in a new building, the levelling of the ground
// under it and the structure objects that mark its tiles.

#include <array>
#include <cstdint>
#include <optional>

#include "formats/bytes.hpp"
#include "formats/exe/data_image.hpp"
#include "formats/exe/footprint.hpp"
#include "formats/map/map.hpp"

namespace kelbo::sim {

// Cell word masks.
inline constexpr std::uint16_t CELL_CORE = 0x0003;
inline constexpr std::uint16_t CELL_LEVELLED = 0x00C1;
inline constexpr std::uint16_t CELL_OCCUPIED = 0x00C3;

// Elevation limits of levelled ground.
inline constexpr std::int32_t LEVEL_MIN = -255;
inline constexpr std::int32_t LEVEL_MAX = 510;

// Byte 0 of the type's row of the building table; 0 for a type outside it.
std::uint8_t building_type_byte(const formats::DataImage& image, std::uint32_t type);

// The cell word of a type, 0 for a cell or type outside the table.
std::uint16_t footprint_cell_word(const formats::DataImage& image, std::uint32_t type,
                                  std::uint32_t row, std::uint32_t col);

// The tile of cell (r, c) of a footprint anchored at (ax, ay).
constexpr std::int32_t footprint_tile_x(std::int32_t ax, std::uint32_t c) {
    return ax - static_cast<std::int32_t>(c);
}
constexpr std::int32_t footprint_tile_y(std::int32_t ay, std::uint32_t r) {
    return ay - static_cast<std::int32_t>(r);
}

struct FootprintPlacement {
    // Per diagonal direction k = 0..3, the tile of the extreme core cell
    // (-1, -1 when the footprint has no core cell).
    std::array<std::int16_t, 4> corner_x{};
    std::array<std::int16_t, 4> corner_y{};
    // Bounding box, in tiles, of the occupied cells.
    std::int16_t min_x = 0;
    std::int16_t min_y = 0;
    std::int16_t max_x = 0;
    std::int16_t max_y = 0;
    std::int16_t pos_x = 0;
    std::int16_t pos_y = 0;
    // pos + (width / 2, height / 2).
    std::int16_t anchor_x = 0;
    std::int16_t anchor_y = 0;
    // The tile of the centre core cell.
    std::int16_t centre_x = 0;
    std::int16_t centre_y = 0;
    friend bool operator==(const FootprintPlacement&, const FootprintPlacement&) = default;
};

// The placement of a type at a position on a map of W x H tiles; none for a
// type outside the building table.
std::optional<FootprintPlacement> footprint_placement(const formats::DataImage& image,
                                                      std::uint32_t type, std::int32_t pos_x,
                                                      std::int32_t pos_y, std::int32_t map_width,
                                                      std::int32_t map_height);

// Writes the placement into building record bytes 10..45 in the order
// corner_x[4], corner_y[4], pos, anchor, centre, bounding box; false (nothing
// written) when the record is too short.
bool store_footprint_placement(formats::MutableByteView record, const FootprintPlacement& p);

// Levels the corner elevations under the cells with bit 0, 6 or 7 towards
// their rounded mean.
void footprint_level_ground(formats::Map& map, const formats::DataImage& image, std::uint32_t type,
                            std::int32_t anchor_x, std::int32_t anchor_y);

// Puts a structure object (kind 3, ref = building id) on every occupied tile
// of the footprint that lies inside the map.
void footprint_mark_tiles(formats::Map& map, const formats::DataImage& image, std::uint32_t type,
                          std::uint16_t building_id, std::int32_t anchor_x, std::int32_t anchor_y);

}  // namespace kelbo::sim
