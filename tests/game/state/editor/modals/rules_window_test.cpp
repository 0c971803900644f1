// The Scenario Rules window: the rule list and its buttons, the form of the
// selected rule, the effect lists, the catalogue and Cancel, on the live map
// of an editor session with synthetic effect definitions.
#include <gtest/gtest.h>

#include <variant>

#include "game/state/editor/modals/rules_window.hpp"
#include "sim/scenario/rules/edit.hpp"

#include "modal_rig.hpp"

namespace kelbo::game {
namespace {

// Works the rules window on the live map: buttons and typed text go straight into the stored
// rules, and Cancel puts back the copy taken when the window was opened. RulesRig opens the window
// on an empty list with a small set of effect definitions, and the tests then press controls by
// id. Rules planted in the map directly must be followed by a selection or a rebuild, since the
// window keeps its own condition text and row numbers. Results are read from the decoded rules and
// from the labels and rows shown, with these colours telling notes, errors and the valid message
// apart.
constexpr std::uint32_t kNoteColor = 0xff8eaab4;
constexpr std::uint32_t kErrorColor = 0xff7a8cf0;
constexpr std::uint32_t kValidColor = 0xff8ae09a;

constexpr std::uint32_t kCash = 3;      // -5..5
constexpr std::uint32_t kRating = 7;    // 0..10, needs a company
constexpr std::uint32_t kBroken = 9;    // lowest above highest
constexpr std::uint32_t kTrigger = 12;  // -100..0, instant

support::LngWriter rules_texts() {
    support::LngWriter w;
    w.entry(451, "OK").entry(454, "Cancel");
    w.entry(700, "Cash bonus").entry(701, "Company rating").entry(702, "Broken range");
    w.entry(703, "Start the race");
    return w;
}

// Clears the rules and sets the effects before opening, so the window's Cancel copy is an empty
// list and its catalogue is complete. The last two definitions exist to be left out of the
// catalogue.
struct RulesRig : EditorModalRig {
    RulesRig() : EditorModalRig(rules_texts()) {
        map().rules.clear();
        effects({{kCash, 700, -5, 5},
                 {kRating, 701, 0, 10, true, true},
                 {kBroken, 702, 4, 2},
                 {kTrigger, 703, -100, 0, true, false, true},
                 {20, 0, 1, 5, true, false, false, false},  // no such effect
                 {21, 704, 1, 5, false}});                  // not selectable
        editor_open_rules(app());
    }
    RulesWindow& window() { return std::get<RulesWindow>(*editor().modal); }
    // Rules with these conditions, stored as the editor stores them.
    void rules_of(std::initializer_list<const char*> conditions) {
        for (const char* c : conditions) {
            sim::RuleDef def = sim::RuleDef::new_default();
            def.condition = c;
            def.message = std::string("about ") + c;
            // The null argument means there is no earlier record to build on; the months test
            // passes the stored record instead.
            map().rules.push_back(sim::scenario_rule_edit(def, nullptr));
        }
        // The rules were pushed behind the window's back, so the first one is selected again to
        // load its text into the form.
        rules_editor_select(app(), 0);
    }
    std::vector<std::string> conditions() {
        std::vector<std::string> out;
        for (const sim::RuleDef& r : rules())
            out.push_back(r.condition);
        return out;
    }
    // The catalogue row of an effect, chosen and used in the shown list.
    void use_effect(std::uint64_t row) {
        click(7554);
        select(7550, row);
        click(7555);
    }
};

// Add on an empty list creates a rule with defaults, selects it and puts the cursor in the
// condition, ready for typing.
TEST(RulesWindow, AnEmptyListThenAddWithTheDefaultsAndTheConditionFocused) {
    RulesRig rig;
    EXPECT_TRUE(rig.has_label("No rules yet. Add one.", kNoteColor));
    EXPECT_TRUE(rig.rows(7500).empty());
    EXPECT_FALSE(rig.shown(7520));
    EXPECT_EQ(rig.text(7300), "OK");
    EXPECT_EQ(rig.text(7301), "Cancel");
    rig.click(7510);
    ASSERT_EQ(rig.rules().size(), 1u);
    const sim::RuleDef r = rig.rules()[0];
    EXPECT_EQ(r.trigger, 3);
    EXPECT_TRUE(r.only_once && r.ai_companies && r.human_companies && r.ai_players &&
                r.human_players);
    EXPECT_FALSE(r.each_company || r.each_player || r.each_territory || r.show_if_false);
    EXPECT_EQ(r.effect_permanent, (std::array<bool, 2>{true, true}));
    EXPECT_TRUE(r.message.empty() && r.condition.empty() && r.title.empty());
    EXPECT_EQ(rig.window().selected_rule, 0u);
    // Focus 3 is text field 2, the condition, as fields count from 0 and the focus from 1.
    EXPECT_EQ(rig.editor().focused_field, 3u);
    EXPECT_TRUE(rig.editor().dirty);
    EXPECT_FALSE(rig.has_label("No rules yet. Add one."));
    // The row holds the number, the trigger and a name; with title, message and condition all
    // empty, "-" stands in for it.
    EXPECT_EQ(rig.rows(7500), std::vector<std::string>{" 1  End of month  -"});
    // Trigger buttons are 7520 plus the trigger's number, so the default 3 lights 7523.
    EXPECT_TRUE(rig.selected(7523));
    EXPECT_TRUE(rig.selected(7535));
    EXPECT_FALSE(rig.selected(7536));
    // An empty condition counts as valid, so a fresh rule shows no error.
    EXPECT_TRUE(rig.has_label("The condition is valid.", kValidColor));
    // Typing goes into the condition field.
    rig.type(2, "GameYear > 1850");
    EXPECT_EQ(rig.rules()[0].condition, "GameYear > 1850");
}

// The selection must follow the rule it was on. Moving rule 2 up gives a, c, b with row 1
// selected; a copy goes right behind its original and is selected, so copying row 1 selects row 2;
// deleting the last of three selects the new last, row 1. A selection of 5 with two rules counts
// as the last one, so "b" goes.
TEST(RulesWindow, ListButtonsMoveTheSelectionWithTheRules) {
    const struct {
        const char* what;
        std::vector<const char*> start;
        std::uint64_t selected;
        std::uint32_t button;
        std::vector<std::string> want;
        std::uint64_t want_selected;
    } cases[] = {
        {"delete the last of three", {"a", "b", "c"}, 2, 7511, {"a", "b"}, 1},
        {"delete the only rule", {"a"}, 0, 7511, {}, 0},
        {"delete past the end", {"a", "b"}, 5, 7511, {"a"}, 0},
        {"up on the first", {"a", "b", "c"}, 0, 7512, {"a", "b", "c"}, 0},
        {"up", {"a", "b", "c"}, 2, 7512, {"a", "c", "b"}, 1},
        {"down on the last", {"a", "b", "c"}, 2, 7513, {"a", "b", "c"}, 2},
        {"down", {"a", "b", "c"}, 0, 7513, {"b", "a", "c"}, 1},
        {"down with one rule", {"a"}, 0, 7513, {"a"}, 0},
        {"copy", {"a", "b", "c"}, 1, 7514, {"a", "b", "b", "c"}, 2},
        {"copy on none", {}, 0, 7514, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RulesRig rig;
        // Added one by one because rules_of takes a braced list, which cannot be made from a
        // vector.
        for (const char* s : c.start)
            rig.rules_of({s});
        // Set after the rules are added, since rules_of ends by selecting row 0.
        rig.window().selected_rule = c.selected;
        rig.click(c.button);
        EXPECT_EQ(rig.conditions(), c.want);
        EXPECT_EQ(rig.window().selected_rule, c.want_selected);
        EXPECT_EQ(rig.has_label("No rules yet. Add one."), c.want.empty());
    }
    // A copy is the stored rule byte for byte, blobs included.
    RulesRig rig;
    rig.rules_of({"a", "CompanyCash > 5"});
    // Planted in the stored record itself, so a copy that did not carry the raw blobs over would
    // differ in the comparison below.
    rig.map().rules[1].raw_blobs[3] = {'x', 'y'};
    rig.window().selected_rule = 1;
    rig.click(7514);
    ASSERT_EQ(rig.map().rules.size(), 3u);
    EXPECT_EQ(rig.map().rules[2], rig.map().rules[1]);
    EXPECT_EQ(rig.window().condition_text, "CompanyCash > 5");
}

// Typing changes the rule only when the whole text compiles, and the words used also decide the
// scope flags. The window keeps the typed text apart from the rule, so a half-written condition
// stays visible without damaging the stored one.
TEST(RulesWindow, TheConditionCompilesIntoTheRuleAndSetsItsScope) {
    RulesRig rig;
    rig.rules_of({"GameYear > 1850", "b"});
    rig.click(7537);  // Each player, by hand
    EXPECT_TRUE(rig.rules()[0].each_player);
    rig.editor().focused_field = 3;  // the condition field
    // "GameYear > 1850" has 15 characters, so 15 Backspaces empty the field.
    for (int k = 0; k < 15; ++k)
        editor_modal_key(rig.app(), KeyCode::Backspace, std::nullopt);
    rig.type(2, "CompanyCash > 5");
    const sim::RuleDef r = rig.rules()[0];
    EXPECT_EQ(r.condition, "CompanyCash > 5");
    // CompanyCash needs a company to test, so compiling it turns on each company and turns off the
    // each player set by hand above.
    EXPECT_TRUE(r.each_company);
    EXPECT_FALSE(r.each_player);  // the words decide, over the click
    EXPECT_TRUE(rig.selected(7536));
    EXPECT_FALSE(r.tokens_a.empty());
    // Text that does not compile stays in the field, not in the rule, and
    // is dropped when the rule is selected again: the rule keeps the last
    // text that compiled, here with the blank typed before "AND".
    rig.type(2, " AND NoSuchWord");
    EXPECT_EQ(rig.window().condition_text, "CompanyCash > 5 AND NoSuchWord");
    EXPECT_EQ(rig.rules()[0].condition, "CompanyCash > 5 ");
    EXPECT_TRUE(rig.has_label("Unknown word: NoSuchWord", kErrorColor));
    // Leaving and coming back reloads the field from the rule, which is what drops the text that
    // did not compile.
    rig.select(7500, 1);
    EXPECT_EQ(rig.window().condition_text, "b");
    rig.select(7500, 0);
    EXPECT_EQ(rig.window().condition_text, "CompanyCash > 5 ");
    EXPECT_TRUE(rig.has_label("The condition is valid.", kValidColor));
    // An unknown word that reads like a placeholder is shown as typed.
    rig.type(2, " %1");
    EXPECT_TRUE(rig.has_label("Unknown word: %1", kErrorColor));
}

// An amount of 0 means that the effect is not in the list, so a step must never reach it. From +1,
// a step of -1 would land on 0 and goes on to -1; in 0..10 that is below the lowest, so the amount
// stays 1. Other results are clamped: 3 + 10 is 13 and becomes 5.
TEST(RulesWindow, AmountStepsNeverEndOnZero) {
    const struct {
        const char* what;
        std::int8_t code;
        std::int32_t step;
        // When the lowest is above the highest, no amount fits, and the code comes back unchanged
        // for steps in either direction.
        std::int8_t lowest, highest;
        std::int8_t want;
    } cases[] = {
        {"-1 from +1 jumps to -1", 1, -1, -5, 5, -1},
        {"+1 from -1 jumps to +1", -1, 1, -5, 5, 1},
        {"-10 at the lowest", -5, -10, -5, 5, -5},
        {"+10 past the highest", 3, 10, -5, 5, 5},
        {"-1 at 1 of 0..10", 1, -1, 0, 10, 1},
        {"+1 at -1 of -10..0", -1, 1, -10, 0, -1},
        {"lowest above highest", 3, 1, 4, 2, 3},
        {"lowest above highest, down", -3, -10, 4, 2, -3},
        {"a plain step", 2, 1, -5, 5, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rule_amount_step(c.code, c.step, c.lowest, c.highest), c.want);
    }
}

// List 7550 has two uses: with the catalogue open it shows the effects on offer, otherwise those
// of the rule. Using an effect closes the catalogue, so the same control then shows the rule's
// list.
TEST(RulesWindow, EffectsFromTheCatalogueAreSteppedAndRemoved) {
    RulesRig rig;
    rig.rules_of({""});
    rig.click(7554);
    // Four of the six definitions are offered, in the order of their ids; effects 20 and 21 are
    // left out by their flags.
    EXPECT_EQ(rig.rows(7550), (std::vector<std::string>{"Cash bonus", "Company rating",
                                                        "Broken range", "Start the race"}));
    rig.select(7550, 3);
    EXPECT_TRUE(rig.has_label("Range -100 to 0", kNoteColor));
    EXPECT_TRUE(rig.has_label("Instant: not undone."));
    rig.select(7550, 0);
    EXPECT_TRUE(rig.has_label("Range -5 to 5", kNoteColor));
    EXPECT_FALSE(rig.has_label("Instant: not undone."));
    rig.click(7555);
    EXPECT_FALSE(rig.window().catalogue_open);
    // A newly used effect starts at +1. The first index is the effect list, the second the
    // effect's id.
    EXPECT_EQ(rig.rules()[0].effects[0][kCash], 1);
    EXPECT_EQ(rig.rows(7550), std::vector<std::string>{"Cash bonus: +1"});
    // One step down from +1 skips 0 and gives -1.
    rig.click(7551);
    EXPECT_EQ(rig.rows(7550), std::vector<std::string>{"Cash bonus: -1"});
    // Ten down from -1 would be -11 and stops at the lowest, -5.
    rig.click(7559);
    EXPECT_EQ(rig.rows(7550), std::vector<std::string>{"Cash bonus: -5"});
    // Ten up from -5 gives exactly +5, and the single step after it has nowhere to go.
    rig.click(7560);
    rig.click(7552);
    EXPECT_EQ(rig.rows(7550), std::vector<std::string>{"Cash bonus: +5"});
    // The marker row, a broken range and a range from 0.
    rig.use_effect(3);
    rig.use_effect(2);
    rig.use_effect(1);
    // The rows are in id order although the effects were used in the order 3, 2, 1. "Start the
    // race" begins at -1 because its range, -100 to 0, has no room for +1.
    EXPECT_EQ(rig.rows(7550), (std::vector<std::string>{"Cash bonus: +5", "Company rating: +1",
                                                        "Broken range: +1", "Start the race: -1"}));
    // selected_effect is a row of the shown list, not an effect id.
    rig.window().selected_effect = 1;
    rig.click(7551);  // 0..10 at 1 keeps 1
    rig.window().selected_effect = 2;
    rig.click(7560);  // lowest above highest keeps the code
    rig.window().selected_effect = 3;
    // -1 - 10 is -11, well inside -100..0, so no clamping happens here.
    rig.click(7559);
    EXPECT_EQ(rig.rows(7550),
              (std::vector<std::string>{"Cash bonus: +5", "Company rating: +1", "Broken range: +1",
                                        "Start the race: -11"}));
    rig.window().selected_effect = 1;
    rig.click(7553);
    // Removing an effect is storing 0 for it; the row then disappears and the selection returns to
    // the first row.
    EXPECT_EQ(rig.rules()[0].effects[0][kRating], 0);
    EXPECT_EQ(rig.window().selected_effect, 0u);
    EXPECT_EQ(rig.rows(7550).size(), 3u);
    // Without data tables: no catalogue, steps change nothing, names by id.
    rig.g().world.sim->tables = nullptr;
    rig.click(7552);
    EXPECT_EQ(rig.rules()[0].effects[0][kCash], 5);
    EXPECT_EQ(rig.rows(7550)[0], "#3: +5");
    rig.click(7554);
    EXPECT_TRUE(rig.rows(7550).empty());
}

// Steps are clamped to 1..120 even from values outside that range: 0 - 1 becomes 1, and 2147483647
// + 1 becomes 120 without overflowing.
TEST(RulesWindow, MonthsStayWithinOneToAHundredAndTwenty) {
    const struct {
        std::int32_t months;
        std::uint32_t button;
        std::int32_t want;
    } cases[] = {{0, 7558, 1}, {0, 7557, 1}, {120, 7558, 120},       {2, 7557, 1},
                 {1, 7557, 1}, {5, 7558, 6}, {2147483647, 7558, 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.months);
        RulesRig rig;
        rig.rules_of({""});
        // A new rule is permanent and has no months row, so permanent is turned off before the
        // month buttons can be pressed.
        rig.click(7556);  // no longer permanent
        sim::RuleDef def = rig.rules()[0];
        def.effect_months[0] = c.months;
        // Encoded on top of the stored record, to set a number of months that the buttons
        // themselves could not reach.
        rig.map().rules[0] = sim::scenario_rule_edit(def, &rig.map().rules[0]);
        // The map was changed directly, so the window is rebuilt to show the planted value.
        rig.app().rebuild_ui();
        rig.click(c.button);
        EXPECT_EQ(rig.rules()[0].effect_months[0], c.want);
        EXPECT_FALSE(rig.rules()[0].effect_permanent[0]);
        // One month is said in the singular.
        EXPECT_TRUE(rig.has_label(c.want == 1 ? std::string("1 month")
                                              : std::to_string(c.want) + " months"));
    }
    RulesRig rig;
    rig.rules_of({""});
    EXPECT_FALSE(rig.shown(7557));  // permanent: no months row
}

// The kind of rule decides which fields and effect lists are shown, while hidden values stay in
// the rule. Only Choice has a second button, and so a second effect list.
TEST(RulesWindow, KindsScopeAndTheSecondButtonsEffects) {
    RulesRig rig;
    rig.rules_of({""});
    rig.click(7532);  // Choice
    EXPECT_TRUE(rig.shown(7546) && rig.shown(7547));
    EXPECT_EQ(rig.text(7547), "Button 2");
    rig.type(4, "Yes");
    rig.type(5, "No");
    rig.click(7547);
    EXPECT_EQ(rig.window().effect_list, 1u);
    rig.use_effect(1);  // Company rating into the second button's list
    // The used effect lands in the list chosen by 7547; list 0 must stay untouched.
    EXPECT_EQ(rig.rules()[0].effects[1][kRating], 1);
    EXPECT_EQ(rig.rules()[0].effects[0][kRating], 0);
    EXPECT_TRUE(rig.has_label("This effect needs the rule to test each company.", kErrorColor));
    // The warning follows the scope flag: this click turns each company on, the next turns it off
    // again.
    rig.click(7536);
    EXPECT_FALSE(rig.has_label("This effect needs the rule to test each company."));
    rig.click(7536);
    EXPECT_TRUE(rig.has_label("This effect needs the rule to test each company."));
    // Back to Dialog: list 0 again, the button texts kept in the rule.
    rig.click(7530);
    // Dialog has no button for list 1, so the window must fall back to list 0 or it would go on
    // editing a list that cannot be seen. List 0 is empty here, so the warning goes as well.
    EXPECT_EQ(rig.window().effect_list, 0u);
    EXPECT_FALSE(rig.shown(7546));
    EXPECT_FALSE(rig.has_label("This effect needs the rule to test each company."));
    EXPECT_EQ(rig.rules()[0].text2, "Yes");
    EXPECT_EQ(rig.rules()[0].text3, "No");
    EXPECT_FALSE(rig.shown(modal_field_id(4)));
    rig.click(7531);  // Newspaper: one subtitle field
    // Field 4 serves two kinds: the first button's text for Choice and the subtitle for Newspaper.
    EXPECT_TRUE(rig.shown(modal_field_id(4)));
    EXPECT_FALSE(rig.shown(modal_field_id(5)));
    // First territory only, the triggers and the scope flags in order.
    rig.click(7545);
    EXPECT_EQ(rig.rules()[0].territory_filter, 1);
    rig.click(7545);
    EXPECT_EQ(rig.rules()[0].territory_filter, 0);
    rig.click(7526);
    // 7526 is 7520 + 6, so the trigger becomes 6.
    EXPECT_EQ(rig.rules()[0].trigger, 6);
    EXPECT_TRUE(rig.selected(7526));
    rig.click(7543);
    rig.click(7544);
    EXPECT_TRUE(rig.rules()[0].show_if_false && rig.rules()[0].message_once);
    // only_once is on by default, so one click turns it off.
    rig.click(7535);
    EXPECT_FALSE(rig.rules()[0].only_once);
}

// Edits go to the live map while the window is open, so Cancel has real work to do: it has to
// restore rules that were added, deleted and changed, along with the map's name.
TEST(RulesWindow, CancelPutsBackTheMapAndOkKeepsIt) {
    RulesRig rig;
    rig.rules_of({"a", "b"});
    // The rig opened the window on an empty list; without opening it again, Cancel would go back
    // to no rules at all.
    editor_open_rules(rig.app());  // the copy holds the two rules
    const std::vector<formats::Rule> before = rig.map().rules;
    const std::string name = rig.map().name;
    rig.click(7510);
    rig.type(3, "Hello");
    rig.window().selected_rule = 0;
    rig.click(7511);
    rig.type(6, "note");
    rig.click(7532);
    // Makes sure that the edits reached the map, as otherwise the comparison after Cancel would
    // prove nothing.
    ASSERT_NE(rig.map().rules, before);
    rig.click(7301);
    EXPECT_EQ(rig.map().rules, before);
    EXPECT_EQ(rig.map().name, name);
    EXPECT_FALSE(rig.editor().modal);
    EXPECT_TRUE(rig.editor().dirty);
    // Escape with no field focused cancels too; OK keeps every change.
    editor_open_rules(rig.app());
    rig.click(7510);
    // Add put the focus in the condition field, and this test wants Escape to reach the window and
    // not a field.
    rig.editor().focused_field = 0;
    editor_modal_key(rig.app(), KeyCode::Escape, std::nullopt);
    EXPECT_EQ(rig.map().rules, before);
    editor_open_rules(rig.app());
    rig.click(7510);
    rig.click(7300);
    EXPECT_FALSE(rig.editor().modal);
    // The two starting rules and the one added before OK.
    EXPECT_EQ(rig.map().rules.size(), 3u);
}

TEST(RulesWindow, TheMenuOpensItAndItsRulesAreSavedWithTheMap) {
    RulesRig rig;
    // The rig has already opened the window, so it is closed first to show that the menu entry
    // 7202 opens it.
    rig.editor().modal.reset();
    rig.app().dispatch_ui_events({ui::UiEvent{ui::UiEventKind::Activated, 7202, 0}});
    ASSERT_TRUE(rig.editor().modal && std::holds_alternative<RulesWindow>(*rig.editor().modal));
    rig.click(7510);
    rig.type(2, "GameYear > 1850");
    rig.type(3, "A new age");
    rig.click(7300);
    const auto path = rig.f.dir.path() / "rules.MP2";
    ASSERT_TRUE(editor_write_map(rig.app(), path));
    // Read back from the file, so the checks below cover writing and reading and not the map still
    // in memory.
    const auto read = read_editor_map(path);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->rules.size(), 1u);
    const sim::RuleDef r = sim::event_record_decode(read->rules[0]);
    EXPECT_EQ(r.condition, "GameYear > 1850");
    EXPECT_EQ(r.message, "A new age");
    EXPECT_EQ(r.trigger, 3);
    // The compiled tokens must be there after loading as well as the text.
    EXPECT_FALSE(r.tokens_a.empty());
}

}  // namespace
}  // namespace kelbo::game
