#pragma once
// The 170 x 170 preview picture kept in a map's header: a checkerboard of
// land (3) and water (2) with the map edge, the coasts and the visible
// territory borders outlined (1) on a background of 0.

#include <cstdint>

#include "formats/bytes.hpp"
#include "formats/map/map.hpp"

namespace kelbo::sim {

inline constexpr std::size_t PREVIEW_SIDE = 170;

formats::Bytes map_preview_image(const formats::Map& map);

}  // namespace kelbo::sim
