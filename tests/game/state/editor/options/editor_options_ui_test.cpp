// The Map Options window: opening, the tab rows, the General page's steps,
// the goals kept as rules of the map, and the allowed lists of personas,
// managers and engines with their region buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

#include "formats/record.hpp"
#include "game/dispatch/app_dispatch.hpp"
#include "game/gamedir/map_preview.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/scenario/rules/edit.hpp"
#include "sim/scenario/rules/options.hpp"

#include "editor_options_fixture.hpp"

namespace kelbo::game {
namespace {

using formats::HeaderBlock;
using formats::StateBlock;

// Reads the cash of each record in the person pool, in record order. Comparing the whole vector
// with an expected one catches a wrong number of persons as well as a wrong amount.
std::vector<double> every_person_cash(const formats::Map& map) {
    std::vector<double> cash;
    for (const formats::PoolRecord& r : map.pool(sim::PersonRecord::pool).records)
        cash.push_back(formats::RecordView<sim::PersonRecord>(r.bytes, map.record_faults)
                           .get(sim::PersonRecord::cash));
    return cash;
}

// Makes a rule whose only set-up is its condition and one effect in the first effects row. EXPECT
// is used because gtest's ASSERT macros cannot return from a function with a result, so a
// condition that does not compile is reported but the rule still comes back.
sim::RuleDef goal_rule(std::size_t effect, std::string condition) {
    sim::RuleDef def = sim::RuleDef::new_default();
    EXPECT_TRUE(std::holds_alternative<sim::ConditionValid>(sim::rule_compile(def, condition)));
    // The effect slot is the goal's index plus one: slot 1 shows up in goal_conditions[0] and slot
    // 3 in goal_conditions[2].
    def.effects[0][effect] = 1;
    return def;
}

// The rule goes into the map before the menu event, because the window picks up its goal texts
// while opening. The cleared modal and the focus of 5 give the event something to change: it has
// to create the window and also drop the old focus.
TEST(MapOptionsWindow, TheMenuOpensItOnGeneralWithTwoTabRowsAndOkClosesIt) {
    OptionsRig rig(3);
    rig.map().rules.push_back(sim::event_record_encode(goal_rule(3, "CompanyCash >= 1900")));
    rig.editor().modal.reset();
    rig.editor().focused_field = 5;
    rig.app().dispatch_ui_events({ui::UiEvent{ui::UiEventKind::Activated, 7201, 0}});
    ASSERT_TRUE(rig.editor().modal);
    // A default window plus the one goal text is the whole expectation, so anything else that
    // opening fills in and that the equality compares would fail here.
    MapOptionsWindow want;
    want.goal_conditions[2] = "CompanyCash >= 1900";
    EXPECT_EQ(rig.window(), want);
    EXPECT_EQ(rig.editor().focused_field, 0u);

    // The panel is 780 units wide, so a tab is (780 - 40) / 7 less 3.
    const float c = 740.0f / 7.0f;
    // First and last tab of each row. The seventh tab starts at 20 + 6 * 105.71 = 654.29 and is
    // 102.71 wide, so it ends at 757, the gap of 3 short of the 20 unit margin. The second row
    // lies 30 lower.
    const struct {
        MapOptionsPage page;
        float x, y;
        std::string text;
    } tabs[] = {{MapOptionsPage::General, 20, 38, "General"},
                {MapOptionsPage::Engines, 20 + 6 * c, 38, "Engines"},
                {MapOptionsPage::Industry, 20, 68, "Industry"},
                {MapOptionsPage::ComputerAI, 20 + 6 * c, 68, "Computer A.I."}};
    for (const auto& t : tabs) {
        // Tab ids follow the page's enum value, so Industry, page 7, is 7387. Reordering the pages
        // moves the ids with them.
        const std::uint32_t id = 7380 + static_cast<std::uint32_t>(t.page);
        SCOPED_TRACE(id);
        const ui::UiNode* n = options_node(rig.app(), id);
        ASSERT_NE(n, nullptr);
        EXPECT_FLOAT_EQ(n->placement.x, t.x);
        EXPECT_FLOAT_EQ(n->placement.y, t.y);
        EXPECT_FLOAT_EQ(n->placement.w, c - 3);
        EXPECT_EQ(options_text(rig.app(), id), t.text);
        EXPECT_EQ(options_selected(rig.app(), id), t.page == MapOptionsPage::General);
    }
    EXPECT_EQ(options_text(rig.app(), 7300), "OK");
    EXPECT_EQ(options_node(rig.app(), 7301), nullptr);  // no Cancel

    // A tab clears the page's message, buffer and focus.
    rig.window().roster_message = "refused";
    // Message, buffer and focus all get leftovers first, since the checks after the page change
    // would prove nothing on empty values.
    rig.window().edit_buffer = MapOptionsEdit{38, "12"};
    rig.editor().focused_field = 39;
    rig.page(MapOptionsPage::Industry);
    EXPECT_EQ(rig.window().page, MapOptionsPage::Industry);
    EXPECT_EQ(rig.window().roster_message, "");
    EXPECT_EQ(rig.window().edit_buffer, std::nullopt);
    EXPECT_EQ(rig.editor().focused_field, 0u);
    EXPECT_TRUE(options_selected(rig.app(), 7387));
    // Opening the window and changing tabs touch only window state. The rule pushed by hand above
    // does not count, because it bypassed the editor.
    EXPECT_FALSE(rig.editor().dirty);

    rig.click(7300);
    EXPECT_FALSE(rig.editor().modal);
    // Without an editor the menu's action only rebuilds.
    App front = rig.f.app();
    // The count is taken right before the call, so the check sees exactly one rebuild from it,
    // whatever the set-up had already caused.
    const auto rebuilds = front.rebuilds;
    editor_open_map_options(front);
    EXPECT_EQ(front.rebuilds, rebuilds + 1);
}

// Each case gets a new rig, so no step builds on an earlier one. Years stay within 1700 to 2100:
// 2095 is stopped at 2100, 1705 at 1700, and stepping down from 1700 changes nothing.
TEST(MapOptionsWindow, GeneralStepsTheYearAndTheCashOfEveryPersonWithinTheirRanges) {
    const struct {
        std::uint32_t id;
        std::int64_t start;
        std::int64_t want;
    } years[] = {{7443, 2095, 2100}, {7440, 1705, 1700}, {7441, 1700, 1700}, {7442, 1850, 1851}};
    for (const auto& c : years) {
        SCOPED_TRACE(c.start);
        OptionsRig rig(3);
        rig.map().set_start_year(c.start);
        rig.click(c.id);
        EXPECT_EQ(rig.map().year, c.want);
        // The year is held in three places: the map's year, its minutes and the running world's
        // clock. A step has to move them together, or the world would go on from a different date
        // than the map shows.
        EXPECT_EQ(rig.map().game_minutes, c.want * formats::MINUTES_PER_YEAR);
        EXPECT_EQ(rig.g().world.clock, c.want * formats::MINUTES_PER_YEAR);
        EXPECT_TRUE(rig.editor().dirty);
        EXPECT_TRUE(options_has_label(rig.app(), std::to_string(c.want), OPTIONS_VALUE_COLOR));
    }
    // The step depends on the amount: 50,000 below a million (990,000 gives 1,040,000) and 500,000
    // from a million on (1,000,000 gives 500,000 going down). The result is kept within 0 and
    // 50,000,000, so 49,800,000 plus 500,000 stops at the upper end.
    const struct {
        std::uint32_t id;
        double start;
        double want;
        std::string shown;
    } cash[] = {
        {7445, 990'000, 1'040'000, "$1,040,000"},
        {7444, 1'000'000, 500'000, "$500,000"},
        {7444, 400'000, 350'000, "$350,000"},
        {7444, 20'000, 0, "$0"},
        {7445, 49'800'000, 50'000'000, "$50,000,000"},
        {7445, 1'000'000.9, 1'500'000, "$1,500,000"},  // from the whole amount
    };
    for (const auto& c : cash) {
        SCOPED_TRACE(c.start);
        OptionsRig rig(3);
        // An own amount of 7 is set first, so that the comparison after the click would show a
        // person left with a different cash than the others.
        sim::map_set_player_cash(rig.map(), 2, 7);
        sim::map_set_starting_cash(rig.map(), c.start);
        rig.click(c.id);
        // Every person's cash, the roster players' own included.
        EXPECT_EQ(every_person_cash(rig.map()), std::vector<double>(3, c.want));
        EXPECT_TRUE(options_has_label(rig.app(), c.shown, OPTIONS_VALUE_COLOR));
    }
    // The cash shown is rounded toward zero; not a number shows as $0.
    const struct {
        // Converting a double that is not a number or beyond the integer range is undefined in
        // C++, so the text must treat both apart: the first becomes 0, and 1e30 becomes the
        // largest signed 64-bit value.
        double cash;
        std::string shown;
    } shown[] = {
        {99'999.99, "$99,999"}, {std::nan(""), "$0"}, {1e30, "$9,223,372,036,854,775,807"}};
    for (const auto& s : shown) {
        OptionsRig rig(3);
        sim::map_set_starting_cash(rig.map(), s.cash);
        // The cash was changed directly in the map and not by a click, so the labels are stale
        // until this rebuild.
        rig.app().rebuild_ui();
        EXPECT_TRUE(options_has_label(rig.app(), s.shown, OPTIONS_VALUE_COLOR)) << s.shown;
    }
    // Not a number steps from 0.
    OptionsRig rig(3);
    sim::map_set_starting_cash(rig.map(), std::nan(""));
    rig.click(7445);
    // Not a number never compares equal, not even to itself, so one person left unstepped fails
    // this check. The parentheses matter: they mean three copies of 50,000, where braces would
    // make a list of two numbers.
    EXPECT_EQ(every_person_cash(rig.map()), std::vector<double>(3, 50'000));
}

// Follows one goal through its life: found among the existing rules, edited, removed, and made
// anew. The rules start as unrelated at index 0 and two with the Bronze effect at 1 and 2; the
// messages "first" and "second" tell those two apart later.
TEST(MapOptionsWindow, GoalsAreRulesThatTakeTheLastValidConditionTyped) {
    OptionsRig rig(3);
    formats::Map& map = rig.map();
    sim::RuleDef other = sim::RuleDef::new_default();
    other.message = "unrelated";
    map.rules.push_back(sim::event_record_encode(other));
    sim::RuleDef bronze = goal_rule(1, "CompanyCash >= 1900");
    bronze.message = "first";
    map.rules.push_back(sim::event_record_encode(bronze));
    sim::RuleDef second_bronze = goal_rule(1, "CompanyCash >= 1950");
    second_bronze.message = "second";
    map.rules.push_back(sim::event_record_encode(second_bronze));
    // The rules were added behind the window's back, so it is opened again to read its goal texts
    // from the map.
    editor_open_map_options(rig.app());
    rig.page(MapOptionsPage::VictoryConditions);
    // The first rule with the goal's effect is the goal's rule.
    EXPECT_EQ(rig.window().goal_conditions[0], "CompanyCash >= 1900");
    EXPECT_EQ(options_text(rig.app(), 7320), "CompanyCash >= 1900");
    EXPECT_EQ(options_text(rig.app(), 7330), "first");

    // Typing on: an invalid text keeps the last valid one in the map, and the
    // field shows the validator's message instead of the message field.
    rig.type(10, " AND");
    // The window keeps the text exactly as typed, valid or not, while the rule in the map only
    // follows it as far as it compiles. Until the condition is complete the two differ.
    EXPECT_EQ(rig.window().goal_conditions[0], "CompanyCash >= 1900 AND");
    // The blank before AND still made a valid condition.
    EXPECT_EQ(sim::event_record_decode(map.rules[1]).condition, "CompanyCash >= 1900 ");
    EXPECT_EQ(options_node(rig.app(), 7330), nullptr);
    // Some label in the error colour with a text is enough. The wording belongs to the validator
    // and is not fixed here.
    bool error_shown = false;
    for (const auto& [text, color] : options_labels(rig.app()))
        error_shown |= color == OPTIONS_ERROR_COLOR && !text.empty();
    EXPECT_TRUE(error_shown);
    // Typing goes on from the window's invalid text. Had the field fallen back to the last valid
    // condition, the AND would be missing and this addition would not compile.
    rig.type(10, " CompanyCash < 1990");
    const sim::RuleDef edited = sim::event_record_decode(map.rules[1]);
    EXPECT_EQ(edited.condition, "CompanyCash >= 1900 AND CompanyCash < 1990");
    // An edit replaces the condition inside the existing rule: its message survives, and the
    // second Bronze rule at index 2 keeps its own condition.
    EXPECT_EQ(edited.message, "first");
    EXPECT_EQ(sim::event_record_decode(map.rules[2]).condition, "CompanyCash >= 1950");
    // Opening again reads the text back from the map, which shows that the completed condition was
    // stored and not just held in the window.
    editor_open_map_options(rig.app());
    EXPECT_EQ(rig.window().goal_conditions[0], "CompanyCash >= 1900 AND CompanyCash < 1990");
    rig.page(MapOptionsPage::VictoryConditions);

    // Blanks remove the goal's rule; the second Bronze rule becomes the goal.
    set_goal_condition(rig.g(), VictoryGoal::Bronze, "  ");
    // Only the first Bronze rule goes, so the list shrinks from three to two and the second one
    // moves up from index 2 to 1. The size is asserted because the next line indexes the list.
    ASSERT_EQ(map.rules.size(), 2u);
    EXPECT_EQ(sim::event_record_decode(map.rules[1]).message, "second");
    set_goal_condition(rig.g(), VictoryGoal::Bronze, "");
    ASSERT_EQ(map.rules.size(), 1u);
    // The goal was cleared by calling the setter directly, which bypasses the text field, so the
    // window's own text is emptied by hand before the typing below.
    rig.window().goal_conditions[0].clear();
    rig.app().rebuild_ui();

    // An empty goal's message field takes nothing while it has no rule.
    rig.type(20, "lost");
    EXPECT_EQ(map.rules.size(), 1u);
    EXPECT_EQ(options_text(rig.app(), 7330), "_");  // focused, and still empty

    // A valid condition makes a new goal rule at the end of the list.
    for (const auto& [goal, trigger, title] : {std::tuple{VictoryGoal::Bronze, 3, "Bronze"},
                                               std::tuple{VictoryGoal::Defeat, 2, "Defeat"}}) {
        // Condition fields are numbered from 10 and message fields from 20, each plus the goal's
        // value. For Bronze, value 0, these are fields 10 and 20.
        rig.type(10 + static_cast<std::uint32_t>(goal), "CompanyCash > 5");
        const sim::RuleDef made = sim::event_record_decode(map.rules.back());
        EXPECT_EQ(made.condition, "CompanyCash > 5");
        EXPECT_EQ(made.trigger, trigger);
        EXPECT_EQ(made.title, title);
        EXPECT_EQ(made.effects[0][static_cast<std::size_t>(goal) + 1], 1);
        // A new goal rule carries its goal's effect and no other in the first row; a second
        // non-zero entry would give the rule an additional result.
        EXPECT_EQ(std::ranges::count_if(made.effects[0], [](std::int8_t a) { return a != 0; }), 1);
    }
    EXPECT_EQ(map.rules.size(), 3u);
    EXPECT_EQ(sim::event_record_decode(map.rules[0]).message, "unrelated");
    EXPECT_TRUE(rig.editor().dirty);
}

// Each allowed list is a run of bytes, one per item: engines from state byte 383, managers from
// state byte 336 and personas from header byte 520. The clicks are checked against those bytes
// directly, so a shifted offset fails even if the window looks right.
TEST(MapOptionsWindow, AllowedListsTogglePersonasManagersAndEnginesByteByByte) {
    OptionsRig rig(3);
    // A missing node gives (-1, -1), so a lost button fails the position check with readable
    // numbers and no null pointer is followed.
    const auto at = [&](std::uint32_t id) {
        const ui::UiNode* n = options_node(rig.app(), id);
        return n ? std::pair{n->placement.x, n->placement.y} : std::pair{-1.0f, -1.0f};
    };
    rig.page(MapOptionsPage::Engines);
    // The items run down the columns, 17 engines to a column 26 units apart. Engine 17 therefore
    // heads the second column, and engine 65 = 3 * 17 + 14 stands in the fourth at 162 + 14 * 26 =
    // 526.
    EXPECT_EQ(at(7810 + 17), (std::pair{200.0f, 162.0f}));
    EXPECT_EQ(at(7810 + 65), (std::pair{560.0f, 526.0f}));
    EXPECT_EQ(options_text(rig.app(), 7810 + 65), "Engine 65");
    EXPECT_EQ(options_text(rig.app(), 7802), "World");
    rig.click(7802);  // the World column: engines 0..39
    EXPECT_EQ(rig.map().allowed_engine_count(), 40u);
    EXPECT_TRUE(
        options_has_label(rig.app(), "Number of engines allowed: 40", OPTIONS_HEADING_COLOR));
    rig.click(7800);  // North America: the even engines
    // A region button replaces the list and does not add to it. The even numbers from 0 to 64 are
    // 33 engines; added to the 40 already allowed they would have made 53.
    EXPECT_EQ(rig.map().allowed_engine_count(), 33u);
    rig.click(7810 + 1);
    // Any non-zero byte counts as allowed, so a click on an engine with the value 9 must clear it
    // to 0. Switching on writes 1, as engine 1 shows.
    rig.map().state[383 + 2] = 9;
    rig.click(7810 + 2);
    EXPECT_EQ(rig.map().state[383 + 1], 1);
    EXPECT_EQ(rig.map().state[383 + 2], 0);

    rig.page(MapOptionsPage::Managers);
    EXPECT_EQ(at(7760 + 39), (std::pair{560.0f, 432.0f}));
    EXPECT_EQ(options_text(rig.app(), 7760 + 39), "Manager 39");
    EXPECT_EQ(options_node(rig.app(), 7715), nullptr);  // no region row
    rig.click(7760 + 39);
    EXPECT_EQ(rig.map().state[336 + 39], 1);
    EXPECT_TRUE(options_selected(rig.app(), 7760 + 39));

    rig.page(MapOptionsPage::PlayerPool);
    // Persona ids end at 7719 + 40 = 7759, right below the first manager id 7760. One more persona
    // would need the ids moved.
    EXPECT_EQ(at(7719 + 40), (std::pair{560.0f, 432.0f}));
    EXPECT_EQ(options_text(rig.app(), 7719 + 40), "Persona 40");
    rig.click(7717);  // World: the personas whose region byte is 2
    EXPECT_EQ(rig.map().allowed_persona_count(), 13u);
    EXPECT_EQ(rig.map().header[520 + 2], 1);
    EXPECT_EQ(rig.map().header[520 + 3], 0);
    rig.click(7719 + 2);
    rig.click(7719 + 3);
    EXPECT_EQ(rig.map().header[520 + 2], 0);
    EXPECT_EQ(rig.map().header[520 + 3], 1);
    EXPECT_TRUE(rig.editor().dirty);

    // Without the data tables the items are numbered and the regions do nothing.
    rig.drop_tables();
    // A copy, not a reference: the comparison after the click needs the bytes as they were before
    // it.
    const formats::Bytes header = rig.map().header;
    rig.click(7715);
    EXPECT_EQ(rig.map().header, header);
    EXPECT_EQ(options_text(rig.app(), 7719 + 7), "#7");
    rig.page(MapOptionsPage::Engines);
    EXPECT_EQ(options_text(rig.app(), 7810 + 3), "#3");
    const formats::Bytes state = rig.map().state;
    rig.click(7801);
    EXPECT_EQ(rig.map().state, state);
}

TEST(MapOptionsWindow, ATranslatedTableNamesTheTabsButtonsAndCountsOnEveryPage) {
    // The classic texts of the window, translated: the fourteen tabs by page,
    // OK, the region buttons and the allowed lists' count lines and hints.
    const std::array<std::uint32_t, MAP_OPTIONS_PAGE_COUNT> tab_numbers{
        1308, 1309, 1311, 1319, 1312, 1313, 1314, 1315, 1316, 1317, 1318, 1320, 2843, 3393};
    std::vector<std::pair<std::uint32_t, std::string>> texts;
    // The numbers stand in page order, which is not numeric order: 1319 comes fourth. Each text
    // contains its own number, so two swapped tabs show up as a mismatch.
    for (const std::uint32_t n : tab_numbers)
        texts.emplace_back(n, "Reiter " + std::to_string(n));
    for (const auto& [n, t] :
         std::initializer_list<std::pair<std::uint32_t, const char*>>{{451, "Gut"},
                                                                      {489, "Nordamerika"},
                                                                      {491, "Europa"},
                                                                      {493, "Welt"},
                                                                      {263, "Erlaubte Loks:"},
                                                                      {495, "Lok-Hinweis"},
                                                                      {264, "Erlaubte Manager:"},
                                                                      {497, "Manager-Hinweis"},
                                                                      {2306, "Spielerpool"},
                                                                      {2307, "Pool-Hinweis"},
                                                                      {2305, "Erlaubte Spieler"},
                                                                      {501, "Dazu"},
                                                                      {503, "Weg"}})
        texts.emplace_back(n, t);
    OptionsRig rig(3, std::nullopt, texts);
    // What each page must show beyond the tabs and OK. The General entry is empty on purpose, as
    // those common texts are still checked there. The counts of the pool, managers and engines
    // come from the map, so these cases do not depend on how many the rig allows.
    const struct {
        MapOptionsPage page;
        // Buttons by id, and labels with their colours, that the page shows.
        std::vector<std::pair<std::uint32_t, std::string>> buttons;
        std::vector<std::pair<std::string, std::uint32_t>> labels;
    } pages[] = {
        {MapOptionsPage::General, {}, {}},
        {MapOptionsPage::Players,
         {{7701, "Dazu"}, {7702, "Weg"}},
         {{"Erlaubte Spieler: 2 / 3", OPTIONS_NOTE_COLOR}}},
        {MapOptionsPage::PlayerPool,
         {{7715, "Nordamerika"}, {7716, "Europa"}, {7717, "Welt"}},
         {{"Spielerpool: " + std::to_string(rig.map().allowed_persona_count()),
           OPTIONS_HEADING_COLOR},
          {"Pool-Hinweis", OPTIONS_NOTE_COLOR}}},
        {MapOptionsPage::Managers,
         {},
         {{"Erlaubte Manager: " + std::to_string(rig.map().allowed_manager_count()),
           OPTIONS_HEADING_COLOR},
          {"Manager-Hinweis", OPTIONS_NOTE_COLOR}}},
        {MapOptionsPage::Engines,
         {{7800, "Nordamerika"}, {7801, "Europa"}, {7802, "Welt"}},
         {{"Erlaubte Loks: " + std::to_string(rig.map().allowed_engine_count()),
           OPTIONS_HEADING_COLOR},
          {"Lok-Hinweis", OPTIONS_NOTE_COLOR}}},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(static_cast<int>(p.page));
        rig.page(p.page);
        // Every page shows the same tab texts, the translated ones.
        for (std::size_t m = 0; m < tab_numbers.size(); ++m)
            EXPECT_EQ(options_text(rig.app(), 7380 + static_cast<std::uint32_t>(m)),
                      "Reiter " + std::to_string(tab_numbers[m]))
                << m;
        EXPECT_EQ(options_text(rig.app(), 7300), "Gut");
        for (const auto& [id, text] : p.buttons)
            EXPECT_EQ(options_text(rig.app(), id), text) << id;
        for (const auto& [text, color] : p.labels)
            EXPECT_TRUE(options_has_label(rig.app(), text, color)) << text;
    }
}

// Takes the edits all the way round: typed into the window, written to a file, then read back from
// disk by the header parser and by the preview reader. No state of the editor helps the second
// half.
TEST(MapOptionsWindow, AMapSavedWithANameYearAndBronzeGoalListsThemForANewGame) {
    OptionsRig rig(3);
    rig.type(0, " Valley");
    rig.click(7443);
    rig.page(MapOptionsPage::VictoryConditions);
    rig.type(10, "CompanyCash >= 1870");
    // The file is called "Valley" but the map "Roster Valley", so the display name check can tell
    // the map's name from the file's.
    const auto path = rig.f.dir.path() / "saves" / "maps" / "Valley.MP2";
    ASSERT_TRUE(editor_write_map(rig.app(), path));
    // The list names a map by its short title when it has one, else by its
    // name: the roster maps have no title, as a map first made here.
    const formats::Bytes bytes = test::read_bytes(path);
    const auto header = formats::Map::parse_header(bytes);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->name, "Roster Valley");
    EXPECT_EQ(map_display_name(*header, path), "Roster Valley");
    const auto preview = read_map_preview_file(FrontEndListEntry{path, "Roster Valley"});
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->summary.year, 1860);
    // Just the one goal that got a condition is listed; the other goals have no rule and leave no
    // empty entries.
    ASSERT_EQ(preview->summary.goals.size(), 1u);
    EXPECT_EQ(preview->summary.goals[0].level, GOAL_BRONZE);
    EXPECT_EQ(preview->summary.goals[0].condition, "CompanyCash >= 1870");
}

}  // namespace
}  // namespace kelbo::game
