// The map editor's modal frame: its size and placement, click routing, the
// keys that edit the focused field, and the goal messages of the map.
#include <gtest/gtest.h>

#include <variant>

#include "game/app/app.hpp"
#include "game/state/editor/editor_ui.hpp"
#include "game/state/editor/editor_ui_tools.hpp"
#include "game/state/editor/modals/editor_modals.hpp"
#include "sim/scenario/rules/edit.hpp"
#include "support/install/synthetic_install.hpp"

#include "app_fixture.hpp"

namespace kelbo::game {
namespace {

using ModalKey = std::pair<KeyCode, std::optional<std::string>>;

// Starts the editor on the synthetic map and brings it to a known state: no modal open, no field
// focused and no unbuilt calls recorded. The map is written before the app is made and the editor
// started.
App modal_frame_editor(const Fixture& f) {
    test::write_bytes(f.dir.path() / "kb3" / "maps" / "Local Industry.MP2",
                      support::local_industry_map());
    App app = f.app();
    editor_start(app, false);
    // The function returns a value, so a fatal ASSERT cannot be used in it.
    EXPECT_TRUE(app.game() && app.game()->editor);
    app.game()->editor->modal.reset();
    app.game()->editor->focused_field = 0;
    // Calls recorded while the editor starts are dropped, so that a test expecting an empty list
    // judges its own commands alone.
    app.unbuilt_calls.clear();
    return app;
}

EditorState& modal_frame_state(App& app) {
    return *app.game()->editor;
}

formats::Map& modal_frame_map(App& app) {
    return app.game()->world.sim->map;
}

// The character travels in the text, not in the key code, which is KeyA throughout. Each byte
// becomes a key of its own, so a character of two bytes has to be given as one hand-written
// ModalKey instead.
std::vector<ModalKey> typed_keys(std::string_view text) {
    std::vector<ModalKey> keys;
    for (const char c : text)
        keys.emplace_back(KeyCode::KeyA, std::string(1, c));
    return keys;
}

// The text field n of the open modal holds, wherever the field keeps it.
std::string modal_field_text(App& app, std::uint32_t n) {
    // n counts fields from 0, while focused_field holds n + 1 and keeps 0 for no focus.
    const EditorModal& modal = *modal_frame_state(app).modal;
    if (const auto* m = std::get_if<NewMapModal>(&modal))
        return n == 44 ? m->image_file : n == 45 ? m->height_scale_text : m->name;
    if (const auto* m = std::get_if<SaveMapAsModal>(&modal)) return m->name;
    if (const auto* m = std::get_if<PlaceWindow>(&modal)) return m->form.name;
    if (const auto* m = std::get_if<TerritoryWindow>(&modal)) return m->form.name;
    // Map Options spreads its fields: names, briefing and goal messages are read from the map, the
    // goal conditions from the window itself. Each group of four is indexed by its distance from
    // the group's start, so field 11 is goal_conditions[1] and field 31 is robber entry 1.
    if (const auto* m = std::get_if<MapOptionsWindow>(&modal)) {
        if (n == 0) return modal_frame_map(app).name;
        if (n == 1) return modal_frame_map(app).briefing();
        if (n >= 10 && n <= 13) return m->goal_conditions[n - 10];
        if (n >= 20 && n <= 23)
            return goal_message_text(*app.game(), static_cast<VictoryGoal>(n - 20));
        if (n >= 30 && n <= 33) return modal_frame_map(app).robber_entry(n - 30)->name;
        // The remaining fields, such as the robber year in 35, are read from the edit buffer, and
        // count as empty while there is none.
        return m->edit_buffer ? m->edit_buffer->text : std::string();
    }
    return {};
}

PlaceWindow named_place_window(std::string name) {
    PlaceWindow w;
    w.form.name = std::move(name);
    return w;
}

TerritoryWindow named_territory_window(std::string name) {
    TerritoryWindow w;
    w.form.name = std::move(name);
    return w;
}

// Builds a rule whose first effect set has just this effect raised over the defaults. The effect
// index runs one ahead of the goal's: 1 stands for Bronze and 2 for Silver, whereas Silver's
// message field 21 maps to goal 1.
sim::RuleDef goal_rule_def(std::size_t effect, std::string message) {
    sim::RuleDef def = sim::RuleDef::new_default();
    def.effects[0][effect] = 1;
    def.message = std::move(message);
    return def;
}

// The scale is the window height over 620, held between 1 and 2: 930 gives 1.5 and 2000 still
// gives 2. New Map's 520 x 480 grows by it and is then cut to the window less 8, so at 1000 x 1240
// the width of 1040 becomes 992. Scenario Rules instead fills the window less 24 times the scale,
// hence 1000 - 48 = 952 in the last row.
TEST(EditorModalFrame, TheScaleFollowsTheHeightAndThePanelStaysInsideTheWindow) {
    const struct {
        std::size_t kind;
        float w, h;
        float scale, panel_w, panel_h;
    } cases[] = {
        {0, 800, 620, 1.0f, 520, 480},   // New Map at its base size
        {0, 800, 300, 1.0f, 520, 292},   // never below 1, cut to the window
        {0, 1000, 930, 1.5f, 780, 720},  // in proportion between
        {0, 1000, 1240, 2.0f, 992, 960},  {0, 3000, 2000, 2.0f, 1040, 960},  // never above 2
        {4, 500, 400, 1.0f, 492, 392},   // Map Options in a small window
        {5, 1000, 620, 1.0f, 976, 596},  // Scenario Rules: the window less 24
        {5, 1000, 1240, 2.0f, 952, 1192},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " in " << c.w << " x " << c.h);
        EXPECT_FLOAT_EQ(editor_modal_scale(c.h), c.scale);
        const auto [w, h] = editor_modal_panel_size(c.kind, c.w, c.h);
        EXPECT_FLOAT_EQ(w, c.panel_w);
        EXPECT_FLOAT_EQ(h, c.panel_h);
    }
}

TEST(EditorModalFrame, TheOpenModalIsDrawnCentredOverADimmingLayer) {
    const Fixture f;
    App app = modal_frame_editor(f);
    ui::UiTree tree(100);
    tree.viewport_width = 500;
    tree.viewport_height = 400;
    // The screen is the first root, so the counts below tell whether the modal added a root of its
    // own beside it.
    const ui::NodeIndex screen = tree.add_root(ui::Panel{}, {0, 0, 0, 0, ui::Anchor::Fill});
    draw_editor_modal(app, tree, screen);
    EXPECT_EQ(tree.roots.size(), 1u);  // nothing without a modal

    set_editor_modal(*app.game(), MapOptionsWindow{});
    draw_editor_modal(app, tree, screen);
    ASSERT_EQ(tree.roots.size(), 2u);
    const ui::UiNode& dim = tree.nodes[tree.roots.back()];
    const auto& dim_panel = std::get<ui::Panel>(dim.widget);
    EXPECT_EQ(dim_panel.fill.kind, ui::PanelFillKind::Solid);
    EXPECT_EQ(dim_panel.fill.color, 0x90000000u);
    EXPECT_EQ(dim.placement.anchor, ui::Anchor::Fill);
    ASSERT_EQ(dim.children.size(), 1u);
    const ui::UiNode& panel = tree.nodes[dim.children[0]];
    EXPECT_EQ(std::get<ui::Panel>(panel.widget).fill.kind, ui::PanelFillKind::Frame);
    EXPECT_EQ(panel.placement.anchor, ui::Anchor::Centre);
    // The 500 x 400 viewport is too small for Map Options at scale 1, so the panel gets the window
    // less 8 each way.
    EXPECT_FLOAT_EQ(panel.placement.w, 492);
    EXPECT_FLOAT_EQ(panel.placement.h, 392);
    std::vector<std::pair<std::uint32_t, std::string>> buttons;
    std::vector<std::string> labels;
    // Children are gathered in the order they were added, which is what makes the checks on the
    // first label and the last button meaningful.
    for (const ui::NodeIndex child : panel.children) {
        const ui::UiNode& n = tree.nodes[child];
        if (const auto* b = std::get_if<ui::Button>(&n.widget))
            buttons.emplace_back(b->id, b->text);
        if (const auto* l = std::get_if<ui::Label>(&n.widget)) labels.push_back(l->text);
    }
    // The window's title comes first and its one closing button last.
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front(), "MAP OPTIONS");
    ASSERT_FALSE(buttons.empty());
    EXPECT_EQ(buttons.back(), (std::pair<std::uint32_t, std::string>{7300, "OK"}));

