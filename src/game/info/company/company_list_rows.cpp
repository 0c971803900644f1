/*
 * Builds one row per company by walking the pool's order and looking each id up. Name, logo and
 * cash are read on every layout; profit and the human mark need the full layout and otherwise keep
 * the row's defaults. The company id is stored in the row, since skipped ids mean that a row's
 * index need not match its place in the pool.
 */
#include "game/info/company/company_list_rows.hpp"

#include "game/info/company/company_logo.hpp"
#include "game/info/company/finance_view.hpp"
#include "game/info/local_player.hpp"
#include "game/info/record_names.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"

namespace kelbo::game {

std::vector<CompanyListRow> company_list_rows(const InfoCtx& ctx) {
    using C = sim::CompanyRecord;
    const formats::Map& map = ctx.sim.map;
    const bool full = map.version >= formats::MAP_VERSION_2348;
    std::vector<CompanyListRow> rows;
    for (const std::uint64_t id : map.pool(C::pool).order) {
        const auto record = sim::find_record<C>(map, id);
        if (!record) continue;
        CompanyListRow row;
        row.company_id = static_cast<std::uint32_t>(id);
        row.name = company_name(ctx.sim, row.company_id);
        row.logo = company_logo_index(ctx, row.company_id);
        row.cash = record->get_or_zero(C::balance[C::cash_account]);
        if (full) {
            // Added in category order, as the ledger's own totals are.
            const CompanyFinanceView view = company_finance_view(ctx, record->bytes());
            // A floating-point sum depends on the order of its terms, so another order could
            // differ from the ledger's total in the last digits.
            for (const double amount : view.finance.ledger_year)
                row.profit += amount;
            row.human = is_human_person(map, record->get_or_zero(C::chairman));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace kelbo::game
