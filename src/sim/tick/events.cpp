#include "sim/tick/events.hpp"

namespace kelbo::sim {

std::optional<ScenarioState> scenario_apply_effects(std::uint8_t, ScenarioContext context,
                                                    std::uint32_t&) {
    // TODO: the rule evaluator and its effects (conditions per scope,
    // messages and choices, effects of limited duration); until then no rule
    // fires and the state is handed back unchanged.
    return std::move(context.state);
}

}  // namespace kelbo::sim