    // A field's line break shows as "|".
    const ModalLayout layout{.tree = tree, .parent = dim.children[0], .style = ui::text_style(1)};
    const ui::NodeIndex field = modal_text_field(layout, 10, 10, 200, "a\nb", 0);
    EXPECT_EQ(std::get<ui::ToggleButton>(tree.nodes[field].widget).text, "a|b");
}

// A focus id sets focused_field to the field number plus one: 7310 is field 0 and gives 1, 7339 is
// field 29 and gives 30. Field 35 lies outside that run of ids and is reached by 7925, giving 36.
TEST(EditorModalFrame, FocusIdsAreTakenWithoutAModalAndOtherIdsOnlyWithOne) {
    const Fixture f;
    App app = modal_frame_editor(f);
    const struct {
        std::uint32_t id;
        bool handled;
        std::uint32_t focused;
    } cases[] = {{7925, true, 36}, {7339, true, 30}, {7310, true, 1}, {7300, false, 1}};
    // The rows share one app, so the last one also shows that an id nobody takes leaves the focus
    // of the row before it, 1, alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto rebuilds = app.rebuilds;
        EXPECT_EQ(editor_modal_command(app, c.id), c.handled);
        EXPECT_EQ(modal_frame_state(app).focused_field, c.focused);
        // A handled id asks for exactly one rebuild, an unhandled one for none.
        EXPECT_EQ(app.rebuilds, rebuilds + (c.handled ? 1 : 0));
    }
    EXPECT_TRUE(app.unbuilt_calls.empty());
    // With a modal open the other ids go to its window.
    set_editor_modal(*app.game(), OpenMapModal{});
    EXPECT_TRUE(editor_modal_command(app, 7305));  // Open Map's Cancel
    EXPECT_FALSE(app.game()->editor->modal);
}

