#pragma once
// A company's figures as the company pages and the ticker show them: its
// decoded finances and, on the full layout, the share price, raw credit
// rating and book value per share in the pages' fixed finance environment.

#include <cstdint>

#include "formats/bytes.hpp"
#include "game/info/info_ctx.hpp"
#include "sim/finance/company_finance.hpp"

namespace kelbo::game {

struct CompanyFinanceView {
    sim::CompanyFinance finance;
    std::uint32_t priced = 0;  // 1: the three figures below were computed
    std::int32_t share_price = 0;
    double raw_credit_rating = 0;
    double book_value_per_share = 0;
};

// A short record reads zeros past its end; the finance view's value time is
// left 0 so the pages never trust a cached value.
CompanyFinanceView company_finance_view(const InfoCtx& ctx, formats::ByteView company);

// The finance environment of the information pages: economy state 2, cost
// factor 1, base interest 0.07 and price factor 100 at the context's date,
// whatever the live economy is.
sim::FinanceEnv info_finance_env(const InfoCtx& ctx);

}  // namespace kelbo::game
