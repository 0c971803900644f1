#pragma once
// The week end: industry production and station supply and demand.

namespace kelbo::sim {

struct Sim;
struct World;
struct ScheduleSteps;

void sim_week_end(Sim& sim, World& world);
// The same with the view calls taken from a table.
void sim_week_end(Sim& sim, World& world, const ScheduleSteps& steps);

}  // namespace kelbo::sim
