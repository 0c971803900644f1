/*
 * Runs the margin check on a small game and follows the cash, holdings, deadlines and notices it
 * leaves behind. Prices are pinned first, so that collateral and sales can be worked out by hand.
 * A human person without enough cover is called and given a deadline, while a computer person is
 * sold out at once; shorts are also limited per company. A trade can set off the check in turn, so
 * both are given a MarginGuard. The last test mixes random trades with price swings and compares
 * the game with books kept from results and notices.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "finance_fixture.hpp"
#include "sim/finance/company_finance.hpp"
#include "sim/finance/margin.hpp"
#include "sim/finance/share_price.hpp"
#include "sim/finance/trade.hpp"
#include "sim/tick/clock.hpp"

namespace kelbo::sim {
namespace {

using formats::StateBlock;
using testing::FinanceGame;
using C = CompanyRecord;
using P = PersonRecord;

// 3 March 1850.
constexpr std::int32_t MARCH_3 = testing::YEAR_1850 + 2 * MINUTES_PER_MONTH + 2 * MINUTES_PER_DAY;

// Prices that trades do not move: each company's value is cached at the
// minute and the demand term vanishes against the share count.
void fix_prices(FinanceGame& g, std::int32_t minute, const std::map<std::int32_t, double>& values) {
    g.state().set(StateBlock::share_price_factor, 1e30f);
    // A cached value counts for its own minute only, so this has to be called again whenever the
    // minute or a value changes.
    for (const auto& [id, v] : values) {
        g.company(id).set(C::value_time, minute);
        g.company(id).set(C::value_cache, v);
        g.company(id).set(C::stored_price, static_cast<float>(v));
    }
}

void margin_on(FinanceGame& g) {
    g.state().set(StateBlock::margin_trading, 1);
    g.state().set(StateBlock::margin_allowed, 1);
    g.state().set(StateBlock::short_selling, 1);
    g.state().set(StateBlock::short_allowed, 1);
}

TEST(MarginCheck, OffMeansOnlyTheRescanByte) {
    FinanceGame g;
    // A debt of a million against 1000 shares would force a sale if margin trading were on.
    const std::int32_t p = g.add_person(-1e6);
    const std::int32_t c = g.add_company(100000, 10.0f);
    g.person(p).set(P::holdings[0], 1000);
    const auto before = g.map().pool(P::pool).records;
    MarginGuard guard;
    margin_check_all(g.sim(), MARCH_3, g.world, guard);
    EXPECT_EQ(guard.running, 0);
    EXPECT_EQ(guard.rescan, 1);
    EXPECT_EQ(g.map().pool(P::pool).records, before);
    (void)c;
}

TEST(MarginCheck, AHumanIsCalledThenSoldAtTheDeadline) {
    FinanceGame g;
    margin_on(g);
    const std::int32_t p = g.add_person(-100000.0, true);
    const std::int32_t c = g.add_company(100000, 10.0f);
    // Shares count for half their value: 10000 x 10 / 2 = 50000 against a debt of 100000, which
    // leaves 50000 uncovered.
    g.person(p).set(P::holdings[0], 10000);  // collateral 50000
    g.world.speed = 7;
    fix_prices(g, MARCH_3, {{c, 10.0}});
    MarginGuard guard;
    margin_check_all(g.sim(), MARCH_3, g.world, guard);

    // Months and days are added from zero here, so this is 28 April at 23:58. The month byte of
    // the notice counts the same way, 3 for April.
    const std::int32_t deadline =
        testing::YEAR_1850 + 3 * MINUTES_PER_MONTH + 27 * MINUTES_PER_DAY + 1438;
    EXPECT_EQ(g.person(p).get(P::margin_deadline), deadline);
    ASSERT_EQ(g.sim().notices.size(), 1u);
    EXPECT_EQ(g.sim().notices[0].bytes[0], NOTICE_MARGIN_CALL);
    EXPECT_EQ(g.sim().notices[0].bytes[1], 3);  // April
    EXPECT_EQ(g.world.speed, 4);
    EXPECT_EQ(g.world.saved_speed, 7);

    // One minute short of the deadline nothing is sold and no second call goes out.
    fix_prices(g, deadline - 1, {{c, 10.0}});
    margin_check_all(g.sim(), deadline - 1, g.world, guard);
    EXPECT_EQ(g.person(p).get(P::holdings[0]), 10000);
    EXPECT_EQ(g.sim().notices.size(), 1u);

    fix_prices(g, deadline, {{c, 10.0}});
    margin_check_all(g.sim(), deadline, g.world, guard);
    EXPECT_LT(g.person(p).get(P::holdings[0]), 10000);
    EXPECT_EQ(g.person(p).get(P::margin_deadline), 0);
    ASSERT_EQ(g.sim().notices.size(), 2u);
    EXPECT_EQ(g.sim().notices[1].bytes[0], NOTICE_MARGIN_TRADE);
    EXPECT_EQ(g.sim().notices[1].bytes[1], 0);
}

TEST(MarginCheck, ForcedCovers) {
    struct Case {
        const char* what;
        double cash;
        std::int32_t own, other;  // holdings of the chaired company and another
        std::int32_t own_after, other_after;
    };
    // A lot of 1000 at 10 brings in almost 10000 and takes 5000 off the collateral, so it closes a
    // little less than 5000 of the gap. With 60000 owed against 50000 the gap is 10000, and the
    // commission makes a third lot necessary: 5000 shares become 2000. With 40000 owed against
    // 25000 the gap is 15000 and takes four lots, two of the other company and then two of the
    // chaired one.
    for (const Case k : {
             // A short position bought back lot by lot ends long 500, which the
             // next pass sells whole while the person is still uncovered.
             Case{"short 2500", 20000.0, 0, -2500, 0, 0},
             // The other company's shares go first.
             Case{"chaired last", -60000.0, 5000, 5000, 5000, 2000},
             Case{"chaired too", -40000.0, 3000, 2000, 1000, 0},
             // A holding below the lot is sold whole.
             Case{"small holding", -10000.0, 0, 500, 0, 0},
         }) {
        FinanceGame g;
        margin_on(g);
        const std::int32_t p = g.add_person(k.cash);
        const std::int32_t own = g.add_company(100000, 10.0f, p);
        const std::int32_t other = g.add_company(100000, 10.0f);
        g.person(p).set(P::holdings[0], k.own);
        g.person(p).set(P::holdings[1], k.other);
        fix_prices(g, MARCH_3, {{own, 10.0}, {other, 10.0}});
        MarginGuard guard;
        margin_check_all(g.sim(), MARCH_3, g.world, guard);
        EXPECT_EQ(g.person(p).get(P::holdings[0]), k.own_after) << k.what;
        EXPECT_EQ(g.person(p).get(P::holdings[1]), k.other_after) << k.what;
        // The check must also end when nothing is left to sell: in the last case 500 shares bring
        // in under 5000 against a debt of 10000.
        EXPECT_EQ(guard.running, 0);
        EXPECT_TRUE(g.sim().notices.empty()) << "computer persons get no notices";
    }
}

TEST(MarginCheck, ShortsAreLimitedToHalfTheUnheldShares) {
    FinanceGame g;
    margin_on(g);
    const std::int32_t a = g.add_person(1e7);
    const std::int32_t b = g.add_person(1e7);
    const std::int32_t holder = g.add_person(1e7);
    const std::int32_t c = g.add_company(10000, 10.0f);
    // Of 10000 shares 2000 are held, so 8000 are unheld and 4000 may be short. The two shorts make
    // 6000, and the first person buys back the whole excess of 2000. The large cash keeps lack of
    // cover out of the result.
    g.person(a).set(P::holdings[0], -3000);
    g.person(b).set(P::holdings[0], -3000);
    g.person(holder).set(P::holdings[0], 2000);
    fix_prices(g, MARCH_3, {{c, 10.0}});
    MarginGuard guard;
    margin_check_all(g.sim(), MARCH_3, g.world, guard);
    EXPECT_EQ(g.person(a).get(P::holdings[0]), -1000);
    EXPECT_EQ(g.person(b).get(P::holdings[0]), -3000);
}

// The market's side of every trade, as the notices and results report it.
struct Market {
    double account = 0.0;
    std::map<std::pair<std::int32_t, std::size_t>, std::int32_t> holdings;  // expected
};

// Each lot is turned into whole money on its own, so callers add lot by lot; one product over the
// full count could differ.
std::int32_t sale_proceeds(std::int32_t n, std::int32_t price) {
    return low_i32(static_cast<double>(n) * price * SELL_COMMISSION);
}

TEST(MarginCheck, MoneyAndSharesAreConservedOverManyTrades) {
    FinanceGame g;
    margin_on(g);
    std::mt19937 rng(20);
    std::vector<std::int32_t> persons, companies;
    // All eight are human, because forced trades of computer persons leave no notice and the books
    // below could not follow them.
    for (int k = 0; k < 8; ++k)
        persons.push_back(g.add_person(500000.0, true));
    for (int k = 0; k < 4; ++k)
        companies.push_back(g.add_company(200000, 20.0f, persons[k]));
    std::map<std::int32_t, double> values;
    for (const std::int32_t c : companies)
        values[c] = 20.0;
    const auto slot_of = [&](std::int32_t company) {
        return static_cast<std::size_t>(std::find(companies.begin(), companies.end(), company) -
                                        companies.begin());
    };
    const auto total_cash = [&] {
        double s = 0.0;
        for (const std::int32_t p : persons)
            s += g.person(p).get(P::cash);
        return s;
    };
    const double start = total_cash();
    Market market;
    std::int32_t minute = MARCH_3;
    int trades = 0, forced = 0;
    MarginGuard guard;
    for (int step = 0; trades < 1200; ++step) {
        ASSERT_LT(step, 20000) << trades << " " << forced << " " << g.sim().notices.size();
        if (step % 5 == 0) {  // a market shock
            const std::int32_t c = companies[rng() % companies.size()];
            // Prices stay whole and between 5 and 200, so that the price rounded from values
            // further down is the one the trade used. The factor runs from 0.3 to 1.686.
            values[c] =
                std::clamp(std::round(values[c] * (0.3 + 1.4 * (rng() % 100) / 100.0)), 5.0, 200.0);
        }
        // Crashes and recoveries of the whole market call in the margin loans.
        if (step % 100 == 0)
            for (auto& [c, v] : values)
                v = std::max(5.0, std::round(v * 0.5));
        if (step % 100 == 50)
            for (auto& [c, v] : values)
                v = std::min(200.0, std::round(v * 2.0));
        // Time moves by none, one or two months and never back, so the deadlines of earlier calls
        // come due.
        if (step % 20 == 0) minute += static_cast<std::int32_t>(rng() % 3) * MINUTES_PER_MONTH;
        fix_prices(g, minute, values);
        const std::int32_t p = persons[rng() % persons.size()];
        const std::size_t slot = rng() % companies.size();
        const bool buy = rng() % 3 != 0;
        const bool flag = rng() % 3 != 0;
        TradeResult r;
        std::int32_t n = 0;
        const std::size_t notices_before = g.sim().notices.size();
        if (buy && person_can_buy_shares(g.sim(), minute, p, slot, flag, 0)) {
            n = trade_lot_size(g.sim(), minute, p, slot, true);
            r = stock_buy(g.sim(), minute, g.world, guard, p, slot, n, flag);
        } else if (!buy && person_can_sell_shares(g.sim(), minute, p, slot, flag, 0, 0)) {
            n = -trade_lot_size(g.sim(), minute, p, slot, false);
            r = stock_sell(g.sim(), minute, g.world, guard, p, slot, -n, flag);
        }
        if (!r.done) continue;
        ++trades;
        // What a person gains the market loses, so the change enters with its sign turned.
        market.account -= r.cash_change;
        market.holdings[{p, slot}] += n;
        // The trades the margin check made meanwhile, from their notices.
        for (std::size_t k = notices_before; k < g.sim().notices.size(); ++k) {
            const auto& b = g.sim().notices[k].bytes;
            if (b[0] != NOTICE_MARGIN_TRADE) continue;
            ++forced;
            const auto who = *formats::load_le<std::int32_t>(b, 4);
            const auto company = *formats::load_le<std::int32_t>(b, 8);
            const auto count = *formats::load_le<std::int32_t>(b, 12);
            const auto price = static_cast<std::int32_t>(std::lround(values[company]));
            const std::size_t s = slot_of(company);
            // Forced sales go in lots of 1000 with a smaller one for the rest, so 2500 is two lots
            // and 500. Forced purchases are whole lots, which is why the other branch has no
            // remainder.
            if (b[1] == 0) {
                market.account -= (count / 1000) * sale_proceeds(1000, price);
                if (count % 1000) market.account -= sale_proceeds(count % 1000, price);
                market.holdings[{who, s}] -= count;
            } else {
                market.account += (count / 1000) * purchase_cost(1000, price);
                market.holdings[{who, s}] += count;
            }
        }
        // Exact equality of doubles works because the amounts are whole numbers, far below the
        // size at which a double loses single units.
        ASSERT_EQ(total_cash() + market.account, start) << "trade " << trades;
        for (const std::int32_t q : persons)
            for (std::size_t s = 0; s < companies.size(); ++s)
                ASSERT_EQ(g.person(q).get(P::holdings[s]), (market.holdings[{q, s}]))
                    << "trade " << trades << " person " << q << " slot " << s;
        for (std::size_t s = 0; s < companies.size(); ++s) {
            const UnheldShares u = company_unheld_shares(g.sim(), companies[s]);
            // Shorts do not lower the unheld count: long holdings and unheld shares alone add up
            // to the issued total.
            EXPECT_EQ(u.shares + slot_positions(g.sim(), s).long_total,
                      g.company(companies[s]).get(C::shares));
        }
    }
    std::size_t calls = 0;
    for (const auto& n : g.sim().notices)
        calls += n.bytes[0] == NOTICE_MARGIN_CALL;
    // Too few calls or forced trades would mean the checks above had covered little more than
    // plain trading.
    EXPECT_GT(calls, 10u);
    EXPECT_GT(forced, 10) << "the trades must include forced covers";
}

}  // namespace
}  // namespace kelbo::sim
