#pragma once
// The computer company's finances: refinancing, forced borrowing, repayment,
// buy-back, bankruptcy and the dividend of the year.

#include <cstdint>

#include "sim/build/context.hpp"

namespace kelbo::sim {

// The shares outstanding less those that existing persons hold.
std::int32_t company_public_shares(const OpContext& ctx, std::int32_t company, std::int32_t shares);

void company_ai_finance(OpContext& ctx, std::int32_t company);

}  // namespace kelbo::sim
