/*
 * Exercises finance commands at three points: the check that accepts or refuses one, the apply
 * that carries it out, and the test of whether a network peer may send it. The check tests are
 * mostly tables whose rows get a new Game, edit its records, build a command from its ids and
 * compare the refusal code, or its absence, with the expected one. The apply tests read the
 * records back afterwards and compare balances, ledger rows, shares, bonds and chairmanships with
 * worked amounts. Order matters inside a row: setup runs first, and snapshots of the map are taken
 * just before the call they guard.
 */
#include <gtest/gtest.h>

#include <bit>
#include <functional>

#include "fincmd_fixture.hpp"
#include "sim/finance/company_finance.hpp"
#include "sim/network/seats.hpp"
#include "sim/fincmd/chairman.hpp"
#include "sim/fincmd/finance_reads.hpp"
#include "sim/fincmd/fincmd.hpp"
#include "sim/fincmd/liquidate.hpp"
#include "sim/fincmd/stock_issue.hpp"

namespace kelbo::sim {
namespace {

using formats::StateBlock;
using testing::FinanceGame;
using namespace testing::fincmd;

// One row of the refusal table. The setup changes a new game, and the command is built from it
// afterwards as a function, because company and person ids exist only once the Game has been made.
struct Case {
    const char* name;
    std::function<void(Game&)> setup;
    std::function<FinanceCommand(const Game&)> command;
    // Empty means the check must accept the command. Otherwise the whole refusal is compared, so a
    // row can also pin the number it carries, such as the price 4 or the 1000 shares.
    std::optional<FinanceReject> expected;
    // Rows that leave this out are checked at NOW; the two rows about the yearly issue limit need
    // minutes of their own.
    std::int32_t minute = NOW;
};

void nothing(Game&) {}

// Where two rows share a limit they sit on either side of it, so that moving a comparison by one
// minute, share or dollar makes one of them fail.
TEST(FinanceCheck, RefusalTable) {
    // Months are 28 days of 1440 minutes, 40320 in all, and are numbered from 1. Month 4, day 1
    // therefore starts 3 * 40320 = 120960 minutes into the year, which is the date issue_at
    // writes.
    const std::int32_t issued = 1849 * YEAR + 3 * 40320;  // the last issue's minute
    auto issue_at = [](Game& g) {
        g.rec(g.company).set(C::issue_year, 1849);
        g.rec(g.company).set(C::issue_month, 4);
        g.rec(g.company).set(C::issue_day, 1);
    };
    const std::vector<Case> cases = {
        {"issue a year less a minute after the last", issue_at,
         [](const Game& g) {
             // At issued + YEAR - 1 the last issue is one minute short of a year old and the
             // command is refused; at issued + YEAR exactly, in the next row, it is accepted.
             return FinanceCommand{fc::StockIssue{g.company, 1000}};
         },
         code(Code::IssuedThisYear), issued + YEAR - 1},
        {"issue a year after the last", issue_at,
         [](const Game& g) {
             return FinanceCommand{fc::StockIssue{g.company, 1000}};
         },
         std::nullopt, issued + YEAR},
        {"issue past the quoted size", nothing,
         [](const Game& g) {
             return FinanceCommand{fc::StockIssue{g.company, 6000}};
         },
         code(Code::ObjectGone)},
        {"issue without permission",
         [](Game& g) { g.state().set(StateBlock::allow_stock_issue, 0); },
         [](const Game& g) {
             // Only the permission byte differs from the fixture, so the refusal can't come from
             // the size or the price.
             return FinanceCommand{fc::StockIssue{g.company, 1000}};
         },
         code(Code::NotAllowed)},
        {"issue below the least price", [](Game& g) { g.rec(g.company).set(C::value_cache, 4.0); },
         [](const Game& g) {
             // The cached value of 4.0 serves as the price, and the refusal carries it back as 4.
             return FinanceCommand{fc::StockIssue{g.company, 1000}};
         },
         code(Code::IssuePrice, 4)},
        {"a buy-back of 0 needs its own permission",
         [](Game& g) { g.state().set(StateBlock::allow_buyback, 0); },
         [](const Game& g) {
             // A count of 0 sits on the buy-back side of the permission test: clearing
             // allow_buyback alone is enough to refuse it, although nothing would be bought.
             return FinanceCommand{fc::StockIssue{g.company, 0}};
         },
         code(Code::NotAllowed)},
        {"buy-back past its quoted size", nothing,
         [](const Game& g) {
             // 6000 is refused and the 5000 of the next row accepted, so the quoted size is itself
             // allowed. The limit is on the magnitude, since a buy-back is a negative count.
             return FinanceCommand{fc::StockIssue{g.company, -6000}};
         },
         code(Code::ObjectGone)},
        {"buy-back of the quoted size", nothing,
         [](const Game& g) {
             return FinanceCommand{fc::StockIssue{g.company, -5000}};
         },
         std::nullopt},
        {"buy-back of the last shares", [](Game& g) { g.rec(g.company).set(C::shares, 1000); },
         [](const Game& g) {
             // Buying 1000 of 1000 shares would leave the company with none. The refusal carries
             // the share count.
             return FinanceCommand{fc::StockIssue{g.company, -1000}};
         },
         code(Code::LastShares, 1000)},
        {"buy-back every share held",
         [](Game& g) { g.person_of(g.person).set(P::holdings[0], 100000); },
         [](const Game& g) {
             // The company starts with 100000 shares, so a person holding 100000 leaves none with
             // the public to buy back, even though the company has the cash.
             return FinanceCommand{fc::StockIssue{g.company, -1000}};
         },
         code(Code::NoPublicShares)},
        {"buy-back without the cash", [](Game& g) { g.rec(g.company).set(C::balance[0], 20000.0); },
         [](const Game& g) {
             // 1000 shares at 20 cost exactly 20000, which the balance covers, but the buy-back
             // fee comes on top and makes the cash too small.
             return FinanceCommand{fc::StockIssue{g.company, -1000}};
         },
         code(Code::CompanyCash)},
        {"dividend not a number", nothing,
         [](const Game& g) {
             // The dividend travels as the raw bits of a float, so any pattern can arrive. This
             // one is a NaN, for which every ordered comparison is false; a test written only as
             // "below zero or above the limit" would let it through.
             return FinanceCommand{fc::SetDividend{g.company, 0x7FC00000u}};
         },
         code(Code::DividendRefused)},
        {"dividend below zero", nothing,
         [](const Game& g) {
             return FinanceCommand{fc::SetDividend{g.company, bits(-1.0f)}};
         },
         code(Code::DividendRefused)},
        {"dividend kept above the limit", [](Game& g) { g.rec(g.company).set(C::dividend, 1e9f); },
         [](const Game& g) {
             // The company already pays 1e9, and sending the same value again is accepted although
             // a new dividend that high would be over the limit.
             return FinanceCommand{fc::SetDividend{g.company, bits(1e9f)}};
         },
         std::nullopt},
        {"bond of principal 0", nothing,
         [](const Game& g) {
             // Zero and negative principals are refused with the same code as one past the offer,
             // so the sign has to be tested as well as the upper bound.
             return FinanceCommand{fc::BondIssue{g.company, 0, 30}};
         },
         code(Code::ObjectGone)},
        {"bond of a negative principal", nothing,
         [](const Game& g) {
             return FinanceCommand{fc::BondIssue{g.company, -500000, 30}};
         },
         code(Code::ObjectGone)},
        {"bond past the offer", nothing,
         [](const Game& g) {
             // The offer is 500000 for 30 years. One dollar more is refused here, and one year
             // more in the next row.
             return FinanceCommand{fc::BondIssue{g.company, 500001, 30}};
         },
         code(Code::ObjectGone)},
        {"bond of 31 years", nothing,
         [](const Game& g) {
             return FinanceCommand{fc::BondIssue{g.company, 500000, 31}};
         },
         code(Code::ObjectGone)},
        {"twenty bonds", [](Game& g) { g.rec(g.company).set(C::bond_count, 20); },
         [](const Game& g) {
             return FinanceCommand{fc::BondIssue{g.company, 500000, 30}};
         },
         code(Code::TooManyBonds)},
        {"repay past the bonds", nothing,
         [](const Game& g) {
             return FinanceCommand{fc::BondRepay{g.company, 0}};
         },
         code(Code::ObjectGone)},
        {"repay past a damaged count", [](Game& g) { g.rec(g.company).set(C::bond_count, 99); },
         [](const Game& g) {
             // Index 20 is below the stored count of 99 but past the twenty bonds a company can
             // have. Comparing the index with the count alone would read beyond the bond slots.
             return FinanceCommand{fc::BondRepay{g.company, 20}};
         },
         code(Code::ObjectGone)},
        {"repay without 1.02 times the principal",
         [](Game& g) {
             g.rec(g.company).set(C::bond_count, 1);
             g.rec(g.company).set(C::bond_principal[0], 500000);
             // Repaying costs 1.02 times the principal, 500000 * 1.02 = 510000, so this balance is
             // short by 1.
             g.rec(g.company).set(C::balance[0], 509999.0);
         },
         [](const Game& g) {
             return FinanceCommand{fc::BondRepay{g.company, 0}};
         },
         code(Code::RepayCash)},
        {"merger with itself", nothing,
         [](const Game& g) {
             return FinanceCommand{fc::MergerPropose{g.company, g.company, 1}};
         },
         code(Code::ObjectGone)},
        {"merger offer past 65535", nothing,
         [](const Game& g) {
             // An offer this high is also past the company's cash, as 21 already is below. Getting
             // ObjectGone and not OfferCash shows that the range is tested before the money.
             return FinanceCommand{fc::MergerPropose{g.company, g.other, 65536}};
         },
         code(Code::ObjectGone)},
        {"merger a year less a minute after a failed one",
         [](Game& g) { g.rec(g.company).set(C::merger_attempt_time, NOW - YEAR + 1); },
         [](const Game& g) {
             // The failed attempt lies YEAR - 1 minutes back here and exactly YEAR in the next
             // row, where the merger is allowed again.
             return FinanceCommand{fc::MergerPropose{g.company, g.other, 1}};
         },
         code(Code::MergerRecent)},
        {"merger a year after a failed one",
         [](Game& g) { g.rec(g.company).set(C::merger_attempt_time, NOW - YEAR); },
         [](const Game& g) {
             return FinanceCommand{fc::MergerPropose{g.company, g.other, 1}};
         },
         std::nullopt},
        {"merger offer past the cash", nothing,
         [](const Game& g) {
             return FinanceCommand{fc::MergerPropose{g.company, g.other, 21}};
         },
         code(Code::OfferCash)},
        {"merger alone in the roster", [](Game& g) { g.state().set(StateBlock::company_count, 1); },
         [](const Game& g) {
             return FinanceCommand{fc::MergerPropose{g.company, g.other, 1}};
         },
         code(Code::NoMergePartner)},
        {"merger by the merger byte under the fix",
         [](Game& g) {
             g.sim().fix_bits = FIX_MERGER_PERMISSION;
             g.state().set(StateBlock::allow_merger, 0);
         },
         [](const Game& g) {
             return FinanceCommand{fc::MergerPropose{g.company, g.other, 1}};
         },
         code(Code::NotAllowed)},
        {"manager taken", [](Game& g) { g.state().set(StateBlock::manager_taken[3], 9); },
         [](const Game& g) {
             // The same manager 3 is refused elsewhere in the table for lack of cash, so here it
             // is the taken slot that decides.
             return FinanceCommand{fc::SetManager{g.company, 3}};
         },
         code(Code::ManagerTaken)},
        {"manager 40", nothing,
         [](const Game& g) {
             return FinanceCommand{fc::SetManager{g.company, 40}};
         },
         code(Code::ObjectGone)},
        {"challenge within a year of a failed one",
         [](Game& g) { g.person_of(g.person).set(P::job_attempt_time, NOW - YEAR + 1); },
         [](const Game& g) {
             return FinanceCommand{fc::ElectionStart{g.other, g.person}};
         },
         code(Code::JobChangeRecent)},
        {"challenge by a person without a record", nothing,
         [](const Game& g) {
             // Person 999 has no record and so no time of a failed attempt to hold against him;
             // the check lets the challenge pass. A resignation by the same id further down is
             // refused instead.
             return FinanceCommand{fc::ElectionStart{g.other, 999}};
         },
         std::nullopt},
        {"challenge a year after a failed one",
         [](Game& g) { g.person_of(g.person).set(P::job_attempt_time, NOW - YEAR); },
         [](const Game& g) {
             return FinanceCommand{fc::ElectionStart{g.other, g.person}};
         },
         std::nullopt},
        {"challenge without permission",
         [](Game& g) { g.state().set(StateBlock::allow_chairman_challenge, 0); },
         [](const Game& g) {
             return FinanceCommand{fc::ElectionStart{g.other, g.person}};
         },
         code(Code::NotAllowed)},
        {"takeover without permission",
         [](Game& g) { g.state().set(StateBlock::allow_chairman_challenge, 0); },
         [](const Game& g) {
             // A takeover is governed by the same byte as a challenge, allow_chairman_challenge;
             // it has no permission of its own in this table.
             return FinanceCommand{fc::ChairmanTakeover{g.person, g.other}};
         },
         code(Code::NotAllowed)},
        {"votes are checked when they are counted", nothing,
         [](const Game& g) {
             // The row sets up no vote numbered 7, yet the check accepts: an unknown or stale vote
             // has to be dealt with at the count, not here.
             return FinanceCommand{fc::MergerVote{7, g.person, true}};
         },
         std::nullopt},
        {"manager without the cash", [](Game& g) { g.rec(g.company).set(C::balance[0], -1.0); },
         [](const Game& g) {
             return FinanceCommand{fc::SetManager{g.company, 3}};
         },
         code(Code::SalaryCash)},
        {"resign without permission", [](Game& g) { g.state().set(StateBlock::allow_resign, 0); },
         [](const Game& g) {
             return FinanceCommand{fc::ResignChairman{g.person, g.company}};
         },
         code(Code::NotAllowed)},
        {"buy without the cash", [](Game& g) { g.person_of(g.person).set(P::cash, 0.0); },
         [](const Game& g) {
             // The third value picks the side: true buys and is refused for want of cash, false in
             // the next row sells and is refused for want of shares.
             return FinanceCommand{fc::StockTrade{g.person, g.other, true, false}};
         },
         code(Code::CannotBuy)},
        {"sell what is not held", nothing,
         [](const Game& g) {
             return FinanceCommand{fc::StockTrade{g.person, g.other, false, false}};
         },
         code(Code::CannotSell)},
        {"resign by someone else", nothing,
         [](const Game& g) {
             // The check refuses this, while applying the same command reports Done and changes
             // nothing, as SimpleKinds shows.
             return FinanceCommand{fc::ResignChairman{999, g.company}};
         },
         code(Code::ObjectGone)},
        {"trade in a company gone", nothing,
         [](const Game& g) {
             return FinanceCommand{fc::StockTrade{g.person, 999, true, false}};
         },
         code(Code::ObjectGone)},
        {"an older layout refuses everything", [](Game& g) { g.map().version = 0x233C; },
         [](const Game& g) {
             // A dividend of 0 is otherwise harmless, so the refusal comes from the map's version
             // alone.
             return FinanceCommand{fc::SetDividend{g.company, 0}};
         },
         code(Code::ObjectGone)},
    };
    for (const Case& k : cases) {
        Game g;
        k.setup(g);
        // The fixed price holds at the minute its value was cached.
        for (auto c : {g.company, g.other})
            if (g.rec(c).get(C::value_time) == NOW) g.rec(c).set(C::value_time, k.minute);
        // Taken after the setup and the change to value_time, so that any difference found below
        // was made by the check itself.
        const formats::Map before = g.map();
        EXPECT_EQ(g.check(k.command(g), k.minute), k.expected) << k.name;
        EXPECT_TRUE(g.map() == before) << k.name << ": the check changed the game";
    }
}

// The refusal for a recent reorganisation names the year from which bankruptcy is open again: 1850
// + 5 = 1855. The loop tries the first year, the last refused one and the first allowed one.
TEST(FinanceCheck, BankruptcyYears) {
    struct Year {
        std::int32_t year;
        std::optional<FinanceReject> expected;
    };
    // Reorganised in 1850, founded in 1849, no positive year: allowed from 1855.
    for (const Year y : {Year{1850, code(Code::BankruptcyWait, 1855)},
                         Year{1854, code(Code::BankruptcyWait, 1855)}, Year{1855, std::nullopt}}) {
        Game g;
        g.rec(g.company).set(C::reorganisation_year, 1850);
        g.rec(g.company).set(C::founding_year, 1849);
        // In 1850 this company is also just one year old, the same age that is denied in the next
        // loop. It still gets BankruptcyWait, so the reorganisation is judged before the age.
        EXPECT_EQ(g.check({fc::Bankruptcy{g.company}}, y.year * YEAR), y.expected) << y.year;
    }
    // Asked in 1851, a company founded that year or the year before is denied outright, and this
    // code carries no year to wait for.
    for (const std::int32_t founded : {1850, 1851}) {
        Game g;
        g.rec(g.company).set(C::founding_year, founded);
        EXPECT_EQ(g.check({fc::Bankruptcy{g.company}}, 1851 * YEAR), code(Code::BankruptcyDenied))
            << founded;
    }
    Game g;  // last year's ledger row 1 shows a profit
    g.rec(g.company).set(C::ledger(1, 3), 1.0);
    EXPECT_EQ(g.check({fc::Bankruptcy{g.company}}), code(Code::BankruptcyDenied));
}

// Checks each command twice in the same game with nothing but limits_lifted changed in between.
// The first five limits are about price, yearly issue, cash and credit, and give way; the
// repayment cash and the two waits after a failed attempt stay in force.
TEST(FinanceCheck, LiftedLimitsLiftExactlyTheirCodes) {
    struct Lift {
        Code code;
        std::function<void(Game&)> setup;
        std::function<FinanceCommand(const Game&)> command;
        bool lifted;
    };
    const std::vector<Lift> lifts = {
        {Code::IssuePrice, [](Game& g) { g.rec(g.company).set(C::value_cache, 4.0); },
         [](const Game& g) {
             return FinanceCommand{fc::StockIssue{g.company, 1000}};
         },
         true},
        {Code::IssuedThisYear, [](Game& g) { g.rec(g.company).set(C::issue_year, 1850); },
         [](const Game& g) {
             return FinanceCommand{fc::StockIssue{g.company, 1000}};
         },
         true},
        {Code::CompanyCash, [](Game& g) { g.rec(g.company).set(C::balance[0], 20000.0); },
         [](const Game& g) {
             return FinanceCommand{fc::StockIssue{g.company, -1000}};
         },
         true},
        {Code::CreditRating, [](Game& g) { g.rec(g.company).set(C::balance[0], -1e9); },
         [](const Game& g) {
             return FinanceCommand{fc::BondIssue{g.company, 500000, 30}};
         },
         true},
        {Code::OfferCash, nothing,
         [](const Game& g) {
             return FinanceCommand{fc::MergerPropose{g.company, g.other, 21}};
         },
         true},
        {Code::RepayCash,
         [](Game& g) {
             g.rec(g.company).set(C::bond_count, 1);
             // Repaying 1000000 costs 1020000, and the fixture's balance of 1000000 is 20000
             // short.
             g.rec(g.company).set(C::bond_principal[0], 1000000);
         },
         [](const Game& g) {
             return FinanceCommand{fc::BondRepay{g.company, 0}};
         },
         false},
        {Code::MergerRecent, [](Game& g) { g.rec(g.company).set(C::merger_attempt_time, NOW - 1); },
         [](const Game& g) {
             return FinanceCommand{fc::MergerPropose{g.company, g.other, 1}};
         },
         false},
        {Code::JobChangeRecent,
         [](Game& g) { g.person_of(g.person).set(P::job_attempt_time, NOW - 1); },
         [](const Game& g) {
             return FinanceCommand{fc::ElectionStart{g.other, g.person}};
         },
         false},
    };
    for (const Lift& l : lifts) {
        Game g;
        l.setup(g);
        const FinanceCommand cmd = l.command(g);
        const auto refused = g.check(cmd);
        // Stops the test here if nothing was refused, because the next line reads through the
        // optional. It also proves that the limit was in force before it was lifted.
        ASSERT_TRUE(refused) << static_cast<int>(l.code);
        EXPECT_EQ(refused->code, l.code);
        g.state().set(StateBlock::limits_lifted, 1);
        // For the three limits that stay, any refusal counts; the code is not compared a second
        // time.
        EXPECT_EQ(!g.check(cmd).has_value(), l.lifted) << static_cast<int>(l.code);
    }
}

TEST(FinanceApply, StockIssueAndBuyBack) {
    Game g;
    const double cash = g.rec(g.company).get(C::balance[0]);
    const auto issued = g.apply({fc::StockIssue{g.company, 1000}});
    EXPECT_EQ(issued, (FinanceOutcome{fo::StockIssued{1000, 20}}));
    // 1000 shares at 20 bring in 20000. The fee of 1000 is taken off, leaving 19000, and is booked
    // on its own in the ledger's fee column.
    EXPECT_EQ(g.rec(g.company).get(C::balance[0]), cash + 19000.0);
    EXPECT_EQ(g.rec(g.company).get(C::ledger(0, CAT_FEES)), -1000.0);
    EXPECT_EQ(g.rec(g.company).get(C::shares), 101000);
    EXPECT_EQ(g.rec(g.company).get(C::issue_year), 1850);
    EXPECT_EQ(g.rec(g.company).get(C::issue_month), 6);

    // Keeps the cached value good for the second command too, so that the buy-back is priced at 20
    // like the issue.
    g.rec(g.company).set(C::value_time, NOW);
    const auto back = g.apply({fc::StockIssue{g.company, -1000}});
    EXPECT_EQ(back, (FinanceOutcome{fo::StockIssued{-1000, 20}}));
    // The doubles are compared exactly, so the grouping matters: fee and price are summed first
    // and reach the balance as one amount. Adding them one after the other could round
    // differently.
    EXPECT_EQ(g.rec(g.company).get(C::balance[0]),
              cash + 19000.0 + (-BUYBACK_FEE * 20000.0 - 20000.0));
    EXPECT_EQ(g.rec(g.company).get(C::shares), 100000);
}

// Calls stock_issue directly to choose the minute. Three full months, four full days and 75
// minutes into 1850 become month 4, day 5, 1:15, since months and days count from 1 and hours and
// minutes from 0.
TEST(FinanceApply, IssueDateOfAMinute) {
    Game g;
    const std::int32_t t = 1850 * YEAR + 40320 * 3 + 1440 * 4 + 75;
    ASSERT_TRUE(stock_issue(g.sim(), t, g.company, 1000).done);
    const auto c = g.rec(g.company);
    // The stored fields must convert back to the same minute, because the wait of one year is
    // measured from them.
    EXPECT_EQ(minutes_from_date(c.get(C::issue_year), c.get(C::issue_month), c.get(C::issue_day),
                                c.get(C::issue_hour), c.get(C::issue_minute)),
              t);
    EXPECT_EQ(c.get(C::issue_month), 4);
    EXPECT_EQ(c.get(C::issue_day), 5);
    EXPECT_EQ(c.get(C::issue_hour), 1);
    EXPECT_EQ(c.get(C::issue_minute), 15);
}

// Two bonds, so that the test also sees the list close up: when bond 0 is repaid, bond 1 moves
// into its slot with its principal and its rate.
TEST(FinanceApply, BondRepayCostsAFee) {
    Game g;
    auto c = g.rec(g.company);
    c.set(C::bond_count, 2);
    c.set(C::bond_principal[0], 100000);
    c.set(C::bond_principal[1], 50000);
    c.set(C::bond_rate[1], 0.07f);
    // The debt is kept as a negative total, 100000 + 50000, and has to match the principals set
    // above for the later sum to hold.
    c.set(C::balance[6], -150000.0);
    const formats::Map before = g.map();
    // With two bonds, index 2 is one past the end. Applying it reports Done and must leave the
    // whole map as it was.
    EXPECT_EQ(g.apply({fc::BondRepay{g.company, 2}}), (FinanceOutcome{fo::Done{}}));
    EXPECT_TRUE(g.map() == before);
    EXPECT_EQ(g.apply({fc::BondRepay{g.company, 0}}), (FinanceOutcome{fo::Done{}}));
    c = g.rec(g.company);
    // The cash falls by 100000 * 1.02 = 102000, while the debt falls by the principal alone, from
    // 150000 to 50000. The difference of 2000 is the fee.
    EXPECT_EQ(c.get(C::balance[0]), 1e6 - 102000.0);
    EXPECT_EQ(c.get(C::balance[6]), -50000.0);
    EXPECT_EQ(c.get(C::ledger(0, CAT_FEES)), -2000.0);
    // The fee is booked in row 11 as well as in row 0, so both have to be kept in step.
    EXPECT_EQ(c.get(C::ledger(11, CAT_FEES)), -2000.0);
    EXPECT_EQ(c.get(C::bond_count), 1);
    EXPECT_EQ(c.get(C::bond_principal[0]), 50000);
    EXPECT_EQ(c.get(C::bond_rate[0]), 0.07f);
}

TEST(FinanceApply, SimpleKinds) {
    Game g;
    EXPECT_EQ(g.apply({fc::SetDividend{g.company, bits(1.5f)}}), (FinanceOutcome{fo::Done{}}));
    EXPECT_EQ(g.rec(g.company).get(C::dividend), 1.5f);
    // Someone else's resignation changes nothing.
    const formats::Map before = g.map();
    EXPECT_EQ(g.apply({fc::ResignChairman{999, g.company}}), (FinanceOutcome{fo::Done{}}));
    EXPECT_TRUE(g.map() == before);
    g.map().version = 0x233C;
    // Unlike the resignation above, a map of this version makes apply answer with a rejection,
    // carrying the code that the check gives.
    EXPECT_EQ(g.apply({fc::SetDividend{g.company, 0}}),
              (FinanceOutcome{fo::Rejected{code(Code::ObjectGone)}}));
}

TEST(FinanceApply, BankruptcyHalvesTheDebt) {
    Game g;
    auto c = g.rec(g.company);
    c.set(C::bond_count, 2);
    c.set(C::bond_principal[0], 1001);
    c.set(C::bond_principal[1], 1001);
    c.set(C::balance[6], -2002.0);
    c.set(C::balance[0], -10000.0);
    c.set(C::shares, 1001);
    EXPECT_EQ(g.apply({fc::Bankruptcy{g.company}}), (FinanceOutcome{fo::Done{}}));
    c = g.rec(g.company);
    // Each bond is halved on its own and the remainder dropped: 1001 gives 500 twice, 1000
    // together, where halving the total of 2002 would give 1001.
    EXPECT_EQ(c.get(C::bond_principal[0]), 500);
    EXPECT_EQ(c.get(C::bond_principal[1]), 500);
    EXPECT_EQ(c.get(C::balance[0]), -5000.0);
    EXPECT_EQ(c.get(C::shares), 1000);
    EXPECT_EQ(c.get(C::reorganisation_year), 1850);
}

// The standings fit -70 plus 7 for each year served, held at 0: three years give -70 + 21 = -49,
// and twelve would give 14 but stay at 0.
TEST(FinanceApply, ChairmanStanding) {
    struct Served {
        std::int32_t years;
        std::int32_t standing;
    };
    for (const Served s : {Served{3, -49}, Served{12, 0}, Served{0, -70}}) {
        Game g;
        g.rec(g.company).set(C::chairman_since, static_cast<std::int16_t>(1850 - s.years));
        EXPECT_EQ(g.apply({fc::ResignChairman{g.person, g.company}}), (FinanceOutcome{fo::Done{}}));
        EXPECT_EQ(g.person_of(g.person).get(P::standing), s.standing) << s.years;
        // The tie between company and chairman is stored on both sides, and leaving must clear
        // both.
        EXPECT_EQ(g.rec(g.company).get(C::chairman), 0);
        EXPECT_EQ(g.person_of(g.person).get(P::chaired_company), 0);
    }
    Game g;  // the takeover leaves the chaired company and takes the other
    // Makes room in the header for local_company, which is read at the end. Taking the larger size
    // means that a longer header is not cut.
    g.map().header.resize(std::max<std::size_t>(g.map().header.size(), 35392));
    EXPECT_EQ(g.apply({fc::ChairmanTakeover{g.person, g.other}}), (FinanceOutcome{fo::Done{}}));
    EXPECT_EQ(g.rec(g.company).get(C::chairman), 0);
    EXPECT_EQ(g.rec(g.other).get(C::chairman), g.person);
    EXPECT_EQ(g.rec(g.other).get(C::ai_factor), 0.0f);
    EXPECT_EQ(g.person_of(g.person).get(P::chaired_company), g.other);
    EXPECT_EQ(header_block(g.map()).get(formats::HeaderBlock::local_company),
              static_cast<std::uint32_t>(g.other));
}

// A removed player keeps his human flag; the local player's company follows
// the first human who still takes part, through a takeover and a resignation.
TEST(FinanceApply, TheLocalPlayerIsTheFirstHumanStillTakingPart) {
    Game g;
    g.map().header.resize(std::max<std::size_t>(g.map().header.size(), 35392));
    // Made after the resize, since growing the header can move its bytes. It is kept across the
    // commands below and has to show what they write.
    auto header = header_block(g.map());
    header.set(formats::HeaderBlock::local_company, static_cast<std::uint32_t>(g.company));
    const std::int32_t next = g.add_person(1e6, true);
    player_remove(g.sim(), NOW, g.person);
    ASSERT_EQ(g.person_of(g.person).get(P::exists), 0u);
    // Guards the premise of the test: the removed person must still look human, or the code would
    // have no wrong candidate to pick and the rest would prove nothing.
    ASSERT_NE(g.person_of(g.person).get(P::human), 0);

    EXPECT_EQ(g.apply({fc::ChairmanTakeover{next, g.other}}), (FinanceOutcome{fo::Done{}}));
    EXPECT_EQ(g.rec(g.other).get(C::chairman), next);
    EXPECT_EQ(header.get(formats::HeaderBlock::local_company), static_cast<std::uint32_t>(g.other));
    EXPECT_EQ(g.apply({fc::ResignChairman{next, g.other}}), (FinanceOutcome{fo::Done{}}));
    // The remaining human no longer chairs a company, so the local company becomes 0 and does not
    // fall back to the one the removed player had.
    EXPECT_EQ(header.get(formats::HeaderBlock::local_company), 0u);
}

TEST(FinanceSenders, ActorMustBeThePeers) {
    Game g;
    g.person_of(g.person).set(P::net_id, 7);
    const std::int32_t p = g.person, c = g.company, o = g.other;
    struct Sent {
        FinanceCommand command;
        bool allowed;
    };
    // Commands that name a person are allowed when that person is the peer's own; commands that
    // name a company, when the peer's person chairs it. A merger goes by the company making the
    // offer, so swapping the two companies turns the answer round.
    const std::vector<Sent> table = {
        {{fc::StockTrade{p, o, true, false}}, true},
        {{fc::StockTrade{999, o, true, false}}, false},
        {{fc::ResignChairman{p, c}}, true},
        {{fc::SetManager{c, 3}}, true},
        {{fc::SetManager{o, 3}}, false},
        {{fc::StockIssue{c, 1000}}, true},
        {{fc::SetDividend{o, 0}}, false},
        {{fc::Bankruptcy{c}}, true},
        {{fc::BondIssue{o, 500000, 30}}, false},
        {{fc::BondRepay{c, 0}}, true},
        {{fc::MergerPropose{c, o, 1}}, true},
        {{fc::MergerPropose{o, c, 1}}, false},
        {{fc::MergerVote{1, p, true}}, true},
        {{fc::ElectionStart{o, p}}, true},
        {{fc::ElectionVote{1, 999, true}}, false},
        {{fc::ChairmanTakeover{p, o}}, true},
    };
    for (const Sent& s : table) {
        EXPECT_EQ(peer_may_command(g.world, 7, s.command), s.allowed) << int(s.command.tag());
        // No person here is given net id 8, so even the rows that peer 7 may send are refused.
        EXPECT_FALSE(peer_may_command(g.world, 8, s.command)) << int(s.command.tag());
        // Wrapped in a WorldCommand, the finance command must get the same answer as it does bare.
        EXPECT_EQ(peer_may_command(g.world, 7, WorldCommand{cmd::Finance{s.command}}), s.allowed);
    }
    cmd::StartCompany start{};
    // Founding a company is judged by the person named inside the command, as no company exists
    // yet to be chaired.
    start.company.person = p;
    EXPECT_TRUE(peer_may_command(g.world, 7, WorldCommand{start}));
    EXPECT_FALSE(peer_may_command(g.world, 8, WorldCommand{start}));
    // A pause names no person or company, and even a peer with a player of his own may not send
    // it.
    EXPECT_FALSE(peer_may_command(g.world, 7, WorldCommand{cmd::TogglePause{}}));
}

}  // namespace
}  // namespace kelbo::sim
