#pragma once
// The month end, run at the last minute of day 28; it takes the day's
// one-minute clock step itself (in month 12 through the year end).

namespace kelbo::sim {

struct Sim;
struct World;

void sim_month_end(Sim& sim, World& world);

}  // namespace kelbo::sim
