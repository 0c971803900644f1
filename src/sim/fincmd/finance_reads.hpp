#pragma once
// Read-only figures of one company that the financial commands and their
// quotes share: standard stock issue and buy-back sizes, the dividend
// limit, a year's result, the credit rating, and the game minute of a date.
// An absent company gives the neutral value each names.

#include <cstdint>

namespace kelbo::sim {

struct Sim;

// (shares / 20000) x 1000, but 1000 below 2 x 1000; 1000 for an absent company.
std::int32_t stock_issue_size(const Sim& sim, std::int32_t company);
// The buy-back the company can afford, at most the shares no one holds; 0
// for an absent company.
std::int32_t buyback_size(const Sim& sim, std::int32_t minute, std::int32_t company);
double company_dividend_limit(const Sim& sim, std::int32_t minute, std::int32_t company);
// The sum of the ledger categories of a year: the current one, one of the
// ten before it, or 9001 for the totals since founding; 0 for any other.
double company_year_result(const Sim& sim, std::int32_t company, std::int32_t minute,
                           std::int32_t year);
std::int64_t company_credit_rating(const Sim& sim, std::int32_t minute, std::int32_t company);
// The game minute of a calendar date (month 1..12, day 1..28).
std::int32_t minutes_from_date(std::int32_t year, std::int32_t month, std::int32_t day,
                               std::int32_t hour, std::int32_t minute);
// The share price quoted for a trade of `delta` shares; stores nothing.
std::int32_t company_price_quote(const Sim& sim, std::int32_t minute, std::int32_t company,
                                 std::int32_t delta);

}  // namespace kelbo::sim
