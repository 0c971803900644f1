/*
 * Checks the rules and amounts of share trading, together with the price refresh on a change of
 * economy state and the stepping of the message serial. The trading tests add persons and
 * companies, pin the share price with fix_price, and then ask the permission checks or carry out
 * trades. Companies are addressed by roster slot, which follows from the order of the add_company
 * calls, not by record id. State words such as stock_buy_allowed stay in force between the steps
 * of a test, so the order of its lines matters.
 */
#include <gtest/gtest.h>

#include "finance_fixture.hpp"
#include "sim/core/rng.hpp"
#include "sim/finance/message_serial.hpp"
#include "sim/finance/share_price.hpp"
#include "sim/finance/trade.hpp"

namespace kelbo::sim {
namespace {

using formats::StateBlock;
using testing::FinanceGame;
using C = CompanyRecord;
using P = PersonRecord;

// The trading calls take the time as an argument. The fixture leaves the game's own clock at
// YEAR_1850, so NOW has to be passed to them and also written as the time of the cached value.
constexpr std::int32_t NOW = testing::YEAR_1850 + 5 * 40320;

// Prices that trades do not move: the company's value is cached at the
// minute and the demand term vanishes against the share count.
void fix_price(FinanceGame& g, std::int32_t company, double value) {
    g.state().set(StateBlock::share_price_factor, 1e30f);
    g.company(company).set(C::value_time, NOW);
    g.company(company).set(C::value_cache, value);
}

TEST(StockTrades, CommissionsOnEachSide) {
    // The shares cost 1000 * 20 = 20000 and the commission adds 599. The sale below takes off 600
    // and yields 19400, so buying and selling at one price loses 1199.
    EXPECT_EQ(purchase_cost(1000, 20), 20599);
    FinanceGame g;
    const std::int32_t p = g.add_person(100000.0);
    const std::int32_t c = g.add_company(100000, 20.0f, p);
    fix_price(g, c, 20.0);
    MarginGuard guard;
    const TradeResult buy = stock_buy(g.sim(), NOW, g.world, guard, p, 0, 1000, false);
    EXPECT_TRUE(buy.done);
    EXPECT_EQ(buy.price, 20);
    EXPECT_EQ(buy.cash_change, -20599.0);
    EXPECT_EQ(g.person(p).get(P::cash), 100000.0 - 20599.0);
    EXPECT_EQ(g.person(p).get(P::holdings[0]), 1000);
    const TradeResult sell = stock_sell(g.sim(), NOW, g.world, guard, p, 0, 1000, false);
    EXPECT_EQ(sell.cash_change, 19400.0);
    EXPECT_EQ(g.person(p).get(P::holdings[0]), 0);
    EXPECT_FALSE(stock_sell(g.sim(), NOW, g.world, guard, p, 0, 1000, false).done);
    EXPECT_FALSE(stock_buy(g.sim(), NOW, g.world, guard, p, 1, 1000, false).done);  // no slot 1
}

TEST(StockTrades, HumanLotSizes) {
    struct Case {
        double cash;
        std::int32_t lot;
    };
    // 60000 shares held: h = i32(2400 + 1000) / 1000 = 3, so 2000 is tried first.
    for (const Case k : {Case{1e7, 2000}, Case{15000.0, 1000}}) {
        FinanceGame g;
        const std::int32_t p = g.add_person(k.cash, true);
        const std::int32_t c = g.add_company(1000000, 10.0f, p);
        fix_price(g, c, 10.0);
        g.person(p).set(P::holdings[0], 60000);
        EXPECT_EQ(trade_lot_size(g.sim(), NOW, p, 0, true), k.lot) << k.cash;
    }
    // The same holding in the hands of a computer person gives 1000 despite ample cash: the larger
    // lot is for humans.
    FinanceGame g;
    const std::int32_t computer = g.add_person(1e7);
    g.add_company(1000000, 10.0f);
    g.person(computer).set(P::holdings[0], 60000);
    EXPECT_EQ(trade_lot_size(g.sim(), NOW, computer, 0, true), 1000);
}

TEST(StockTrades, BuyRules) {
    FinanceGame g;
    const std::int32_t p = g.add_person(0.0);
    const std::int32_t own = g.add_company(100000, 10.0f, p);
    const std::int32_t other = g.add_company(100000, 10.0f);
    fix_price(g, own, 10.0);
    fix_price(g, other, 10.0);
    // Buying back within a short position needs neither cash nor permission.
    g.person(p).set(P::holdings[0], -2000);
    g.state().set(StateBlock::stock_buy_allowed, 0);
    EXPECT_TRUE(person_can_buy_shares(g.sim(), NOW, p, 0, false, 500));
    // Buying 3000 would go past the 2000 shares owed, so the usual rules apply again and refuse
    // it.
    EXPECT_FALSE(person_can_buy_shares(g.sim(), NOW, p, 0, false, 3000));
    g.state().set(StateBlock::stock_buy_allowed, 1);
    g.person(p).set(P::cash, 1e6);
    EXPECT_TRUE(person_can_buy_shares(g.sim(), NOW, p, 1, false, 1000));
    // With invest_others off, slot 1 is refused because p does not chair that company. Slot 0
    // still passes: p chairs it, and 1000 shares also lie within his short position.
    g.state().set(StateBlock::invest_others, 0);
    EXPECT_FALSE(person_can_buy_shares(g.sim(), NOW, p, 1, false, 1000));
    EXPECT_TRUE(person_can_buy_shares(g.sim(), NOW, p, 0, false, 1000));
    EXPECT_FALSE(person_can_buy_shares(g.sim(), NOW, p, 2, false, 1000));  // beyond the roster
    // Not more than the unheld shares.
    g.state().set(StateBlock::invest_others, 1);
    g.company(other).set(C::shares, 500);
    EXPECT_FALSE(person_can_buy_shares(g.sim(), NOW, p, 1, false, 1000));
    // Short of cash: only on margin, covered by the collateral.
    g.company(other).set(C::shares, 100000);
    g.person(p).set(P::cash, 5000.0);
    g.person(p).set(P::holdings[0], 10000);  // worth 100000, counts half
    // The shares cost 10000 before commission against 5000 in cash. Half of the 100000 in holdings
    // would cover the rest, but margin trading has not been switched on yet.
    EXPECT_FALSE(person_can_buy_shares(g.sim(), NOW, p, 1, true, 1000));
    g.state().set(StateBlock::margin_trading, 1);
    g.state().set(StateBlock::margin_allowed, 1);
    EXPECT_TRUE(person_can_buy_shares(g.sim(), NOW, p, 1, true, 1000));
    // The state words alone are not enough: the call itself has to ask for margin.
    EXPECT_FALSE(person_can_buy_shares(g.sim(), NOW, p, 1, false, 1000));
}

TEST(StockTrades, ShortSales) {
    struct Case {
        double price;
        bool allowed;
    };
    // A price of exactly 5 is enough and 4 is not. The stored price is 10 in both cases, so the
    // limit is held against the value set by fix_price.
    for (const Case k : {Case{4.0, false}, Case{5.0, true}}) {
        FinanceGame g;
        const std::int32_t p = g.add_person(1e6);
        const std::int32_t c = g.add_company(100000, 10.0f);
        fix_price(g, c, k.price);
        EXPECT_FALSE(person_can_sell_shares(g.sim(), NOW, p, 0, true, 0, 1000));
        g.state().set(StateBlock::short_selling, 1);
        g.state().set(StateBlock::short_allowed, 1);
        EXPECT_EQ(person_can_sell_shares(g.sim(), NOW, p, 0, true, 0, 1000), k.allowed) << k.price;
        // The chairman may not sell his own company short.
        g.company(c).set(C::chairman, p);
        EXPECT_FALSE(person_can_sell_shares(g.sim(), NOW, p, 0, true, 0, 1000));
    }
}

TEST(EconomyState, ChangesRefreshEveryPrice) {
    FinanceGame g;
    const std::int32_t c = g.add_company(100000, 10.0f);
    fix_price(g, c, 42.0);
    g.state().set(StateBlock::economy_state, 2);
    // Setting the state it already has changes nothing: the stored price stays at 10 although the
    // value is 42, and the interest stays at the fixture's 0.09.
    set_economy_state(g.sim(), NOW, 2);
    EXPECT_EQ(g.company(c).get(C::stored_price), 10.0f);
    EXPECT_EQ(g.state().get(StateBlock::base_interest), 0.09f);
    // State 9 lies beyond the five economy factors of the fixture's tables, yet it is stored as
    // given.
    set_economy_state(g.sim(), NOW, 9);
    EXPECT_EQ(g.state().get(StateBlock::economy_state), 9);
    EXPECT_EQ(g.state().get(StateBlock::base_interest), 0.05f);
    EXPECT_EQ(g.company(c).get(C::stored_price), 42.0f);
}

TEST(MessageSerial, WrapsAndStepsTheSecondGenerator) {
    FinanceGame g;
    g.state().set(StateBlock::message_serial, 4294967295u);
    // This is a copy, taken before the call and stepped once by hand, to compare with the world's
    // generator afterwards.
    std::uint32_t crt = g.world.crt_rng;
    CrtRng::step(crt);
    // The serial is raised first and then returned, so the largest 32-bit value wraps to 0.
    EXPECT_EQ(message_serial_next(g.map(), g.world), 0u);
    EXPECT_EQ(g.world.crt_rng, crt);
    EXPECT_EQ(g.state().get(StateBlock::message_flag), 1);
    EXPECT_EQ(message_serial_next(g.map(), g.world), 1u);
}

}  // namespace
}  // namespace kelbo::sim
