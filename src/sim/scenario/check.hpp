#pragma once
// The rules editor's side of the rule language: checking a condition without
// a game, the message for a failed check, recompiling an edited condition and
// the effects the editor offers.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sim/scenario/rules/edit.hpp"
#include "sim/scenario/rules/effect.hpp"
#include "sim/scenario/host.hpp"

namespace kelbo::sim {

struct ConditionValid {
    friend bool operator==(const ConditionValid&, const ConditionValid&) = default;
};
struct ConditionUnknownWord {
    std::string word;
    bool first_word = false;  // it is also the text's first blank-separated word
    friend bool operator==(const ConditionUnknownWord&, const ConditionUnknownWord&) = default;
};
using ConditionCheck = std::variant<ConditionValid, ConditionUnknownWord, EvalCode>;

// Valid for a blank text or one that tokenizes and evaluates against the
// null host with company, player and territory 1.
ConditionCheck scenario_condition_check(std::string_view text);

// The editor's message for a failed check.
std::string scenario_validate(const EvalError& error);

// Checks the text; when valid, the rule takes it with its tokens and scope
// flags, otherwise the rule is left as it was.
ConditionCheck rule_compile(RuleDef& rule, std::string_view text);

struct EffectChoiceRow {
    std::uint64_t effect = 0;  // the effect id
    std::int8_t lowest = 0;
    std::int8_t highest = 0;
    bool instant = false;
    friend bool operator==(const EffectChoiceRow&, const EffectChoiceRow&) = default;
};

// The effects of "Add effect...": the first 350 rows that are selectable
// (exactly 1) and available.
std::vector<EffectChoiceRow> effect_choice_rows(std::span<const EffectDescriptor> table);

}  // namespace kelbo::sim
