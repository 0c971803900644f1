#pragma once
// What a scenario condition reads of the game, and the context of one
// evaluation. The rule run evaluates through the simulation's host
// (sim_host.hpp); the rules editor checks conditions through the null host,
// which answers without a game.

#include <cstdint>
#include <variant>
#include <vector>

#include "sim/scenario/tokenize.hpp"

namespace kelbo::sim {

// The number of the classic text that names why a condition failed.
struct EvalCode {
    std::int32_t code = 0;
    friend bool operator==(const EvalCode&, const EvalCode&) = default;
};

// A failed condition: a word that is neither a token nor a number, or a code.
using EvalError = std::variant<UnknownWord, EvalCode>;

// The codes of the evaluator.
inline constexpr std::int32_t EVAL_CLASS_FORM = 124;
inline constexpr std::int32_t EVAL_UNMATCHED_CLOSE = 125;
inline constexpr std::int32_t EVAL_UNMATCHED_OPEN = 126;
inline constexpr std::int32_t EVAL_MISSING_OPERAND = 127;
inline constexpr std::int32_t EVAL_EMPTY_PARENS = 128;
inline constexpr std::int32_t EVAL_CLASS_NO_SCOPE = 129;
inline constexpr std::int32_t EVAL_NEEDS_NUMBER = 2200;
inline constexpr std::int32_t EVAL_NO_PARAMETER = 2201;
inline constexpr std::int32_t EVAL_LEFTOVER = 2202;
inline constexpr std::int32_t EVAL_NOTHING_TO_RANK = 2859;
// Stored rules come from files: a token id outside the table or token lists
// of unequal length, and parentheses nested deeper than
// EVAL_MAX_NESTING, are refused with these codes of our own.
inline constexpr std::int32_t EVAL_BAD_TOKENS = 3001;
inline constexpr std::int32_t EVAL_TOO_DEEP = 3002;
inline constexpr int EVAL_MAX_NESTING = static_cast<int>(CONDITION_MAX_NESTING);

// The ruleset fix that makes a division by zero give 1.
inline constexpr std::uint64_t FIX_SCENARIO_DIV_BY_ZERO = 0x20;

// Where a condition's values come from, in the classic slot order.
class ScenarioHost {
  public:
    virtual ~ScenarioHost() = default;
    // The value of a value token for the parameter and the subjects.
    virtual std::int64_t value(std::int32_t token, std::int32_t parameter, std::uint32_t company,
                               std::int32_t player, std::int32_t territory) = 0;
    virtual std::int32_t rng_range(std::int32_t lo, std::int32_t hi) = 0;
    // 1..10000, advancing `state` (or the host's own second generator).
    virtual std::int32_t random_1_to_10000(std::uint32_t& state, bool use_crt) = 0;
    virtual std::uint64_t fix_bits() const = 0;
    // Company, person and territory ids in pool order.
    virtual std::vector<std::int32_t> pool_ids_a() const = 0;
    virtual std::vector<std::int32_t> pool_ids_b() const = 0;
    virtual std::vector<std::int32_t> pool_ids_c() const = 0;
};

// The host of the editor's checks: every value 0, every draw its lowest
// result, no fixes, and the subjects 1 and 2 of every kind.
class NullScenarioHost final : public ScenarioHost {
  public:
    std::int64_t value(std::int32_t, std::int32_t, std::uint32_t, std::int32_t,
                       std::int32_t) override {
        return 0;
    }
    std::int32_t rng_range(std::int32_t lo, std::int32_t) override { return lo; }
    std::int32_t random_1_to_10000(std::uint32_t&, bool) override { return 1; }
    std::uint64_t fix_bits() const override { return 0; }
    std::vector<std::int32_t> pool_ids_a() const override { return {1, 2}; }
    std::vector<std::int32_t> pool_ids_b() const override { return {1, 2}; }
    std::vector<std::int32_t> pool_ids_c() const override { return {1, 2}; }
};

// One evaluation: the host, the game generator word that "Random1To10000"
// advances, where territory-loads values are reported, and the subjects.
struct EvalContext {
    ScenarioHost& host;
    std::uint32_t& rng_state;
    std::int32_t& last_loads;
    std::uint32_t company = 0;
    std::int32_t player = 0;
    std::int32_t territory = 0;
    bool use_crt = false;
};

}  // namespace kelbo::sim
