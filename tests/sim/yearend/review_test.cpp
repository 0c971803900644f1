// The board's yearly review: salary, warning and firing, the benchmark's
// part in the service figures, liquidation.

#include "sim/yearend/review.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "finance_fixture.hpp"
#include "sim/core/rng.hpp"

namespace kelbo::sim {
namespace {

using C = CompanyRecord;
using formats::StateBlock;
using testing::FinanceGame;
using testing::YEAR_1850;

// The new figure and the old salary are blended 0.35 to 0.65, and the option first scales the old
// salary. The cases bear out factors of 1.5 for option 0 (10000 counts as 15000), 1.25 for option
// 1 (8000 as 10000) and 1 for option 2. The first gives 4320.75 + 9750 = 14070.75, which rounds to
// 14000.
TEST(Review, SalaryRoundsToTheNearestThousand) {
    struct Case {
        std::int32_t rating;
        double revenue;
        std::int32_t stored;
        std::uint8_t option;
        std::int32_t salary;
    };
    // 12 x (828.75 + 200) = 12345 before the blend with the old salary.
    const double revenue = 828.75 * 828.75;
    for (const Case c : {Case{0, revenue, 10000, 0, 14000},  // 0.35 x 12345 + 0.65 x 15000
                         Case{0, revenue, 15661, 2, 15000},  // 14500.4: up
                         Case{0, revenue, 8000, 1, 11000},   // 10820.75
                         Case{-100, 0.0, 0, 0, 1000},        // at least 1000
                         Case{0, -5.0, 0, 0, 1000}}) {       // no root of a loss
        EXPECT_EQ(review_salary(c.rating, c.revenue, c.stored, c.option), c.salary) << c.stored;
    }
}

// A company whose board turns against its computer chairman: no shares held
// by anyone, a poor record.
struct BoardGame {
    FinanceGame g;
    std::int32_t chairman = 0;
    std::int32_t company = 0;

