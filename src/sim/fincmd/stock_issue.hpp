#pragma once
// A company's stock issue and buy-back: the shares change, the price moves
// with the trade's pressure, and the fee is booked as an expense.

#include <cstdint>

namespace kelbo::sim {

struct Sim;

struct StockIssueResult {
    bool done = false;
    std::int32_t price = 0;
    friend bool operator==(const StockIssueResult&, const StockIssueResult&) = default;
};

// The fees: 5 percent of the proceeds, 3 percent (as f32) of the cost.
inline constexpr double ISSUE_FEE = 0.05;
inline constexpr double BUYBACK_FEE = 0.029999999329447746;

// Issues n >= 1 shares; not done (nothing changed) for an absent company.
StockIssueResult stock_issue(Sim& sim, std::int32_t minute, std::int32_t company, std::int32_t n);
// Buys back m >= 0 shares; not done for an absent company.
StockIssueResult stock_buyback(Sim& sim, std::int32_t minute, std::int32_t company, std::int32_t m);

}  // namespace kelbo::sim
