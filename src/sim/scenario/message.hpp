#pragma once
// The record a scenario's message effect shows; a choice (kind 2) waits for
// the player's answer.

#include <cstdint>
#include <string>

namespace kelbo::sim {

inline constexpr std::uint8_t MESSAGE_KIND_CHOICE = 2;

struct ScenarioMessage {
    std::string text;
    std::string text2;
    std::string text3;
    std::uint64_t value = 0;
    std::uint32_t value2 = 0;
    std::uint8_t kind = 0;
    std::uint8_t extra = 0;
    friend bool operator==(const ScenarioMessage&, const ScenarioMessage&) = default;
};

}  // namespace kelbo::sim
