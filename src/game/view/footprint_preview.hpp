#pragma once
// The tiles a building would cover, for the construction preview.

#include <cstdint>
#include <utility>
#include <vector>

#include "formats/exe/data_image.hpp"
#include "formats/exe/footprint.hpp"

namespace kelbo::game {

// Cells whose word has any of these bits are occupied.
inline constexpr std::uint16_t FOOTPRINT_PREVIEW_MASK = 0x3C3;

// The occupied cells of a type's footprint in row-major order; none for a
// type outside the building table.
std::vector<formats::FootprintCell> footprint_cells(const formats::DataImage& image,
                                                    std::uint32_t type);

// The tiles (cx - c, cy - r) of the occupied cells, (cx, cy) being the origin
// tile plus half the footprint's width and height (rounded down).
std::vector<std::pair<std::int32_t, std::int32_t>> footprint_preview_tiles(
    const formats::DataImage& image, std::uint32_t type, std::int32_t origin_x,
    std::int32_t origin_y);

}  // namespace kelbo::game
