#pragma once
// The week end: industry production and station supply and demand.

namespace kelbo::sim {

struct Sim;
struct World;

void sim_week_end(Sim& sim, World& world);

}  // namespace kelbo::sim
