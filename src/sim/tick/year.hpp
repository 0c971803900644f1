#pragma once
// The year end, run by the month end of month 12; it takes the one-minute
// step into the new year half-way through its steps.

namespace kelbo::sim {

struct Sim;
struct World;

void sim_year_end(Sim& sim, World& world);

}  // namespace kelbo::sim
