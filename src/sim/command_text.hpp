#pragma once
// The text form of commands. It is the input of the running command hash
// and so part of the network protocol: the strings must not change.

#include <cstdint>
#include <string>

#include "sim/command.hpp"

namespace kelbo::sim {

std::string command_text(const WorldCommand& command);
std::string command_text(const BuildCommand& command);
std::string command_text(const FinanceCommand& command);
std::string ruleset_text(const Ruleset& ruleset);
std::string found_company_text(const FoundCompany& company);

// Continues a session's command hash with the clock (four little-endian
// bytes) and then the command's text.
std::uint64_t command_hash_continue(std::uint64_t hash, std::int32_t clock,
                                    const WorldCommand& command);

}  // namespace kelbo::sim
