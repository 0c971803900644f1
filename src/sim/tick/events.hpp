#pragma once
// The rule run of the scenario engine for one trigger kind.

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/tick/trigger.hpp"

namespace kelbo::sim {

// What one run of the rule engine works with besides its state.
struct ScenarioContext {
    ScenarioState state;
    Sim& sim;
    World& world;  // choice answers and the CRT-style generator
    std::int32_t minute;
    bool session;  // a network session of two or more peers runs
};

// Evaluates every rule of `kind`, applies the effects of those that fire,
// sets their done flags and may append rules; hands the state back, or none.
std::optional<ScenarioState> scenario_apply_effects(std::uint8_t kind, ScenarioContext context,
                                                    std::uint32_t& seed_word);

}  // namespace kelbo::sim
