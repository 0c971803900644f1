#pragma once
// Founding a company for a person.

#include <cstdint>

#include "sim/command.hpp"

namespace kelbo::sim {

// 0 when founded, else (refusal code << 8) | 1. Counts `company_found`.
std::uint64_t company_found(Sim& sim, World& world, const FoundCompany& request);

}  // namespace kelbo::sim
