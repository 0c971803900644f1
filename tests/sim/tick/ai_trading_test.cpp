// The computer persons' stock trading at the month end and the actions the
// computer turns leave for it.

#include "sim/tick/ai_trading.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "finance_fixture.hpp"
#include "sim/finance/share_price.hpp"
#include "sim/finance/trade.hpp"
#include "sim/tick/events.hpp"
#include "sim/tick/schedule_steps.hpp"

namespace kelbo::sim {
namespace {

using C = CompanyRecord;
using P = PersonRecord;

// A computer person with cash for a few lots and one roster company that
// no one chairs.
struct Market : testing::FinanceGame {
    std::int32_t trader = 0, company = 0;
    Market() {
        trader = add_person(9e4);
        company = add_company(100000, 20.0f);
    }
    std::int32_t buy_price() { return company_share_price_quote(sim(), world.clock, company, LOT); }
    // The qualified name is needed because the member company hides the base method of that name.
    void value(float v) { FinanceGame::company(company).set(C::fair_value, v); }
};

TEST(AiTrading, TheBestScoreIsHeldAsF32AndComparedInDouble) {
    Market probe;
    const std::int32_t p = probe.buy_price();
    ASSERT_GT(p, 0);
    // One lot must be affordable, or a missing purchase below could be due to cash and not to the
    // score.
    ASSERT_LE(p * LOT, 9e4);
    // The value whose ratio to the price rounds to the f32 nearest 1.15
    // (just below it), and the next one up.
    float low = static_cast<float>(1.15 * p);
    // Steps down one float at a time until the ratio, rounded to f32 and widened again, is no
    // longer above 1.15.
    while (static_cast<double>(static_cast<float>(low / p)) > 1.15)
        low = std::nextafter(low, 0.0f);
    // Climbs from low to the first value whose ratio passes 1.15, so the two ratios are
    // neighbouring floats on either side of the limit.
    float high = low;
    while (static_cast<double>(static_cast<float>(high / p)) <= 1.15)
        high = std::nextafter(high, 1e9f);
    EXPECT_EQ(static_cast<float>(low / p), 1.1499999762f);
    EXPECT_EQ(static_cast<float>(high / p), 1.1500000954f);

    // Each fair value gets a fresh game set up like the probe, so the price is the same and no
    // earlier purchase affects the result.
    Market below;
    below.value(low);
    ai_person_trade_stocks(below.sim(), below.world, below.trader);
    EXPECT_EQ(below.sim().step_counters.count("ai_person_trade"), 0u);
    // The visit is counted even when nothing is bought.
    EXPECT_EQ(below.sim().step_counters.count("ai_person_trade_stocks"), 1u);
    EXPECT_EQ(below.person(below.trader).get(P::holdings[0]), 0);

    Market above;
    above.value(high);
    ai_person_trade_stocks(above.sim(), above.world, above.trader);
    EXPECT_GE(above.sim().step_counters.count("ai_person_trade"), 1u);
    EXPECT_EQ(above.sim().step_counters.count("ai_person_trade_stocks"), 1u);
    // Each counted trade buys exactly one lot of the only company.
    EXPECT_EQ(above.person(above.trader).get(P::holdings[0]),
              LOT * static_cast<std::int32_t>(above.sim().step_counters.count("ai_person_trade")));
}

TEST(AiTrading, NoPersonNoCount) {
    Market g;
    g.value(1e6f);
    // Neither id names a person, and the call leaves without counting a visit.
    ai_person_trade_stocks(g.sim(), g.world, 0);
    ai_person_trade_stocks(g.sim(), g.world, 77);
    EXPECT_EQ(g.sim().step_counters.count("ai_person_trade_stocks"), 0u);
}

TEST(AiTrading, TriggersAskedForFireAfterThePurchasesInTheOrderAsked) {
    Market g;
    g.map().rules.push_back(testing::make_rule(5));
    std::vector<std::string> seen;
    ScheduleSteps steps = default_schedule_steps();
    steps.ai_persons = [&](TrainStepView&) {
        seen.push_back("persons");
        AiMonthResult r;
        // Trigger 6 is asked for by the first step but held back until the companies' step is
        // done; it then fires ahead of 5.
        r.effects = {op_effect::Trigger{6}, op_effect::BuyIndustry{g.company, 0}};
        return r;
    };
    steps.ai_companies = [&](TrainStepView&) {
        seen.push_back("companies");
        return std::vector<OpEffect>{op_effect::Trigger{5}};
    };
    // Hands the state back unchanged, so the month goes on as if the rule had done nothing. It is
    // called for kind 6 too, though the rule added above has kind 5.
    steps.rules = [&](std::uint8_t kind, ScenarioContext c, std::uint32_t&) {
        seen.push_back("rule " + std::to_string(kind));
        return std::optional<ScenarioState>(std::move(c.state));
    };
    computer_players_month(g.sim(), g.world, steps);
    EXPECT_EQ(seen, (std::vector<std::string>{"persons", "companies", "rule 6", "rule 5"}));
    EXPECT_EQ(g.sim().step_counters.count("ai_person_trade_stocks"), 0u);
}

}  // namespace
}  // namespace kelbo::sim
