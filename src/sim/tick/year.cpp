#include "sim/tick/year.hpp"

#include "sim/tick/advance.hpp"
#include "sim/tick/clock.hpp"
#include "sim/tick/inputs.hpp"
#include "sim/world.hpp"

namespace kelbo::sim {

void sim_year_end(Sim& sim, World& world) {
    record_step(sim.step_counters, "sim_year_end");
    // TODO: the engine benchmark, the industries' yearly accounts and the
    // annual review of the companies.
    event_fire_trigger(sim, world, 1);
    // TODO: the yearly history record, with the status-line trigger 7 fired
    // inside it; the company year end, the persons' and trains' year steps,
    // territories, town growth, the extra week end, the industry reset and
    // the track wear rotation.
    clock_step_minute(sim, world);
    // TODO: the yearly theft level.
    industry_rebuild_inputs(sim, static_cast<std::uint16_t>(clock_year(world.clock)));
    // TODO: the year-start messages.
    event_fire_trigger(sim, world, 0);
}

}  // namespace kelbo::sim
