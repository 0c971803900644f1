#pragma once
// The text form of commands. It is the input of the running command hash
// and so part of the network protocol: the strings must not change.

#include <cstdint>
#include <string>

#include "formats/map/map.hpp"
#include "sim/world/command.hpp"

namespace kelbo::sim {

std::string command_text(const WorldCommand& command);
std::string command_text(const BuildCommand& command);
std::string command_text(const FinanceCommand& command);
std::string ruleset_text(const Ruleset& ruleset);
// The text of a map parse error where it crosses this interface, by the same
// rules: Truncated { len: 9, what: "the header" }, BadMagic(4779),
// BadSize { width: 0, height: 5 }.
std::string map_error_text(const formats::MapError& error);

// Continues a session's command hash with the clock (four little-endian
// bytes) and then the command's text.
std::uint64_t command_hash_continue(std::uint64_t hash, std::int32_t clock,
                                    const WorldCommand& command);

}  // namespace kelbo::sim
