/*
 * One month-end finance step of a computer-run company is tested at its limits: borrowing,
 * repaying, buying back shares, refinancing, bankruptcy and dividends. A FinanceCase describes the
 * company, run() writes it into a fresh world, performs the step and returns the finances
 * afterwards. Each kind of action has a permit of its own, so a test switches on just those it
 * wants to see. Many cases come in pairs on either side of a threshold, and some show how one
 * action in a month blocks another.
 */
#include <gtest/gtest.h>

#include <bit>
#include <memory>

#include "ai_fixture.hpp"
#include "sim/ai/finance.hpp"
#include "sim/finance/company_finance.hpp"

namespace kelbo::sim::testing {
namespace {

constexpr std::int32_t FINANCE_YEAR = 1900;

// The defaults describe a company ten years old with no debts and no permits in an ordinary month,
// so a case names only what differs. Designated initialisers must keep the order of the members,
// so moving a field here can break the cases below.
struct FinanceCase {
    double cash = 0.0;
    std::vector<std::size_t> permits{};
    std::vector<Bond> bonds{};
    bool spare = false;
    std::uint8_t policy = 0;
    std::int32_t founded = FINANCE_YEAR - 10;
    std::int32_t month = 3;
    std::int32_t shares = 10000;
    float dividend = 0.0f;
    double past_result = 0.0;
    std::uint64_t fixes = 0;
    double book = 0.0;
    double bond_item = 0.0;
};

struct Outcome {
    CompanyFinance view;
    std::int32_t dividend_year = 0;
    std::size_t notices = 0;
};

Outcome run(const FinanceCase& s) {
    AiWorld w;
    // Every economy state weighs the credit rating in full.
    auto tables = std::make_shared<formats::ExeTables>(*w.sim().tables);
    for (std::size_t k = 20; k < 25; ++k)
        tables->params_550074[k] = std::bit_cast<std::uint32_t>(1.0f);
    w.sim().tables = tables;
    const std::int32_t co = w.add_company(s.cash);
    auto c = w.rec<CompanyRecord>(co);
    for (const std::size_t p : s.permits)
        w.state(p, 1);
    w.map().header[35190] = s.policy;
    // The count has to match the bond entries written below, since it tells how many of them are
    // in use.
    c.set(CompanyRecord::bond_count, static_cast<std::int32_t>(s.bonds.size()));
    for (std::size_t k = 0; k < s.bonds.size(); ++k) {
        c.set(CompanyRecord::bond_principal[k], s.bonds[k].principal);
        c.set(CompanyRecord::bond_maturity[k], s.bonds[k].maturity_year);
        c.set(CompanyRecord::bond_rate[k], s.bonds[k].rate);
    }
    c.set(CompanyRecord::balance[CompanyRecord::counter_account], s.book);
    c.set(CompanyRecord::balance[CompanyRecord::bonds_account], s.bond_item);
    c.set(CompanyRecord::ai_spare_money, s.spare ? 1 : 0);
    c.set(CompanyRecord::founding_year, s.founded);
    c.set(CompanyRecord::shares, s.shares);
    c.set(CompanyRecord::dividend, s.dividend);
    // Gives the last three ledger periods the same result, which the bankruptcy test relies on.
    for (std::size_t r = 1; r <= 3; ++r)
        c.set(CompanyRecord::ledger(r, 0), s.past_result);
    // The notices are counted inside the step, where the view that holds them is at hand, and
    // passed out as the result.
    const std::size_t notices = w.at(month_end(FINANCE_YEAR, s.month), [&](TrainStepView& v) {
        v.fix_bits = s.fixes;
        OpContext ctx = OpContext::open(v);
        company_ai_finance(ctx, co);
        return v.notices.size();
    });
    // Loaded again from the world after the step, so the outcome shows what was actually stored.
    return {*CompanyFinance::load(w.record_of<CompanyRecord>(co)),
            w.rec<CompanyRecord>(co).get(CompanyRecord::ai_dividend_year), notices};
}

// Indices into the world's state list; run() sets the chosen ones to 1.
constexpr std::size_t BANKRUPTCY = 452, BUY_BACK = 454, ISSUE = 455, REPAY = 456, DIVIDEND = 457;

TEST(AiFinance, Thresholds) {
    struct Case {
        const char* name;
        FinanceCase setup;
        std::size_t bonds;
        bool bought_back;
    };
    // The limits themselves do not trigger anything: borrowing needs cash below -250000, repaying
    // more than 600000 and buying back more than 800000. Policy 1 raises the last to 1280000,
    // which is 1.6 times as much, and policy 2 rules it out at nine million too. As a float, 0.06
    // is slightly below the double 0.06, so such a bond does not count as dearer than 6 percent.
    const std::vector<Case> cases = {
        {"cash of exactly -250000 borrows nothing",
         {.cash = -250000.0, .permits = {ISSUE}},
         0,
         false},
        {"cash of -250000.01 borrows", {.cash = -250000.01, .permits = {ISSUE}}, 1, false},
        {"a bond at f32 0.06 stays",
         {.cash = 700000.0, .permits = {REPAY}, .bonds = {{100000, 1950, 0.06f}}, .spare = true},
         1,
         false},
        {"a bond at 0.07 is repaid",
         {.cash = 700000.0, .permits = {REPAY}, .bonds = {{100000, 1950, 0.07f}}, .spare = true},
         0,
         false},
        {"repayment needs the spare-money flag",
         {.cash = 700000.0, .permits = {REPAY}, .bonds = {{100000, 1950, 0.07f}}},
         1,
         false},
        {"cash of exactly 600000 repays nothing",
         {.cash = 600000.0, .permits = {REPAY}, .bonds = {{100000, 1950, 0.07f}}, .spare = true},
         1,
         false},
        {"buy-back needs more than 800000",
         {.cash = 800000.0, .permits = {BUY_BACK}, .spare = true},
         0,
         false},
        {"buy-back above 800000",
         {.cash = 800000.01, .permits = {BUY_BACK}, .spare = true},
         0,
         true},
        {"policy 1 buy-back needs more than 1280000",
         {.cash = 1280000.0, .permits = {BUY_BACK}, .spare = true, .policy = 1},
         0,
         false},
        {"policy 1 buy-back above it",
         {.cash = 1280001.0, .permits = {BUY_BACK}, .spare = true, .policy = 1},
         0,
         true},
        {"policy 2 buys nothing back",
         {.cash = 9000000.0, .permits = {BUY_BACK}, .spare = true, .policy = 2},
         0,
         false},
    };
    for (const Case& c : cases) {
        const Outcome o = run(c.setup);
        EXPECT_EQ(o.view.bonds.size(), c.bonds) << c.name;
        // Shares are compared with the number the case started with; a buy-back is recognised by
        // any fall.
        EXPECT_EQ(o.view.shares < c.setup.shares, c.bought_back) << c.name;
    }
}

TEST(AiFinance, RefinancingScoresEachCountAfresh) {
    // Swapping the 15 % bond saves 75000 less the new interest and the
    // allowance; swapping the free bond as well saves nothing more and costs
    // another allowance and more new interest, so one swap scores best. Were
    // the savings carried from one count to the next, both would go.
    const std::vector<Bond> bonds = {{500000, 1950, 0.0f}, {500000, 1950, 0.15f}};
    struct Case {
        std::vector<std::size_t> permits;
        std::vector<Bond> left;
    };
    // Refinancing takes both permits. With one alone nothing happens: the cash is far too high for
    // borrowing, and ordinary repayment is closed because the spare-money flag is not set.
    for (const Case& c : {Case{{ISSUE, REPAY}, {{500000, 1950, 0.0f}}}, Case{{ISSUE}, bonds},
                          Case{{REPAY}, bonds}}) {
        const Outcome o = run({.cash = 5000000.0,
                               .permits = c.permits,
                               .bonds = bonds,
                               .book = -5000000.0,
                               .bond_item = -1000000.0});
        EXPECT_EQ(o.view.bonds, c.left) << c.permits.size();
    }
}

TEST(AiFinance, BankruptcyOnlyInAQuietMonth) {
    // The cash is below the borrowing limit as well, which lets the second run turn the same
    // company into a borrower by adding one permit.
    const FinanceCase broke{.cash = -400000.0,
                            .permits = {BANKRUPTCY},
                            .bonds = {{400000, 1950, 0.05f}},
                            .past_result = -30000.0};
    const Outcome quiet = run(broke);
    EXPECT_EQ(quiet.view.reorganisation_year, FINANCE_YEAR);
    // Bankruptcy halves the debt, from 400000 to 200000.
    EXPECT_EQ(quiet.view.bonds.at(0).principal, 200000);
    EXPECT_EQ(quiet.notices, 1u);

    FinanceCase borrowing = broke;
    borrowing.permits.push_back(ISSUE);
    const Outcome busy = run(borrowing);
    // Year 0 means that no reorganisation has taken place. The new loan alone is enough to prevent
    // it.
    EXPECT_EQ(busy.view.reorganisation_year, 0);
    EXPECT_EQ(busy.notices, 0u);

    // Repaying a large bond out of spare money leaves the company deep in
    // the red, but a month with a repayment declares no bankruptcy.
    const Outcome repaid = run({.cash = 700000.0,
                                .permits = {BANKRUPTCY, REPAY},
                                .bonds = {{1000000, 1950, 0.07f}},
                                .spare = true,
                                .past_result = -30000.0});
    EXPECT_TRUE(repaid.view.bonds.empty());
    // 700000 less the principal of 1000000 is -300000, and the balance ends below even that, so
    // repaying costs more than the principal.
    EXPECT_LT(repaid.view.balance[0], -300000.0);
    EXPECT_EQ(repaid.view.reorganisation_year, 0);

    FinanceCase mild = broke;
    // Debt alone does not lead to bankruptcy. Past results of -30000 were bad enough above, and
    // -19999 are not.
    mild.past_result = -19999.0;
    EXPECT_EQ(run(mild).view.reorganisation_year, 0);
}

TEST(AiFinance, DecemberDividendNeedsTwoYears) {
    // In 1900 a company founded in 1899 is too young and one founded in 1898 is just old enough.
    // The dividend year stays 0 when no dividend was decided.
    for (const auto& [founded, set] : {std::pair{FINANCE_YEAR - 1, false}, std::pair{FINANCE_YEAR - 2, true}}) {
        const Outcome o =
            run({.cash = 100000.0, .permits = {DIVIDEND}, .founded = founded, .month = 12});
        EXPECT_EQ(o.dividend_year, set ? FINANCE_YEAR : 0) << founded;
    }
}

TEST(AiFinance, ReducedPolicyCutsEveryMonthUnlessFixed) {
    // The permit list is empty and the month is March, so this cut depends on neither the dividend
    // permit nor December.
    const Outcome plain = run({.cash = 100000.0, .policy = 1, .dividend = 1.0f});
    // The product is formed in double and then rounded to float. Multiplying by 0.66f instead
    // could differ in the last bit and fail the exact comparison.
    EXPECT_EQ(plain.view.dividend, static_cast<float>(1.0f * 0.66));
    // Setting bit 0 of fix_bits leaves the dividend as it was under the same policy.
    const Outcome fixed = run({.cash = 100000.0, .policy = 1, .dividend = 1.0f, .fixes = 1});
    EXPECT_EQ(fixed.view.dividend, 1.0f);
    const Outcome none = run({.cash = 100000.0, .policy = 2, .dividend = 1.0f});
    // Policy 2 removes the dividend entirely in a single month.
    EXPECT_EQ(none.view.dividend, 0.0f);
}

}  // namespace
}  // namespace kelbo::sim::testing
