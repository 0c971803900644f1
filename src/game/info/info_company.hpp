#pragma once
// A company's overview page (chairman, manager, main figures and operating
// statistics) and the companies table.

#include <cstdint>

#include "game/info/documents.hpp"
#include "game/info/info_ctx.hpp"

namespace kelbo::game {

// The classic manager table: manager i's yearly salary at 17 bytes a manager.
inline constexpr std::uint32_t MANAGER_SALARY_TABLE = 0x54FDAD;
inline constexpr std::uint32_t MANAGER_ENTRY = 17;
inline constexpr std::uint32_t MANAGER_COUNT = 40;

InfoPage info_company_overview(const InfoCtx& ctx, std::uint32_t company);

// The active companies (every company on the older layout), in list order.
InfoTable info_companies(const InfoCtx& ctx);

}  // namespace kelbo::game
