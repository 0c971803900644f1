// The scenario texts gathered from a map's briefing and rules: goals by
// their outcome entries, briefing notes, messages, and the views on them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gamedir/scenario_texts.hpp"
#include "game/settings/lang.hpp"
#include "sim/scenario/rules/edit.hpp"
#include "support/empty_map.hpp"

namespace kelbo::game {
namespace {

// The fields of a rule that these tests vary. The tests fill it by position, so the order of the
// members is part of how they read: title, message, outcome, trigger, kind, scheduled, text2.
struct RuleSpec {
    std::string title;
    std::string message;
    // Entry 1 makes a bronze goal, 2 silver, 3 gold and 4 defeat; entry 0 makes none. Shorter
    // lists leave the remaining entries at 0.
    std::array<std::int8_t, 5> outcome{};  // effect entries 0..4
    // With trigger 3 a rule that is not a goal comes out as a message, so a test can tell such a
    // rule from one left out.
    std::uint8_t trigger = 3;
    std::uint8_t kind = 0;
    // When set, a rule with an outcome entry is no longer a goal and is sorted by its trigger like
    // any other.
    bool scheduled = false;
    std::string text2{};
};

// Goes through the real encoder, so scenario_text has to decode a record and doesn't get the
// fields handed to it.
formats::Rule rule(const RuleSpec& s) {
    sim::RuleDef d;
    d.title = s.title;
    d.message = s.message;
    d.text2 = s.text2;
    d.condition = "CompanyCash>=1000000";
    d.trigger = s.trigger;
    d.message_kind = s.kind;
    d.scheduled = s.scheduled;
    // The outcome entries are the first five values of effect row 0; the other rows stay at their
    // defaults.
    for (std::size_t i = 0; i < s.outcome.size(); ++i)
        d.effects[0][i] = s.outcome[i];
    return sim::event_record_encode(d);
}

// Puts the rules, in the order given, on an empty map 16 tiles wide. That width and the name
// "Sample" are what the tests later expect back.
ScenarioText texts_of(const std::vector<RuleSpec>& rules, std::string briefing = "") {
    formats::Map m = support::empty_map(16);
    m.set_briefing(briefing);
    for (const RuleSpec& r : rules)
        m.rules.push_back(rule(r));
    return scenario_text(m, "Sample");
}

TEST(ScenarioTexts, AGoalIsItsFirstOutcomeEntryUnlessItsReversalFlagIsSet) {
    struct Case {
        std::array<std::int8_t, 5> outcome;
        bool scheduled;
        std::optional<std::uint8_t> level;  // none: not a goal
    };
    const Case cases[] = {
        {{0, 0, 1, 0, 0}, false, GOAL_SILVER},
        {{0, 1, 1, 0, 0}, false, GOAL_BRONZE},  // the first entry set wins
        {{0, 0, 0, 1, 0}, false, GOAL_GOLD},
        {{0, 0, 0, 0, 1}, false, GOAL_DEFEAT},
        {{1, 0, 0, 0, 0}, false, std::nullopt},  // entry 0 alone is no goal
        {{0, 0, 1, 0, 0}, true, std::nullopt},   // the flag makes an ordinary rule
    };
    for (const Case& c : cases) {
        // The same title, message and trigger in every case, so only the outcome and the flag
        // decide between goal and message.
        const ScenarioText t = texts_of({{"T", "Message", c.outcome, 3, 0, c.scheduled}});
        if (c.level) {
            ASSERT_EQ(t.goals.size(), 1u);
            EXPECT_EQ(t.goals[0].level, *c.level);
            EXPECT_EQ(t.goals[0].condition, "CompanyCash>=1000000");
            EXPECT_EQ(t.goals[0].message, "Message");
            EXPECT_EQ(t.goals[0].trigger, 3);
            EXPECT_TRUE(t.messages.empty());
        } else {
            EXPECT_TRUE(t.goals.empty());
            // The rule must turn up here and not just be missing from the goals.
            ASSERT_EQ(t.messages.size(), 1u);  // a message by its trigger
            EXPECT_EQ(t.messages[0], (ScenarioMessage{"T", "Message", 0, 3}));
        }
    }
}

TEST(ScenarioTexts, RulesBecomeBriefingNotesOrMessagesByTrigger) {
    const ScenarioText t = texts_of({
        {"Welcome", "  Build west.  ", {}, 6},
        {"Short", "x", {}, 6},             // fewer than 2 bytes: left out
        {"Status", "On the line", {}, 7},  // status-line rules show nothing here
        {"Headline", "Extra!", {}, 2, 1, false, "Sub"},
        {"Ask", "Cash or land?", {}, 2, 2},
    });
    // The spaces around the note's text are trimmed, and its title is kept beside it.
    EXPECT_EQ(t.briefing_notes,
              (std::vector<std::pair<std::string, std::string>>{{"Welcome", "Build west."}}));
    // The kind decides which texts are shown. Kind 1 takes the rule's message as the headline and
    // text2 as the second text, dropping the title; kind 2 shows title and message, as kind 0 does
    // above.
    EXPECT_EQ(t.messages, (std::vector<ScenarioMessage>{{"Extra!", "Sub", 1, 2},
                                                        {"Ask", "Cash or land?", 2, 2}}));
    EXPECT_EQ(briefing_text(t), "Build west.");
}

TEST(ScenarioTexts, TheMapsBriefingHasLfLineEndsAndShowsOnlyWithoutNotes) {
    // Spaces and line ends around the whole text go, while the empty line between the paragraphs
    // stays.
    const ScenarioText plain = texts_of({}, "  First line.\r\n\r\nSecond.  \r\n");
    EXPECT_EQ(plain.briefing, "First line.\n\nSecond.");
    EXPECT_EQ(briefing_text(plain), "First line.\n\nSecond.");
    EXPECT_EQ(plain.name, "Sample");
    EXPECT_EQ(plain.width, 16u);
    // Notes replace the map's own briefing altogether and are joined by an empty line in rule
    // order.
    const ScenarioText noted =
        texts_of({{"", "One.", {}, 6}, {"", "Two.", {}, 6}}, "The map's own.");
    EXPECT_EQ(briefing_text(noted), "One.\n\nTwo.");
}

TEST(ScenarioTexts, ARuleThatDoesNotDecodeIsLeftOut) {
    formats::Map m = support::empty_map(16);
    // Entry 1 would make this a bronze goal if it decoded, so the empty goal list below proves
    // that it was dropped. Cutting the fixed part to 100 bytes is what stops the decoding.
    formats::Rule cut = rule({"T", "A message", {0, 1}});
    cut.fixed.resize(100);
    m.rules.push_back(cut);
    // A good rule after the cut one shows that reading goes on past the failure.
    m.rules.push_back(rule({"T", "Kept", {}}));
    const ScenarioText t = scenario_text(m, "Sample");
    EXPECT_TRUE(t.goals.empty());
    ASSERT_EQ(t.messages.size(), 1u);
    EXPECT_EQ(t.messages[0].second, "Kept");
}

TEST(ScenarioTexts, GoalsShowGoldSilverBronzeThenDefeatInRuleOrderWithinALevel) {
    const ScenarioText t = texts_of({
        {"defeat", "m", {0, 0, 0, 0, 1}},
        {"bronze", "m", {0, 1}},
        {"gold 1", "m", {0, 0, 0, 1}},
        {"silver", "m", {0, 0, 1}},
        {"gold 2", "m", {0, 0, 0, 1}},
    });
    std::vector<std::string> order;
    // The list holds pointers into t, so t must outlive it.
    for (const ScenarioGoal* g : goals_in_display_order(t))
        order.push_back(g->title);
    EXPECT_EQ(order, (std::vector<std::string>{"gold 1", "gold 2", "silver", "bronze", "defeat"}));
}

TEST(ScenarioTexts, CheckTimesInWords) {
    const Lang lang;
    const std::pair<std::uint8_t, std::string> cases[] = {
        {0, "start of year"},           {1, "end of year"},
        {2, "start of month"},          {3, "end of month"},
        {4, "track or station change"}, {5, "company founded"},
        {6, "checked during play"},     {9, "checked during play"},
        {255, "checked during play"},
    };
    // The triggers 6, 9 and 255 have no words of their own and share one fallback, so no trigger
    // value leaves the text empty.
    for (const auto& [trigger, want] : cases)
        EXPECT_EQ(rule_check_time_text(lang, trigger), want) << int(trigger);
}

}  // namespace
}  // namespace kelbo::game
