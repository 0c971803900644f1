#pragma once
// The scenario flood: water rises from a territory's lowest tile over every
// connected tile low enough, whatever territory it belongs to. Flooded land
// loses its structures, track, rivers and roads, turns to water at one
// level; the land around gets shores and fresh marks, fields and shading.

#include <cstdint>
#include <vector>

#include "formats/map/map.hpp"

namespace kelbo::sim {

struct RuleRun;

// Marks of the flood grid, one byte per tile.
inline constexpr std::uint8_t FLOOD_UNVISITED = 0;
inline constexpr std::uint8_t FLOOD_WET = 1;
inline constexpr std::uint8_t FLOOD_TOO_HIGH = 2;

// The spread alone: the grid of the tiles that flood from (x, y) at level
// `level` (a tile floods when 4 x level is at least its corner sum), walked
// with an explicit stack.
std::vector<std::uint8_t> flood_grid(const formats::Map& map, std::int32_t x, std::int32_t y,
                                     std::int32_t level);

// Floods territory `territory` with strength `strength` (at least 1); a
// territory without tiles changes nothing.
void scenario_flood(RuleRun& run, std::int32_t territory, std::int32_t strength);

}  // namespace kelbo::sim
