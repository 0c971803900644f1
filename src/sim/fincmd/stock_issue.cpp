#include "sim/fincmd/stock_issue.hpp"

#include "sim/core/records.hpp"
#include "sim/finance/company_finance.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/tick/clock.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

// Trades `count` shares against the market: a positive count is bought by
// the company, a negative one sold to it. Returns the price, or none for
// an absent company.
std::optional<std::int32_t> company_trade(Sim& sim, std::int32_t minute, std::int32_t company,
                                          std::int32_t count, double fee_rate) {
    auto rec = find_record_mut<CompanyRecord>(sim.map, company);
    if (!rec) return std::nullopt;
    auto view = CompanyFinance::load(rec->bytes());
    if (!view) return std::nullopt;
    const FinanceEnv env = FinanceEnv::for_company(sim, minute, company);
    // The market sees 70 percent of the shares as pressure.
    const auto delta = static_cast<std::int32_t>(0.7 * count);
    const auto price =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(view->share_price(env, delta, true)));
    // The company receives (issue) or pays (buy-back) the shares' value.
    const double value = -static_cast<double>(count) * price;
    const double fee = -fee_rate * (value < 0 ? -value : value);
    view->ledger_year[CAT_FEES] += fee;
    view->ledger_total[CAT_FEES] += fee;
    view->value_time = 0;
    view->shares -= count;
    view->balance[0] += fee + value;
    view->balance[7] -= fee + value;
    view->store(rec->bytes());
    return price;
}

}  // namespace

StockIssueResult stock_issue(Sim& sim, std::int32_t minute, std::int32_t company, std::int32_t n) {
    const auto price = company_trade(sim, minute, company, -n, ISSUE_FEE);
    if (!price) return {};
    auto rec = find_record_mut<CompanyRecord>(sim.map, company);
    const GameDate d = minutes_to_date(minute);
    rec->set(CompanyRecord::issue_year, d.year);
    rec->set(CompanyRecord::issue_month, d.month);
    rec->set(CompanyRecord::issue_day, d.day);
    rec->set(CompanyRecord::issue_hour, d.hour);
    rec->set(CompanyRecord::issue_minute, d.minute);
    return {true, *price};
}

StockIssueResult stock_buyback(Sim& sim, std::int32_t minute, std::int32_t company,
                               std::int32_t m) {
    const auto price = company_trade(sim, minute, company, m, BUYBACK_FEE);
    if (!price) return {};
    return {true, *price};
}

}  // namespace kelbo::sim
