/*
 * Builds the finance page of one company as ready display text. The page builder finds the
 * company's record, turns its bytes into a single finance view and hands that view to the block
 * builders: the income statement on the left, the balance sheet, share figures and bonds on the
 * right. A flag that is true from MAP_VERSION_2348 on travels with it and turns amounts into "-"
 * for older maps, so tables keep their rows and columns. The rating, note, chairman and money-row
 * helpers outside the unnamed namespace are shared through the header.
 */
#include "game/info/company/info_finance.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/info/company/finance_view.hpp"
#include "game/info/money.hpp"
#include "game/info/record_names.hpp"
#include "game/saves/unicode_text.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"

namespace kelbo::game {
namespace {

using FinCompany = sim::CompanyRecord;

// A classic text number with the English wording passed along as the fallback.
struct FinanceLabel {
    std::uint32_t number;
    std::string_view english;
};

// The ledger categories in record order: 0..4 revenues, 5..12 expenses.
constexpr std::array<FinanceLabel, sim::LEDGER_CATEGORIES> LEDGER_LABELS = {{
    {961, "Passengers"},
    {962, "Freight"},
    {963, "Station"},
    {971, "Industry Profits"},
    {964, "Miscellaneous"},
    {965, "Track Maintenance"},
    {966, "Engine Maintenance"},
    {967, "Car Maintenance"},
    {968, "Fuel"},
    {969, "Interest"},
    {970, "Overhead"},
    {972, "Salaries"},
    {973, "Miscellaneous"},
}};
// Ends the revenue range and starts the expense range, so the two meet without a gap. Reordering
// LEDGER_LABELS means moving this bound with it.
constexpr std::size_t FIRST_EXPENSE = 5;

// Position a names f.balance[a], so the order must follow the record's accounts. Debt and equity
// are not listed here; balance_sheet reads them by their own account index.
constexpr std::array<FinanceLabel, 6> ASSET_LABELS = {{
    {974, "Cash"},
    {975, "Buildings"},
    {976, "Land Rights"},
    {977, "Track"},
    {978, "Trains"},
    {981, "Industry Investments"},
}};

std::string fin_label(const Lang& lang, FinanceLabel label) {
    return lng_text(lang, label.number, label.english);
}

// Rows and row ids are parallel vectors; pushing both here keeps row i and id i together.
void add_row(InfoTable& table, std::vector<std::string> cells, std::uint32_t id) {
    table.rows.push_back(std::move(cells));
    table.row_ids.push_back(id);
}

// The sums of categories [first, last) of the three ledger rows.
std::array<double, 3> ledger_sums(const sim::CompanyFinance& f, std::size_t first,
                                  std::size_t last) {
    // Starts at zero, so an empty range sums to 0 in all three columns.
    std::array<double, 3> s{};
    for (std::size_t k = first; k < last; ++k) {
        // The slots follow the column order of the statement: this year, last year, lifetime.
        // Entry 0 of ledger_past is last year.
        s[0] += f.ledger_year[k];
        s[1] += f.ledger_past[0][k];
        s[2] += f.ledger_total[k];
    }
    return s;
}

InfoTable income_statement(const InfoCtx& ctx, const sim::CompanyFinance& f, bool full) {
    const Lang& lang = ctx.lang;
    const std::string lifetime = lng_text(lang, 2368, "Lifetime");
    const std::string this_year = tr(lang, "This year");
    const std::string last_year = tr(lang, "Last year");
    const InfoColumnSpec specs[] = {{"", 3.2f, false},
                                    {this_year, 1.5f, true},
                                    {last_year, 1.5f, true},
                                    {lifetime, 1.5f, true}};
    InfoTable t{lng_text(lang, 118, "Income Statement"), info_columns(specs), {}, {}};
    // Plain category rows carry row id 0; the totals below carry INFO_HEADING_ROW instead.
    auto categories = [&](std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; ++k)
            add_money_row(t, full, fin_label(lang, LEDGER_LABELS[k]), f.ledger_year[k],
                          f.ledger_past[0][k], f.ledger_total[k], 0);
    };
    auto total = [&](std::string label, std::size_t first, std::size_t last) {
        const auto s = ledger_sums(f, first, last);
        add_money_row(t, full, std::move(label), s[0], s[1], s[2], INFO_HEADING_ROW);
    };
    categories(0, FIRST_EXPENSE);
    total(lng_text(lang, 984, "Revenue"), 0, FIRST_EXPENSE);
    categories(FIRST_EXPENSE, sim::LEDGER_CATEGORIES);
    total(lng_text(lang, 35, "Expenses"), FIRST_EXPENSE, sim::LEDGER_CATEGORIES);
    // Profit is the plain sum over all categories, not revenue minus expenses, so it relies on
    // expenses being stored as negative amounts: revenue 500 and expenses -300 give 200. The
    // Expenses total above keeps that negative sign too.
    total(lng_text(lang, 36, "Profit"), 0, sim::LEDGER_CATEGORIES);
    return t;
}

InfoTable balance_sheet(const Lang& lang, const sim::CompanyFinance& f, bool full) {
    const InfoColumnSpec specs[] = {{"", 3.0f, false}, {"", 1.6f, true}};
    InfoTable t{lng_text(lang, 117, "Balance Sheet"), info_columns(specs), {}, {}};
    auto money = [&](double v) { return full ? format_money(v) : std::string("-"); };
    for (std::size_t a = 0; a < ASSET_LABELS.size(); ++a)
        add_row(t, {fin_label(lang, ASSET_LABELS[a]), money(f.balance[a])}, 0);
    // The total comes from balance_total(), not from adding up the rows above, so a change to
    // ASSET_LABELS does not change it.
    add_row(t, {lng_text(lang, 38, "Assets"), money(f.balance_total())}, INFO_HEADING_ROW);
    // Debt and equity are shown with the sign of their accounts flipped: a stored -500 reads as
    // 500.
    add_row(t, {lng_text(lang, 979, "Debt"), money(-f.balance[FinCompany::bond_account])}, 0);
    add_row(
        t,
        {lng_text(lang, 980, "Equity (Book Value)"), money(-f.balance[FinCompany::book_account])},
        INFO_HEADING_ROW);
    return t;
}

// Three conditions decide between a figure and "-": a priced view for what depends on the share
// price or rating, the full layout for plain record fields, and the full layout with at least one
// share for revenue and earnings per share.
InfoPairs share_figures(const InfoCtx& ctx, const CompanyFinanceView& view, bool full) {
    const Lang& lang = ctx.lang;
    const sim::CompanyFinance& f = view.finance;
    const sim::FinanceEnv env = info_finance_env(ctx);
    const bool priced = view.priced != 0;
    const bool per_share = full && f.shares > 0;
    // Takes a callable rather than a finished string, so a figure that is not shown is never
    // computed or formatted.
    auto shown = [](bool yes, auto make) { return yes ? make() : std::string("-"); };
    InfoPairs p;
    p.pairs = {
        {lng_text(lang, 1005, "Share Price"),
         shown(priced, [&] { return format_money(view.share_price); })},
        {lng_text(lang, 1006, "Book Value Per Share"),
         shown(priced, [&] { return format_money(view.book_value_per_share); })},
        {lng_text(lang, 1007, "Revenue Per Share"),
         shown(per_share, [&] { return format_cents(f.per_share_value(env, 2)); })},
        {lng_text(lang, 1008, "Earnings Per Share"),
         shown(per_share, [&] { return format_cents(f.per_share_value(env, 3)); })},
        {lng_text(lang, 1009, "Dividend Per Share"),
         shown(full, [&] { return format_cents(f.dividend); })},
        {lng_text(lang, 280, "Shares"), shown(full, [&] { return format_count(f.shares); })},
        {lng_text(lang, 45, "Share Value"), shown(priced,
                                                  [&] {
                                                      // Both factors become double before the product, so
                                                      // it is not worked out in the narrower field types:
                                                      // 2,000,000 shares at 50 give 100,000,000.
                                                      return format_money(
                                                          static_cast<double>(f.shares) *
                                                          static_cast<double>(view.share_price));
                                                  })},
        {lng_text(lang, 1011, "Credit Rating"),
         shown(priced, [&] { return credit_rating_name(lang, view.raw_credit_rating); })},
        {tr(lang, "Founded"), shown(full, [&] { return std::to_string(f.founding_year); })},
    };
    return p;
}

// Returns one of two block kinds: a single "0" pair when there are no bonds, otherwise a table
// with one row per bond in stored order.
InfoBlock bonds_block(const Lang& lang, const sim::CompanyFinance& f) {
    const std::string title = lng_text(lang, 57, "Bonds outstanding");
    if (f.bonds.empty()) return InfoPairs{{{title, "0"}}};
    const std::string amount = lng_text(lang, 59, "Amount");
    const std::string matures = lng_text(lang, 58, "Year Matures");
    const std::string rate = lng_text(lang, 60, "Interest Rate");
    const InfoColumnSpec specs[] = {
        {amount, 1.6f, true}, {matures, 1.4f, true}, {rate, 1.4f, true}};
    InfoTable t{title, info_columns(specs), {}, {}};
    // The rate is stored as a fraction, so 0.075 is multiplied by 100 and printed with one decimal
    // as "7.5%".
    for (const sim::Bond& b : f.bonds)
        add_row(t,
                {format_money(b.principal), std::to_string(b.maturity_year),
                 format_fixed(static_cast<double>(b.rate) * 100.0, 1) + "%"},
                0);
    return t;
}

}  // namespace

