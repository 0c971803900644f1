#pragma once
// A company's overview page (chairman, manager, main figures and operating
// statistics) and the companies table.

#include <cstdint>

#include "game/info/documents.hpp"
#include "game/info/info_ctx.hpp"

namespace kelbo::game {

InfoPage info_company_overview(const InfoCtx& ctx, std::uint32_t company);

// The active companies (every company on the older layout), in list order.
InfoTable info_companies(const InfoCtx& ctx);

}  // namespace kelbo::game
