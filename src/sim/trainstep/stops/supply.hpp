#pragma once
// What a station's catchment offers and asks for, per cargo: rebuilt from
// the buildings linked to it, never updated piecemeal.

#include <cstdint>

#include "sim/trainstep/mem.hpp"

namespace kelbo::sim {

// Clears and rebuilds the station's waiting counts, supply, demand, flags,
// town marks and demand levels from its linked industries, town buildings
// and station buildings. A frozen station keeps what it holds; a missing one
// changes nothing.
void station_recompute_supply_demand(TrainStepView& view, std::int32_t station);

}  // namespace kelbo::sim
