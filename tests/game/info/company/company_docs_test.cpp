// The company documents: finance sheet, market and players tables, the
// companies of the list box and the ticker.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "game/info/company/company_list_rows.hpp"
#include "game/info/company/company_logo.hpp"
#include "game/info/company/finance_view.hpp"
#include "game/info/company/info_finance.hpp"
#include "game/info/company/info_players.hpp"
#include "game/info/market/info_market.hpp"
#include "game/info/market/ticker.hpp"
#include "game/info/money.hpp"
#include "info_world.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"

namespace kelbo::game {
namespace {

using CdCompany = sim::CompanyRecord;
using CdPerson = sim::PersonRecord;

// Copies the characters straight into the record without a terminator or a bounds check, so the
// record must have room for the whole name at that offset. The bytes after it stay as they were
// when the record was added.
void cd_name(formats::Bytes& record, std::size_t at, std::string_view name) {
    std::memcpy(record.data() + at, name.data(), name.size());
}

// A company named `name`, active, with the chairman given.
std::int32_t cd_company(info_test::InfoWorld& w, std::string_view name, std::int32_t chairman = 0) {
    const std::int32_t c = w.add<CdCompany>();
    cd_name(w.bytes(CdCompany::pool, c), CdCompany::name.at, name);
    auto r = w.rec<CdCompany>(c);
    r.set(CdCompany::active, 1);
    r.set(CdCompany::chairman, chairman);
    return c;
}

// The returned index is what cd_company takes as its chairman, so a test adds the person before
// the company. The human flag is what later puts the star after a name.
std::int32_t cd_person(info_test::InfoWorld& w, std::string_view name, bool human) {
    const std::int32_t p = w.add<CdPerson>();
    cd_name(w.bytes(CdPerson::pool, p), CdPerson::name.at, name);
    w.rec<CdPerson>(p).set(CdPerson::human, human ? 1 : 0);
    return p;
}

// std::get throws when the block holds another alternative, so a page with its blocks in the wrong
// order fails its test here. The reference points into the page, which must outlive it.
const InfoTable& cd_table(const InfoBlock& b) {
    return std::get<InfoTable>(b);
}
const InfoPairs& cd_pairs(const InfoBlock& b) {
    return std::get<InfoPairs>(b);
}

std::string cd_pair(const InfoPairs& p, std::string_view label) {
    for (const auto& [l, v] : p.pairs)
        if (l == label) return v;
    return "<none>";
}

TEST(CreditRating, RoundsHalvesAwayClampsAndRatesWhatIsNoNumberF) {
    info_test::InfoWorld w;
    // 4.5 is the telling case for rounding: it goes away from zero to 5, where rounding to even
    // would give 4. Results outside the scale are clamped, so -3 rates as 0 and infinity as the
    // top grade, while a value that is no number gets the lowest.
    const struct {
        double raw;
        std::string_view name;
    } cases[] = {{4.5, "B"},          {10.4, "AAA"},
                 {10.6, "AAA"},       {10.7, "AAA"},
                 {-0.3, "F"},         {-3, "F"},
                 {0.49, "F"},         {7.5, "A"},
                 {std::nan(""), "F"}, {std::numeric_limits<double>::infinity(), "AAA"}};
    for (const auto& c : cases)
        EXPECT_EQ(credit_rating_name(w.lang, c.raw), c.name) << c.raw;
    // The text number is 1020 plus the rating: 5 finds 1025, and -1 is first clamped to 0 and
    // finds 1020.
    w.classic_texts({{1025, "Bee"}, {1020, ""}});
    EXPECT_EQ(credit_rating_name(w.lang, 5), "Bee");
    EXPECT_EQ(credit_rating_name(w.lang, -1), "");  // a loaded text is used even when empty
}

TEST(InfoFinance, TheSheetOfACompanyOnTheFullLayout) {
    info_test::InfoWorld w;
    const std::int32_t boss = cd_person(w, "Ada", true);
    const std::int32_t c = cd_company(w, "Acme", boss);
    auto r = w.rec<CdCompany>(c);
    // The first index of a ledger entry picks the period (0 this year, 1 last year, 11 lifetime)
    // and the second the line. Expenses are stored as negative amounts, so profit is a plain sum:
    // 1000 - 300 = 700 this year and 9000 - 1000 = 8000 over the lifetime.
    r.set(CdCompany::ledger(0, 0), 1000.0);   // passengers this year
    r.set(CdCompany::ledger(0, 8), -300.0);   // fuel
    r.set(CdCompany::ledger(1, 1), 500.0);    // freight last year
    r.set(CdCompany::ledger(11, 0), 9000.0);  // passengers, lifetime
    r.set(CdCompany::ledger(11, 12), -1000.0);
    // The figures balance: 250,000 + 50,000 makes the assets of 300,000, and less the debt of
    // 100,000 that leaves 200,000 of equity. Debt and equity are stored as negative amounts and
    // shown as positive ones.
    r.set(CdCompany::balance[0], 250000.0);
    r.set(CdCompany::balance[3], 50000.0);
    r.set(CdCompany::balance[6], -100000.0);
    r.set(CdCompany::balance[7], -200000.0);
    r.set(CdCompany::founding_year, 1850);
    const InfoPage page = info_finance(w.ctx(), static_cast<std::uint32_t>(c));
    EXPECT_EQ(page.title, "Acme");
    EXPECT_EQ(page.subtitle, "Chairman: Ada");
    ASSERT_EQ(page.left.size(), 1u);
    const InfoTable& income = cd_table(page.left[0]);
    EXPECT_EQ(income.title, "Income Statement");
    ASSERT_EQ(income.columns.size(), 4u);
    EXPECT_EQ(income.columns[3].title, "Lifetime");
    // Sixteen rows: five revenue lines, their total at 5, eight expense lines at 6 to 13, their
    // total at 14 and the profit at 15. A line added or moved shifts the indices checked below.
    ASSERT_EQ(income.rows.size(), 16u);
    const std::vector<std::string> revenue = {"Revenue", "$1,000", "$500", "$9,000"};
    const std::vector<std::string> expenses = {"Expenses", "-$300", "$0", "-$1,000"};
    const std::vector<std::string> profit = {"Profit", "$700", "$500", "$8,000"};
    EXPECT_EQ(income.rows[5], revenue);
    EXPECT_EQ(income.rows[14], expenses);
    EXPECT_EQ(income.rows[15], profit);
    EXPECT_EQ(income.rows[3][0], "Industry Profits");
    EXPECT_EQ(income.rows[13][0], "Miscellaneous");
    // Total rows are told apart from ordinary lines by their row id, not by their text.
    EXPECT_EQ(income.row_ids[5], INFO_HEADING_ROW);
    EXPECT_EQ(income.row_ids[6], 0u);
    const InfoTable& balance = cd_table(page.right[0]);
    ASSERT_EQ(balance.rows.size(), 9u);
    EXPECT_EQ(balance.rows[6], (std::vector<std::string>{"Assets", "$300,000"}));
    EXPECT_EQ(balance.rows[7], (std::vector<std::string>{"Debt", "$100,000"}));
    EXPECT_EQ(balance.rows[8], (std::vector<std::string>{"Equity (Book Value)", "$200,000"}));
    // No shares: nothing is priced and the per-share rows are "-".
    const InfoPairs& shares = cd_pairs(page.right[1]);
    ASSERT_EQ(shares.pairs.size(), 9u);
    for (const char* label : {"Share Price", "Book Value Per Share", "Revenue Per Share",
                              "Earnings Per Share", "Share Value", "Credit Rating"})
        EXPECT_EQ(cd_pair(shares, label), "-") << label;
    EXPECT_EQ(cd_pair(shares, "Dividend Per Share"), "$0.00");
    EXPECT_EQ(cd_pair(shares, "Shares"), "0");
    EXPECT_EQ(cd_pair(shares, "Founded"), "1850");
    // No bonds: one line instead of a table.
    EXPECT_EQ(cd_pairs(page.right[2]).pairs,
              (std::vector<std::pair<std::string, std::string>>{{"Bonds outstanding", "0"}}));

    // The same record is now given shares and one bond and made inactive, so the second page
    // differs from the first by these fields alone.
    r.set(CdCompany::shares, 100000);
    r.set(CdCompany::dividend, 0.5f);
    r.set(CdCompany::bond_count, 1);
    r.set(CdCompany::bond_principal[0], 500000);
    r.set(CdCompany::bond_maturity[0], 1875);
    r.set(CdCompany::bond_rate[0], 0.085f);
    r.set(CdCompany::active, 0);
    const InfoPage priced = info_finance(w.ctx(), static_cast<std::uint32_t>(c));
    EXPECT_EQ(priced.subtitle, "Chairman: Ada   (inactive)");
    // Price, credit rating and earnings are compared with the figures of the finance view, not
    // with fixed numbers. The test therefore checks that the sheet shows and formats the same
    // values, and does not pin the price formula itself.
    const CompanyFinanceView view = company_finance_view(w.ctx(), w.bytes(CdCompany::pool, c));
    const InfoPairs& figures = cd_pairs(priced.right[1]);
    EXPECT_EQ(cd_pair(figures, "Share Price"), format_money(view.share_price));
    EXPECT_EQ(cd_pair(figures, "Share Value"), format_money(100000.0 * view.share_price));
    EXPECT_EQ(cd_pair(figures, "Credit Rating"),
              credit_rating_name(w.lang, view.raw_credit_rating));
    EXPECT_EQ(cd_pair(figures, "Dividend Per Share"), "$0.50");
    EXPECT_EQ(cd_pair(figures, "Shares"), "100,000");
    EXPECT_EQ(cd_pair(figures, "Earnings Per Share"),
              format_cents(view.finance.per_share_value(info_finance_env(w.ctx()), 3)));
    const InfoTable& bonds = cd_table(priced.right[2]);
    EXPECT_EQ(bonds.title, "Bonds outstanding");
    // The rate is stored as a fraction in a 32-bit float, so 0.085 has to be rounded to come out
    // as "8.5%".
    EXPECT_EQ(bonds.rows, (std::vector<std::vector<std::string>>{{"$500,000", "1875", "8.5%"}}));
}

TEST(InfoFinance, TheOldLayoutKeepsTheLabelsAndShowsDashesAfterTheNote) {
    info_test::InfoWorld w;
    // Only the version changes; the records are filled in just as for the full layout. The pages
    // must decide by the version what they may show, since the bytes themselves do not tell.
    w.sim.map.version = formats::MAP_VERSION_233C;
    const std::int32_t boss = cd_person(w, "Ada", true);
    const std::int32_t c = cd_company(w, "Acme", boss);
    // The revenue, the inactive flag and the shares would show up on the full layout, so the
    // dashes and the missing suffix below are due to the layout and not to empty fields.
    w.rec<CdCompany>(c).set(CdCompany::ledger(0, 0), 1000.0);
    w.rec<CdCompany>(c).set(CdCompany::active, 0);
    w.rec<CdCompany>(c).set(CdCompany::shares, 100);
    // An empty text is loaded on purpose: the fourth column's title must then be empty, where the
    // built-in wording would be "Lifetime".
    w.classic_texts({{2368, ""}});
    const InfoPage page = info_finance(w.ctx(), static_cast<std::uint32_t>(c));
    EXPECT_EQ(page.subtitle, "Chairman: -");  // no name and no suffix on this layout
    // The note takes the first place on the left and pushes the income table to index 1, which
    // differs from the full layout.
    ASSERT_EQ(page.left.size(), 2u);
    EXPECT_EQ(std::get<InfoText>(page.left[0]).text,
              "This save uses the old 0x233C record layout: only names and positions are "
              "decoded, the other fields show \"-\". record conversion on load.");
    const InfoTable& income = cd_table(page.left[1]);
    EXPECT_EQ(income.columns[3].title, "");
    EXPECT_EQ(income.rows[0], (std::vector<std::string>{"Passengers", "-", "-", "-"}));
    EXPECT_EQ(page.right.size(), 2u);  // no bonds block
    for (const auto& row : cd_table(page.right[0]).rows)
        EXPECT_EQ(row[1], "-");
    for (const auto& [label, value] : cd_pairs(page.right[1]).pairs)
        EXPECT_EQ(value, "-") << label;
    // An absent company: the note, then what happened.
    const InfoPage none = info_finance(w.ctx(), 99);
    EXPECT_EQ(none.title, "Finances");
    ASSERT_EQ(none.left.size(), 2u);
    EXPECT_EQ(std::get<InfoText>(none.left[1]).text, "No such company.");
}

TEST(InfoMarket, PricedCompaniesShowTheirFiguresOthersDashes) {
    info_test::InfoWorld w;
    EXPECT_EQ(info_market(w.ctx()).columns.size(), 7u);
    EXPECT_TRUE(info_market(w.ctx()).rows.empty());
    const std::int32_t human = cd_person(w, "Ada", true);
    const std::int32_t priced = cd_company(w, "Acme", human);
    // Bare has the same human chairman as Acme but no shares. Its row below has neither figures
    // nor a star, so the star is shown just for a company that is priced.
    const std::int32_t bare = cd_company(w, "Bare", human);
    auto r = w.rec<CdCompany>(priced);
    r.set(CdCompany::shares, 100000);
    r.set(CdCompany::dividend, 0.5f);
    r.set(CdCompany::balance[0], 1e6);
    const InfoTable t = info_market(w.ctx());
    EXPECT_EQ(t.title, "Market Overview");
    ASSERT_EQ(t.rows.size(), 2u);
    // The row ids are the companies' record indices, which link a table row back to its company.
    EXPECT_EQ(t.row_ids, (std::vector<std::uint32_t>{static_cast<std::uint32_t>(priced),
                                                     static_cast<std::uint32_t>(bare)}));
    const CompanyFinanceView view = company_finance_view(w.ctx(), w.bytes(CdCompany::pool, priced));
    const std::vector<std::string> acme = {"Acme *",
                                           format_money(view.share_price),
                                           "100,000",
                                           format_money(100000.0 * view.share_price),
                                           "$0.50",
                                           format_money(view.book_value_per_share),
                                           credit_rating_name(w.lang, view.raw_credit_rating)};
    EXPECT_EQ(t.rows[0], acme);
    EXPECT_EQ(t.rows[1], (std::vector<std::string>{"Bare", "-", "-", "-", "-", "-", "-"}));
    w.sim.map.version = formats::MAP_VERSION_233C;
    // On the old layout even Acme, with its shares and dividend set, loses its star and its
    // figures and keeps the name alone.
    EXPECT_EQ(info_market(w.ctx()).rows[0],
              (std::vector<std::string>{"Acme", "-", "-", "-", "-", "-", "-"}));
}

TEST(InfoPlayers, NamesMarksCompaniesAndCash) {
    info_test::InfoWorld w;
    const std::int32_t ada = cd_person(w, "Ada", true);
    const std::int32_t bot = cd_person(w, "Bot", false);
    const std::int32_t c = cd_company(w, "Acme", ada);
    // The company column follows the person's own chaired_company field, so it has to be set
    // besides the chairman given to cd_company.
    w.rec<CdPerson>(ada).set(CdPerson::chaired_company, c);
    w.rec<CdPerson>(ada).set(CdPerson::cash, 1234.4);
    // Cash that is no number is shown as "-", as is the missing company; Ada's 1234.4 is rounded
    // to whole dollars.
    w.rec<CdPerson>(bot).set(CdPerson::cash, std::nan(""));
    const InfoTable t = info_players(w.ctx());
    EXPECT_EQ(t.title, "Players");
    EXPECT_EQ(t.rows, (std::vector<std::vector<std::string>>{{"Ada *", "Acme", "$1,234"},
                                                             {"Bot", "-", "-"}}));
    EXPECT_EQ(t.row_ids, (std::vector<std::uint32_t>{static_cast<std::uint32_t>(ada),
                                                     static_cast<std::uint32_t>(bot)}));
    w.sim.map.version = formats::MAP_VERSION_233C;
    // Cash stays readable on the old layout, unlike the star and the company, which both go.
    EXPECT_EQ(info_players(w.ctx()).rows[0], (std::vector<std::string>{"Ada", "-", "$1,234"}));
}

TEST(CompanyListRows, LogoCashProfitAndHumanByLayout) {
    info_test::InfoWorld w;
    const std::int32_t ada = cd_person(w, "Ada", true);
    const std::int32_t bot = cd_person(w, "Bot", false);
    const std::int32_t a = cd_company(w, "Acme", ada);
    const std::int32_t b = cd_company(w, "Bolt", bot);
    const std::int32_t n = cd_company(w, "Null", 0);
    auto r = w.rec<CdCompany>(a);
    // A logo number of 55 comes out as 40 in the row, while Bolt's 7 is passed on unchanged.
    r.set(CdCompany::logo, 55);
    r.set(CdCompany::balance[0], 5000.5);
    // One income and one expense line of this year: the row's profit is their sum, 100 - 30 = 70.
    r.set(CdCompany::ledger(0, 1), 100.0);
    r.set(CdCompany::ledger(0, 6), -30.0);
    r.set(CdCompany::active, 0);  // listed all the same
    w.rec<CdCompany>(b).set(CdCompany::logo, 7);
    const std::vector<CompanyListRow> rows = company_list_rows(w.ctx());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0],
              (CompanyListRow{"Acme", 40, 5000.5, 70.0, static_cast<std::uint32_t>(a), true}));
    EXPECT_EQ(rows[1], (CompanyListRow{"Bolt", 7, 0, 0, static_cast<std::uint32_t>(b), false}));
    // Null was added with chairman 0, which must read as no human and still give a row with its
    // own id.
    EXPECT_FALSE(rows[2].human);
    EXPECT_EQ(rows[2].company_id, static_cast<std::uint32_t>(n));
    w.sim.map.version = formats::MAP_VERSION_233C;
    const std::vector<CompanyListRow> old = company_list_rows(w.ctx());
    // Logo and cash are the same as before on the old layout; the profit falls to 0 and the human
    // mark is cleared.
    EXPECT_EQ(old[0],
              (CompanyListRow{"Acme", 40, 5000.5, 0, static_cast<std::uint32_t>(a), false}));
    // The logo of a record too short for its byte, and of no company.
    const std::int32_t tiny = w.add<CdCompany>(std::size_t{43});
    EXPECT_EQ(company_logo_index(w.ctx(), static_cast<std::uint32_t>(tiny)), 0);
    EXPECT_EQ(company_logo_index(w.ctx(), 999), 0);
}

