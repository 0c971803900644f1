#pragma once
// The construction command runner (Sim::run_build_command, declared with the
// Sim): field checks, cost and permission check, dispatch, and the triggers
// the command raised. BuildCommand::apply is the dispatcher.

#include <cstdint>
#include <optional>

#include "sim/world/world.hpp"

namespace kelbo::sim {

// Result words: failed in bit 0, code in bits 8..15, value in bits 32..63.
inline constexpr std::uint8_t CODE_TRACK = 0x08;
inline constexpr std::uint8_t CODE_PLACEMENT = 0x09;
inline constexpr std::uint8_t CODE_CANNOT_GROW = 0x0A;
inline constexpr std::uint8_t CODE_NO_SUCH_OBJECT = 0x0B;
inline constexpr std::uint8_t CODE_PURCHASE_FAILED = 0x0C;
inline constexpr std::uint8_t CODE_NOT_ENOUGH_MONEY = 0x0D;
inline constexpr std::uint8_t CODE_BAD_NAME = 0x10;

constexpr std::uint64_t build_result(bool failed, std::uint8_t code, std::uint32_t value) {
    return (failed ? 1u : 0u) | (std::uint64_t{code} << 8) | (std::uint64_t{value} << 32);
}
constexpr std::uint64_t build_refused(std::uint8_t code) {
    return build_result(true, code, 0);
}

// The checks of the command's own fields against the Sim, made before
// anything else reads them; the refusal word, or none.
std::optional<std::uint64_t> build_field_check(const Sim& sim, const BuildCommand& command);

// The company a command acts for: its company field, the owner of its
// train or station; none for a command that names no existing one.
std::optional<std::int32_t> build_command_company(const Sim& sim, const BuildCommand& command);

}  // namespace kelbo::sim
