// The companies' year-end accounts: overhead, bonds, the split and the
// eleven-year history on the record.

#include "sim/yearend/company_year.hpp"

#include <gtest/gtest.h>

#include "finance_fixture.hpp"
#include "sim/saves/ruleset.hpp"

namespace kelbo::sim {
namespace {

using C = CompanyRecord;
using formats::StateBlock;
using testing::FinanceGame;

// Months and days count from zero here, so 11 and 27 mean the 28th of December, and 1439 is the
// last of the day's 1440 minutes. The tests start their games on this clock, so "this year" is
// 1850 for founding years and bond maturities.
constexpr std::int32_t DECEMBER_1850 =
    1850 * MINUTES_PER_YEAR + 11 * MINUTES_PER_MONTH + 27 * MINUTES_PER_DAY + 1439;

// The expected figures fit x * revenue / 100 with x = sqrt(revenue / 100000): for 4000000 that is
// 6.32456 * 40000 = 252982.
TEST(CompanyYear, OverheadGrowsWithTheRootOfTheRevenue) {
    EXPECT_EQ(yearly_overhead(4000000), 252982);  // x = sqrt(40)
    // A floor of 1000 applies: revenue 50000 gives only 0.707 * 500 = 353, and zero revenue gives
    // nothing at all.
    EXPECT_EQ(yearly_overhead(0), 1000);
    EXPECT_EQ(yearly_overhead(50000), 1000);
    // x = sqrt(400) = 20 softens to 15 past 10, which is not past 15.
    EXPECT_EQ(yearly_overhead(40000000), 6000000);
}

// The divisor is the number of years the company has existed, at most three. Without the fix bit
// the sum leaves out the oldest of those years: a company of 1849 gets 3e6 / 2, one of 1830 gets
// (3e6 + 6e6) / 3 and one of 1850 gets 0. With the bit all counted years are summed, so 1849 gives
// 9e6 / 2 and 1830 gives 18e6 / 3.
TEST(CompanyYear, OverheadAveragesTheYearsTheCompanyHasSeen) {
    struct Case {
        std::int32_t founded;
        bool fix;
        std::int64_t average;
    };
    // Revenue 3e6 this year, 6e6 last year, 9e6 the year before.
    for (const Case c :
         {Case{1850, false, 0}, Case{1850, true, 3000000}, Case{1849, false, 1500000},
          Case{1849, true, 4500000}, Case{1830, false, 3000000}, Case{1830, true, 6000000}}) {
        FinanceGame g(DECEMBER_1850);
        if (c.fix) g.sim().fix_bits |= FIX_OVERHEAD_AVERAGE;
        const std::int32_t company = g.add_company(1000, 10.0f);
        auto co = g.company(company);
        co.set(C::founding_year, c.founded);
        co.set(C::ledger(0, 0), 3e6);
        co.set(C::ledger(1, 0), 6e6);
        co.set(C::ledger(2, 0), 9e6);
        company_year_end(g.sim(), g.world);
        // The charge is compared through yearly_overhead, so this test pins only the average; the
        // curve itself is pinned by the test above.
        EXPECT_EQ(g.company(company).get(C::yearly_charge), yearly_overhead(c.average))
            << c.founded << c.fix;
    }
}

TEST(CompanyYear, BondsDueNextYearAreRepaid) {
    FinanceGame g(DECEMBER_1850);
    const std::int32_t company = g.add_company(1000, 10.0f);
    auto co = g.company(company);
    co.set(C::balance[0], 100000.0);
    co.set(C::balance[6], -60000.0);
    // The bond that survives sits between two that are repaid, so it has to move down to slot 0
    // with all its fields.
    const std::int32_t maturities[] = {1851, 1852, 1851};
    for (std::size_t k = 0; k < 3; ++k) {
        co.set(C::bond_principal[k], 20000);
        co.set(C::bond_maturity[k], maturities[k]);
        // Each bond gets its own rate, 0.05, 0.06 and 0.07, so that the 0.06 found in slot 0
        // afterwards identifies the middle bond.
        co.set(C::bond_rate[k], 0.05f + 0.01f * k);
    }
    co.set(C::bond_count, 3);
    company_year_end(g.sim(), g.world);
    auto after = g.company(company);
    EXPECT_EQ(after.get(C::bond_count), 1);
    EXPECT_EQ(after.get(C::bond_maturity[0]), 1852);
    EXPECT_FLOAT_EQ(after.get(C::bond_rate[0]), 0.06f);
    // Two principals of 20000 leave the cash, 100000 - 40000, and the same 40000 brings account 6
    // from -60000 up to -20000.
    EXPECT_EQ(after.get(C::balance[0]), 60000.0);
    EXPECT_EQ(after.get(C::balance[6]), -20000.0);
}

// The split must reach holders found through the pool as well as those on the roster, or the
// holdings would no longer match the tripled share count.
TEST(CompanyYear, ASplitByThreeMultipliesEveryHolding) {
    FinanceGame g(DECEMBER_1850);
    const std::int32_t company = g.add_company(30000, 175.0f);
    const std::int32_t a = g.add_person(0.0);
    // A holder outside the person roster.
    const auto b = static_cast<std::int32_t>(testing::add_record(g.map(), PersonRecord::pool));
    g.person(a).set(PersonRecord::holdings[0], 1000);
    g.person(b).set(PersonRecord::holdings[0], 500);
    // A fundamental value of 175 cached for this minute prices the share at 175.
    auto co = g.company(company);
    co.set(C::value_cache, 175.0);
    // The cached value is tied to a clock minute, so it has to carry the current clock to be taken
    // as it stands.
    co.set(C::value_time, g.world.clock);
    company_year_end(g.sim(), g.world);

    EXPECT_EQ(g.company(company).get(C::shares), 90000);
    EXPECT_EQ(g.person(a).get(PersonRecord::holdings[0]), 3000);
    EXPECT_EQ(g.person(b).get(PersonRecord::holdings[0]), 1500);
    std::size_t splits = 0;
    for (const Notice& n : g.sim().notices) {
        // Byte 0 of a notice is its kind. Other kinds may be posted by the same year end, so only
        // kind 8 is counted; it carries the company at byte 4 and the split factor at byte 8.
        if (n.bytes[0] != 8) continue;
        ++splits;
        EXPECT_EQ(formats::load_le<std::int32_t>(n.bytes, 4), company);
        EXPECT_EQ(formats::load_le<std::int32_t>(n.bytes, 8), 3);
    }
    EXPECT_EQ(splits, 1u);
    EXPECT_EQ(g.sim().step_counters.count("company_split_message"), 1u);
    // Line 0 of the history holds the closing price divided by the split.
    EXPECT_NEAR(g.company(company).get(C::history(1, 0)), 175.0 / 3, 1e-9);
}

TEST(CompanyYear, TheRecordKeepsItsLengthAndTheOldestLineFallsOff) {
    FinanceGame g(DECEMBER_1850);
    const std::int32_t company = g.add_company(1000, 10.0f);
    auto co = g.company(company);
    // Years 1 to 10 of column 13 are filled with 100 to 109. After the push, year 2 holds 100 and
    // year 10 holds 108, while the 109 is gone.
    for (std::size_t line = 0; line < 10; ++line)
        co.set(C::history(line + 1, 13), 100.0 + line);
    co.set(C::chairman_standing, -7);
    co.set(C::chairman_salary, 12000);
    co.set(C::ledger(0, 2), 500.0);
    co.set(C::ai_balance_row(0, 3), 44.0);
    co.set(C::speed_count_this_year, 4);
    co.set(C::speed_sum_this_year, 100);
    // High indexes are used here and in the cargo table, so a reset that clears only the start of
    // the array is noticed.
    co.set(C::territory_loads_this_year[31], 9);
    co.set(C::cargo_from_this_year(31, 43), 9);
    // This is a copy taken before the call; an unchanged write count afterwards shows that the
    // year end added no faulty write to the record.
    const auto faults = g.map().record_faults;
    company_year_end(g.sim(), g.world);

    const auto rec = g.company(company);
    EXPECT_EQ(rec.bytes().size(), C::size);
    EXPECT_EQ(g.map().record_faults.writes, faults.writes);
    EXPECT_EQ(rec.get(C::history(1, 12)), -7.0);
    EXPECT_EQ(rec.get(C::history(1, 13)), 12000.0);
    // The speed column is the year's sum over its count, 100 / 4, so it must be worked out before
    // both counters are cleared.
    EXPECT_EQ(rec.get(C::history(1, 11)), 25.0);
    for (std::size_t line = 1; line < 10; ++line)
        EXPECT_EQ(rec.get(C::history(line + 1, 13)), 100.0 + line - 1) << line;
    EXPECT_EQ(rec.get(C::ledger(0, 2)), 0.0);
    EXPECT_EQ(rec.get(C::ledger(1, 2)), 500.0);
    // Unlike the ledger, whose current row is zeroed after the shift, the current balance row
    // keeps its figures and is also copied to row 1.
    EXPECT_EQ(rec.get(C::ai_balance_row(0, 3)), 44.0);
    EXPECT_EQ(rec.get(C::ai_balance_row(1, 3)), 44.0);
    EXPECT_EQ(rec.get(C::speed_count_this_year), 0);
    EXPECT_EQ(rec.get(C::territory_loads_this_year[31]), 0);
    EXPECT_EQ(rec.get(C::cargo_from_this_year(31, 43)), 0);
    EXPECT_EQ(g.sim().step_counters.count("company_year_end"), 1u);
}

}  // namespace
}  // namespace kelbo::sim