TEST(Ticker, ItemsTextsAndTheScrollingRing) {
    info_test::InfoWorld w;
    const std::int32_t a = cd_company(w, "Acme");
    const std::int32_t idle = cd_company(w, "Idle");
    cd_company(w, "NoShares");
    w.rec<CdCompany>(a).set(CdCompany::shares, 100000);
    w.rec<CdCompany>(a).set(CdCompany::month_price, 1.25f);
    w.rec<CdCompany>(idle).set(CdCompany::shares, 100000);
    w.rec<CdCompany>(idle).set(CdCompany::active, 0);
    // One item is left of three companies: Idle has shares but is inactive, and NoShares is active
    // but has none to price.
    const std::vector<TickerItem> items = stock_ticker_items(w.ctx());
    ASSERT_EQ(items.size(), 1u);
    const CompanyFinanceView view = company_finance_view(w.ctx(), w.bytes(CdCompany::pool, a));
    // The change is the current share price less the month's stored price. 1.25 is exact in both a
    // float and a double, so comparing for equality is sound.
    EXPECT_EQ(items[0], (TickerItem{"Acme", view.share_price, view.share_price - 1.25}));
    w.sim.map.version = formats::MAP_VERSION_233C;
    EXPECT_TRUE(stock_ticker_items(w.ctx()).empty());

    EXPECT_EQ(ticker_item_text({"Acme", 42, -1.5}), "Acme $42 -1.50");
    // A change of zero carries a plus sign, so an item has a sign in front of its change whichever
    // way the price went.
    EXPECT_EQ(ticker_item_text({"Acme", 42, 0}), "Acme $42 +0.00");
    EXPECT_EQ(ticker_item_text({"Acme", 42, std::nan("")}).substr(0, 9), "Acme $42 ");
    EXPECT_EQ(ticker_item_text({"Acme", 42, std::nan("")})[9], '-');

    // "Ab $1 +0.00   *   ", 18 characters with the separator that parts the
    // ring's end from its start.
    const std::vector<TickerItem> one = {{"Ab", 1, 0}};
    const std::vector<TickerItem> two = {{"Ab", 1, 0}, {"Cd", 2, 0}};
    // The text moves seven characters a second and drops fractions: 999 ms gives 6 and 1000 ms
    // gives 7. A negative time or one that is no number starts at the beginning. With two items
    // the second starts at 11 + 7 = 18, and the ring is 36 long. The cases hold pointers, so both
    // lists must outlive them.
    const struct {
        const std::vector<TickerItem>* items;
        double ms;
        std::uint64_t width;
        std::string_view shown;
    } cases[] = {
        {&one, 0, 21, "Ab $1 +0.00   *   Ab "},  // one item repeats after the separator
        {&one, 999, 5, "+0.00"},                 // six characters on
        {&one, 1000, 4, "0.00"},                 // seven
        {&one, -5, 3, "Ab "},
        {&one, std::nan(""), 2, "Ab"},
        {&two, 1000 * 11.0 / 7, 7, "   *   "},
        // The last item runs into the separator, then the first.
        {&two, 1000 * 18.0 / 7, 11, "Cd $2 +0.00"},
        {&two, 1000 * 18.0 / 7, 20, "Cd $2 +0.00   *   Ab"},
        {&one, 0, 0, ""},
        // Past 2^33 ms of a long game the clock keeps its milliseconds: 60129549
        // characters on, 9 past the ring's start (a 32-bit float would give 12).
        {&one, 8589935592.0, 3, "00 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ticker_text(*c.items, c.ms, c.width), c.shown) << c.ms;
    // With no items there is no ring to wrap round, and the result is empty whatever the width.
    EXPECT_EQ(ticker_text({}, 0, 10), "");
    // Characters beyond ASCII count one each.
    const std::vector<TickerItem> accented = {{"\u00c9t\u00e9", 3, 0}};
    // A seventh of a second moves the text by one character. The accented capital takes two bytes
    // in UTF-8, so counting bytes would start the text in the middle of it.
    EXPECT_EQ(ticker_text(accented, 1000.0 / 7, 3), "t\u00e9 ");
}

}  // namespace
}  // namespace kelbo::game
