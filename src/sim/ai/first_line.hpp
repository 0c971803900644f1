#pragma once
// A computer company without a line starts one by joining two cities: the
// cities are rated, paired by rating and distance, the best pairs priced and
// the pair with the most value per unit of cost built. In test mode (for a
// person who might found a company) it only asks whether a line could be
// built and changes nothing.

#include <cstdint>

#include "sim/build/context.hpp"

namespace kelbo::sim {

// Only the first places of the pool are candidates.
inline constexpr std::size_t AI_FIRST_LINE_CANDIDATES = 128;

// The divisor root of a pair of cities d tiles apart; 0 when never paired.
std::int32_t ai_pair_divisor(std::int32_t d);

bool ai_plan_first_line(OpContext& ctx, std::int32_t test_mode);

}  // namespace kelbo::sim
