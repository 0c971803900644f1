#pragma once
// A computer company with a line grows its network a city at a time: every
// city is rated, weighted by its distance from the home network and by
// chance, and the best few are priced; the one with the most rating per unit
// of cost is built.

#include <cstdint>
#include <optional>

#include "sim/build/context.hpp"

namespace kelbo::sim {

// The rating of a place for the company (company 0: the plain rating),
// used as a 32-bit value by its callers.
std::int64_t ai_place_score(const OpContext& ctx, std::int32_t place, std::int32_t company);

// A city's score weighted by its distance d from the home network; none
// beyond 120 tiles.
std::optional<std::int32_t> ai_distance_weight(std::int32_t score, std::int64_t d);

// True when an affordable connection was found and its construction run.
bool ai_extend_network(OpContext& ctx);

}  // namespace kelbo::sim
