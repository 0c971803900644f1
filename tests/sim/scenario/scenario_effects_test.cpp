// Rule effects applied to a scope, the messages they post and the
// placeholder words of rule texts.

#include <gtest/gtest.h>

#include <functional>

#include "scenario_run_fixture.hpp"
#include "sim/scenario/placeholders.hpp"
#include "sim/scenario/values.hpp"
#include "sim/world/notice_layout.hpp"

namespace kelbo::sim {
namespace {

using formats::StateBlock;
using testing::RunGame;
using testing::table_of;
using C = CompanyRecord;
using P = PersonRecord;

TEST(RuleEffects, AmountCodesAndTheirReversal) {
    // The pairs fit four steps: up to 10 a code counts thousands, from 11 to 59 it is (code - 9) *
    // 10,000, from 60 to 104 (code - 54) * 100,000, and from 105 (code - 99) * 1,000,000. So 59
    // gives 50 * 10,000 = 500,000. Negative codes mirror this, and -128 reaches 29 million, one
    // step beyond 127.
    const std::pair<std::int8_t, std::int64_t> amounts[] = {
        {1, 1000},    {-1, -1000},    {10, 10000},    {11, 20000},     {59, 500000},
        {60, 600000}, {104, 5000000}, {105, 6000000}, {127, 28000000}, {-128, -29000000}};
    for (const auto& [code, amount] : amounts)
        EXPECT_EQ(effect_amount(code), amount) << int{code};
    EXPECT_EQ(reversed_code(5), -5);
    EXPECT_EQ(reversed_code(-5), 5);
    EXPECT_EQ(reversed_code(127), -127);
    // Negating -128 in 8 bits gives -128 again: the reversal is +127.
    EXPECT_EQ(reversed_code(-128), 127);
}

// One rule entry applied to a fresh game. In the labels, "5/11" means entry id 5 with code 11.
struct EntryCase {
    const char* what;
    std::size_t id;
    std::int8_t code;
    // The four numbers are person, company, territory and the test value V; 0 in one of the first
    // three means that none is named.
    RuleScope scope;
    bool modifier;  // whether the entry counts as a cost modifier
    // Optional preparation, run after the companies' cash is set and before the entry is applied.
    // Unlike check, it may be null.
    std::function<void(RunGame&)> before;
    std::function<void(RunGame&)> check;
};

TEST(RuleEffects, EachEntryChangesItsField) {
    const double cash = 1000.0;
    // Code -100 stands for the scope's value V instead of a number of its own, so 262/-100 with V
    // = 30 adds 30. The economy state stays within 0 to 4: 3 + 3 stops at 4 and 3 - 9 stops at 0.
    // Variables are numbered from 1 in the labels but from 0 in the arrays, while a modifier's
    // entry id is its index as it stands.
    const EntryCase cases[] = {
        {"5/11 adds 20,000 to the company's cash",
         5,
         11,
         {0, 1, 0, 0},
         false,
         nullptr,
         [&](RunGame& g) {
             // Code 11 goes through the amount scale and is worth 20,000, not 11. Company 2 is
             // checked too, so that a change spilling past the scope would fail.
             EXPECT_EQ(g.company(1).get(C::balance[C::cash_account]), cash + 20000.0);
             EXPECT_EQ(g.company(2).get(C::balance[C::cash_account]), cash);
         }},
        {"5/-128 takes 29,000,000",
         5,
         -128,
         {0, 2, 0, 0},
         false,
         nullptr,
         [&](RunGame& g) {
             EXPECT_EQ(g.company(2).get(C::balance[C::cash_account]), cash - 29000000.0);
         }},
        {"5 for a company not in the pool does nothing",
         5,
         11,
         {0, 9, 0, 0},
         false,
         nullptr,
         [&](RunGame& g) {
             // Company 9 does not exist. All three companies are checked, since the entry must not
             // fall back to another one.
             for (std::int32_t c = 1; c <= 3; ++c)
                 EXPECT_EQ(g.company(c).get(C::balance[C::cash_account]), cash);
         }},
        {"6 adds to the person's cash",
         6,
         -2,
         {2, 0, 0, 0},
         false,
         nullptr,
         [](RunGame& g) { EXPECT_EQ(g.person(2).get(P::cash), -2000.0); }},
        {"7/3 on economy 3 gives 4",
         7,
         3,
         {},
         false,
         [](RunGame& g) { g.state().set(StateBlock::economy_state, 3); },
         [](RunGame& g) { EXPECT_EQ(g.state().get(StateBlock::economy_state), 4); }},
        {"7/-9 gives 0",
         7,
         -9,
         {},
         false,
         [](RunGame& g) { g.state().set(StateBlock::economy_state, 3); },
         [](RunGame& g) { EXPECT_EQ(g.state().get(StateBlock::economy_state), 0); }},
        {"241/-100 stores the test value",
         241,
         -100,
         {0, 0, 0, 4242},
         false,
         nullptr,
         [](RunGame& g) { EXPECT_EQ(g.game_var(0), 4242); }},
        {"248 adds to game variable 4",
         248,
         6,
         {},
         false,
         [](RunGame& g) { g.state().set(StateBlock::variables[3], 10); },
         [](RunGame& g) { EXPECT_EQ(g.game_var(3), 16); }},
        {"251 sets company variable 3",
         251,
         9,
         {0, 3, 0, 0},
         false,
         nullptr,
         [](RunGame& g) { EXPECT_EQ(g.company(3).get(C::variables[2]), 9); }},
        {"262 adds V to person variable 2",
         262,
         -100,
         {1, 0, 0, 30},
         false,
         nullptr,
         [](RunGame& g) { EXPECT_EQ(g.person(1).get(P::variables[1]), 30); }},
        {"297/5 adds 5 track cells",
         297,
         5,
         {0, 1, 0, 0},
         false,
         [](RunGame& g) { g.company(1).set(C::track_allowance, 100); },
         [](RunGame& g) { EXPECT_EQ(g.company(1).get(C::track_allowance), 105); }},
        {"298/-100 sets the track cells to V",
         298,
         -100,
         {0, 1, 0, 12},
         false,
         nullptr,
         [](RunGame& g) { EXPECT_EQ(g.company(1).get(C::track_allowance), 12); }},
        {"a modifier with a player in scope goes to the person",
         20,
         3,
         {2, 2, 1, 0},
         true,
         nullptr,
         [](RunGame& g) {
             // The scope names person 2, company 2 and territory 1 together. The person takes
             // precedence and the company's modifier stays 0.
             EXPECT_EQ(g.person(2).get(P::modifiers[20]), 3);
             EXPECT_EQ(g.company(2).get(C::modifiers[20]), 0);
         }},
        {"a modifier without a scope goes to the game",
         20,
         -2,
         {},
         true,
         nullptr,
         [](RunGame& g) { EXPECT_EQ(g.state().get(StateBlock::modifiers[20]), -2); }},
        {"a modifier for a person not in the pool does nothing",
         20,
         3,
         {7, 1, 0, 0},
         false,
         nullptr,
         [](RunGame& g) {
             // Person 7 is missing, yet company 1 in the same scope does not take over, and
             // neither does the game. The entry is also not counted as a modifier.
             EXPECT_EQ(g.company(1).get(C::modifiers[20]), 0);
             EXPECT_EQ(g.state().get(StateBlock::modifiers[20]), 0);
         }},
        {"265 sets territory variable 1",
         265,
         4,
         {0, 0, 2, 0},
         false,
         nullptr,
         [](RunGame& g) {
             EXPECT_EQ(
                 find_record<TerritoryRecord>(g.sim().map, 2)->get(TerritoryRecord::variables[0]),
                 4);
         }},
    };
    for (const EntryCase& c : cases) {
        // A new game for every case keeps one entry's changes out of the next check.
        RunGame g;
        // Known cash in all three companies lets the checks compare exact sums. It has to be set
        // before the before hook runs, so that a case can still override it.
        for (std::int32_t k = 1; k <= 3; ++k)
            g.company(k).set(C::balance[C::cash_account], cash);
        if (c.before) c.before(g);
        const bool modifier = g.apply(table_of({{c.id, c.code}}), c.scope);
        EXPECT_EQ(modifier, c.modifier) << c.what;
        // The checks are lambdas without access to the label, so the trace adds it to their
        // failure messages.
        SCOPED_TRACE(c.what);
        c.check(g);
    }
}

TEST(RuleEffects, OutcomesInSinglePlayerAndInASession) {
    {
        // A medal for a computer player: the human loses to a rival.
        RunGame g;
        g.in_run(false, [](RuleRun& run) {
            // The table holds ids 2 and 3, but the first one already settles the outcome as level
            // 4, a defeat, with the flag set to mark the rival's win.
            scenario_apply_table(run, table_of({{2, 1}, {3, 1}}), {2, 0, 0, 0});
            EXPECT_EQ(run.context.state.outcome_level, 4);
            EXPECT_EQ(run.context.state.outcome_flag, 1);
        });
    }
    {
        // The chairman of company 1 is the human: gold; the later outcome id
        // of the same table no longer applies.
        RunGame g;
        g.in_run(false, [](RuleRun& run) {
            // Only company 1 is in scope, so the winner is found through its chairman. Id 3 gives
            // level 3, and id 4, which would mean defeat, comes too late to change it.
            scenario_apply_table(run, table_of({{3, 1}, {4, 1}}), {0, 1, 0, 0});
            EXPECT_EQ(run.context.state.outcome_level, 3);
            EXPECT_EQ(run.context.state.outcome_flag, 0);
        });
    }
    {
        RunGame g;
        g.in_run(true, [](RuleRun& run) {
            // In a session the outcome goes into the roster as well. Bronze for person 3 also
            // writes a defeat row for person 1, which is why two rows are expected below.
            scenario_apply_table(run, table_of({{1, 1}}), {3, 0, 0, 0});
            EXPECT_EQ(run.context.state.outcome_level, 1);
            // A defeat afterwards in the same session changes no entry.
            scenario_apply_table(run, table_of({{4, 1}}), {3, 0, 0, 0});
        });
        const std::vector<RosterEntry> want{{3, 1, 0}, {1, 4, 1}};
        EXPECT_EQ(g.sim().roster, want);
        g.world.session = WorldSession{};
        // Both peers play person 1, so the medal lookups below cannot be by net id: asked for 2,
        // the world reports no medal, whereas peer 2's person has a defeat.
        g.world.session->peers = {SessionPeer{"a", 1, 1}, SessionPeer{"b", 2, 1}};
        // The roster stores levels from 1 and the medal counts from 0, so level 1 reads as 0 and
        // level 4 as 3.
        EXPECT_EQ(g.world.scenario_medal(3), 0);  // Bronze
        EXPECT_EQ(g.world.scenario_medal(1), 3);  // Defeat
        EXPECT_TRUE(g.world.scenario_rival_won(1));
        EXPECT_EQ(g.world.scenario_medal(2), SCENARIO_NO_MEDAL);
    }
}

TEST(RuleMessages, NoticesKeepTheirTextsWhole) {
    RunGame g;
    const std::string long_text(200, 'x');
    g.in_run(false, [&](RuleRun& run) {
        const std::uint32_t crt = run.context.world.crt_rng;
        scenario_message(run, ScenarioMessage{"Hello", "Sub", "", 1, 2, 0, 1, 3});
        EXPECT_NE(run.context.world.crt_rng, crt);  // a newspaper steps the second generator
        // 200 characters do not fit in a notice, which forces the second way of storing a message.
        scenario_message(run, ScenarioMessage{long_text, "Yes", "No", 0, 0, 0, 0, 3});
    });
    const Sim& s = g.sim();
    ASSERT_EQ(s.notices.size(), 2u);
    EXPECT_EQ(s.step_counters.count("scenario_message"), 2u);
    // The serial reads 1 after two messages, so it must not be taken for a count of messages; the
    // step counter above is the one that reaches 2.
    EXPECT_EQ(state_block(s.map).get(StateBlock::message_serial), 1u);
    const auto& a = s.notices[0].bytes;
    EXPECT_EQ(a[0], NOTICE_SCENARIO_MESSAGE);
    EXPECT_EQ(a[1], 1);
    EXPECT_EQ(a[2], 3);
    EXPECT_EQ(formats::load_le<std::int32_t>(a, 4), 1);
    EXPECT_EQ(formats::load_le<std::int32_t>(a, 8), 2);
    using R = RuleMessageNotice;
    formats::RecordFaults faults;
    const formats::RecordView<R> av(a, faults);
    EXPECT_EQ(av.get(R::entry), NOTICE_MESSAGE_INLINE);
    // The texts lie one after another, each closed by a zero byte. "Hello" takes bytes 0 to 4 and
    // its zero byte 5, so "Sub" starts at 6.
    const auto texts = av.run(R::texts);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&texts[0])), "Hello");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&texts[6])), "Sub");
    // Too long for the notice: the notice names the whole message.
    const auto& b = s.notices[1].bytes;
    // Here the entry word is an index into scenario_messages instead of the inline marker. The
    // notice is therefore of use only together with that list.
    ASSERT_EQ(formats::RecordView<R>(b, faults).get(R::entry), 0u);
    ASSERT_EQ(s.scenario_messages.size(), 1u);
    EXPECT_EQ(s.scenario_messages[0].text, long_text);
    EXPECT_EQ(s.scenario_messages[0].text3, "No");
}

