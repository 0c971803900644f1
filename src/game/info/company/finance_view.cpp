/*
 * Decodes a company record and prices it for display under fixed economic settings. The work is
 * done on copies, so neither the map nor the stored record changes.
 */
#include "game/info/company/finance_view.hpp"

#include <algorithm>

#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"

namespace kelbo::game {

sim::FinanceEnv info_finance_env(const InfoCtx& ctx) {
    sim::FinanceEnv env;
    env.tables = sim::FinanceTable::from_tables(&ctx.data);
    env.economy_state = 2;
    env.cost_factor = 1.0;
    env.year = ctx.year;
    env.month = ctx.month;
    env.day = ctx.day;
    env.time = ctx.minutes;
    env.base_interest = 0.07f;
    env.share_price_factor = 100.0f;
    env.interest_percent = 0;
    env.rating_points = 0;
    return env;
}

CompanyFinanceView company_finance_view(const InfoCtx& ctx, formats::ByteView company) {
    using C = sim::CompanyRecord;
    // A zero-padded copy, so a short record reads zeros instead of failing.
    formats::Bytes padded(std::max(company.size(), C::size), 0);
    std::copy(company.begin(), company.end(), padded.begin());
    formats::RecordFaults faults;
    // Has to happen before the load below, which takes the time from these bytes.
    formats::RecordSpan<C>(padded, faults).set(C::value_time, 0);
    CompanyFinanceView view;
    // The result is used unchecked; the padding above makes sure that at least a full record's
    // length is passed in.
    view.finance = *sim::CompanyFinance::load(padded);
    // Without a share there is nothing to divide a value by, so the three figures stay 0 and
    // `priced` stays 0.
    if (ctx.sim.map.version >= formats::MAP_VERSION_2348 && view.finance.shares >= 1) {
        const sim::FinanceEnv env = info_finance_env(ctx);
        // Pricing runs on a copy so that it cannot alter the finances handed back. The cast then
        // drops the fraction: 41.9 becomes 41.
        sim::CompanyFinance priced = view.finance;
        view.share_price = static_cast<std::int32_t>(priced.share_price(env, 0, false));
        view.raw_credit_rating = view.finance.credit_rating(env, 0).rating;
        view.book_value_per_share = view.finance.per_share_value(env, 1);
        view.priced = 1;
    }
    return view;
}

}  // namespace kelbo::game
