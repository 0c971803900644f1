#include "sim/tick/month.hpp"

#include "sim/tick/advance.hpp"
#include "sim/tick/clock.hpp"
#include "sim/tick/year.hpp"
#include "sim/world.hpp"

namespace kelbo::sim {

void sim_month_end(Sim& sim, World& world) {
    record_step(sim.step_counters, "sim_month_end");
    const std::int32_t month = clock_month_index(world.clock) + 1;
    event_fire_trigger(sim, world, 4);
    event_fire_trigger(sim, world, 3);
    // TODO: the economy state step, town bonus offers, cargo lot expiry, the
    // computer players' month with their deferred purchases and triggers, the
    // company, person, train-cost and station monthly steps and the margin
    // calls.
    if (month == 12)
        sim_year_end(sim, world);
    else
        clock_step_minute(sim, world);
    event_fire_trigger(sim, world, 2);
}

}  // namespace kelbo::sim
