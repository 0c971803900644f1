/*
 * Covers choosing and hiring a company's manager, removing its chairman and turning a chairman's
 * standing into a level. pick_manager works on a plain ManagerPick and a seed, so the tests replay
 * the random draws themselves to know the answer. Hiring and removal go through a FinanceGame,
 * where both ends of a link are checked: the company record and the taken list or the person
 * record. A refused call leaves step_counters as it was, which is how the tests tell it from one
 * that went through.
 */
#include <gtest/gtest.h>

#include "finance_fixture.hpp"
#include "sim/core/rng.hpp"
#include "sim/finance/manager.hpp"
#include "sim/tick/clock.hpp"

namespace kelbo::sim {
namespace {

using formats::StateBlock;
using testing::FinanceGame;
using C = CompanyRecord;
using P = PersonRecord;

// A seed whose first draw makes the salary yardstick k = 100.
std::uint32_t seed_for_k100() {
    // step advances the word it is given, so the search draws on a copy and returns the seed from
    // before the draw. k lies between 25 and 180, and 100 needs a draw that leaves 75 when divided
    // by 156.
    for (std::uint32_t s = 1;; ++s) {
        std::uint32_t t = s;
        if (GameRng::step(t) % 156 + 25 == 100) return s;
    }
}

ManagerPick revenue_pick(std::int32_t salary) {
    ManagerPick pick;
    pick.year_row[2] = 1000000.0;
    pick.year = 1850;
    pick.month = 12;
    pick.founding_year = 1840;
    pick.allowed.fill(1);
    pick.salaries.fill(salary);
    return pick;
}

TEST(PickManager, SalaryMustSuitTheRevenue) {
    const std::uint32_t seed = seed_for_k100();
    // Revenue 1000000 and k = 100 give a yardstick of 14000. The draws after
    // the yardstick's are the candidates; the window widens after the second.
    std::uint32_t t = seed;
    GameRng::step(t);
    const std::int32_t first = static_cast<std::int32_t>(GameRng::step(t) % 40);
    GameRng::step(t);
    const std::int32_t third = static_cast<std::int32_t>(GameRng::step(t) % 40);
    struct Case {
        std::int32_t salary, picked;
    };
    // 14000 equals the yardstick and passes at once. 11200 is 0.8 times the yardstick and 18200 is
    // 1.3 times; both fail the first window and pass the widened one, so the third draw wins.
    for (const Case c : {Case{14000, first}, Case{11200, third}, Case{18200, third}}) {
        std::uint32_t rng = seed;
        EXPECT_EQ(pick_manager(revenue_pick(c.salary), rng), c.picked) << c.salary;
    }
}

TEST(PickManager, EndsWhenNoneIsEligible) {
    ManagerPick pick = revenue_pick(14000);
    pick.taken.fill(1);
    std::uint32_t rng = 5;
    EXPECT_EQ(pick_manager(pick, rng), NO_MANAGER);
    pick.taken[7] = 0;
    pick.exclude_b = 7;
    EXPECT_EQ(pick_manager(pick, rng), NO_MANAGER);
    // Once the tests are off any free index is taken, allowed or not.
    pick.exclude_b = -1;
    pick.allowed.fill(0);
    EXPECT_EQ(pick_manager(pick, rng), 7);
}

// Manager 3 earns 50000 and adds 10 to the percent of cost category 12,
// manager 5 adds -5 there; the others earn 30000 and have no traits.
formats::ExeTables manager_tables() {
    formats::ExeTables t = testing::finance_tables();
    test::DataImageBuilder b;
    const auto row = [](std::uint32_t m) { return testing::MANAGER_TABLE_VA + 17 * m; };
    for (std::uint32_t m = 0; m < 40; ++m)
        b.set_i32(row(m), 30000);
    // A row is 17 bytes long and starts with a four-byte salary. Manager 3 has category and
    // percent at bytes 4 and 5, manager 5 at bytes 8 and 9, so reading just the first pair would
    // miss the second manager's trait.
    b.set_i32(row(3), 50000).set_u8(row(3) + 4, 12).set_u8(row(3) + 5, 10);
    b.set_u8(row(5) + 8, 12).set_u8(row(5) + 9, static_cast<std::uint8_t>(-5));
    t.data_image = b.image();
    return t;
}

TEST(SetManager, HiresChargesAndReplacesCandidates) {
    FinanceGame g(testing::YEAR_1850, manager_tables());
    const std::int32_t c = g.add_company(10000, 10.0f);
    const std::int32_t w = g.add_company(10000, 10.0f);
    auto rec = g.company(c);
    rec.set(C::manager, 5);
    // The old manager's effect must already be in the company, because hiring takes it out before
    // the new one counts: -5 + 5 + 10 = 10. Left at 0, the field would end at 15.
    rec.set(C::modifiers[12], -5);
    g.state().set(StateBlock::manager_taken[5], static_cast<std::uint8_t>(c));
    g.company(w).set(C::manager_candidates[0], 3);
    g.company(w).set(C::manager_candidates[1], 9);

    company_set_manager(g.sim(), g.world.seed_word, g.world.clock, c, 3, true);
    EXPECT_EQ(rec.get(C::manager), 3);
    EXPECT_EQ(rec.get(C::modifiers[12]), 10);
    EXPECT_EQ(g.state().get(StateBlock::manager_taken[5]), 0);
    EXPECT_EQ(g.state().get(StateBlock::manager_taken[3]), c);
    // Half of manager 3's 50000 is charged at once, with an opposite entry in slot 7.
    EXPECT_EQ(rec.get(C::balance[0]), -25000.0);
    EXPECT_EQ(rec.get(C::balance[7]), 25000.0);
    EXPECT_EQ(rec.get(C::ledger(0, 11)), -25000.0);
    EXPECT_EQ(rec.get(C::ledger(11, 11)), -25000.0);
    const std::int32_t fresh = g.company(w).get(C::manager_candidates[0]);
    EXPECT_NE(fresh, 3);
    EXPECT_NE(fresh, 9);
    EXPECT_EQ(g.sim().step_counters.count("company_set_manager"), 1u);

    // A taken manager is not hired and costs nothing.
    const std::uint32_t rng = g.world.seed_word;
    company_set_manager(g.sim(), g.world.seed_word, g.world.clock, w, 3, true);
    EXPECT_EQ(g.company(w).get(C::manager), 0);
    EXPECT_EQ(g.company(w).get(C::balance[0]), 0.0);
    // An unchanged seed shows that the refusal comes before any draw.
    EXPECT_EQ(g.world.seed_word, rng);
    company_set_manager(g.sim(), g.world.seed_word, g.world.clock, w, 40, true);
    EXPECT_EQ(g.sim().step_counters.count("company_set_manager"), 1u);
}

TEST(SetChairman, StandingFollowsTheYearsInOffice) {
    struct Case {
        std::int32_t standing;
        std::int16_t since;
        std::int32_t year;
        std::int32_t after;
    };
    // Leaving after three years costs 49 points, after fifteen none. Leaving in the year of
    // appointment takes -95 down to -99 and no further.
    for (const Case k :
         {Case{0, 1850, 1853, -49}, Case{0, 1850, 1865, 0}, Case{-95, 1850, 1850, -99}}) {
        FinanceGame g(k.year * MINUTES_PER_YEAR);
        const std::int32_t p = g.add_person(0.0, true);
        const std::int32_t c = g.add_company(1000, 10.0f, p);
        g.person(p).set(P::standing, k.standing);
        g.person(p).set(P::chaired_company, c);
        g.company(c).set(C::chairman_since, k.since);
        g.company(c).set(C::ai_factor, 0.5f);
        company_set_chairman(g.sim(), g.world.clock, c);
        EXPECT_EQ(g.person(p).get(P::standing), k.after) << k.year;
        EXPECT_EQ(g.person(p).get(P::chaired_company), 0);
        EXPECT_EQ(g.company(c).get(C::chairman), 0);
        EXPECT_EQ(g.company(c).get(C::chairman_salary), 10000);
        EXPECT_EQ(g.company(c).get(C::chairman_since), k.year);
        // The factor moves a fifth of the way towards 1, so 0.5 becomes 0.6.
        EXPECT_EQ(g.company(c).get(C::ai_factor), static_cast<float>(0.5 * 0.8 + 0.2));
        EXPECT_NE(g.sim().deviation_notes.find("set_local_company"), nullptr);
        company_set_chairman(g.sim(), g.world.clock, c);  // none left: nothing counted
        EXPECT_EQ(g.sim().step_counters.count("company_set_chairman"), 1u);
    }
}

TEST(RatingLevel, FromTheChairmanStanding) {
    FinanceGame g;
    const std::int32_t c = g.add_company(1000, 10.0f);
    // The company's own field decides, as no chairman is set here. 50 and 100 share level 12.
    for (const auto& [standing, level] : {std::pair{-67, 0}, {-49, 1}, {50, 12}, {100, 12}}) {
        g.company(c).set(C::chairman_standing, standing);
        EXPECT_EQ(person_rating_level(g.company(c)), level) << standing;
    }
}

}  // namespace
}  // namespace kelbo::sim
