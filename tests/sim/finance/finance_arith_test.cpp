/*
 * Checks a company's money arithmetic against figures that can be worked out by hand, from the
 * share price and its cached value to splits, dividends, bonds and returns. Tests fill the fields
 * of a CompanyFinance directly, pass the date in a FinanceEnv where a method needs one, and
 * compare the result with the fields it changed. Entries in balance offset each other by sign:
 * cash is positive in slot 0, equity negative in slot 7.
 */
#include <gtest/gtest.h>

#include "sim/finance/company_finance.hpp"

namespace kelbo::sim {
namespace {

// The calendar has twelve months of 28 days, so a month is 40320 minutes and a year 483840. Month
// and day count from 1. The time must come from the same date, because the value cache is keyed by
// it while other sums read year, month and day.
FinanceEnv env_at(std::int32_t year, std::int32_t month, std::int32_t day) {
    FinanceEnv env;
    env.tables.economy_factors = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    for (auto& row : env.tables.age_weights)
        row = {1, 1, 1, 1};
    env.year = year;
    env.month = month;
    env.day = day;
    env.time = year * 483840 + (month - 1) * 40320 + (day - 1) * 1440;
    env.base_interest = 0.09f;
    env.share_price_factor = 100.0f;
    return env;
}

// An established company whose value per share is cached at 10000, so that
// the price is 10000 times the softened multiple.
CompanyFinance valued_company(const FinanceEnv& env) {
    CompanyFinance v;
    v.shares = 20000;  // 0.00005 x 20000 = 1: the power term is 1
    v.founding_year = 1800;
    v.founding_price = 10.0f;
    // Equal times make the cached value count as current. With another minute the value would be
    // worked out from the empty books.
    v.value_time = env.time;
    v.value_cache = 10000.0;
    return v;
}

TEST(SharePrice, TheMultipleIsSoftened) {
    const FinanceEnv env = env_at(1850, 5, 10);
    struct Case {
        double multiple;
        std::int64_t price;
    };
    for (const Case c : {Case{0.2, 4250},
                         {0.5, 5500},
                         {1.0, 10000},
                         {2.0, 18500},
                         {10.0, 40875},
                         {30.0, 60000},
                         {-0.5, 3000}}) {
        // The demand is the formula below solved for h: a multiple of 2.0 needs 1.0 x 20000 / 1.4,
        // about 14286 shares. The softened price is then 18500 and not 20000.
        CompanyFinance v = valued_company(env);
        // g = 1 + 1.4 h / S with the factor 100 and the power 1.
        v.share_demand = static_cast<float>((c.multiple - 1.0) * v.shares / 1.4);
        EXPECT_EQ(v.share_price(env, 0, false), c.price) << c.multiple;
    }
}

TEST(SharePrice, ACommitStoresTheDemandAndAWholePrice) {
    const FinanceEnv env = env_at(1850, 5, 10);
    CompanyFinance v = valued_company(env);
    // The 1000 shares already count in the price returned: g = 1 + 1.4 x 1000 / 20000 = 1.07, so
    // it must exceed 10000.
    const std::int64_t p = v.share_price(env, 1000, true);
    EXPECT_EQ(v.share_demand, 1000.0f);
    EXPECT_EQ(v.stored_price, static_cast<float>(p));
    EXPECT_GT(p, 10000);
}

TEST(SharePrice, NoSharesPriceToZero) {
    const FinanceEnv env = env_at(1850, 5, 10);
    CompanyFinance v = valued_company(env);
    v.shares = 0;
    EXPECT_EQ(v.share_price(env, 0, true), 0);
    EXPECT_EQ(v.share_price(env, 1000, true), 0);
}

TEST(PerShareValue, RevenueIsAnnualisedByTheElapsedYear) {
    CompanyFinance v;
    v.shares = 1000;
    v.founding_year = 1850;
    v.ledger_year[2] = 12000.0;
    // At 28 December this year's sum stands as it is.
    EXPECT_DOUBLE_EQ(v.per_share_value(env_at(1850, 12, 28), 2), 12.0);
    // A month into the founding year: twelvefold.
    const double w = static_cast<float>(28 * 0.0029761904761904765);
    // The long constant is 1 / 336, one day of the year, so w is 1 / 12 and the result is near
    // 144. It is rounded to float first because the comparison allows only a few units in a
    // double's last place.
    EXPECT_DOUBLE_EQ(v.per_share_value(env_at(1850, 1, 28), 2), 12000.0 / w / 1000.0);
    // Later years blend in last year's figures.
    v.founding_year = 1840;
    v.ledger_past[0][2] = 6000.0;
    const double w6 = static_cast<float>((28 + 28 * 6 - 28) * 0.0029761904761904765);
    // Here w6 is 168 / 336 = 0.5, which gives (6000 + 3000) / 1000 = 9. After the founding year
    // the running sum is weighted, not scaled up.
    EXPECT_DOUBLE_EQ(v.per_share_value(env_at(1850, 6, 28), 2),
                     (12000.0 * w6 + (1.0 - w6) * 6000.0) / 1000.0);
}

TEST(FundamentalValue, HasFloorsAndCaches) {
    FinanceEnv env = env_at(1850, 5, 10);
    CompanyFinance v;
    v.shares = 1000;
    v.founding_year = 1849;
    v.balance[7] = 5000000.0;  // negative equity
    EXPECT_EQ(v.fundamental_value(env), 1.0);
    EXPECT_EQ(v.fair_value, 0.5f);
    EXPECT_EQ(v.value_time, env.time);
    v.balance[7] = -9000000.0;
    EXPECT_EQ(v.fundamental_value(env), 1.0);  // cached for the minute
    env.time += 1;
    EXPECT_GT(v.fundamental_value(env), 1000.0);
}

TEST(StockSplit, FactorFromTheStoredPrice) {
    CompanyFinance v;
    v.shares = 10000;
    v.stored_price = 149.0f;
    v.dividend = 2.0f;
    v.share_demand = 10.0f;
    v.history[1][0] = 100.0;
    v.history[1][5] = 3.0;
    // Share counts double and per-share amounts halve, so totals stay the same: 10000 x 2.0 and
    // 20000 x 1.0 are one dividend bill.
    const SplitResult s = v.stock_split(149);
    EXPECT_TRUE(s.done);
    EXPECT_EQ(s.factor, 2);
    EXPECT_EQ(v.shares, 20000);
    EXPECT_EQ(v.dividend, 1.0f);
    EXPECT_EQ(v.share_demand, 20.0f);
    EXPECT_EQ(v.history[1][0], 50.0);
    EXPECT_EQ(v.history[1][5], 3.0);  // the return is no per-share figure

    // Either price can block the split: a stored 99 does so against an argument of 150, and an
    // argument of 100 against a stored 149.
    CompanyFinance w;
    w.shares = 10000;
    w.stored_price = 99.0f;
    EXPECT_FALSE(w.stock_split(150).done);
    w.stored_price = 149.0f;
    EXPECT_FALSE(w.stock_split(100).done);
}

// A company set up for the dividend check: cash far above the cut
// threshold and a limit of 1.2 from the reference price.
CompanyFinance dividend_company() {
    CompanyFinance v;
    v.shares = 1000;
    v.founding_year = 1840;
    v.dividend = 2.0f;
    v.balance[0] = 1e9;
    v.balance[7] = -1e9;
    for (auto& row : v.ledger_past)
        row[2] = 1e9;
    v.ledger_year[2] = 1e9;
    v.history[1][0] = 1.2 / 0.35;
    return v;
}

TEST(MonthStep, DividendsAreCheckedInQuarterMonthsOnly) {
    CompanyFinance v = dividend_company();
    const MonthStepResult feb = v.month_step(env_at(1850, 2, 28), {});
    EXPECT_EQ(feb.action, DividendAction::NotDividendMonth);
    EXPECT_EQ(v.dividend, 2.0f);
    EXPECT_EQ(v.dividends_paid, 0.0f);

    CompanyFinance m = dividend_company();
    const FinanceEnv march = env_at(1850, 3, 28);
    const double limit = m.dividend_limit(march);
    EXPECT_NEAR(limit, 1.2, 1e-9);
    const MonthStepResult r = m.month_step(march, {});
    EXPECT_EQ(r.action, DividendAction::Lowered);
    EXPECT_EQ(m.dividend, static_cast<float>(limit));
    EXPECT_EQ(r.dividend, static_cast<double>(m.dividend));
    // A quarter of the dividend is paid, and at the lowered rate: 0.25 x 1.2 = 0.3, not 0.5.
    EXPECT_EQ(m.dividends_paid, static_cast<float>(0.25 * m.dividend));
}

TEST(MonthStep, EveryCashChangeIsMatchedInTheBooks) {
    CompanyFinance v = dividend_company();
    v.balance[3] = 200000.0;
    v.bonds = {{100000, 1870, 0.05f}};
    v.balance[6] = -100000.0;
    v.chairman_salary = 12000;
    v.yearly_charge = 6000;
    const auto sum = [](const CompanyFinance& c) {
        double s = 0.0;
        for (const double b : c.balance)
            s += b;
        return s;
    };
    // The entries add up to 100000 at the start, not zero, so only the change is tested. Cash
    // moved without a matching entry would shift the sum.
    const double before = sum(v);
    v.month_step(env_at(1850, 3, 28), {1.0, 1.0, 1.0, 0, 24000, true});
    EXPECT_NEAR(sum(v), before, 1e-3);
    EXPECT_NE(v.value_time, 0);  // the price committed at the end recached the value
    EXPECT_EQ(v.month_price, v.stored_price);
}

TEST(Bonds, IssueAndReorganisation) {
    const FinanceEnv env = env_at(1850, 5, 10);
    CompanyFinance v;
    v.shares = 1000;
    v.bonds.assign(20, Bond{1000, 1860, 0.05f});
    EXPECT_EQ(v.issue_bond(env, 500000, 30, true, true), BondIssue::TooManyBonds);

    CompanyFinance h;
    h.shares = 10000;
    h.bonds = {{3, 1860, 0.05f}, {3, 1861, 0.05f}};
    h.balance[6] = -6.0;
    h.balance[0] = 100.0;
    // Each principal is halved on its own as a whole number, 3 / 2 = 1, so the debt falls from 6
    // to 2 and not to 3. In exchange the cash goes and half as many shares again are issued.
    h.halve_bonds(env);
    EXPECT_EQ(h.bonds[0].principal, 1);
    EXPECT_EQ(h.bonds[1].principal, 1);
    EXPECT_EQ(h.balance[6], -2.0);  // minus the principals still owed
    EXPECT_EQ(h.balance[0], 0.0);
    EXPECT_EQ(h.shares, 15000);
    EXPECT_EQ(h.reorganisation_year, 1850);
}

TEST(Bonds, AnIssueMovesThePrincipalAndChargesTheFee) {
    const FinanceEnv env = env_at(1850, 5, 10);
    CompanyFinance v;
    v.shares = 1000;
    v.founding_year = 1800;
    v.balance[0] = 1000.0;
    v.balance[7] = -1000.0;
    // The fee of 2000 is booked both against the cash, which ends at 99000, and in the year's
    // ledger. The debt still stands at the full 100000.
    EXPECT_EQ(v.issue_bond(env, 100000, 20, true, true), BondIssue::Issued);
    ASSERT_EQ(v.bonds.size(), 1u);
    EXPECT_EQ(v.bonds[0].maturity_year, 1870);
    EXPECT_EQ(v.balance[6], -100000.0);
    EXPECT_EQ(v.balance[0], 1000.0 + 100000.0 - 2000.0);
    EXPECT_EQ(v.ledger_year[12], -2000.0);
}

TEST(CreditRating, NoDebtAndPositiveCashGiveTheFullCoverScore) {
    const FinanceEnv env = env_at(1850, 5, 10);
    CompanyFinance v;
    v.shares = 1000;
    v.founding_year = 1800;
    v.balance[0] = 5000000.0;
    v.balance[7] = -5000000.0;
    // L = 10 and T = 10: (10 + 20) / 3 = 10.
    EXPECT_EQ(v.credit_rating(env, 0).rating, 10.0);
}

TEST(FiveYearReturn, AFoundingYearCountsForItsMonths) {
    CompanyFinance v;
    v.founding_year = 1850;
    v.founding_price = 20.0f;
    v.dividends_paid = 1.0f;
    // The gain is the dividend plus the rise over the founding price: (1 + 5) / 20 = 0.3. The
    // whole expression then gives 0.3 x 2 x 5 / 2.5 = 1.2.
    const double r = (1.0 + 25.0 - 20.0) / 20.0;
    EXPECT_DOUBLE_EQ(five_year_weighted_return(v, 1850, 6, 25.0), r * 2 * 5 / 2.5);
    EXPECT_EQ(five_year_weighted_return(v, 1849, 6, 25.0), 0.0);
}

}  // namespace
}  // namespace kelbo::sim
