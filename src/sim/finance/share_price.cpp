/*
 * Prices a company's shares by loading its record into a finance view, asking the view for a
 * price, and then writing the view back or dropping it. The public pricing calls share one routine
 * and differ in the delta, the storing and whether the company must be active. A change of the
 * economy state writes the interest and the state first, so the refresh of the roster companies
 * runs with both in place.
 */
#include "sim/finance/share_price.hpp"

#include <algorithm>
#include <optional>

#include "sim/core/records.hpp"
#include "sim/finance/company_finance.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/rosters.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

// Whether the view goes back into the record after pricing. This is separate from commit, which is
// handed to the pricing itself: a move with commit false still stores the view.
enum class Keep : std::uint8_t { Drop, Store };

// Prices the company's view with the delta; a company without a record (or
// with one too short for the view) prices to 0.
std::int32_t price_with(Sim& sim, std::int32_t minute, std::int32_t company, std::int32_t delta,
                        bool commit, Keep keep, bool need_active) {
    if (company < 1) return 0;
    formats::Bytes* rec =
        pool_get_mut(sim.map.pool(CompanyRecord::pool), static_cast<std::uint64_t>(company));
    if (!rec) return 0;
    if (need_active && !company_is_active(sim.map.pool(CompanyRecord::pool), company)) return 0;
    auto view = CompanyFinance::load(*rec);
    if (!view) return 0;
    const FinanceEnv env = FinanceEnv::for_company(sim, minute, company);
    const std::int64_t price = view->share_price(env, delta, commit);
    if (keep == Keep::Store) view->store(*rec);
    // Keeps the low 32 bits of the price, so a value out of range wraps and is not clamped.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(price));
}

}  // namespace

std::int32_t company_share_price_quote(Sim& sim, std::int32_t minute, std::int32_t company,
                                       std::int32_t delta) {
    return price_with(sim, minute, company, delta, false, Keep::Drop, false);
}

std::int32_t company_share_price_move(Sim& sim, std::int32_t minute, std::int32_t company,
                                      std::int32_t delta, bool commit) {
    return price_with(sim, minute, company, delta, commit, Keep::Store, false);
}

std::int32_t company_share_price_refresh(Sim& sim, std::int32_t minute, std::int32_t company,
                                         bool commit) {
    return price_with(sim, minute, company, 0, commit, Keep::Store, true);
}

void set_economy_state(Sim& sim, std::int32_t minute, std::int32_t state) {
    auto block = state_block(sim.map);
    if (state == block.get(formats::StateBlock::economy_state)) return;
    // State 0 gives 0.09, state 2 gives 0.07 and state 4 gives 0.05. The clamp holds for the
    // interest alone: state 7 also gives 0.05 but is stored as 7.
    block.set(formats::StateBlock::base_interest,
              static_cast<float>(std::clamp(state, 0, 4) * -0.01 + 0.09));
    block.set(formats::StateBlock::economy_state, state);
    for (const std::uint64_t id : company_roster(sim))
        company_share_price_refresh(sim, minute, static_cast<std::int32_t>(id), true);
}

}  // namespace kelbo::sim
