#pragma once
// What the scenario rule run works with for one trigger kind.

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

}  // namespace kelbo::sim
