#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "fincmd_fixture.hpp"
#include "sim/finance/rosters.hpp"
#include "sim/fincmd/finance_quotes.hpp"
#include "sim/tick/month.hpp"

namespace kelbo::sim {
namespace {

using namespace testing::fincmd;

// The cash of every person and of every active company, plus the market's
// side that the test keeps: what trades and mergers move between them.
double money(Game& g, double market) {
    double sum = market;
    for (const std::uint64_t id : pool_ids(g.map().pool(P::pool)))
        sum += g.person_of(static_cast<std::int32_t>(id)).get(P::cash);
    for (const std::uint64_t id : pool_ids(g.map().pool(C::pool)))
        if (g.rec(static_cast<std::int64_t>(id)).get(C::active) != 0)
            sum += g.rec(static_cast<std::int64_t>(id)).get(C::balance[0]);
    return sum;
}

// Random trades between the persons and the market: the market's side
// takes what each trade moved. Answers how many trades were made.
int trade(Game& g, std::mt19937& rng, const std::vector<std::int32_t>& persons,
          const std::vector<std::int32_t>& companies, double& market, int steps, double start,
          double tolerance = 0.0) {
    int traded = 0;
    for (int step = 0; step < steps; ++step) {
        const std::int32_t p = persons[rng() % persons.size()];
        const std::int32_t c = companies[rng() % companies.size()];
        const bool buy = rng() % 3 != 0;
        const FinanceOutcome o = g.world.validate_finance({fc::StockTrade{p, c, buy, false}});
        if (const auto* t = std::get_if<fo::Traded>(&o.value)) {
            market -= t->cash_change;
            ++traded;
        }
        EXPECT_NEAR(money(g, market), start, tolerance) << "step " << step;
    }
    return traded;
}

constexpr double TWELFTH = 0.08333333333333333;

double ledger_sum(Game& g, std::int32_t company) {
    double sum = 0.0;
    for (std::size_t k = 0; k < C::ledger_categories; ++k)
        sum += g.rec(company).get(C::ledger_year[k]);
    return sum;
}

// What a month end moved that is not between the persons and the active
// companies: the market's side of the dividends on the shares no one
// holds, what the companies posted to the world outside (interest,
// charges, the managers' pay), and the two rounding flows, the fractions
// of the holders' dividends and of the chairmen's monthly pay that the
// payouts truncate away (all of the pay when no person chairs).
struct MonthFlows {
    double market = 0.0;
    double outside = 0.0;
    double dividend_remainder = 0.0;
    double salary_remainder = 0.0;
    int stepped = 0;  // companies whose month step ran
};

// Runs the end of `month` (1..11) and names every flow the companies'
// month steps made: each quarter, every holder of s shares receives
// trunc(s x dividend / 4), and each month the chairman receives
// trunc(salary / 12) while the company posts salary / 12.
MonthFlows month_end(Game& g, const std::vector<std::int32_t>& companies, std::int32_t month) {
    struct Before {
        double ledger;
        std::int32_t salary;
        std::int32_t chairman;
    };
    std::vector<Before> before;
    for (const std::int32_t c : companies)
        before.push_back(
            {ledger_sum(g, c), g.rec(c).get(C::chairman_salary), g.rec(c).get(C::chairman)});
    const std::size_t steps_before = g.sim().step_counters.count("company_month_step");
    g.world.clock = testing::YEAR_1850 + month * 40320 - 1;
    sim_month_end(g.sim(), g.world);
    MonthFlows f;
    f.stepped = static_cast<int>(g.sim().step_counters.count("company_month_step") - steps_before);
    if (f.stepped == 0) return f;
    for (std::size_t k = 0; k < companies.size(); ++k) {
        const std::int32_t c = companies[k];
        const double posted_salary = before[k].salary * TWELFTH;
        f.outside += ledger_sum(g, c) - before[k].ledger + posted_salary;
        const std::int32_t chairman = before[k].chairman;
        const bool paid = chairman > 0 && find_record<P>(g.map(), chairman).has_value();
        const double pay = paid ? std::trunc(posted_salary) : 0.0;
        f.salary_remainder += posted_salary - pay;
        const double d = g.rec(c).get(C::dividend);
        if (month % 3 != 0 || d <= 0.0) continue;
        const std::size_t slot = company_roster_slot(g.sim(), c).slot;
        double held = 0.0;
        for (const std::uint64_t id : pool_ids(g.map().pool(P::pool))) {
            const double s = g.person_of(static_cast<std::int32_t>(id)).get(P::holdings[slot]);
            const double due = s * d * 0.25;
            f.dividend_remainder += due - std::trunc(due);
            held += s;
        }
        f.market += (g.rec(c).get(C::shares) - held) * d * 0.25;
    }
    return f;
}

TEST(FinanceMoney, TradesAndAMergerMoveMoneyWithoutMakingAny) {
    Game g;
    g.state().set(StateBlock::limits_lifted, 1);
    const std::int32_t third = g.add_company(80000, 20.0f);
    g.rec(third).set(C::balance[0], 3e5);
    std::vector<std::int32_t> persons{g.person};
    for (int k = 0; k < 5; ++k)
        persons.push_back(g.add_person(2e5 + 1e4 * k, true));
    const std::vector<std::int32_t> companies{g.company, g.other, third};

    double market = 0.0;
    const double start = money(g, market);
    std::mt19937 rng(21);
    EXPECT_GT(trade(g, rng, persons, companies, market, 400, start), 200);

    // The merger pays every holder the offer and the block no one holds to
    // the market; the target's cash joins the buyer's.
    const std::size_t slot = company_roster_slot(g.sim(), g.other).slot;
    std::int64_t held = 0;
    for (const std::int32_t p : persons)
        held += g.person_of(p).get(P::holdings[slot]);
    // An offer far above the price: the block votes yes whatever the draw.
    const std::int32_t offer = 65535;
    const double unheld_paid =
        (static_cast<double>(g.rec(g.other).get(C::shares)) - static_cast<double>(held)) * offer;
    // Every holder of the target is human and votes yes.
    FinanceOutcome last = g.world.validate_finance({fc::MergerPropose{g.company, g.other, offer}});
    for (const PendingVote& v : g.world.pending_votes())
        if (std::holds_alternative<fo::VotePending>(last.value))
            last = g.world.validate_finance({fc::MergerVote{v.ballot, v.person, true}});
    ASSERT_TRUE(std::holds_alternative<fo::Voted>(last.value));
    ASSERT_TRUE(std::get<fo::Voted>(last.value).passed);
    market += unheld_paid;
    EXPECT_EQ(money(g, market), start);
    EXPECT_EQ(g.rec(g.other).get(C::active), 0);
}

TEST(FinanceMoney, MonthEndsBetweenTradesNameTheirRoundingRemainders) {
    Game g;
    // At a base interest of 4 % the persons' own cash earns nothing, so a
    // person's cash changes at a month end only by the payouts named here.
    g.state().set(StateBlock::base_interest, 0.04f);
    const std::int32_t chairman = g.add_person(5e4, false);
    const std::int32_t third = g.add_company(80000, 20.0f, chairman);
    g.person_of(chairman).set(P::chaired_company, third);
    g.rec(third).set(C::balance[0], 3e5);
    std::vector<std::int32_t> persons{g.person};
    for (int k = 0; k < 5; ++k)
        persons.push_back(g.add_person(2e5 + 1e4 * k, true));
    const std::vector<std::int32_t> companies{g.company, g.other, third};
    // Dividends and salaries whose shares of a month do not come out even;
    // companies founded this year at their price, so that the board's
    // limit lets the dividends through.
    const float dividends[] = {0.37f, 0.11f, 0.5f};
    for (std::size_t k = 0; k < companies.size(); ++k) {
        g.rec(companies[k]).set(C::founding_year, 1850);
        g.rec(companies[k]).set(C::dividend, dividends[k]);
        g.rec(companies[k]).set(C::chairman_salary, 10001 + static_cast<std::int32_t>(k));
    }

    double market = 0.0;
    double outside = 0.0;
    double remainders = 0.0;
    const double start = money(g, market);
    std::mt19937 rng(24);
    int traded = 0;
    // The months of a half year, a quarter's end among them, with trades
    // before and after each month end.
    for (std::int32_t month = 6; month <= 11; ++month) {
        traded += trade(g, rng, persons, companies, market, 40, start + outside - remainders, 1e-6);
        const MonthFlows f = month_end(g, companies, month);
        market += f.market;
        outside += f.outside;
        remainders += f.dividend_remainder + f.salary_remainder;
        EXPECT_GE(f.dividend_remainder, 0.0) << month;
        EXPECT_GE(f.salary_remainder, 0.0) << month;
        EXPECT_TRUE(f.stepped == 0 || f.stepped == 3) << month;
        EXPECT_NEAR(money(g, market), start + outside - remainders, 1e-6) << "month " << month;
        // The next month's trades find the price where it was.
        for (const std::int32_t c : companies) {
            g.rec(c).set(C::value_time, g.world.clock);
            g.rec(c).set(C::value_cache, 20.0);
        }
    }
    EXPECT_GT(traded, 120);
}

}  // namespace
}  // namespace kelbo::sim
