#include "sim/tick/week.hpp"

#include "sim/world.hpp"

namespace kelbo::sim {

void sim_week_end(Sim& sim, World&) {
    record_step(sim.step_counters, "sim_week_end");
    // TODO: recount piles and run the weekly production of every industry,
    // hand the produced units to the linked stations and recompute every
    // station's supply and demand.
}

}  // namespace kelbo::sim
