/*
 * Answers a scenario condition's questions about company finances through the finance code, with a
 * share price or industry profit of 0 where the company cannot be read.
 */
#include "sim/scenario/finance_reads.hpp"

#include <cstddef>

#include "sim/core/pool.hpp"
#include "sim/finance/company_finance.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/modifiers.hpp"
#include "sim/finance/rosters.hpp"
#include "sim/fincmd/finance_reads.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

float scenario_modifier_factor(const Sim& sim, std::uint32_t category, std::uint32_t company) {
    return modifier_factor(sim, category, static_cast<std::int32_t>(company));
}

double scenario_share_price(const Sim& sim, std::int32_t now, std::uint32_t company) {
    const auto id = static_cast<std::int32_t>(company);
    // The limit is tested first because a larger number turns negative as a signed id: 0x80000000
    // becomes -2147483648, and the pool is then not asked.
    if (company > 0x7FFFFFFFu || !company_is_active(sim.map.pool(CompanyRecord::pool), id))
        return 0.0;
    return company_price_quote(sim, now, id, 0);
}

double scenario_industry_profits_last_year(const Sim& sim, std::uint32_t company) {
    const formats::Bytes* rec = pool_get(sim.map.pool(CompanyRecord::pool), company);
    if (!rec) return 0.0;
    const auto view = CompanyFinance::load(*rec);
    // The first past row of the ledger is last year's.
    return view ? view->ledger_past[0][CAT_INDUSTRY_PROFITS] : 0.0;
}

}  // namespace kelbo::sim
