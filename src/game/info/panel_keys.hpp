#pragma once
// The keys of the company panels that the company keys step through: the
// kind in the low byte, the view in the second and the company id in the
// upper 32 bits.

#include <cstdint>

namespace kelbo::game {

std::uint64_t company_finance_key(std::uint32_t company);
std::uint64_t company_overview_key(std::uint32_t company);

}  // namespace kelbo::game
