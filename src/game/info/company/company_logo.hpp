#pragma once
// The logo picture of a company.

#include <cstdint>

#include "game/info/info_ctx.hpp"

namespace kelbo::game {

inline constexpr std::uint8_t COMPANY_LOGO_LAST = 40;

// The record's logo byte, at most 40; 0 without the company or its byte.
std::uint8_t company_logo_index(const InfoCtx& ctx, std::uint32_t company);

}  // namespace kelbo::game
