#pragma once
// Whether a building type may stand at a tile: a pure test inside a
// construction context. Callers refuse exactly when the result is 2.

#include <cstdint>

#include "sim/build/context.hpp"

namespace kelbo::sim {

inline constexpr std::uint8_t PLACEMENT_OK = 0;
inline constexpr std::uint8_t PLACEMENT_OK_NO_TRACK = 1;  // a station whose entrance line is free
inline constexpr std::uint8_t PLACEMENT_REFUSED = 2;

std::uint8_t building_placement_check(const OpContext& ctx, std::int32_t x, std::int32_t y,
                                      std::int32_t type, std::int32_t company, bool skip_reserved,
                                      std::int32_t own_building, bool connect, bool road_cells);

}  // namespace kelbo::sim
