#pragma once
// An industry accepting a delivered lot: the unit goes into the stock that
// takes its cargo, and the stock is converted into output lots.

#include <cstdint>

#include "sim/trainstep/mem.hpp"

namespace kelbo::sim {

// Adds the unit to the stock of the cargo (a cargo the type does not take
// changes no stock), counts the lot, then lets every converting output slot
// of the year use up whole input units, making lots per conversion. When
// anything was converted, the stations linked to the industry are
// recomputed (not for an industry that makes no lots).
void industry_receive_cargo(TrainStepView& view, std::int32_t industry, std::uint32_t cargo);

}  // namespace kelbo::sim
