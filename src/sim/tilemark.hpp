#pragma once
// Derived per-tile marks.

#include <cstdint>

#include "formats/map.hpp"

namespace kelbo::sim {

// Recomputes the uniform-shade mark over an inclusive rectangle, clamped to
// the map.
void shade_rect(formats::Map& map, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                std::int32_t y1);

}  // namespace kelbo::sim
