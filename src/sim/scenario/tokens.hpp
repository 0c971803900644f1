#pragma once
// The vocabulary of scenario conditions: one fixed row per token id. Stored
// rules refer to tokens by id, so every row keeps its number for good.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kelbo::sim {

enum class TokenKind : std::uint32_t {
    Value = 0,
    Comparison = 1,
    Open = 2,
    Close = 3,
    Binary = 4,
    ClassOperator = 5,
};

struct ScenarioToken {
    std::string_view name;       // matched ignoring ASCII letter case
    std::string_view alternate;  // a second spelling, or empty
    TokenKind kind = TokenKind::Value;
    std::uint8_t precedence = 0;  // reduction class 0..7, lowest first
    std::uint8_t takes_number = 0;
    std::uint8_t needs_company = 0;
    std::uint8_t needs_player = 0;
    std::uint8_t needs_territory = 0;
};

inline constexpr std::size_t SCENARIO_TOKEN_COUNT = 118;
// The id of every literal number and evaluated sub-expression.
inline constexpr std::int32_t TOKEN_CONSTANT = 90;

extern const std::array<ScenarioToken, SCENARIO_TOKEN_COUNT> SCENARIO_TOKENS;

// The row of an id; none outside 0..117 (stored rules may carry any id).
const ScenarioToken* scenario_token(std::int32_t id);

// What the tokens of a condition read: the OR of the scope columns over the
// ids; ids outside the table add nothing.
struct TokenScope {
    bool company = false;
    bool player = false;
    bool territory = false;
    friend bool operator==(const TokenScope&, const TokenScope&) = default;
};
TokenScope scenario_token_scope(std::span<const std::int32_t> ids);

}  // namespace kelbo::sim
