#pragma once
// What a fired scenario rule does: one of its two effect tables applied to
// the scope it fired for (cash, economy, rights, assets, variables, cost
// modifiers, the outcome, a flood), and its message posted.

#include <cstdint>

#include "sim/scenario/rules/edit.hpp"
#include "sim/scenario/rules/message.hpp"
#include "sim/scenario/placeholders.hpp"
#include "sim/tick/events.hpp"

namespace kelbo::sim {

// One rule run: its context (state, Sim, World, minute, session flag) and
// the game generator word it draws from.
struct RuleRun {
    ScenarioContext& context;
    std::uint32_t& seed_word;
};

using RuleScope = PlaceholderScope;

// The code that stands for the rule's test value in the effects that say so.
inline constexpr std::int8_t AMOUNT_TEST_VALUE = -100;

// The money amount of an amount code: 1..10 thousands, then steps of 10,000,
// 100,000 and 1,000,000 (11 gives 20,000; -128 gives -29,000,000).
std::int64_t effect_amount(std::int8_t code);

// The effect ids of the outcome: 1..3 the medals, 4 defeat.
inline constexpr std::size_t EFFECT_OUTCOME_FIRST = 1;
inline constexpr std::size_t EFFECT_OUTCOME_LAST = 4;
// Whether the table holds an outcome effect.
bool table_has_outcome(const EffectTable& table);

// Applies every non-zero entry in id order; whether a cost modifier was
// applied (a table that is not permanent then needs a reversal rule). An
// entry whose scope id is 0 or names no record does nothing.
bool scenario_apply_table(RuleRun& run, const EffectTable& table, const RuleScope& scope);

// Posts the message: into the open message log (its first text only), or as
// a notice; the answer of a choice (0 or 1), else 0.
std::uint64_t scenario_message(RuleRun& run, const ScenarioMessage& message);

// Notice kind 0: a scenario message (`RuleMessageNotice`): the message kind,
// the trigger, the player, company and territory, the entry of
// `Sim::scenario_messages` (NOTICE_MESSAGE_INLINE when the texts are in the
// notice) and the three texts, each ended by a NUL.
inline constexpr std::uint8_t NOTICE_SCENARIO_MESSAGE = 0;
inline constexpr std::uint32_t NOTICE_MESSAGE_INLINE = 0xFFFFFFFF;

}  // namespace kelbo::sim
