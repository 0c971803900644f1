#pragma once
// The factor by which a cost category's prices, fees and chances are scaled:
// the game's percentage for the category, then the company's, the person's
// (the chairman's when none is given) and the territory's, each applied in
// turn. Its results feed money and random rolls that network peers compare,
// so every step rounds to f32 exactly once.

#include <cstdint>

#include "formats/map/map.hpp"

namespace kelbo::sim {

// The category of a station's price, shared by its building and its
// improvements.
inline constexpr std::uint32_t CATEGORY_STATION = 8;

float cost_multiplier(const formats::Map& map, std::uint32_t category, std::int32_t company,
                      std::int32_t person, std::int32_t territory);

}  // namespace kelbo::sim
