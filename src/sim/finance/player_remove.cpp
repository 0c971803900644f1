#include "sim/finance/player_remove.hpp"

#include "sim/counters.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/records.hpp"
#include "sim/world.hpp"

namespace kelbo::sim {

void player_remove(Sim& sim, std::int32_t, std::int32_t person) {
    if (!find_record<PersonRecord>(sim.map, person)) return;
    record_step(sim.step_counters, "player_remove");
    // TODO: the removal itself: the person's holdings and record, and a new
    // chairman for the company the person chairs.
}

}  // namespace kelbo::sim