    explicit BoardGame(std::int32_t year) : g(year * MINUTES_PER_YEAR + 11 * MINUTES_PER_MONTH) {
        // Without this flag the board neither warns nor fires, as
        // WithoutBoardActionsTheRatingsStillMove shows.
        g.state().set(StateBlock::board_actions, 1);
        g.state().set(StateBlock::chairman_challenges, 1);
        chairman = g.add_person(0.0);
        company = g.add_company(1000000, 10.0f, chairman);
        g.person(chairman).set(PersonRecord::chaired_company, company);
        g.company(company).set(C::chairman_since, 1800);
        prime();
    }
    // Sets the poor record again before each review, because a review itself moves the standing.
    // Last year's closing price of 1000 stands against a share price of 10 now, and last year's
    // standing was already at -50.
    void prime() {
        auto c = g.company(company);
        c.set(C::chairman_standing, -100);
        c.set(C::history(1, 0), 1000.0);
        c.set(C::history(1, 12), -50.0);
    }
    // Only the review runs, not the whole year end, so the history is not shifted between calls
    // and each call meets the same record.
    void review_in(std::int32_t year) {
        g.world.clock = year * MINUTES_PER_YEAR + 11 * MINUTES_PER_MONTH;
        prime();
        company_annual_review(g.sim(), g.world);
    }
};

// Two failed reviews a year apart are needed: the first only stores the year of the warning, the
// second finds that warning and removes the chairman. The warning year is not moved forward by the
// firing.
TEST(Review, TheBoardWarnsBeforeItFires) {
    BoardGame b(1850);
    b.review_in(1850);
    EXPECT_EQ(b.g.company(b.company).get(C::warning_year), 1850);
    EXPECT_EQ(b.g.sim().step_counters.count("review_fire_chairman"), 0u);
    EXPECT_EQ(b.g.company(b.company).get(C::chairman), b.chairman);

    b.review_in(1851);
    EXPECT_EQ(b.g.company(b.company).get(C::warning_year), 1850);
    EXPECT_EQ(b.g.sim().step_counters.count("review_fire_chairman"), 1u);
    EXPECT_EQ(b.g.sim().step_counters.count("company_set_chairman"), 1u);
    EXPECT_EQ(b.g.sim().step_counters.count("review_liquidation"), 0u);
}

// A warning three years old no longer counts towards firing. The review treats the failure as a
// first one and stores 1853 in its place.
TEST(Review, AFailedVoteYearsLaterOnlyWarnsAgain) {
    BoardGame b(1850);
    b.g.company(b.company).set(C::warning_year, 1850);
    b.review_in(1853);
    EXPECT_EQ(b.g.company(b.company).get(C::warning_year), 1853);
    EXPECT_EQ(b.g.sim().step_counters.count("review_fire_chairman"), 0u);
}

TEST(Review, HoldersWithTheMajorityCannotBeOutvoted) {
    BoardGame b(1850);
    const std::int32_t holder = b.g.add_person(0.0);
    // One share more than half of the 1000000, so the holders outweigh the board and even the
    // warning is not given.
    b.g.person(holder).set(PersonRecord::holdings[0], 500001);
    b.review_in(1850);
    b.review_in(1851);
    EXPECT_EQ(b.g.company(b.company).get(C::warning_year), 0);
    EXPECT_EQ(b.g.sim().step_counters.count("review_fire_chairman"), 0u);
}

// The flag stops the board's measures but not the bookkeeping: standing and salary are still
// updated, the salary to its floor of 1000.
TEST(Review, WithoutBoardActionsTheRatingsStillMove) {
    BoardGame b(1850);
    b.g.state().set(StateBlock::board_actions, 0);
    b.review_in(1850);
    EXPECT_EQ(b.g.company(b.company).get(C::warning_year), 0);
    EXPECT_NE(b.g.company(b.company).get(C::chairman_standing), -100);
    EXPECT_EQ(b.g.company(b.company).get(C::chairman_salary), 1000);
    EXPECT_EQ(b.g.sim().step_counters.count("company_annual_review"), 1u);
}

// No chairman and an even year: the review draws r0 first, then one draw
// per region. The overall figure is then 0.3 x (K - 4000 + r0 - 200).
TEST(Review, TheBenchmarkFigureDividesInDoublePrecision) {
    struct Case {
        std::int32_t sum, count;
        std::uint8_t benchmark;
        // The speed part of the figure depends on the company's average over the benchmark. The
        // first three cases have ratios 1.5, 3.5 and 0.5, which a whole-number division would turn
        // into 1, 3 and 0. A benchmark of 0 cannot be divided by and yields 5000.
        std::int32_t K;
    };
    for (const Case c :
         {Case{3, 1, 2, 6000}, Case{7, 1, 2, 7000}, Case{1, 1, 2, 4000}, Case{3, 1, 0, 5000}}) {
        FinanceGame g(1850 * MINUTES_PER_YEAR + 11 * MINUTES_PER_MONTH);
        const std::int32_t company = g.add_company(1000, 10.0f);
        g.company(company).set(C::speed_sum_this_year, c.sum);
        g.company(company).set(C::speed_count_this_year, c.count);
        g.state().set(StateBlock::engine_benchmark, c.benchmark);
        g.world.seed_word = 7;
        std::uint32_t seed = 7;
        // Repeats the review's first draw from the same seed, giving 0 to 400. It holds only while
        // nothing else draws before r0.
        const auto r0 = static_cast<std::int32_t>(GameRng::step(seed) % 401);
        company_annual_review(g.sim(), g.world);
        // The product is cut towards zero and then clamped. With K = 6000 and r0 = 400 it is 0.3 *
        // 2200 = 660; with K = 4000 and r0 = 0 it is -60, stored as 0.
        const std::int32_t overall = std::clamp(
            static_cast<std::int32_t>(std::trunc(0.3 * (c.K - 4000 + r0 - 200))), 0, 10000);
        EXPECT_EQ(g.company(company).get(C::goodwill), overall) << c.sum;
    }
}

TEST(Review, ACompanyLosingMoneyThreeYearsRunningIsLiquidated) {
    // Losses, negative cash and a positive book account for the given years.
    for (const std::size_t years : {std::size_t{3}, std::size_t{2}}) {
        FinanceGame g(1850 * MINUTES_PER_YEAR + 11 * MINUTES_PER_MONTH);
        g.state().set(StateBlock::board_actions, 1);
        const std::int32_t company = g.add_company(1000, 1.0f);
        auto c = g.company(company);
        c.set(C::balance[7], 1e6);
        // Row y is y years back. With two years filled, the third year shows neither a loss nor
        // negative cash, and that alone keeps the company alive.
        for (std::size_t y = 0; y < years; ++y) {
            c.set(C::ai_balance_row(y, 0), -1000.0);
            c.set(C::ledger(y, 6), -50000.0);
        }
        company_annual_review(g.sim(), g.world);
        const bool gone = years == 3;
        EXPECT_EQ(g.sim().step_counters.count("review_liquidation"), gone ? 1u : 0u);
        EXPECT_EQ(g.sim().step_counters.count("company_liquidate"), gone ? 1u : 0u);
        // Liquidation both clears the active flag on the record and takes the company out of the
        // state's count.
        EXPECT_EQ(g.company(company).get(C::active), gone ? 0 : 1);
        EXPECT_EQ(g.state().get(StateBlock::company_count), gone ? 0 : 1);
    }
}

}  // namespace
}  // namespace kelbo::sim
