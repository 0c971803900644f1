// The scenario rule run: scopes, messages, choices, outcomes, game modes and
// the reversal rules of temporary effects.

#include <gtest/gtest.h>

#include "scenario_run_fixture.hpp"
#include "sim/tick/trigger.hpp"

namespace kelbo::sim {
namespace {

using formats::StateBlock;
using testing::rule_of;
using testing::RunGame;
using testing::table_of;
using C = CompanyRecord;
using P = PersonRecord;

// Holds for any subject, so whether a rule fires depends only on its scope, flags and trigger.
constexpr const char* TRUE_CONDITION = "1 = 1";

// Players and companies are paired through the company's chairman field. Person 3 still has
// chaired_company 3, but company 3 now names person 1, so person 1 is counted twice (companies 1
// and 3), person 2 once and person 3 not at all.
TEST(RuleRun, EachPlayerWithEachCompanyTestsOnlyTheCompaniesThePlayerChairs) {
    RunGame g;
    g.company(3).set(C::chairman, 1);
    RuleDef r = rule_of(TRUE_CONDITION, 3);
    r.each_player = r.each_company = true;
    r.effects[0] = table_of({{261, 1}});  // person variable 1 += 1
    g.run(3, RunGame::rules_state({r}));
    EXPECT_EQ(g.person(1).get(P::variables[0]), 2);
    EXPECT_EQ(g.person(2).get(P::variables[0]), 1);
    EXPECT_EQ(g.person(3).get(P::variables[0]), 0);
}

// The message limit and the effects are independent: the rule passes for companies 1, 2 and 3, and
// each gets its variable raised by 1 although one notice is shown.
TEST(RuleRun, MessageOnceShowsOneMessageButAppliesEveryScope) {
    RunGame g;
    RuleDef r = rule_of(TRUE_CONDITION, 3);
    r.each_company = true;
    r.message_once = true;
    r.message = "Well done";
    r.effects[0] = table_of({{253, 1}});  // company variable 1 += 1
    g.run(3, RunGame::rules_state({r}));
    EXPECT_EQ(g.sim().notices.size(), 1u);
    for (std::int32_t c = 1; c <= 3; ++c)
        EXPECT_EQ(g.company(c).get(C::variables[0]), 1) << c;

    // Without message_once each company shown to its human: 1 and 3.
    RunGame h;
    r.message_once = false;
    h.run(3, RunGame::rules_state({r}));
    EXPECT_EQ(h.sim().notices.size(), 1u);  // only the first human's company

    // A one-byte message shows nothing, its effects still apply.
    RunGame k;
    r.message = "x";
    k.run(3, RunGame::rules_state({r}));
    EXPECT_TRUE(k.sim().notices.empty());
    EXPECT_EQ(k.company(2).get(C::variables[0]), 1);
}

TEST(RuleRun, OnlyOnceHoldsBackEveryTriggerButBriefingAndStatusLine) {
    // Each pair is a trigger and the number of notices expected after two runs: one for trigger 3,
    // which the fired flag stops, and two for triggers 6 and 7.
    const std::pair<std::uint8_t, std::size_t> cases[] = {{3, 1}, {6, 2}, {7, 2}};
    for (const auto& [trigger, shown] : cases) {
        RunGame g;
        RuleDef r = rule_of(TRUE_CONDITION, trigger);
        r.only_once = true;
        r.message = "News";
        r.effects[0] = table_of({{245, 1}});
        ScenarioState st = g.run(trigger, RunGame::rules_state({r}));
        // The flag is set for all three triggers, so it is the trigger, not a missing flag, that
        // lets 6 and 7 show their message again. The state is then moved into the second run to
        // carry the flag along.
        EXPECT_TRUE(st.events[0].fired);
        g.run(trigger, std::move(st));
        EXPECT_EQ(g.sim().notices.size(), shown) << int{trigger};
        // Briefing and status-line rules are quiet: messages, no effects.
        EXPECT_EQ(g.game_var(0), trigger == 3 ? 1 : 0) << int{trigger};
    }
}

TEST(RuleRun, AChoiceAppliesTheTableOfItsAnswer) {
    for (std::uint8_t answer : {0, 1}) {
        RunGame g;
        g.world.choice_rules = true;
        // The queued answer takes the place of a player's reply, and its value is the index of the
        // table applied.
        g.world.answers = {answer};
        RuleDef r = rule_of(TRUE_CONDITION, 3);
        r.message = "Build the bridge?";
        r.message_kind = MESSAGE_KIND_CHOICE;
        r.effects[0] = table_of({{245, 1}});
        r.effects[1] = table_of({{20, 5}});
        // Table 0 is permanent, so answer 0 adds no reversal rule. Table 1 lasts six months, so
        // answer 1 adds one and the list grows to two.
        r.effect_permanent = {true, false};
        r.effect_months = {0, 6};
        const ScenarioState st = g.run(3, RunGame::rules_state({r}));
        EXPECT_EQ(g.game_var(0), answer ? 0 : 1);
        EXPECT_EQ(g.state().get(StateBlock::modifiers[20]), answer ? 5 : 0);
        // Table 1's own duration: undone six months on, in November 1850.
        ASSERT_EQ(st.events.size(), answer ? 2u : 1u);
        if (answer) {
            EXPECT_EQ(st.events[1].due_year, 1850);
            EXPECT_EQ(st.events[1].due_month, 11);
            // The undo is stored in table 0 of the new rule although the effect came from table 1,
            // with the sign turned: +5 becomes -5.
            EXPECT_EQ(st.events[1].effects[0][20], -5);
        }
    }
}

TEST(RuleRun, AnOutcomeEndsTheRunAndKeepsItsMessage) {
    RunGame g;
    RuleDef win = rule_of(TRUE_CONDITION, 3);
    win.each_player = true;
    win.ai_players = false;  // the humans 1 and 3; 1 is the first
    win.message = "(PLAYER) wins";
    win.effects[0] = table_of({{3, 1}});
    // Would set game variable 1 if the run went on past the winning rule, which makes an early end
    // visible.
    RuleDef later = rule_of(TRUE_CONDITION, 3);
    later.effects[0] = table_of({{245, 1}});
    const ScenarioState st = g.run(3, RunGame::rules_state({win, later}));
    EXPECT_EQ(st.outcome_level, 3);
    EXPECT_EQ(st.outcome_flag, 0);
    // The fixture gives person 1 no name, so (PLAYER) expands to nothing and the leading space
    // stays. The text goes to the outcome instead of the notices.
    EXPECT_EQ(std::string(st.outcome_text.begin(), st.outcome_text.end()), " wins");
    EXPECT_TRUE(g.sim().notices.empty());
    EXPECT_EQ(g.game_var(0), 0);  // the later rule was not checked
    EXPECT_FALSE(st.events[1].fired);
    // The medal and rival queries read the state stored in the game, so the state returned by the
    // run has to be put there first.
    g.sim().scenario_state = st;
    EXPECT_EQ(g.world.scenario_medal(0), 2);  // Gold
    EXPECT_FALSE(g.world.scenario_rival_won(0));
}

TEST(RuleRun, GameModesFollowTheMultiplayerFlagOutsideCampaigns) {
    struct Case {
        std::uint8_t mode;
        bool multiplayer;
        bool campaign;
        bool fires;
    };
    // Outside campaigns mode 1 needs the multiplayer flag clear and mode 2 needs it set. Both
    // campaign rows use the flag that would normally block their mode, so they fire only because
    // the campaign lifts the check. Mode 0 fires with the flag set.
    const Case cases[] = {{1, false, false, true},  {1, true, false, false},
                          {2, false, false, false}, {2, true, false, true},
                          {1, true, true, true},    {2, false, true, true},
                          {0, true, false, true}};
    for (const Case& c : cases) {
        RunGame g;
        g.state().set(StateBlock::session_flag, c.multiplayer ? 1 : 0);
        header_block(g.sim().map).set(formats::HeaderBlock::session_source, c.campaign ? 1 : 0);
        RuleDef r = rule_of(TRUE_CONDITION, 3);
        r.game_mode = c.mode;
        r.effects[0] = table_of({{245, 1}});
        g.run(3, RunGame::rules_state({r}));
        EXPECT_EQ(g.game_var(0), c.fires ? 1 : 0) << int{c.mode} << c.multiplayer << c.campaign;
    }
}

TEST(RuleRun, AZeroMonthReversalFiresInTheSameRunAndIsSavedAsOneRule) {
    RunGame g;
    RuleDef r = rule_of(TRUE_CONDITION, 2);
    r.only_once = true;
    // Effect 20 tests the limit of a signed byte: undoing -128 would need +128, so the reversal
    // stops at +127 and the modifier ends at -128 + 127 = -1.
    r.effects[0] = table_of({{20, -128}, {testing::INSTANT_EFFECT, 4}, {245, 1}});
    r.effect_permanent = {false, true};
    r.effect_months = {0, 0};
    // The rule goes into both the map's list and the running state, so that index 1 means the new
    // reversal rule in both lists afterwards.
    g.sim().map.rules.push_back(event_record_encode(r));
    g.sim().scenario_state = RunGame::rules_state({r});
    g.world.with_sim([](Sim& s, World& w) { event_fire_trigger(s, w, 2); });

    // -128, then its reversal +127: one below the start, never twice -128.
    EXPECT_EQ(g.state().get(StateBlock::modifiers[20]), -1);
    EXPECT_EQ(g.state().get(StateBlock::modifiers[testing::INSTANT_EFFECT]), 4);
    const auto& rules = g.sim().map.rules;
    // Exactly one record is added: a reversal that was itself reversed would keep the list
    // growing.
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[1].fixed.size(), 866u);
    EXPECT_EQ(g.sim().step_counters.count("scenario_undo_rule"), 1u);