TEST(RuleMessages, AnOpenLogTakesOnlyTheFirstText) {
    RunGame g;
    // An engaged but empty value opens the log. From then on messages are appended to it and no
    // notice is posted.
    g.sim().message_log = formats::Bytes{};
    g.in_run(false, [](RuleRun& run) {
        EXPECT_EQ(scenario_message(run, ScenarioMessage{"One", "b", "c", 0, 0, 0, 2, 7}), 0u);
        scenario_message(run, ScenarioMessage{"Tw\xc3\xa9", "", "", 0, 0, 0, 0, 7});
    });
    // Two line feeds separate the messages, with none after the last. The two UTF-8 bytes C3 A9
    // are written as the single byte E9, and the second and third texts "b" and "c" are left out.
    const formats::Bytes want{'O', 'n', 'e', 10, 10, 'T', 'w', 0xE9};
    EXPECT_EQ(*g.sim().message_log, want);
    EXPECT_TRUE(g.sim().notices.empty());
}

// Copies the name to a byte offset in the record without a closing zero and without a length
// check. The caller must pick a name that fits the field, and bytes after it keep their old
// values.
void set_name(formats::MutableByteView rec, std::size_t at, std::string_view name) {
    std::copy(name.begin(), name.end(), rec.begin() + static_cast<std::ptrdiff_t>(at));
}

