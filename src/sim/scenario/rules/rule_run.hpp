#pragma once
// The scenario rule run: at a trigger every rule of that kind is tested for
// each player, company and territory it asks for; a rule that passes shows
// its filled message, applies one of its effect tables, may end the game and
// schedules the undoing of its temporary effects.

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/scenario/rules/edit.hpp"
#include "sim/scenario/rules/effect.hpp"
#include "sim/scenario/placeholders.hpp"
#include "sim/tick/events.hpp"

namespace kelbo::sim {

// Runs the rules of the trigger kind over the context's state and hands the
// state back; `seed_word` is the game generator word.
std::optional<ScenarioState> scenario_rules_run(std::uint8_t trigger, ScenarioContext context,
                                                std::uint32_t& seed_word);

// The rule that undoes table `table` of `fired` for the scope `effect_months`
// after `minute`: due as a scheduled start-of-month rule, its table 0 the
// negated codes of the non-instant effects. Code -128 negates to +127: its
// 8-bit negation would be -128 again and apply the change twice.
RuleDef reversal_rule(const RuleDef& fired, std::size_t table, const PlaceholderScope& scope,
                      std::int32_t minute, const std::vector<EffectDescriptor>& descriptors);

// The reversal of one amount code.
std::int8_t reversed_code(std::int8_t code);

}  // namespace kelbo::sim
