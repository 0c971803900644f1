#pragma once
// The record a scenario's message effect shows; a choice (kind 2) waits for
// the player's answer.

#include <cstdint>
#include <string>

namespace kelbo::sim {

inline constexpr std::uint8_t MESSAGE_KIND_DIALOG = 0;
inline constexpr std::uint8_t MESSAGE_KIND_NEWSPAPER = 1;
inline constexpr std::uint8_t MESSAGE_KIND_CHOICE = 2;

struct ScenarioMessage {
    std::string text;
    std::string text2;  // a newspaper's subtitle, or a choice's first button
    std::string text3;  // a choice's second button
    std::int32_t player = 0;
    std::int32_t company = 0;
    std::int32_t territory = 0;
    std::uint8_t kind = 0;     // MESSAGE_KIND_*
    std::uint8_t trigger = 0;  // the trigger kind of the rule that posted it
    friend bool operator==(const ScenarioMessage&, const ScenarioMessage&) = default;
};

}  // namespace kelbo::sim
