#pragma once
// What the terrain information box asks of the map under a tile: the
// territory its territory byte names, and whether a building stands on it.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "sim/world/world.hpp"

namespace kelbo::game {

// The territory that a tile's territory byte names: its index and name.
std::optional<std::pair<std::uint32_t, std::string>> tile_territory(const sim::Sim& sim,
                                                                    std::uint8_t territory);
bool object_covers_tile(const sim::Sim& sim, std::int32_t x, std::int32_t y);

}  // namespace kelbo::game