TEST(Placeholders, AllTenWordsInOneText) {
    RunGame g;
    formats::Map& m = g.sim().map;
    // Format characters in a name must come out unchanged, which shows that filled text is not
    // used as a format string.
    set_name(*pool_get_mut(m.pool(C::pool), 1), C::name.at, "%s%n{}");
    // The person's name is itself a placeholder. It is put in first and then replaced in its turn
    // by the later (TRIGGER) step, so the expected text starts with the trigger number -1 and not
    // with the name.
    set_name(*pool_get_mut(m.pool(P::pool), 2), P::name.at, "(TRIGGER)");
    // Names are stored with one byte per character: F6 in the record becomes the UTF-8 pair C3 B6
    // in the filled text.
    set_name(*pool_get_mut(m.pool(TerritoryRecord::pool), 1), TerritoryRecord::name.at, "N\xf6rd");
    g.company(1).set(C::loads_lifetime, 1234);
    const std::string text =
        "(PLAYER)|(COMPANY)|(GESELLSCHAFT)|(TERRITORY)|(COMPANY_LOADS)|(COMPANY_T2T_LOADS)|"
        "(NUMBER_OF_STATIONS_VISITED)|(TRIGGER)|(TRIGGER_MONEY)|(TRIGGER_TF)";
    // The scope is person 2, company 1, territory 1 and trigger value -1, and 77 is the figure for
    // (COMPANY_T2T_LOADS). Any non-zero trigger, including -1, has to read as True.
    const std::string filled = scenario_fill_placeholders(g.sim(), text, {2, 1, 1, -1}, 77);
    const std::string want = format_count_abbrev(-1, 10) + "|%s%n{}|%s%n{}|N\xc3\xb6rd|" +
                             format_count_abbrev(1234, 10) + "|" + format_count_abbrev(77, 10) +
                             "|" + format_count_abbrev(0, 10) + "|" + format_count_abbrev(-1, 10) +
                             "|" + format_message_money(-1) + "|True";
    EXPECT_EQ(filled, want);
    // With nobody in scope the names become the "All ..." words. (COMPANY_LOADS) turns into an
    // empty string rather than 0, which leaves the two bars side by side.
    EXPECT_EQ(scenario_fill_placeholders(g.sim(), text, {0, 0, 0, 0}, 0),
              "All Players|All Companies|All Companies|All territories||" +
                  format_count_abbrev(0, 10) + "|" + format_count_abbrev(0, 10) + "|" +
                  format_count_abbrev(0, 10) + "|" + format_message_money(0) + "|False");
    // Ids not in their pools give empty names; a missing company loads 0.
    EXPECT_EQ(
        scenario_fill_placeholders(g.sim(), "[(PLAYER)(COMPANY)(TERRITORY)]", {8, 8, 8, 0}, 0),
        "[]");
}

TEST(Placeholders, TheRulesListNamesTheHumanAndTheTriggerNumber) {
    RunGame g;
    formats::Map& m = g.sim().map;
    set_name(*pool_get_mut(m.pool(P::pool), 1), P::name.at, "Ada");
    set_name(*pool_get_mut(m.pool(C::pool), 1), C::name.at, "Ada Lines");
    // No trigger value is passed in for a rules list. The 500000 comes from the condition's own
    // text, and being non-zero it reads as True.
    RuleDef r = testing::rule_of("CompanyCash > 500000", 3);
    EXPECT_EQ(
        rule_text_fill_placeholders(m, r, "(PLAYER) of (COMPANY): (TRIGGER_MONEY) (TRIGGER_TF)"),
        "Ada of Ada Lines: " + format_message_money(500000) + " True");
    // No load figure exists at this point either, so the word is filled with a plain 0.
    EXPECT_EQ(rule_text_fill_placeholders(m, r, "(COMPANY_T2T_LOADS)"), "0");
}

}  // namespace
}  // namespace kelbo::sim
