#include <gtest/gtest.h>

#include <random>

#include "fincmd_fixture.hpp"
#include "sim/finance/rosters.hpp"
#include "sim/tick/finance_quotes.hpp"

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
    int traded = 0;
    for (int step = 0; step < 400; ++step) {
        const std::int32_t p = persons[rng() % persons.size()];
        const std::int32_t c = companies[rng() % companies.size()];
        const bool buy = rng() % 3 != 0;
        const FinanceOutcome o = g.world.validate_finance({fc::StockTrade{p, c, buy, false}});
        if (const auto* t = std::get_if<fo::Traded>(&o.value)) {
            market -= t->cash_change;
            ++traded;
        }
        ASSERT_EQ(money(g, market), start) << "step " << step;
    }
    EXPECT_GT(traded, 200);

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

}  // namespace
}  // namespace kelbo::sim
