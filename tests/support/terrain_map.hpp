#pragma once
// Synthetic maps for the terrain grid: tiles whose ground words show the
// first base slot of a given terrain type.

#include <cstdint>
#include <vector>

#include "formats/map/map.hpp"
#include "formats/terrain/terrain.hpp"

namespace kelbo::support {

// A width x height map (tiles only) whose tile i shows terrain type types[i].
formats::Map terrain_map(std::uint32_t width, std::uint32_t height,
                         const std::vector<std::uint8_t>& types);

// The terrain grid of that map.
formats::TerrainGrid terrain_grid(std::uint32_t width, std::uint32_t height,
                                  const std::vector<std::uint8_t>& types);

// The ground word of the first base slot of `type`, with the low bits `low`.
std::uint16_t base_word(std::uint8_t type, std::uint16_t low = 0);

}  // namespace kelbo::support
