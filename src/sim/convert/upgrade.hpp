#pragma once
// The upgrade of maps and saves of the older classic layout to the layout
// the simulation runs on.

#include <cstdint>

#include "formats/map.hpp"

namespace kelbo::sim {

// A copy of `map` in layout 0x2348; `seed` is advanced by the texture
// choices of the conversion.
formats::Map convert_233c(const formats::Map& map, std::uint32_t& seed);

}  // namespace kelbo::sim