// Each row types into one field and compares the whole text afterwards. The limits show in what is
// cut off: 38 letters take "ab" but not "c", so a save name holds 40, while "1a8b6x07" loses its
// letters and then its fifth digit to leave the year 1860.
TEST(EditorModalFrame, KeysEditTheFocusedFieldWithinItsCharactersAndLimit) {
    const std::string name30(30, 'n');
    // Fifteen characters of two bytes make 30 bytes, as long as name30. That the field then
    // refuses "z" shows its limit counts bytes, not characters.
    std::string e15;
    for (int i = 0; i < 15; ++i)
        e15 += "\xc3\xa9";
    const struct {
        const char* what;
        EditorModal modal;
        std::uint32_t field;
        std::string start;  // written into the field first (empty: as opened)
        std::vector<ModalKey> keys;
        std::string want;
    } cases[] = {
        {"height scale digits", NewMapModal{}, 45, "", typed_keys("12a34x5"), "1001"},
        {"new map name full", NewMapModal{.name = name30}, 0, "", typed_keys("z"), name30},
        {"two-byte name full", NewMapModal{.name = e15}, 0, "", typed_keys("z"), e15},
        {"backspace a whole character",
         NewMapModal{.name = "a\xc3\xa9"},
         0,
         "",
         {{KeyCode::Backspace, std::nullopt}},
         "a"},
        {"backspace on empty", SaveMapAsModal{}, 0, "", {{KeyCode::Backspace, std::nullopt}}, ""},
        {"image file", NewMapModal{}, 44, "", typed_keys("X"), "EXAMPLE.PCXX"},
        {"save name", SaveMapAsModal{.name = std::string(38, 's')}, 0, "", typed_keys("abc"),
         std::string(38, 's') + "ab"},
        {"place name", named_place_window(std::string(20, 'p')), 0, "", typed_keys("xy"),
         std::string(20, 'p') + "x"},
        {"territory name", named_territory_window(std::string(29, 't')), 0, "", typed_keys("xy"),
         std::string(29, 't') + "x"},
        {"e acute, tab, control",
         SaveMapAsModal{.name = "ab"},
         0,
         "",
         {{KeyCode::KeyE, "\xc3\xa9"},
          {KeyCode::Tab, "\t"},
          {KeyCode::KeyA, "\x01"},
          {KeyCode::Delete, std::nullopt}},
         "ab"},
        {"map name", MapOptionsWindow{}, 0, std::string(59, 'm'), typed_keys("xy"),
         std::string(59, 'm') + "x"},
        {"briefing line break",
         MapOptionsWindow{},
         1,
         "one",
         {{KeyCode::Enter, std::nullopt}},
         "one\n"},
        {"briefing limit", MapOptionsWindow{}, 1, std::string(298, 'b'), typed_keys("xy"),
         std::string(298, 'b') + "x"},
        {"goal condition", MapOptionsWindow{}, 11, "", typed_keys("Year > 5"), "Year > 5"},
        {"robber year", MapOptionsWindow{}, 35, "", typed_keys("1a8b6x07"), "1860"},
        {"robber name", MapOptionsWindow{}, 31, "", typed_keys(std::string(25, 'r')),
         std::string(20, 'r')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Fixture f;
        App app = modal_frame_editor(f);
        set_editor_modal(*app.game(), c.modal);
        // Start text is written for the map's own name and briefing alone; the other windows carry
        // theirs in the modal of the row. The briefing is set even when the row has no text, which
        // clears what the map came with.
        if (c.field == 0 && !c.start.empty()) modal_frame_map(app).set_name(c.start);
        if (c.field == 1) modal_frame_map(app).set_briefing(c.start);
        modal_frame_state(app).focused_field = c.field + 1;
        // Map Options fields edit the map and must mark it dirty. Typing in the other windows
        // changes just their own form, so the map stays unmodified.
        const bool map_field = std::holds_alternative<MapOptionsWindow>(c.modal);
        // A key counts as taken even when it changes nothing, such as Delete, a control character
        // or a letter past the limit.
        for (const ModalKey& k : c.keys)
            EXPECT_TRUE(editor_modal_key(app, k.first, k.second));
        EXPECT_EQ(modal_field_text(app, c.field), c.want);
        // Typing does not move the focus, and neither does Enter in the briefing, where it adds a
        // line break instead of ending the edit.
        EXPECT_EQ(modal_frame_state(app).focused_field, c.field + 1);
        EXPECT_EQ(modal_frame_state(app).dirty, map_field);
    }
}

TEST(EditorModalFrame, EnterAndEscapeEndEditingFirstThenConfirmOrCancel) {
    const Fixture f;
    App app = modal_frame_editor(f);
    editor_save(app, true);  // Save Map As, its name focused
    ASSERT_EQ(modal_frame_state(app).focused_field, 1u);
    // The suggested name is cleared so that the single typed letter decides the file name,
    // "a.MP2".
    std::get<SaveMapAsModal>(*modal_frame_state(app).modal).name.clear();
    editor_key(app, KeyCode::KeyA, "a");
    editor_key(app, KeyCode::Enter, std::nullopt);
    EXPECT_EQ(modal_frame_state(app).focused_field, 0u);
    EXPECT_TRUE(modal_frame_state(app).modal);  // not saved
    // The first Enter merely released the field; with no focus left, this one confirms the window,
    // and the keypad's Enter does the same as the main one.
    editor_key(app, KeyCode::NumpadEnter, std::nullopt);
    EXPECT_FALSE(modal_frame_state(app).modal);
    EXPECT_EQ(modal_frame_state(app).status_text, "Saved a.MP2");
    editor_save(app, true);
    std::get<SaveMapAsModal>(*modal_frame_state(app).modal).name = "a";
    // Escape leaves the field with its text, a second one cancels.
    EXPECT_TRUE(editor_modal_command(app, 7310));
    editor_key(app, KeyCode::Escape, std::nullopt);
    ASSERT_TRUE(modal_frame_state(app).modal);
    EXPECT_EQ(std::get<SaveMapAsModal>(*modal_frame_state(app).modal).name, "a");
    EXPECT_EQ(modal_frame_state(app).focused_field, 0u);
    editor_key(app, KeyCode::Escape, std::nullopt);
    EXPECT_FALSE(modal_frame_state(app).modal);
    EXPECT_TRUE(app.game());  // the editor's own Escape (quit) is not reached
    // Without a modal a key goes nowhere.
    EXPECT_FALSE(editor_modal_key(app, KeyCode::Enter, std::nullopt));
}

// A goal has no message of its own; it is looked up in the map's encoded rules. The test goes from
// no matching rule to two, and checks that reading and writing both settle on the first.
TEST(EditorModalFrame, GoalMessagesAreThoseOfTheFirstRuleWithTheGoalsEffect) {
    const Fixture f;
    App app = modal_frame_editor(f);
    GameSession& g = *app.game();
    formats::Map& map = modal_frame_map(app);
    map.rules.clear();
    map.rules.push_back(sim::event_record_encode(goal_rule_def(1, "Bronze %1")));
    // A copy of the encoded records, so that the store refused below can be shown to leave every
    // one of them unchanged.
    const auto before = map.rules;
    // No rule has the Silver effect: nothing to show or store.
    EXPECT_EQ(goal_message_text(g, VictoryGoal::Silver), "");
    set_goal_message(g, VictoryGoal::Silver, "lost");
    EXPECT_EQ(map.rules, before);
    EXPECT_FALSE(modal_frame_state(app).dirty);

    map.rules.push_back(sim::event_record_encode(goal_rule_def(2, "Silver one")));
    map.rules.push_back(sim::event_record_encode(goal_rule_def(2, "Silver two")));
    EXPECT_EQ(goal_message_text(g, VictoryGoal::Bronze), "Bronze %1");  // as data
    EXPECT_EQ(goal_message_text(g, VictoryGoal::Silver), "Silver one");
    // Typed through the Map Options field of the Silver message.
    set_editor_modal(g, MapOptionsWindow{});
    // 22 is field 21 plus one, and 21 - 20 gives goal 1, Silver.
    modal_frame_state(app).focused_field = 22;
    editor_modal_key(app, KeyCode::KeyA, "!");
    EXPECT_EQ(goal_message_text(g, VictoryGoal::Silver), "Silver one!");
    // The second Silver rule keeps its text, so the edit went to the first match and not to each
    // of them.
    EXPECT_EQ(sim::event_record_decode(map.rules[2]).message, "Silver two");
    // Storing a message rewrites the encoded record; the effect that ties the rule to its goal has
    // to survive that.
    EXPECT_EQ(sim::event_record_decode(map.rules[1]).effects[0][2], 1);
    EXPECT_TRUE(modal_frame_state(app).dirty);
}

TEST(EditorModalFrame, UnsavedChangesIsDrawnAndRoutedThroughTheFrame) {
    const Fixture f;
    App app = modal_frame_editor(f);
    // Pushing an undo step is enough for editor_quit to open the window instead of leaving at
    // once.
    editor_push_undo(app);
    editor_quit(app);
    ASSERT_TRUE(modal_frame_state(app).modal);
    ui::UiTree tree(100);
    tree.viewport_width = 1000;
    tree.viewport_height = 620;
    // The tree is still empty, so the modal's dimming layer becomes its first and only root.
    draw_editor_modal(app, tree, 0);
    ASSERT_EQ(tree.roots.size(), 1u);
    const ui::UiNode& panel = tree.nodes[tree.nodes[tree.roots[0]].children.at(0)];
    EXPECT_EQ(panel.placement.anchor, ui::Anchor::Centre);
    // At a height of 620 the scale is 1, so this is the window's unscaled size.
    EXPECT_FLOAT_EQ(panel.placement.w, 460);
    EXPECT_FLOAT_EQ(panel.placement.h, 190);
    // Cancel stays; Enter with no field focused confirms: Discard leaves.
    EXPECT_TRUE(editor_modal_command(app, 7301));
    ASSERT_TRUE(app.game());
    EXPECT_FALSE(modal_frame_state(app).modal);
    // Cancelling did not settle the changes, so quitting asks again and Enter has a window to
    // confirm.
    editor_quit(app);
    editor_key(app, KeyCode::Enter, std::nullopt);
    // Leaving the editor ends the whole session, so nothing may reach for the editor state after
    // this.
    EXPECT_FALSE(app.game());
}

}  // namespace
}  // namespace kelbo::game
