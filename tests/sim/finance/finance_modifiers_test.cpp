/*
 * Checks how percentage modifiers combine into one cost factor, and how the roster look-ups answer
 * for companies and persons that are present, absent or out of range. The tests build a fresh
 * FinanceGame, which enters new companies and persons in the state's rosters in the order they are
 * added, then write record fields directly and query the same map. That order fixes the expected
 * slots, so moving an add call changes the results.
 */
#include <gtest/gtest.h>

#include "finance_fixture.hpp"
#include "sim/finance/modifiers.hpp"
#include "sim/finance/rosters.hpp"

namespace kelbo::sim {
namespace {

using formats::StateBlock;
using testing::FinanceGame;

TEST(CostModifiers, SumsAndFactors) {
    struct Case {
        std::int16_t state, company, chairman;
        bool has_chairman;
        std::int32_t percent;
        float factor;
    };
    // The factors multiply, 1.1 * 1.2 * 0.5 = 0.66, while the percentages add up to -20. The
    // comparisons with this value are exact, so the rounding to float after the first product
    // matters.
    const float chain = static_cast<float>(static_cast<float>(1.1 * 1.2) * 0.5);
    for (const Case c : {Case{10, 20, -50, true, -20, chain}, Case{10, 20, -50, false, 30, 0.0f},
                         Case{-150, 0, 0, true, -150, 0.01f}}) {
        FinanceGame g;
        const std::int32_t p = g.add_person(0.0);
        // Chairman 0 means that the company has none. The person still carries -50 in that case,
        // but it is not counted: 10 + 20 = 30.
        const std::int32_t id = g.add_company(1000, 10.0f, c.has_chairman ? p : 0);
        g.state().set(StateBlock::modifiers[12], c.state);
        g.company(id).set(CompanyRecord::modifiers[12], c.company);
        g.person(p).set(PersonRecord::modifiers[12], c.chairman);
        EXPECT_EQ(modifier_percent(g.sim(), 12, id), c.percent);
        // A factor of 0 in the table means that the factor is not compared.
        if (c.factor != 0.0f) {
            EXPECT_EQ(modifier_factor(g.sim(), 12, id), c.factor);
        }
    }
    // At -150 percent the factor would be 1 - 1.5 = -0.5. It stops at 0.01, while the percentage
    // itself is reported unclamped.
    FinanceGame g;
    g.state().set(StateBlock::modifiers[12], -150);
    EXPECT_EQ(modifier_percent(g.sim(), 12, 0), -150);
    EXPECT_EQ(modifier_factor(g.sim(), 12, 0), 0.01f);
    EXPECT_EQ(modifier_factor(g.sim(), 12, 99), 0.01f);  // absent company adds nothing

    // An empty entry is skipped and leaves the product as it is, so the result equals the chain
    // above.
    EXPECT_EQ(cost_factor_from_modifiers({10, 20, std::nullopt, -50}), chain);
    EXPECT_EQ(cost_factor_from_modifiers({-150, {}, {}, {}}), 0.01f);
}

TEST(Rosters, LookUpsAndNeutralValues) {
    FinanceGame g;
    const std::int32_t a = g.add_company(1000, 10.0f);
    const std::int32_t b = g.add_company(1000, 10.0f);
    EXPECT_EQ(company_roster(g.sim()),
              (std::vector<std::uint64_t>{std::uint64_t(a), std::uint64_t(b)}));
    EXPECT_EQ(company_roster_slot(g.sim(), b).slot, 1u);
    // For an absent company the slot is the roster's length, here 2, so a caller has to look at
    // found before using slot.
    const RosterSlot missing = company_roster_slot(g.sim(), 77);
    EXPECT_FALSE(missing.found);
    EXPECT_EQ(missing.slot, 2u);

    // A stored count of 40 yields 36 entries, and a negative count yields an empty roster.
    g.state().set(StateBlock::company_count, 40);
    EXPECT_EQ(company_roster(g.sim()).size(), 36u);
    g.state().set(StateBlock::company_count, -2);
    EXPECT_TRUE(company_roster(g.sim()).empty());

    EXPECT_EQ(first_human_person(g.sim()).person, 0);
    g.add_person(1.0);
    const std::int32_t human = g.add_person(2.0, true);
    const HumanPerson h = first_human_person(g.sim());
    EXPECT_EQ(h.person, human);
    EXPECT_EQ(h.company, 0);
    EXPECT_TRUE(person_is_human(g.sim(), human));
    EXPECT_FALSE(person_is_human(g.sim(), -1));

    const auto& persons = g.map().pool(PersonRecord::pool);
    EXPECT_EQ(person_cash(persons, human), 2.0);
    EXPECT_EQ(person_cash(persons, 0), 0.0);
    g.person(human).set(PersonRecord::holdings[1], -2000);
    const auto ids = pool_ids(persons);
    // The second argument is added to the holdings, and a short position keeps its sign: 5 - 2000
    // = -1995.
    EXPECT_EQ(human_held_shares(ids, 5, persons, 1), -1995);
    // The computer person is listed too, though the test gives it no shares, which puts the human
    // at index 1.
    const auto holders = company_shareholders(ids, persons, 1);
    ASSERT_EQ(holders.size(), 2u);
    EXPECT_EQ(holders[1], (Shareholder{std::uint64_t(human), true, true, -2000}));
}

// Humans who no longer take part are passed over; each answer is the next
// human after the one before.
TEST(Rosters, NextHumanPersonTakesOnlyHumansTakingPart) {
    FinanceGame g;
    g.add_person(1.0);
    const std::int32_t gone = g.add_person(1.0, true);
    g.person(gone).set(PersonRecord::exists, 0);
    const std::int32_t first = g.add_person(1.0, true);
    g.add_person(1.0);
    const std::int32_t second = g.add_person(1.0, true);
    const auto ids = pool_ids(g.map().pool(PersonRecord::pool));
    auto at = next_human_person(g.sim(), ids.begin(), ids.end());
    ASSERT_NE(at, ids.end());
    EXPECT_EQ(*at, std::uint64_t(first));
    // The search includes its starting position, so it has to go on from at + 1 or it would find
    // the same human again.
    at = next_human_person(g.sim(), at + 1, ids.end());
    ASSERT_NE(at, ids.end());
    EXPECT_EQ(*at, std::uint64_t(second));
    EXPECT_EQ(next_human_person(g.sim(), at + 1, ids.end()), ids.end());
    // The other look-up still answers the removed human.
    EXPECT_EQ(first_human_person(g.sim()).person, gone);
}

TEST(Rosters, NamesUpToTheirFirstNulAsRepairedUtf8) {
    FinanceGame g;
    const std::int32_t a = g.add_company(1000, 10.0f);
    // The run writes straight into the record, so the later changes to name show in the next
    // look-up without a store.
    auto name = g.company(a).run_mut(CompanyRecord::name);
    std::fill(name.begin(), name.end(), 'N');
    const auto& companies = g.map().pool(CompanyRecord::pool);
    EXPECT_EQ(company_name_string(companies, a), std::string(31, 'N'));
    name[4] = 0;
    EXPECT_EQ(company_name_string(companies, a), "NNNN");
    name[1] = 0xFF;  // a byte that starts no UTF-8 sequence
    EXPECT_EQ(company_name_string(companies, a), "N\uFFFDNN");
    EXPECT_EQ(company_name_string(companies, 0), "");
    EXPECT_TRUE(company_is_active(companies, a));
    EXPECT_FALSE(company_is_active(companies, 0));
}

}  // namespace
}  // namespace kelbo::sim
