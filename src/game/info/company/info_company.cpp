/*
 * Lays out the overview page of one company and the table of all companies. Both read the raw
 * record for plain fields and company_finance_view for the ledger, balances and market figures.
 * Two conditions decide what is shown: the full map layout for most figures, and a priced view,
 * which also needs at least one share, for the share price and credit rating. A figure whose
 * condition fails appears as "-", so rows and columns keep their places.
 */
#include "game/info/company/info_company.hpp"

#include <array>

#include "game/info/company/finance_view.hpp"
#include "game/info/company/info_finance.hpp"
#include "game/info/local_player.hpp"
#include "game/info/money.hpp"
#include "game/info/record_names.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/manager.hpp"

namespace kelbo::game {
namespace {

using OvCompany = sim::CompanyRecord;

std::string salary_caption(const Lang& lang, double salary) {
    const std::array<std::string, 1> args = {format_money(salary)};
    return fill_placeholders(lng_text(lang, 113, "Salary %1/year"), args);
}

std::string overview_count_pair(std::int64_t a, std::int64_t b) {
    return format_count(a) + " / " + format_count(b);
}

// The number is unsigned, so one range test also turns away a negative value from the record,
// which arrives here as a very large number. The test must stay ahead of the table lookup below.
InfoPairs manager_pairs(const InfoCtx& ctx, std::uint32_t manager, bool full) {
    const std::string label = lng_text(ctx.lang, 116, "Manager");
    if (!full || manager >= static_cast<std::uint32_t>(sim::MANAGER_COUNT))
        return InfoPairs{{{label, "-"}}};
    const std::int32_t salary =
        sim::manager_row(ctx.data.data_image, static_cast<std::int32_t>(manager)).salary;
    // Each manager has two texts in a row, the name at the even number and a longer text after it:
    // manager 3 uses 1462 here and 1463 in the overview.
    return InfoPairs{{{label, lng_text(ctx.lang, 1456 + 2 * manager, "")},
                      {salary_caption(ctx.lang, salary), ""}}};
}

}  // namespace

InfoPage info_company_overview(const InfoCtx& ctx, std::uint32_t company) {
    using C = OvCompany;
    const Lang& lang = ctx.lang;
    const formats::Map& map = ctx.sim.map;
    const bool full = map.version >= formats::MAP_VERSION_2348;
    const auto r = sim::find_record<C>(map, company);
    // Everything below dereferences the record, so an unknown company ends here with a page of its
    // own.
    if (!r) return no_such_company_page(lang, full);
    InfoPage page;
    // Pushed before the other blocks, so the note about the older layout stands at the top of the
    // left column.
    if (!full) page.left.push_back(old_layout_note(lang));
    page.title = company_name(ctx.sim, company);
    const std::string chairman_name = company_page_chairman(ctx, *r);
    const std::string chairman_label = lng_text(lang, 112, "Chairman");
    page.subtitle = chairman_label + ": " + chairman_name;
    // Takes a function rather than a finished text, so on the older layout the value is not even
    // read or formatted.
    auto shown = [&](auto make) { return full ? make() : std::string("-"); };
    // A bonus of zero or less counts as none and shows "-"; otherwise the amount is followed by
    // its year in brackets.
    const std::int32_t bonus = r->get_or_zero(C::bonus_paid);
    page.left.push_back(InfoPairs{{
        {chairman_label, chairman_name},
        {salary_caption(lang, r->get_or_zero(C::chairman_salary)), ""},
        {tr(lang, "Performance"),
         shown([&] { return std::to_string(r->get_or_zero(C::chairman_standing)); })},
        {tr(lang, "Last bonus"),
         full && bonus > 0
             ? format_money(bonus) + " (" + std::to_string(r->get_or_zero(C::bonus_year)) + ")"
             : "-"},
        {tr(lang, "Chairman since"),
         shown([&] { return std::to_string(r->get_or_zero(C::chairman_since)); })},
    }});
    // The cast lets the two range tests, in manager_pairs and just below, reject negative numbers
    // as well.
    const auto manager = static_cast<std::uint32_t>(r->get_or_zero(C::manager));
    page.left.push_back(manager_pairs(ctx, manager, full));
    // Repeats the test of manager_pairs, so the text appears only beneath a manager whose name was
    // looked up.
    if (full && manager < static_cast<std::uint32_t>(sim::MANAGER_COUNT))
        page.left.push_back(InfoText{lng_text(lang, 1457 + 2 * manager, "")});

    const CompanyFinanceView view = company_finance_view(ctx, r->bytes());
    const sim::CompanyFinance& f = view.finance;
    const bool priced = view.priced != 0;
    // Stricter than `shown`: a company without shares on a full map still shows its revenue and
    // cash, but "-" for credit rating and share price.
    auto market = [&](auto make) { return priced ? make() : std::string("-"); };
    // Debt is the bond account with its sign turned, so a balance of -500000 shows as 500000.
    // Revenue and profit are both worked out from this year's ledger.
    page.right.push_back(InfoPairs{{
        {lng_text(lang, 984, "Revenue"),
         shown([&] { return format_money(sim::ledger_revenue(f.ledger_year)); })},
        {lng_text(lang, 36, "Profit"),
         shown([&] { return format_money(sim::ledger_net(f.ledger_year)); })},
        {lng_text(lang, 31, "Cash"),
         shown([&] { return format_money(f.balance[C::cash_account]); })},
        {lng_text(lang, 979, "Debt"),
         shown([&] { return format_money(-f.balance[C::bond_account]); })},
        {lng_text(lang, 1011, "Credit Rating"),
         market([&] { return credit_rating_name(lang, view.raw_credit_rating); })},
        {lng_text(lang, 1009, "Dividend Per Share"),
         shown([&] { return format_cents(f.dividend); })},
        {lng_text(lang, 1005, "Share Price"),
         market([&] { return format_money(view.share_price); })},
        {tr(lang, "Founded"), shown([&] { return std::to_string(f.founding_year); })},
    }});
    // The divisor is at least 1, so a count of 0 cannot divide by zero. The division is between
    // integers and drops the fraction: a sum of 100 over 3 counts gives 33.
    const std::int32_t divisor = r->get_or_zero(C::speed_count_this_year);
    const std::int32_t speed =
        r->get_or_zero(C::speed_sum_this_year) / (divisor >= 2 ? divisor : 1);
    // Kept in a named array because the lambda further down refers to it while the block is being
    // built.
    const std::array<std::string, 1> mph = {std::to_string(speed)};
    page.right.push_back(InfoPairs{{
        {lng_text(lang, 978, "Trains"),
         shown([&] { return std::to_string(r->get_or_zero(C::train_count)); })},
        {tr(lang, "Stations"),
         shown([&] { return std::to_string(r->get_or_zero(C::station_count)); })},
        {tr(lang, "Track (single / double cells)"), shown([&] {
             return overview_count_pair(r->get_or_zero(C::track_single),
                                        r->get_or_zero(C::track_double));
         })},
        {tr(lang, "Track cells laid"),
         shown([&] { return format_count(r->get_or_zero(C::track_laid)); })},
        {tr(lang, "Average speed"), shown([&] { return tr_fmt(lang, "%1 mph", mph); })},
        {tr(lang, "Loads hauled (year / lifetime)"), shown([&] {
             return overview_count_pair(r->get_or_zero(C::loads_this_year),
                                        r->get_or_zero(C::loads_lifetime));
         })},
        {tr(lang, "Goodwill"), shown([&] { return std::to_string(r->get_or_zero(C::goodwill)); })},
    }});
    return page;
}

// Walks the pool in its list order and fills one row per company that passes the two tests at the
// top of the loop.
InfoTable info_companies(const InfoCtx& ctx) {
    using C = OvCompany;
    const Lang& lang = ctx.lang;
    const formats::Map& map = ctx.sim.map;
    const bool full = map.version >= formats::MAP_VERSION_2348;
    const std::string company = lng_text(lang, 178, "Company");
    const std::string chairman = lng_text(lang, 112, "Chairman");
    const std::string cash = lng_text(lang, 31, "Cash");
    const std::string revenue = lng_text(lang, 984, "Revenue");
    const std::string profit = lng_text(lang, 36, "Profit");
    const std::string price = lng_text(lang, 43, "Price");
    const std::string rating = tr(lang, "Rating");
    const std::string founded = tr(lang, "Founded");
    // The order here is the order of the cells pushed for each row below; a column added, moved or
    // removed must change in both places.
    const InfoColumnSpec specs[] = {{company, 3.0f, false}, {chairman, 2.6f, false},
                                    {cash, 1.6f, true},     {revenue, 1.6f, true},
                                    {profit, 1.6f, true},   {price, 1.0f, true},
                                    {rating, 0.9f, true},   {founded, 0.9f, true}};
    InfoTable t{tr(lang, "Companies"), info_columns(specs), {}, {}};
    for (const std::uint64_t id : map.pool(C::pool).order) {
        const auto r = sim::find_record<C>(map, id);
        if (!r) continue;
        // The active flag is consulted only on the full layout. On the older one each company with
        // a record is listed.
        if (full && r->get_or_zero(C::active) == 0) continue;
        const auto company_id = static_cast<std::uint32_t>(id);
        // Marks the company name with " *" when a human chairs it. The older layout never gets the
        // mark, as the chairman is not looked up there.
        const bool human = full && is_human_person(map, r->get_or_zero(C::chairman));
        const CompanyFinanceView view = company_finance_view(ctx, r->bytes());
        const sim::CompanyFinance& f = view.finance;
        const bool priced = view.priced != 0;
        // The amount is computed before the call, even when the flag is false. That does no harm
        // here, because the finance view holds zeros where nothing was read or priced.
        auto money = [&](bool yes, double v) { return yes ? format_money(v) : std::string("-"); };
        t.rows.push_back({
            company_name(ctx.sim, company_id) + (human ? " *" : ""),
            company_chairman_name(ctx, company_id),
            money(full, f.balance[C::cash_account]),
            money(full, sim::ledger_revenue(f.ledger_year)),
            money(full, sim::ledger_net(f.ledger_year)),
            money(priced, view.share_price),
            priced ? credit_rating_name(lang, view.raw_credit_rating) : "-",
            full ? std::to_string(f.founding_year) : "-",
        });
        // Pushed together with the row and after both skips, so row_ids[i] is the company of
        // rows[i]. An early exit between the two pushes would shift the ids of the rows after it.
        t.row_ids.push_back(company_id);
    }
    return t;
}

}  // namespace kelbo::game
