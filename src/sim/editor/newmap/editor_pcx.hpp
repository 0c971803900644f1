#pragma once
// A PCX image as the relief of a map: the image is resampled onto the corner
// grid, its brightness becoming the height, and the whole map turns to lush
// grass.

#include <cstdint>
#include <vector>

#include "formats/map/map.hpp"
#include "formats/images/pcx.hpp"
#include "sim/map/tile_rect.hpp"

namespace kelbo::sim {

// Height scale limits, in per cent.
inline constexpr std::int32_t HEIGHT_SCALE_MIN = 1;
inline constexpr std::int32_t HEIGHT_SCALE_MAX = 2000;

// (w + 1) x (h + 1) corner heights, row-major, each within -255..510.
std::vector<std::int16_t> heightmap_from_image(const formats::PcxImage& image, std::uint32_t w,
                                               std::uint32_t h, std::int32_t scale);

// Replaces the map's corner heights by the image's, refreshes the marks and
// shading of the whole map and repaints it with lush grass from the game
// generator word. Returns the map's tile rectangle.
TileRect import_heightmap(formats::Map& map, std::uint32_t& rng, const formats::PcxImage& image,
                          std::int32_t scale);

}  // namespace kelbo::sim
