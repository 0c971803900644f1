// The World's read-out of the scenario outcome the rule run keeps.

#include <algorithm>

#include "sim/core/records.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

// An entry whose level lies outside 1 to 4 is treated as missing, so its flag is not read either.
const RosterEntry* entry_of(const Sim& sim, std::uint32_t person) {
    const auto it = std::find_if(sim.roster.begin(), sim.roster.end(), [&](const RosterEntry& e) {
        return e.person == person && e.level >= 1 && e.level <= 4;
    });
    return it == sim.roster.end() ? nullptr : &*it;
}

// The running scenario state takes precedence; the level in the state block serves when there is
// none.
std::uint8_t single_player_outcome(const Sim& sim) {
    if (sim.scenario_state) return sim.scenario_state->outcome_level;
    return state_block(sim.map).get(formats::StateBlock::outcome_level);
}

}  // namespace

// Medals count from 0: outcome 1 gives medal 0 and a defeat, outcome 4, gives 3.
std::uint8_t World::scenario_medal(std::uint32_t local_person) const {
    if (!sim) return SCENARIO_NO_MEDAL;
    std::uint8_t outcome = 0;
    if (multi_peer()) {
        const RosterEntry* e = entry_of(*sim, local_person);
        outcome = e ? e->level : 0;
    } else {
        outcome = single_player_outcome(*sim);
    }
    return outcome >= 1 && outcome <= 4 ? static_cast<std::uint8_t>(outcome - 1)
                                        : SCENARIO_NO_MEDAL;
}

// Without peers this needs the running scenario state and, unlike the medal, does not fall back to
// the state block.
bool World::scenario_rival_won(std::uint32_t local_person) const {
    if (!sim) return false;
    if (multi_peer()) {
        const RosterEntry* e = entry_of(*sim, local_person);
        return e && e->flag == 1;
    }
    return sim->scenario_state && sim->scenario_state->outcome_flag != 0;
}

}  // namespace kelbo::sim
