// The monthly steps of companies, persons and stations: dividends and the
// chairman's pay, finance notices, interest on personal cash and the decay
// of the stations' delivery figures.

#include "sim/tick/month_records.hpp"

#include <gtest/gtest.h>

#include "finance_fixture.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/finance/company_finance.hpp"

namespace kelbo::sim {
namespace {

using C = CompanyRecord;
using P = PersonRecord;
using formats::StateBlock;
using testing::FinanceGame;

// The last minutes of March (a quarter's end, dividends due) and January.
constexpr std::int32_t MARCH_END = testing::YEAR_1850 + 3 * MINUTES_PER_MONTH - 1;
// January ends no quarter, so a step at this minute pays the chairman but no dividend.
constexpr std::int32_t JANUARY_END = testing::YEAR_1850 + MINUTES_PER_MONTH - 1;

double cash(FinanceGame& g, std::int32_t p) {
    return g.person(p).get(P::cash);
}

TEST(PersonMonth, InterestOnPersonalCash) {
    struct Case {
        double cash;
        float base;
        std::int16_t modifier;
        double change;
    };
    // The rows fit a yearly rate of the base less 0.04, plus the modifier in hundredths, with a
    // twelfth paid each month in whole units. At 0.05 that is 100000 * 0.01 / 12 = 83.3, so 83; at
    // 0.07, or at 0.05 with modifier 2, it is 0.03 and 250. Negative cash is charged at the same
    // rate, and 0.04 pays nothing.
    for (const Case c :
         {Case{100000, 0.05f, 0, 83}, Case{100000, 0.07f, 0, 250}, Case{-100000, 0.05f, 0, -83},
          Case{100000, 0.04f, 0, 0}, Case{100000, 0.05f, 2, 250}}) {
        FinanceGame g;
        const std::int32_t p = g.add_person(c.cash);
        g.state().set(StateBlock::base_interest, c.base);
        g.state().set(StateBlock::modifiers[32], c.modifier);
        person_month_step(g.sim(), p);
        EXPECT_EQ(cash(g, p) - c.cash, c.change) << c.cash << " " << c.base;
    }
    FinanceGame g;
    // No person was added to this game, so id 99 finds no record, yet the step is still counted.
    person_month_step(g.sim(), 99);
    EXPECT_EQ(g.sim().step_counters.count("person_month_step"), 1u);
}

TEST(StationMonth, FiguresFallBySixPercent) {
    FinanceGame g;
    // The record has to reach as far as figure 43, so the pool gets the full station length before
    // the record is added.
    g.map().pool(StationRecord::pool).record_size = StationRecord::size;
    const auto s = static_cast<std::int32_t>(testing::add_record(g.map(), StationRecord::pool));
    find_record_mut<StationRecord>(g.map(), s)->set(StationRecord::delivered[0], 100.0f);
    find_record_mut<StationRecord>(g.map(), s)->set(StationRecord::delivered[43], 10.0f);
    station_month_decay(g.sim(), s);
    EXPECT_EQ(find_record<StationRecord>(g.map(), s)->get(StationRecord::delivered[0]), 94.0f);
    // Eleven more decays make twelve. Each takes 6 percent of what the last one left, so 100 falls
    // to 100 * 0.94^12 = 47.59 and 10 to 4.76.
    for (int m = 1; m < 12; ++m)
        station_month_decay(g.sim(), s);
    EXPECT_NEAR(find_record<StationRecord>(g.map(), s)->get(StationRecord::delivered[0]), 47.6,
                0.05);
    EXPECT_NEAR(find_record<StationRecord>(g.map(), s)->get(StationRecord::delivered[43]), 4.76,
                0.005);
    // A record too short for the figures is left alone.
    const auto small = static_cast<std::int32_t>(testing::add_record(g.map(), StationRecord::pool));
    // This case passes when the call returns; the figures of such a record cannot be read back.
    pool_get_mut(g.map().pool(StationRecord::pool), static_cast<std::uint64_t>(small))->resize(700);
    station_month_decay(g.sim(), small);
}

// A company of 10000 shares paying a dividend of 1.0 a share, with
// holders long and short.
struct Payout : FinanceGame {
    std::int32_t chairman = 0, company = 0, longer = 0, shorter = 0;
    explicit Payout(std::int32_t clock, bool human_chairman = false) : FinanceGame(clock) {
        chairman = add_person(1e4, human_chairman);
        longer = add_person(1e4);
        shorter = add_person(1e4);
        // The company stores its chairman's id, so the person has to be added first.
        company = add_company(10000, 20.0f, chairman);
        // The member named company hides the base class method of that name, so the call must be
        // qualified here and in the tests.
        auto c = FinanceGame::company(company);
        c.set(C::founding_year, 1850);
        c.set(C::dividend, 1.0f);
        c.set(C::chairman_salary, 12000);
        c.set(C::balance[0], 1e7);
        // Slot 0 stands for the one company of this game. A negative holding is a short position,
        // which pays the dividend instead of receiving it.
        person(longer).set(P::holdings[0], 3000);
        person(shorter).set(P::holdings[0], -2000);
    }
    // The date comes from the world clock, so the minute given to the constructor decides whether
    // a dividend is due.
    void step() { company_month_step(sim(), world.clock, company); }
};

TEST(CompanyMonth, HoldersLongAndShortAndTheChairman) {
    Payout g(MARCH_END);
    g.step();
    // The dividend of 1.0 is a yearly figure paid in quarters: 3000 * 0.25 = 750 comes in here and
    // 2000 * 0.25 = 500 goes out below. The salary is paid monthly, 12000 / 12 = 1000.
    EXPECT_EQ(cash(g, g.longer), 1e4 + 750);
    EXPECT_EQ(cash(g, g.shorter), 1e4 - 500);
    EXPECT_EQ(cash(g, g.chairman), 1e4 + 1000);
    EXPECT_EQ(g.sim().step_counters.count("company_month_step"), 1u);
    EXPECT_TRUE(g.sim().notices.empty());  // a computer chairman

    // Not a quarter's end: no payout, the chairman still paid.
    Payout j(JANUARY_END);
    j.step();
    EXPECT_EQ(cash(j, j.longer), 1e4);
    EXPECT_EQ(cash(j, j.chairman), 1e4 + 1000);

    // Off the roster: the chairman alone is paid.
    Payout off(MARCH_END);
    // A count of 0 leaves the record active but outside the roster, which stops the payout to
    // holders and not the salary.
    off.state().set(StateBlock::company_count, 0);
    off.step();
    EXPECT_EQ(cash(off, off.longer), 1e4);
    EXPECT_EQ(cash(off, off.chairman), 1e4 + 1000);

    // Inactive: neither stepped nor counted.
    Payout idle(MARCH_END);
    idle.FinanceGame::company(idle.company).set(C::active, 0);
    idle.step();
    EXPECT_EQ(cash(idle, idle.chairman), 1e4);
    EXPECT_EQ(idle.sim().step_counters.count("company_month_step"), 0u);
}

// The dividend is cut to 0 in all three cases; the chairman's kind and the header byte decide only
// whether a notice is raised.
TEST(CompanyMonth, NoticesOfACutDividendGoToHumanChairmenOnly) {
    struct Case {
        bool human;
        std::uint8_t quiet;
        bool notice;
    };
    for (const Case c : {Case{true, 0, true}, Case{false, 0, false}, Case{true, 1, false}}) {
        Payout g(MARCH_END, c.human);
        // Equity far above the cash: the board cuts the dividend to 0.
        g.FinanceGame::company(g.company).set(C::balance[7], 1e12);
        header_block(g.map()).set(formats::HeaderBlock::no_town_growth, c.quiet);
        g.step();
        EXPECT_EQ(g.FinanceGame::company(g.company).get(C::dividend), 0.0f);
        ASSERT_EQ(g.sim().notices.size(), c.notice ? 1u : 0u) << c.human << c.quiet;
        if (c.notice) {
            EXPECT_EQ(g.sim().notices[0].bytes[0], NOTICE_DIVIDEND_CUT);
            EXPECT_EQ(formats::load_i32(g.sim().notices[0].bytes, 4), g.company);
        }
        // The cut comes before the payout, so the long holder gets nothing even though March ends
        // a quarter.
        EXPECT_EQ(cash(g, g.longer), 1e4);
    }
}

TEST(CompanyMonth, AShortRecordReadsZerosPastItsEnd) {
    Payout g(JANUARY_END);
    // A reference to the pool's own record, so the size read after the step shows whether the step
    // grew it.
    formats::Bytes& bytes =
        *pool_get_mut(g.map().pool(C::pool), static_cast<std::uint64_t>(g.company));
    bytes.resize(1000);
    g.step();
    // Writes past the end must not lengthen the record, and the step still runs through and is
    // counted.
    EXPECT_EQ(bytes.size(), 1000u);
    EXPECT_EQ(g.sim().step_counters.count("company_month_step"), 1u);
}

}  // namespace
}  // namespace kelbo::sim
