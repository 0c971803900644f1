/*
 * Pins down the figures that the financial dialogs read before a command is given. The tests build
 * a small game, change a few record fields by hand and ask for quotes by company, person or
 * manager; a quote is absent when an id leads nowhere, and the stock and bond quotes carry their
 * refusal beside the figures instead of vanishing. Two tests compare the whole map before and
 * after, because these reads must not change the game. The world's own entry points are then tried
 * with a running game and with an empty world.
 */
#include "sim/fincmd/finance_quotes.hpp"

#include <gtest/gtest.h>

#include "fincmd_fixture.hpp"
#include "sim/scenario/finance_reads.hpp"

namespace kelbo::sim {
namespace {

using namespace testing::fincmd;

TEST(FinanceQuotes, FiguresAndChecksOfTheDialogs) {
    Game g;
    const std::int32_t minute = g.world.clock;
    const formats::Map before = g.map();

    // A company of 100000 shares issues 5000, one of 30000 shares 1000.
    const auto issue = stock_issue_quote(g.sim(), minute, g.company);
    ASSERT_TRUE(issue);
    EXPECT_EQ(issue->shares, 5000);
    EXPECT_EQ(issue->price, 20);
    EXPECT_EQ(issue->total, 100000);
    // The fee is 5 percent of the total: 5000 shares at 20 make 100000, and 5 percent of that is
    // 5000.
    EXPECT_EQ(issue->fee, 5000);
    // A default FinanceCheck means that nothing refuses the command.
    EXPECT_EQ(issue->check, FinanceCheck{});
    g.rec(g.other).set(C::shares, 30000);
    EXPECT_EQ(stock_issue_quote(g.sim(), minute, g.other)->shares, 1000);
    // Put back before going on: the trade quote below counts 50000 unheld shares, and the map
    // comparison at the end would otherwise report this edit as a change made by a quote.
    g.rec(g.other).set(C::shares, 50000);

    const auto back = stock_buyback_quote(g.sim(), minute, g.company);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->shares, 5000);
    // 0.03f lies slightly below 0.03, so 100000 times the rate falls just short of 3000 and
    // truncation gives 2999.
    EXPECT_EQ(back->fee, 2999);  // 3 percent as an f32, truncated
    EXPECT_EQ(back->fee_rate, 0.03f);

    const auto offer = bond_offer_quote(g.sim(), minute, g.company);
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->principal, 500000);
    EXPECT_EQ(offer->term, 30);
    // A company without earnings is rated too low for a bond.
    EXPECT_EQ(offer->check,
              (FinanceCheck{static_cast<std::int32_t>(Code::CreditRating), offer->rating, 5}));
    EXPECT_EQ(offer->rating_needed, 5);

    const auto dividend = dividend_info(g.sim(), minute, g.company);
    ASSERT_TRUE(dividend);
    EXPECT_GE(dividend->highest, dividend->current);
    EXPECT_TRUE(dividend->changeable);

    const auto trade = stock_trade_quote(g.sim(), minute, g.person, g.other);
    ASSERT_TRUE(trade);
    EXPECT_EQ(trade->cash, 1e6);
    EXPECT_EQ(trade->price, 20);
    EXPECT_EQ(trade->unheld, 50000);
    EXPECT_EQ(trade->buy_lot, 1000);
    EXPECT_TRUE(trade->can_buy);
    EXPECT_FALSE(trade->covered_sale);

    const auto manager = manager_offer(g.sim(), 3, g.company);
    ASSERT_TRUE(manager);
    EXPECT_FALSE(manager->taken);

    // None of them changed the game.
    EXPECT_TRUE(g.map() == before);

    // Absent things give none.
    EXPECT_FALSE(stock_issue_quote(g.sim(), minute, 0));
    EXPECT_FALSE(bond_offer_quote(g.sim(), minute, 999));
    EXPECT_FALSE(stock_trade_quote(g.sim(), minute, 999, g.other));
    EXPECT_FALSE(manager_offer(g.sim(), 40, g.company));
    // The bond list has no absent state: an unknown company gives an empty list.
    EXPECT_TRUE(bond_list(g.sim(), minute, -1).empty());
}

TEST(FinanceQuotes, RefusalsTravelWithTheFigures) {
    Game g;
    const std::int32_t minute = g.world.clock;
    auto c = g.rec(g.company);
    c.set(C::bond_count, 20);
    for (std::size_t k = 0; k < 20; ++k)
        c.set(C::bond_principal[k], 10000);
    const auto offer = bond_offer_quote(g.sim(), minute, g.company);
    ASSERT_TRUE(offer);
    // The first test meets CreditRating with no bonds out; with twenty of them the bond count is
    // the refusal reported.
    EXPECT_EQ(offer->check.code, static_cast<std::int32_t>(Code::TooManyBonds));
    EXPECT_EQ(offer->bonds, 20u);
    const auto rows = bond_list(g.sim(), minute, g.company);
    ASSERT_EQ(rows.size(), 20u);
    // The premium for repaying early is 2 percent of the principal: 200 on 10000.
    EXPECT_EQ(rows[0].premium, 200);
    EXPECT_EQ(rows[0].repay_check, FinanceCheck{});

    // Every share held: nothing to buy back.
    g.person_of(g.person).set(P::holdings[0], 100000);
    const auto back = stock_buyback_quote(g.sim(), minute, g.company);
    // The quote is still present with 0 shares, so a dialog can show both the figure and the
    // reason.
    EXPECT_EQ(back->shares, 0);
    EXPECT_EQ(back->check.code, static_cast<std::int32_t>(Code::NoPublicShares));

    // A nonzero entry marks the manager as taken; entry 3 in the first test was left alone and
    // reads as free.
    g.state().set(StateBlock::manager_taken[5], 9);
    const auto manager = manager_offer(g.sim(), 5, g.company);
    ASSERT_TRUE(manager);
    EXPECT_TRUE(manager->taken);
}

