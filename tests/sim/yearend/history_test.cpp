// The yearly history record, the grown target and the persons' wealth list.

#include "sim/yearend/history.hpp"

#include <gtest/gtest.h>

#include "finance_fixture.hpp"
#include "sim/core/pow.hpp"
#include "sim/tick/events.hpp"

namespace kelbo::sim {
namespace {

using C = CompanyRecord;
using H = YearHistoryRecord;
using P = PersonRecord;
using formats::HeaderBlock;
using formats::StateBlock;
using testing::FinanceGame;

// The first minute of December 1851. The year is still open, so the snapshot files its figures
// under 1851.
constexpr std::int32_t DECEMBER_1851 = 1851 * MINUTES_PER_YEAR + 11 * MINUTES_PER_MONTH;

// The record as the state block keeps it.
formats::Bytes stored_record(FinanceGame& g) {
    // The bytes are copied out of the state block, so a view on the result does not follow later
    // changes to the game.
    const auto at = g.map().state.begin() + StateBlock::uncompared.at;
    return formats::Bytes(at, at + H::size);
}

// Builds a rule engine that answers kind 7 by writing a text of the given length and leaves the
// scenario state as it was. It lets a test choose how long the status text in the history record
// is.
RuleEngine writes_status(std::size_t length) {
    return [length](std::uint8_t kind, ScenarioContext c, std::uint32_t&) {
        // The log is present only while someone collects the text, so it is tested before it is
        // written through.
        if (kind == 7 && c.sim.message_log) c.sim.message_log->assign(length, 'a');
        return std::optional<ScenarioState>(std::move(c.state));
    };
}

TEST(History, TheRecordLayoutWithoutAHumanPlayer) {
    static_assert(StateBlock::uncompared.len == H::size);
    // An empty text and one longer than the record can hold cover both ends of the text field.
    for (const std::size_t text : {std::size_t{0}, std::size_t{5000}}) {
        FinanceGame g(DECEMBER_1851);
        g.map().rules.push_back(testing::make_rule(7));
        // The first year counts as played: 1851 - 1846 + 1 = 6.
        g.state().set(StateBlock::start_year, 1846);
        g.state().set(StateBlock::economy_state, 3);
        const std::int32_t a = g.add_company(1000, 10.0f);
        const std::int32_t b = g.add_company(1000, 10.0f);
        // The two companies are set up to rank differently. On revenue b leads with 200 to 100; on
        // the total a leads, since its 5000 in column 8 makes 5100.
        g.company(a).set(C::ledger(0, 0), 100.0);
        g.company(a).set(C::ledger(0, 8), 5000.0);
        g.company(b).set(C::ledger(0, 0), 200.0);
        // The founding year separates a year with no figures from a year before the company
        // existed: 1850 is ranked with 0, while 1849 gets the marker 12343.
        g.company(b).set(C::founding_year, 1850);
        const std::int32_t poor = g.add_person(10.0);
        const std::int32_t rich = g.add_person(500.0);
        // Cash and stock of the previous year are added up: 7 + 3 = 10 is the sum expected one
        // year back, next to the present 500.
        g.person(rich).set(P::wealth_cash[0], 7.0);
        g.person(rich).set(P::wealth_stock[0], 3.0);
        history_snapshot(g.sim(), g.world, writes_status(text));

        const formats::Bytes rec = stored_record(g);
        formats::RecordFaults faults;
        const RecordView<H> h(rec, faults);
        EXPECT_EQ(h.get(H::valid), 1);
        EXPECT_EQ(h.get(H::year), 1851);
        EXPECT_EQ(h.get(H::years_played), 6);
        EXPECT_EQ(h.get(H::company), 0);
        // With no human player the fields of the player's company stay zero.
        for (std::size_t k = 12; k < 52; ++k)
            EXPECT_EQ(rec[k], 0) << k;
        EXPECT_EQ(h.get(H::word_52), 4);
        EXPECT_EQ(h.get(H::economy_state), 3);
        for (std::size_t k = 57; k < 83; ++k)
            EXPECT_EQ(rec[k], 0) << k;
        EXPECT_EQ(rec[83], 0xFF);
        EXPECT_EQ(rec[84], 0xFF);
        EXPECT_EQ(rec[85], 0);
        // The text, cut to 4100 bytes and ended.
        const std::size_t kept = std::min<std::size_t>(text, 4100);
        EXPECT_EQ(std::count(rec.begin() + 86, rec.begin() + 86 + kept, 'a'),
                  static_cast<std::ptrdiff_t>(kept));
        // The terminator follows the kept text directly: at byte 86 for the empty text and at byte
        // 86 + 4100 for the cut one.
        EXPECT_EQ(rec[86 + kept], 0);
        // The log must be gone once the snapshot has taken its text, or later messages would still
        // be collected into it.
        EXPECT_FALSE(g.sim().message_log);
        // Rankings: by revenue b before a, by total a before b.
        EXPECT_EQ(h.get(H::company_count), 2);
        EXPECT_EQ(h.get(H::ranked_company[0]), b);
        EXPECT_EQ(h.get(H::ranked_company[1]), a);
        // The rankings share one array with 36 slots each: revenue starts at slot 0, the total at
        // slot 36. ranked_sum uses the same rank numbers.
        EXPECT_EQ(h.get(H::ranked_company[36]), a);
        EXPECT_EQ(h.get(H::ranked_company[37]), b);
        EXPECT_EQ(h.get(H::ranked_sum(0, 0)), 200.0);
        EXPECT_EQ(h.get(H::ranked_sum(0, 1)), 0.0);      // 1850, founded
        EXPECT_EQ(h.get(H::ranked_sum(0, 2)), 12343.0);  // 1849, before
        EXPECT_EQ(h.get(H::ranked_sum(36, 0)), 5100.0);
        EXPECT_EQ(h.get(H::person_count), 2);
        EXPECT_EQ(h.get(H::ranked_person[0]), rich);
        EXPECT_EQ(h.get(H::ranked_person[1]), poor);
        EXPECT_EQ(h.get(H::ranked_wealth(0, 0)), 500.0);
        EXPECT_EQ(h.get(H::ranked_wealth(0, 1)), 10.0);
        EXPECT_EQ(g.sim().step_counters.count("history_snapshot"), 1u);
    }
}

// The same record with a human in the chair: the player is found, and the player's company fills
// the fields that the test above expects to be zero.
TEST(History, TheHumanPlayersCompanyFigures) {
    FinanceGame g(DECEMBER_1851);
    const std::int32_t human = g.add_person(0.0, true);
    const std::int32_t company = g.add_company(1000, 10.0f, human);
    // The chair is recorded on both sides, in the company through add_company and in the person
    // here.
    g.person(human).set(P::chaired_company, company);
    // These are all 1000 shares of the company, which is what sets sole_owner.
    g.person(human).set(P::holdings[0], 1000);
    auto c = g.company(company);
    c.set(C::ledger(0, 0), 300.0);
    c.set(C::ledger(0, 1), 100.0);
    c.set(C::ledger(0, 9), -50.0);
    c.set(C::chairman_salary, 15000);
    // Last year's salary, against which the change is measured: 15000 - 14000 = 1000.
    c.set(C::history(1, 13), 14000.0);
    c.set(C::bonus_paid, 5000);
    c.set(C::speed_count_this_year, 3);
    c.set(C::speed_sum_this_year, 100);
    c.set(C::manager_candidates[0], 4);
    c.set(C::manager_candidates[1], 9);
    history_snapshot(g.sim(), g.world);
    const formats::Bytes rec = stored_record(g);
    formats::RecordFaults faults;
    const RecordView<H> h(rec, faults);
    EXPECT_EQ(h.get(H::company), company);
    // Revenue is the sum of the first two columns, 300 + 100; the total also takes in the -50 of
    // column 9 and comes to 350.
    EXPECT_EQ(h.get(H::revenue), 400.0);
    EXPECT_EQ(h.get(H::total), 350.0);
    EXPECT_EQ(h.get(H::salary), 15000.0);
    EXPECT_EQ(h.get(H::bonus), 5000.0);
    EXPECT_EQ(h.get(H::tally_count), 3.0);
    EXPECT_DOUBLE_EQ(h.get(H::haul_per_load), 400.0 / 3);
    // The average is stored as a whole number, so 100 / 3 becomes 33, while haul_per_load keeps
    // its fraction.
    EXPECT_EQ(h.get(H::tally_average), 33);
    EXPECT_EQ(h.get(H::salary_change), 1000.0);
    EXPECT_EQ(h.get(H::manager_a), 4);  // an odd year
    EXPECT_EQ(h.get(H::manager_b), 9);
    EXPECT_EQ(h.get(H::sole_owner), 1);
}

// The target compounds once for each year played, the first included. With a rate of 0.1 and a
// base of 1000, a start in 1851 gives about 1000 * 1.1 * 0.01 = 11, and a start in 1849 about 1000
// * 1.331 * 0.01 = 13.31.
TEST(History, TheGrownTarget) {
    for (const std::uint16_t start : {std::uint16_t{1851}, std::uint16_t{1849}}) {
        FinanceGame g(DECEMBER_1851);
        g.state().set(StateBlock::start_year, start);
        header_block(g.map()).set(HeaderBlock::growth_rate, 0.1f);
        header_block(g.map()).set(HeaderBlock::growth_base, 1000);
        history_snapshot(g.sim(), g.world);
        // The header stores the rate as a float. Widening 0.1f rather than writing 0.1 keeps the
        // same rounding error as the stored rate, which the exact comparison below needs.
        const double g1 = static_cast<double>(0.1f);
        // The power must come from deterministic_pow and the result must be narrowed to float
        // last, because the stored value is compared for equality.
        const float want =
            static_cast<float>(deterministic_pow(1.0 + g1, 1851.0 - start + 1.0) * 1000.0 * 0.01);
        EXPECT_EQ(g.state().get(StateBlock::town_growth_scale), want) << start;
        if (start == 1851) {
            EXPECT_FLOAT_EQ(want, static_cast<float>(10.0 * (1.0 + g1)));
        }
    }
}

TEST(History, APersonsYearPushesCashAndWealth) {
    FinanceGame g(DECEMBER_1851);
    const std::int32_t p = g.add_person(250.0);
    // Each slot gets a value of its own, so a shift in the wrong direction, or one that smears a
    // slot over the rest, shows up.
    for (std::size_t y = 0; y < P::wealth_years; ++y) {
        g.person(p).set(P::wealth_cash[y], 1.0 + y);
        g.person(p).set(P::wealth_stock[y], 100.0 + y);
    }
    person_year_step(g.sim(), g.world);
    const auto after = g.person(p);
    // Slot 0 takes the present figures: the person's cash of 250, and no stock because the person
    // holds no shares.
    EXPECT_EQ(after.get(P::wealth_cash[0]), 250.0);
    EXPECT_EQ(after.get(P::wealth_stock[0]), 0.0);
    for (std::size_t y = 1; y < P::wealth_years; ++y) {
        EXPECT_EQ(after.get(P::wealth_cash[y]), 1.0 + y - 1);
        EXPECT_EQ(after.get(P::wealth_stock[y]), 100.0 + y - 1);
    }
    EXPECT_EQ(after.get(P::holdings[0]), 0);  // the list ends before the holdings
    EXPECT_EQ(g.sim().step_counters.count("person_year_step"), 1u);
}

}  // namespace
}  // namespace kelbo::sim
