#pragma once
// The month end, run at the last minute of day 28; it takes the day's
// one-minute clock step itself (in month 12 through the year end).

namespace kelbo::sim {

struct Sim;
struct World;
struct ScheduleSteps;

void sim_month_end(Sim& sim, World& world);
// The same with the view calls and the rule engine taken from a table.
void sim_month_end(Sim& sim, World& world, const ScheduleSteps& steps);

}  // namespace kelbo::sim
