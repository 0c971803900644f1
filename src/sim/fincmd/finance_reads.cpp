/*
 * Works out single figures of one company from its stored record. The sizes come from record
 * fields, while the dividend limit, year result and credit rating first load a whole
 * CompanyFinance through view_of, which is empty both for an absent company and for a record that
 * does not load. The command checks compare these figures with what a command asks for.
 */
#include "sim/fincmd/finance_reads.hpp"

#include <cmath>

#include "sim/core/records.hpp"
#include "sim/finance/company_finance.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/share_price.hpp"
#include "sim/finance/trade.hpp"
#include "sim/tick/clock.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

const std::int32_t YEAR_TOTALS = 9001;

std::optional<CompanyFinance> view_of(const Sim& sim, std::int32_t company) {
    const auto rec = find_record<CompanyRecord>(sim.map, company);
    if (!rec) return std::nullopt;
    auto view = CompanyFinance::load(rec->bytes());
    if (!view) return std::nullopt;
    return *view;
}

}  // namespace

std::int32_t company_price_quote(const Sim& sim, std::int32_t minute, std::int32_t company,
                                 std::int32_t delta) {
    // The quote neither commits nor stores (its view is dropped), so the Sim
    // it reads stays as it was.
    return company_share_price_quote(const_cast<Sim&>(sim), minute, company, delta);
}

// 130000 shares hold 6 blocks and give 6 lots. Under 20000 shares there are 0 blocks, and without
// the lower bound the size would be 0.
std::int32_t stock_issue_size(const Sim& sim, std::int32_t company) {
    const auto rec = find_record<CompanyRecord>(sim.map, company);
    if (!rec) return LOT;
    const std::int32_t blocks = rec->get(CompanyRecord::shares) / 20000;
    return blocks < 2 ? LOT : blocks * LOT;
}

std::int32_t buyback_size(const Sim& sim, std::int32_t minute, std::int32_t company) {
    const auto rec = find_record<CompanyRecord>(sim.map, company);
    if (!rec) return 0;
    std::int32_t base = rec->get(CompanyRecord::shares) / 20000 * LOT;
    const double price = company_price_quote(sim, minute, company, low_i32(0.7 * base));
    const double cash = rec->get(CompanyRecord::balance[0]);
    const std::int32_t affordable = low_i32(cash / (price * 1.2));
    // With 100000 shares, a quoted price of 40 and 120000 cash, base is 5000 and affordable is
    // 120000 / 48 = 2500, cut to 2000. A company too poor for one lot still gets LOT below, so
    // callers must test the cash themselves.
    if (affordable < base) base = affordable / LOT * LOT;
    const std::int32_t size = base <= LOT ? LOT : base;
    return std::min(size, company_unheld_shares(sim, company).shares);
}

double company_dividend_limit(const Sim& sim, std::int32_t minute, std::int32_t company) {
    const auto view = view_of(sim, company);
    if (!view) return 0.0;
    return view->dividend_limit(FinanceEnv::for_company(sim, minute, company));
}

double company_year_result(const Sim& sim, std::int32_t company, std::int32_t minute,
                           std::int32_t year) {
    const auto view = view_of(sim, company);
    if (!view) return 0.0;
    const std::int32_t current = minute / MINUTES_PER_YEAR;
    const LedgerRow* row = nullptr;
    if (year == current) {
        row = &view->ledger_year;
    } else if (year == YEAR_TOTALS) {
        row = &view->ledger_total;
    } else if (const std::int64_t back = static_cast<std::int64_t>(current) - year;
               back >= 1 && back <= static_cast<std::int64_t>(LEDGER_PAST_ROWS)) {
        // In 1905, year 1904 gives back = 1 and so row 0. The 64-bit subtraction keeps extreme
        // years from overflowing.
        row = &view->ledger_past[static_cast<std::size_t>(back - 1)];
    }
    if (!row) return 0.0;
    double sum = 0.0;
    for (const double v : *row)
        sum += v;
    return sum;
}

std::int64_t company_credit_rating(const Sim& sim, std::int32_t minute, std::int32_t company) {
    const auto view = view_of(sim, company);
    if (!view) return 0;
    const double rating =
        view->credit_rating(FinanceEnv::for_company(sim, minute, company), 0).rating;
    // The cast drops the fraction, so a rating of 4.9 counts as 4.
    return std::isfinite(rating) ? static_cast<std::int64_t>(rating) : 0;
}

std::int32_t minutes_from_date(std::int32_t year, std::int32_t month, std::int32_t day,
                               std::int32_t hour, std::int32_t minute) {
    // 41760 minutes are 29 days, which month 1 and day 1 add, so year 0 starts at minute 0 and
    // each year adds 483840. From year 4439 on the result wraps past 32 bits.
    const std::int64_t m =
        ((((static_cast<std::int64_t>(year) * 12 + month) * 28 + day) * 24 + hour) * 60 + minute) -
        41760;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(m));
}

}  // namespace kelbo::sim