std::uint32_t credit_rating_index(double raw) {
    // This test has to come first: a NaN passes through round and clamp unchanged, and converting
    // it to an integer is undefined.
    if (std::isnan(raw)) return 0;
    // Clamping before the conversion keeps negative and huge values within the unsigned range: 6.5
    // gives 7, -3 gives 0 and 12.3 gives 10.
    return static_cast<std::uint32_t>(std::clamp(std::round(raw), 0.0, 10.0));
}

// One index serves both the text number and the built-in table, so they must stay in the same
// order: a raw 7.2 becomes 7, which asks for text 1027 with "BBB" as the fallback.
std::string credit_rating_name(const Lang& lang, double raw) {
    const std::uint32_t n = credit_rating_index(raw);
    return trim_white_space(lng_text(lang, 1020 + n, CREDIT_RATING_NAMES[n]));
}

InfoBlock old_layout_note(const Lang& lang) {
    return InfoText{tr(lang,
                       "This save uses the old 0x233C record layout: only names and positions are "
                       "decoded, the other fields show \"-\". record conversion on load.")};
}

void add_money_row(InfoTable& table, bool decoded, std::string caption, double this_year,
                   double last_year, double lifetime, std::uint32_t row_id) {
    auto cell = [&](double v) { return decoded ? format_money(v) : std::string("-"); };
    add_row(table, {std::move(caption), cell(this_year), cell(last_year), cell(lifetime)}, row_id);
}