TEST(FinanceQuotes, ChallengeOptionsByHolding) {
    struct Held {
        std::int32_t shares;  // of the other company's 50000
        bool lifted;
        ChallengeOptions expected;
    };
    // The second flag needs a tenth of the shares: 4999 of 50000 fails and 5000 passes. The first
    // needs more than half, so 25000 fails and 25001 passes. With the limits lifted, 5000 is
    // enough for both.
    for (const Held h : {Held{4999, false, {false, false}}, Held{5000, false, {false, true}},
                         Held{25000, false, {false, true}}, Held{25001, false, {true, true}},
                         Held{5000, true, {true, true}}}) {
        Game g;
        g.state().set(StateBlock::chairman_challenges, 1);
        g.state().set(StateBlock::limits_lifted, h.lifted ? 1 : 0);
        // Holdings are indexed by roster slot, not by company id; slot 1 is the second company.
        g.person_of(g.person).set(P::holdings[1], h.shares);
        EXPECT_EQ(chairman_challenge_options(g.sim(), g.person, g.other), h.expected) << h.shares;
    }
    Game g;  // the company's own chairman, and challenges switched off
    g.state().set(StateBlock::chairman_challenges, 1);
    // 90000 of 100000 shares would pass both limits, so only his being the chairman already can
    // empty the options.
    g.person_of(g.person).set(P::holdings[0], 90000);
    EXPECT_EQ(chairman_challenge_options(g.sim(), g.person, g.company), ChallengeOptions{});
    // 40000 of 50000 would also pass both limits; here the scenario switch alone decides.
    g.person_of(g.person).set(P::holdings[1], 40000);
    g.state().set(StateBlock::chairman_challenges, 0);
    EXPECT_EQ(chairman_challenge_options(g.sim(), g.person, g.other), ChallengeOptions{});
}

TEST(FinanceQuotes, WorldEntries) {
    Game g;
    // The check only answers whether the command would pass; the issue itself happens in the
    // validate call that follows.
    EXPECT_EQ(g.world.check_finance({fc::StockIssue{g.company, 1000}}), std::nullopt);
    EXPECT_EQ(g.world.validate_finance({fc::StockIssue{g.company, 1000}}),
              (FinanceOutcome{fo::StockIssued{1000, 20}}));
    // The price has moved below the least issue price: refused, nothing issued.
    const auto again = g.world.validate_finance({fc::StockIssue{g.company, 1000}});
    ASSERT_TRUE(std::holds_alternative<fo::Rejected>(again.value));
    EXPECT_EQ(std::get<fo::Rejected>(again.value).reject,
              *g.world.check_finance({fc::StockIssue{g.company, 1000}}));
    // 100000 and the first 1000: the refused second issue added nothing.
    EXPECT_EQ(g.rec(g.company).get(C::shares), 101000);
    EXPECT_TRUE(g.world.stock_issue_quote(g.company));
    EXPECT_TRUE(g.world.pending_votes().empty());

    // A world without a game refuses with the default reject, and its quotes and lists come back
    // empty.
    World empty;
    EXPECT_EQ(empty.check_finance({fc::Bankruptcy{1}}), FinanceReject{});
    EXPECT_EQ(empty.validate_finance({fc::Bankruptcy{1}}),
              (FinanceOutcome{fo::Rejected{FinanceReject{}}}));
    EXPECT_FALSE(empty.dividend_info(1));
    EXPECT_TRUE(empty.bond_list(1).empty());
}

TEST(FinanceQuotes, ScenarioSharePriceIsTheQuote) {
    Game g;
    const formats::Map before = g.map();
    // This read returns a plain number, so an inactive or unknown company shows as 0 and not as an
    // absent value.
    EXPECT_EQ(scenario_share_price(g.sim(), NOW, static_cast<std::uint32_t>(g.other)), 20.0);
    EXPECT_TRUE(g.map() == before);
    g.rec(g.other).set(C::active, 0);
    EXPECT_EQ(scenario_share_price(g.sim(), NOW, static_cast<std::uint32_t>(g.other)), 0.0);
    EXPECT_EQ(scenario_share_price(g.sim(), NOW, 999), 0.0);
}

}  // namespace
}  // namespace kelbo::sim