    // The saved reversal rule loads back as it was made.
    const RuleDef back = event_record_decode(rules[1]);
    const RuleDef& made = g.sim().scenario_state->events[1];
    // The reversal listens to trigger 2, the start of the month, and that is the trigger being
    // run. Due in the current month, May 1850, it is reached later in the same run, which is why
    // it already comes back as fired.
    EXPECT_EQ(back.trigger, 2);
    EXPECT_TRUE(back.scheduled);
    EXPECT_EQ(back.due_year, 1850);
    EXPECT_EQ(back.due_month, 5);
    EXPECT_TRUE(back.only_once);
    EXPECT_TRUE(back.fired);
    EXPECT_EQ(back.effects, made.effects);
    EXPECT_EQ(back.effects[0][20], 127);
    // Instant effects are left out of the reversal, so modifier 12 keeps its 4, while the +1 of
    // effect 245 is undone by -1.
    EXPECT_EQ(back.effects[0][testing::INSTANT_EFFECT], 0);
    EXPECT_EQ(back.effects[0][245], -1);
    // Both tables are marked permanent so that firing the reversal does not schedule another one.
    EXPECT_EQ(back.effect_permanent, (std::array<bool, 2>{true, true}));
    EXPECT_EQ(back.effect_months, (std::array<std::int32_t, 2>{1, 1}));
}

TEST(RuleRun, ReversalRulesMadeBeforeAnEvaluationErrorAreKept) {
    // Roster entry 0 names no company: ranking it fails the condition.
    RunGame g({1, 0, 2});
    // Makes company 1 the highest, so its turn passes and creates a reversal rule before the run
    // meets the bad roster entry.
    g.company(1).set(C::variables[0], 5);
    RuleDef r = rule_of("CompanyVariable1(IsHighestInClass)", 3);
    r.each_company = true;
    r.effects[0] = table_of({{20, 2}});
    r.effect_permanent = {false, true};
    r.effect_months = {3, 0};
    const ScenarioState st = g.run(3, RunGame::rules_state({r}));
    EXPECT_EQ(g.company(1).get(C::modifiers[20]), 2);
    // The error ends the checking but must not discard the rule already made, or company 1 would
    // keep its temporary +2 for good.
    ASSERT_EQ(st.events.size(), 2u);
    // The reversal is tied to the one company that got the effect. Left open to all, it would also
    // take 2 from companies that never received it.
    EXPECT_EQ(st.events[1].company_id, 1);
    EXPECT_TRUE(st.events[1].each_company);
    EXPECT_FALSE(st.events[1].each_player);
    EXPECT_EQ(st.events[1].due_month, 8);

    // Three months on, the start of month undoes it once.
    g.world.clock += 3 * MINUTES_PER_MONTH;
    // Trigger 2 reaches only the reversal, as the original rule listens to trigger 3. The modifier
    // goes from 2 to 0, and the run after it must leave 0 instead of taking it to -2.
    ScenarioState after = g.run(2, st);
    EXPECT_EQ(g.company(1).get(C::modifiers[20]), 0);
    g.run(2, std::move(after));
    EXPECT_EQ(g.company(1).get(C::modifiers[20]), 0);
}

TEST(RuleRun, TheTriggerRunsTheMapsRulesButOnlyNotesThoseOfAnOlderMap) {
    for (const std::uint32_t version : {formats::MAP_VERSION_2348, formats::MAP_VERSION_233C}) {
        RunGame g;
        RuleDef r = rule_of(TRUE_CONDITION, 3);
        r.effects[0] = table_of({{245, 1}});
        // Only the map's list is filled, so the state found after the run was built from these
        // records by the trigger. For the older version no state is made, the variable stays 0 and
        // a deviation note is left instead.
        g.sim().map.rules.push_back(event_record_encode(r));
        g.sim().map.version = version;
        g.world.with_sim([](Sim& s, World& w) { event_fire_trigger(s, w, 3); });
        const bool runs = version == formats::MAP_VERSION_2348;
        EXPECT_EQ(g.game_var(0), runs ? 1 : 0);
        EXPECT_EQ(g.sim().scenario_state.has_value(), runs);
        EXPECT_EQ(g.sim().deviation_notes.find("event_fire_trigger") != nullptr, !runs);
    }
}

}  // namespace
}  // namespace kelbo::sim
