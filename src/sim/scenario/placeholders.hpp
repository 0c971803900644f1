#pragma once
// The placeholder words of scenario rule texts ("(PLAYER)", "(TRIGGER)" ...)
// and the two fillers: one with the scope a rule fires for, one with what a
// rule stores itself for the rules list of the interface.
//
// Filling is plain substitution: names and numbers are inserted as data and
// never read as a format, so a company named "%s%n{}" shows as written.

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/map/map.hpp"
#include "sim/scenario/rules/edit.hpp"

namespace kelbo::sim {

struct Sim;

// What a firing fills the words with: the scope's ids (0 = none) and the
// rule's test value.
struct PlaceholderScope {
    std::int32_t player = 0;
    std::int32_t company = 0;
    std::int32_t territory = 0;
    std::int32_t value = 0;
};

// The text with the ten words replaced, in their fixed order, each step on
// the result of the one before (a name holding a later word has that word
// replaced too); `carried` is the carried value of the rule run.
std::string scenario_fill_placeholders(const Sim& sim, std::string_view text,
                                       const PlaceholderScope& scope, std::int32_t carried);

// The same for the interface with the rule's stored player, company,
// territory filter and trigger number (see rule_placeholder_scope).
std::string rule_text_fill_placeholders(const formats::Map& map, const RuleDef& rule,
                                        std::string_view text);

// Every occurrence of `word`, left to right without overlaps, replaced.
std::string replace_every(std::string_view text, std::string_view word, std::string_view with);

}  // namespace kelbo::sim