// Uses the general finance title, as there is no record to take a company name from.
InfoPage no_such_company_page(const Lang& lang, bool full) {
    InfoPage page;
    page.title = lng_text(lang, 111, "Finances");
    if (!full) page.left.push_back(old_layout_note(lang));
    page.left.push_back(InfoText{tr(lang, "No such company.")});
    return page;
}

std::string company_page_chairman(const InfoCtx& ctx,
                                  const sim::RecordView<sim::CompanyRecord>& company) {
    const std::int32_t chairman = company.get_or_zero(FinCompany::chairman);
    const bool full = ctx.sim.map.version >= formats::MAP_VERSION_2348;
    // An id of 0 or below means no chairman, so the cast to unsigned never sees a negative value.
    return full && chairman > 0 ? player_name(ctx.sim, static_cast<std::uint32_t>(chairman)) : "-";
}

InfoPage info_finance(const InfoCtx& ctx, std::uint32_t company) {
    const Lang& lang = ctx.lang;
    const formats::Map& map = ctx.sim.map;
    const bool full = map.version >= formats::MAP_VERSION_2348;
    InfoPage page;
    const auto record = sim::find_record<FinCompany>(map, company);
    if (!record) return no_such_company_page(lang, full);
    page.title = company_name(ctx.sim, company);
    const std::string chairman_name = company_page_chairman(ctx, *record);
    // The active flag counts only on the full layout; a company of an older map is never marked
    // inactive.
    const bool inactive = full && record->get_or_zero(FinCompany::active) == 0;
    page.subtitle =
        lng_text(lang, 112, "Chairman") + ": " + chairman_name + (inactive ? "   (inactive)" : "");
    // Made once and shared by the blocks below, so their figures come from the same state. It is
    // also built for older maps, where the blocks hide the amounts through the flag.
    const CompanyFinanceView view = company_finance_view(ctx, record->bytes());
    if (!full) page.left.push_back(old_layout_note(lang));
    page.left.push_back(income_statement(ctx, view.finance, full));
    page.right.push_back(balance_sheet(lang, view.finance, full));
    page.right.push_back(share_figures(ctx, view, full));
    // bonds_block takes no layout flag and has no "-" form, so it is left out for older maps.
    if (full) page.right.push_back(bonds_block(lang, view.finance));
    return page;
}

}  // namespace kelbo::game
