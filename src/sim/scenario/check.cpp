/*
 * Judges a condition's text by running it: the text is tokenized, then evaluated against a host
 * that answers without a game, and only whether that succeeds counts, not the value. Compiling a
 * rule does this first and hands over the tokens only on success. A failure goes back as a code or
 * an unknown word, which a separate step turns into a sentence for the editor. The white-space
 * helpers decide which text is blank and what its first word is.
 */
#include "sim/scenario/check.hpp"

#include <fmt/format.h>

#include "sim/scenario/eval.hpp"

namespace kelbo::sim {

namespace {

bool is_ascii_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// White space as Unicode defines it, in UTF-8: the ASCII blanks, U+0085,
// U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
// Gives the length of the space at `i`, 0 when there is none.
std::size_t unicode_space_len(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) {
        return k < s.size() ? static_cast<std::uint8_t>(s[k]) : std::uint8_t{0};
    };
    if (is_ascii_blank(s[i]) || b(i) == 0x1C || b(i) == 0x1D || b(i) == 0x1E || b(i) == 0x1F)
        return 1;
    if (b(i) == 0xC2 && (b(i + 1) == 0x85 || b(i + 1) == 0xA0)) return 2;
    if (b(i) == 0xE1 && b(i + 1) == 0x9A && b(i + 2) == 0x80) return 3;
    // The range test also lets third bytes below 0x80 in, and the return sorts them out: 0xE2 0x80
    // 0x8A has length 3, while text cut off after 0x80 reads a third byte of 0 and gives 0.
    if (b(i) == 0xE2 && b(i + 1) == 0x80 &&
        (b(i + 2) <= 0x8A || b(i + 2) == 0xA8 || b(i + 2) == 0xA9 || b(i + 2) == 0xAF))
        return b(i + 2) >= 0x80 ? 3 : 0;
    if (b(i) == 0xE2 && b(i + 1) == 0x81 && b(i + 2) == 0x9F) return 3;
    if (b(i) == 0xE3 && b(i + 1) == 0x80 && b(i + 2) == 0x80) return 3;
    return 0;
}

// The text's first word split at Unicode white space.
std::string_view first_word(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t n = unicode_space_len(s, i);
        if (n == 0) break;
        i += n;
    }
    std::size_t j = i;
    // Stepping by single bytes is enough, since in valid UTF-8 a continuation byte never equals
    // the lead byte of a space.
    while (j < s.size() && unicode_space_len(s, j) == 0)
        ++j;
    return s.substr(i, j - i);
}

bool is_blank(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = unicode_space_len(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

}  // namespace

ConditionCheck scenario_condition_check(std::string_view text) {
    // Blank text must be accepted here, as the evaluator refuses an empty list with EVAL_LEFTOVER.
    if (is_blank(text)) return ConditionValid{};
    auto tokens = scenario_tokenize(text);
    if (!tokens) {
        const auto* unknown = std::get_if<UnknownWord>(&tokens.error());
        if (!unknown) return EvalCode{EVAL_TOO_DEEP};
        ConditionUnknownWord u{unknown->word, false};
        u.first_word = first_word(text) == u.word;
        return u;
    }
    NullScenarioHost host;
    std::uint32_t rng = 1;
    std::int32_t last_loads = 0;
    // The generator word and the loads value are locals, so a check moves no game state. The null
    // host answers 0 for functions, yet 6 divided by one still succeeds: the evaluator gives 6 for
    // a zero divisor.
    EvalContext context{host, rng, last_loads, 1, 1, 1, false};
    auto v = scenario_eval(context, tokens->ids, tokens->values);
    if (!v) return v.error();
    return ConditionValid{};
}

std::string scenario_validate(const EvalError& error) {
    if (const auto* u = std::get_if<UnknownWord>(&error)) return "Unknown word: " + u->word;
    // Codes without a sentence below reach the default, so EVAL_TOO_DEEP reads "Error 3002".
    const std::int32_t code = std::get<EvalCode>(error).code;
    switch (code) {
        case EVAL_CLASS_FORM:
            return "Class parameter must read Function(IsHighestInClass)";
        case EVAL_UNMATCHED_CLOSE:
            return "Unmatched )";
        case EVAL_UNMATCHED_OPEN:
            return "Unmatched (";
        case EVAL_MISSING_OPERAND:
            return "An operator is missing an operand";
        case EVAL_EMPTY_PARENS:
            return "Empty parentheses";
        case EVAL_CLASS_NO_SCOPE:
            return "This function has no company, player or territory to rank";
        case EVAL_NEEDS_NUMBER:
            return "A function needs a number in parentheses: Name(n)";
        case EVAL_NO_PARAMETER:
            return "This function takes no parameter";
        case EVAL_LEFTOVER:
            return "Leftover words: join conditions with AND / OR";
        case EVAL_NOTHING_TO_RANK:
            return "Nothing to rank against here";
        default:
            return fmt::format("Error {}", code);
    }
}

ConditionCheck rule_compile(RuleDef& rule, std::string_view text) {
    ConditionCheck check = scenario_condition_check(text);
    if (!std::holds_alternative<ConditionValid>(check)) return check;
    // A blank text tokenizes to empty lists.
    auto tokens = scenario_tokenize(text);
    rule.set_condition(text, tokens ? std::move(*tokens) : TokenLists{});
    return check;
}

std::vector<EffectChoiceRow> effect_choice_rows(std::span<const EffectDescriptor> table) {
    std::vector<EffectChoiceRow> out;
    // The row index is the effect id, so skipped rows leave gaps: if only rows 0 and 2 qualify,
    // the result holds ids 0 and 2.
    for (std::size_t id = 0; id < table.size() && id < EFFECT_COUNT; ++id) {
        const EffectDescriptor& d = table[id];
        if (d.selectable == 1 && d.available != 0)
            out.push_back({id, d.lowest, d.highest, d.instant});
    }
    return out;
}

}  // namespace kelbo::sim
