#pragma once
// The upgrade of maps and saves of the older classic layout (0x233C) to the
// layout the simulation runs on (0x2348): blocks and records are moved,
// widened and filled so that every field sits at its 0x2348 position, and
// the result is normalised for play.

#include <cstdint>

#include "formats/map/map.hpp"

namespace kelbo::sim {

// A copy of `map` in layout 0x2348; `seed` (the game generator word) is
// advanced by the texture choices of the conversion. A map of version
// 0x2348 or above is copied unchanged and `seed` is not touched.
formats::Map convert_233c(const formats::Map& map, std::uint32_t& seed);

// The steps of the conversion, each on a map still being converted.
// Header and state block of the new layout from the old ones.
formats::Bytes upgrade_header(formats::ByteView old_header);
formats::Bytes upgrade_state(formats::ByteView old_state);
// Classic terrain codes to texture slots, with a variant drawn per tile.
void upgrade_terrain(formats::Map& map, std::uint32_t& seed);

}  // namespace kelbo::sim
