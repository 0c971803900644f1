#pragma once
// The year end, run by the month end of month 12; it takes the one-minute
// step into the new year half-way through its steps.

#include "sim/tick/trigger.hpp"

namespace kelbo::sim {

struct Sim;
struct World;

void sim_year_end(Sim& sim, World& world);
// The same with the triggers it fires run by another rule engine.
void sim_year_end(Sim& sim, World& world, const RuleEngine& engine);

}  // namespace kelbo::sim
