/*
 * Builds the market overview table by walking the company pool in list order, reading each
 * record's finance view and writing one row of seven cells. Companies are listed whether active or
 * not; one without a price shows dashes. Each row pushed is followed by its company id, which
 * keeps rows and row_ids in step.
 */
#include "game/info/market/info_market.hpp"

#include "game/info/company/finance_view.hpp"
#include "game/info/company/info_finance.hpp"
#include "game/info/local_player.hpp"
#include "game/info/money.hpp"
#include "game/info/record_names.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"

namespace kelbo::game {

InfoTable info_market(const InfoCtx& ctx) {
    using C = sim::CompanyRecord;
    const Lang& lang = ctx.lang;
    const formats::Map& map = ctx.sim.map;
    const bool full = map.version >= formats::MAP_VERSION_2348;
    const std::string company = lng_text(lang, 178, "Company");
    const std::string price = lng_text(lang, 43, "Price");
    const std::string shares = lng_text(lang, 280, "Shares");
    const std::string value = lng_text(lang, 45, "Share Value");
    const std::string dividend = tr(lang, "Dividend");
    const std::string book = tr(lang, "Book Value");
    const std::string rating = tr(lang, "Rating");
    // The specs only view the strings above, so those must stay alive until info_columns has
    // copied the titles. The weights add up to 11.2, which gives the company column 3.2 / 11.2,
    // about 29 percent of the width.
    const InfoColumnSpec specs[] = {
        {company, 3.2f, false}, {price, 1.1f, true}, {shares, 1.3f, true}, {value, 1.9f, true},
        {dividend, 1.3f, true}, {book, 1.4f, true},  {rating, 1.0f, true}};
    InfoTable t{lng_text(lang, 56, "Market Overview"), info_columns(specs), {}, {}};
    for (const std::uint64_t id : map.pool(C::pool).order) {
        const auto record = sim::find_record<C>(map, id);
        if (!record) continue;
        const auto company_id = static_cast<std::uint32_t>(id);
        std::string name = company_name(ctx.sim, company_id);
        const CompanyFinanceView view = company_finance_view(ctx, record->bytes());
        if (view.priced == 0) {
            t.rows.push_back({std::move(name), "-", "-", "-", "-", "-", "-"});
        } else {
            const bool human = full && is_human_person(map, record->get_or_zero(C::chairman));
            const sim::CompanyFinance& f = view.finance;
            // The share value is multiplied as doubles so that a large product cannot overflow an
            // integer: 1,000,000 shares at $5,000 come to $5,000,000,000.
            t.rows.push_back({
                name + (human ? " *" : ""),
                format_money(view.share_price),
                format_count(f.shares),
                format_money(static_cast<double>(f.shares) * static_cast<double>(view.share_price)),
                format_cents(f.dividend),
                format_money(view.book_value_per_share),
                credit_rating_name(lang, view.raw_credit_rating),
            });
        }
        t.row_ids.push_back(company_id);
    }
    return t;
}

}  // namespace kelbo::game
