// The place editor: opened by the Select and Add tools, its tabs and form
// buttons, OK, Delete and Cancel of a new place, on an editor session.
#include <gtest/gtest.h>

#include <variant>

#include "game/state/editor/editor_ui_tools.hpp"
#include "game/state/editor/modals/place_window.hpp"
#include "sim/editor/refusal.hpp"

#include "modal_rig.hpp"

namespace kelbo::game {
namespace {

// Drives the place window on an editor session: a rig puts a place on the map, a tool or
// open_place_editor opens the window, and controls are pressed by their numeric ids. The window
// edits its own form, a copy of the place, so button clicks leave the World alone until 7300 (OK)
// writes the form back. The tests therefore compare three states: the form, the place read back
// from the World, and the editor's dirty flag, status line and undo list. Text fields count from 0
// while focused_field counts from 1, with 0 for no focus.
support::LngWriter place_texts() {
    support::LngWriter w;
    w.entry(921, "Farm").entry(922, "Mill").entry(3012, "Harbour");
    w.entry(1146, "City").entry(1147, "Region").entry(1148, "Label");
    return w;
}

struct PlaceRig : EditorModalRig {
    PlaceRig() : EditorModalRig(place_texts()) {}
    // Needs an open modal, and std::get throws when the modal is another window, so tests that
    // depend on a tool assert the modal first.
    PlaceWindow& window() { return std::get<PlaceWindow>(*editor().modal); }
    // A place made through the World, not through the Add tool.
    std::uint16_t add_place(std::int32_t x, std::int32_t y, std::uint8_t kind) {
        const std::int64_t r = g().world.editor_add_place(x, y, kind, "Brookfield");
        EXPECT_FALSE(sim::editor_is_refused(r));
        // The id sits in bits 16 to 31 of the result: 0x00050000 gives 5. A refusal is a result of
        // the same type, hence the check before the id is taken out.
        return static_cast<std::uint16_t>((r >> 16) & 0xFFFF);
    }
    std::optional<sim::PlaceForm> place(std::uint16_t id) { return g().world.place_edit_form(id); }
    // The Add tool's city row at the tile.
    void add_with_tool(std::int32_t x, std::int32_t y) {
        // The tool and its row are set before the call because editor_apply_at acts with whatever
        // tool is current.
        editor().tool = EditorTool::Add;
        editor().add_row = 0;
        editor_apply_at(app(), x, y);
    }
};

TEST(PlaceWindow, TheAddToolOpensANewPlaceThatCancelTakesAwayWithItsUndoCopy) {
    PlaceRig rig;
    // Starts the undo count from zero: the push below makes it 1, the Add tool 2, and Cancel
    // brings it back to 1.
    rig.editor().undo.clear();
    // An earlier edit, with its own undo copy.
    editor_push_undo(rig.app());
    // Made after the push, so the undo copy holds the map without this place and editor_undo can
    // take it away again.
    const std::uint16_t first = rig.add_place(10, 10, 0);
    const auto places_before = rig.g().world.places().size();
    rig.add_with_tool(20, 20);
    ASSERT_TRUE(rig.editor().modal);
    ASSERT_TRUE(std::holds_alternative<PlaceWindow>(*rig.editor().modal));
    EXPECT_TRUE(rig.window().is_new);
    EXPECT_TRUE(rig.has_label("NEW PLACE"));
    EXPECT_FALSE(rig.shown(7302));
    EXPECT_EQ(rig.editor().focused_field, 1u);
    EXPECT_EQ(rig.editor().undo.size(), 2u);
    // Read now because Cancel closes the window, and the form goes with it.
    const std::uint16_t made = rig.window().form.id;
    rig.click(7301);
    EXPECT_FALSE(rig.editor().modal);
    EXPECT_FALSE(rig.place(made));
    EXPECT_EQ(rig.g().world.places().size(), places_before);
    // Cancel drops just the copy that the Add pushed; a leftover copy would make the next Undo
    // appear to do nothing.
    EXPECT_EQ(rig.editor().undo.size(), 1u);
    // The next Undo takes back the earlier edit, not the Add.
    ASSERT_TRUE(rig.place(first));
    editor_undo(rig.app());
    EXPECT_FALSE(rig.place(first));
    // OK keeps a new place with its name.
    rig.add_with_tool(30, 30);
    rig.type(0, "x");
    rig.click(7300);
    // The place is found by its name, whose typed "x" lands at the end of whatever default name
    // the form offered.
    bool found = false;
    for (const sim::PlaceForm& p : rig.g().world.places())
        found = found || p.name.ends_with("x");
    EXPECT_TRUE(found);
}

// The opposite of a new place: the title is "PLACE", the form carries the id of the clicked tile's
// place, and 7302 (Delete) removes it from the World at once, without OK.
TEST(PlaceWindow, TheSelectToolOpensAPlaceThatDeleteRemoves) {
    PlaceRig rig;
    const std::uint16_t id = rig.add_place(12, 14, 0);
    rig.editor().tool = EditorTool::Select;
    editor_apply_at(rig.app(), 12, 14);
    ASSERT_TRUE(rig.editor().modal);
    EXPECT_FALSE(rig.window().is_new);
    EXPECT_EQ(rig.window().form.id, id);
    EXPECT_TRUE(rig.has_label("PLACE"));
    EXPECT_EQ(rig.text(7603), "City");
    EXPECT_TRUE(rig.selected(7603));
    rig.click(7302);
    EXPECT_FALSE(rig.editor().modal);
    EXPECT_FALSE(rig.place(id));
    // Deleting changes the map and the picture of it, so both flags must be set.
    EXPECT_TRUE(rig.editor().dirty && rig.editor().scene_redraw);
    // A place that does not exist opens nothing.
    open_place_editor(rig.app(), id, false);
    EXPECT_FALSE(rig.editor().modal);
}

// Each case plants a trend and an architecture in the open form, presses one button and follows
// the result from the form through OK into the World. The trend stays within -2 to 6, and its row
// shows for kind 1 alone among these cases.
TEST(PlaceWindow, FormButtonsWithinTheirRanges) {
    const struct {
        const char* what;
        std::uint8_t kind;
        std::int8_t trend;
        std::uint8_t architecture;
        std::uint32_t button;
        std::int8_t want_trend;
        std::uint8_t want_architecture;
        bool trend_row;
    } cases[] = {
        {"trend at -2", 1, -2, 0, 7620, -2, 0, true},
        {"trend at 6", 1, 6, 0, 7621, 6, 0, true},
        {"trend up", 1, -1, 0, 7621, 0, 0, true},
        {"no trend row for a city", 0, 0, 0, 7612, 0, 0, false},
        {"Kyoto is 5", 2, 0, 1, 7616, 0, 5, false},
        {"an unlisted architecture is kept", 0, 0, 4, 7606, 0, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceRig rig;
        const std::uint16_t id = rig.add_place(8, 8, c.kind);
        open_place_editor(rig.app(), id, false);
        // The form keeps the trend as an unsigned byte, so -2 is held as 254 and has to be cast
        // back to a signed byte before comparing.
        rig.window().form.trend = static_cast<std::uint8_t>(c.trend);
        rig.window().form.architecture = c.architecture;
        // The kind buttons follow each other from 7603, so kind 2 is 7605.
        rig.click(7603 + c.kind);
        rig.click(c.button);
        EXPECT_EQ(static_cast<std::int8_t>(rig.window().form.trend), c.want_trend);
        EXPECT_EQ(rig.window().form.architecture, c.want_architecture);
        EXPECT_EQ(rig.shown(7620), c.trend_row);
        if (c.trend_row) {
            // The expected colour singles out the trend's value from other labels that might show
            // the same number.
            EXPECT_TRUE(rig.has_label(std::to_string(c.want_trend), 0xffc8e4ee));
        }
        // Five buttons stand for the architectures, but the last, 7616, gives 5 and not its offset
        // 4. A stored 4 thus has no button: none is lit, and the value must still survive OK
        // unchanged.
        bool any_architecture = false;
        for (std::uint32_t a = 7612; a <= 7616; ++a)
            any_architecture = any_architecture || rig.selected(a);
        EXPECT_EQ(any_architecture, c.want_architecture != 4);
        // Up to here only the form has changed; the map counts as edited after OK.
        EXPECT_FALSE(rig.editor().dirty);
        rig.click(7300);
        const auto stored = rig.place(id);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->architecture, c.want_architecture);
        EXPECT_EQ(static_cast<std::int8_t>(stored->trend), c.want_trend);
        EXPECT_TRUE(rig.editor().dirty);
    }
}

// The buttons act on the selected row, and row 0 is weights[1]. Sums are clamped: 195 + 10 stops
// at 200 and 5 - 10 at 0, where an unsigned 16-bit value would otherwise wrap. 7631 and 7630 set
// 100 and 0 whatever the start, so 7 becomes 100 and then 110.
TEST(PlaceWindow, WeightsStepWithinZeroToTwoHundred) {
    const struct {
        const char* what;
        std::uint16_t start;
        // Rows 0 to 2 exist with these texts, so row 3 selects nothing and the steps must leave 50
        // alone.
        std::uint64_t row;
        std::vector<std::uint32_t> buttons;
        std::uint16_t want;
    } cases[] = {
        {"All 100 then +10", 7, 0, {7631, 7628}, 110},
        {"+10 at 195", 195, 0, {7628}, 200},
        {"-10 at 5", 5, 0, {7625}, 0},
        {"-1 and +1", 50, 0, {7626, 7626, 7627}, 49},
        {"no row selected", 50, 3, {7628, 7625}, 50},
        {"All 0", 50, 0, {7630}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceRig rig;
        const std::uint16_t id = rig.add_place(8, 8, 0);
        open_place_editor(rig.app(), id, false);
        // The weight list belongs to the Industries tab, so the tab is opened before a row can be
        // selected.
        rig.click(7601);
        rig.window().form.weights[1] = c.start;
        rig.select(7624, c.row);
        for (const std::uint32_t b : c.buttons)
            rig.click(b);
        EXPECT_EQ(rig.window().form.weights[1], c.want);
    }
    PlaceRig rig;
    const std::uint16_t id = rig.add_place(8, 8, 0);
    open_place_editor(rig.app(), id, false);
    rig.click(7601);
    // Named types only, entry 0 without a row.
    const std::vector<std::string> rows = rig.rows(7624);
    // Asserted, not expected, because the next lines index into the rows.
    ASSERT_EQ(rows.size(), 3u);
    // The name is padded to 28 characters and the weight follows in four more; 100 is what a new
    // place starts with.
    EXPECT_EQ(rows[0], "Farm" + std::string(24, ' ') + " 100");
    EXPECT_TRUE(rows[2].starts_with("Harbour"));
    rig.click(7630);
    // All 0 covers the entries without a row too, not just the three listed types.
    EXPECT_TRUE(std::ranges::all_of(rig.window().form.weights, [](auto w) { return w == 0; }));
    rig.click(7300);
    EXPECT_EQ(rig.place(id)->weights[40], 0);
}

// Switching to 7601 hides the name field, so its focus must go to 0 or keys would still reach a
// field nobody sees. The name itself lives in the form and is there again after switching back.
TEST(PlaceWindow, ATabSwitchEndsTypingAndAGonePlaceIsReported) {
    PlaceRig rig;
    const std::uint16_t id = rig.add_place(8, 8, 0);
    open_place_editor(rig.app(), id, false);
    EXPECT_EQ(rig.editor().focused_field, 1u);
    rig.click(7601);
    EXPECT_EQ(rig.editor().focused_field, 0u);
    EXPECT_TRUE(rig.shown(7624));
    EXPECT_FALSE(rig.shown(modal_field_id(0)));
    rig.click(7600);
    EXPECT_TRUE(rig.shown(modal_field_id(0)));
    EXPECT_EQ(rig.text(modal_field_id(0)), "Brookfield");
    // The place goes while the window is open: OK says so.
    rig.g().world.place_remove(id);
    // Cleared so that the last check speaks for OK alone: with no place to write to, it must not
    // mark the map as edited.
    rig.editor().dirty = false;
    rig.click(7300);
    EXPECT_FALSE(rig.editor().modal);
    EXPECT_EQ(rig.editor().status_text, "That object no longer exists.");
    EXPECT_FALSE(rig.editor().status_ok);
    EXPECT_FALSE(rig.editor().dirty);
}

// Sends real key presses through the app, with an update after each press and each release, so a
// held key would have time to scroll the map if the focused field did not keep it.
TEST(PlaceWindow, ANameTypedIntoANewPlaceLeavesTheMapWhereItWas) {
    PlaceRig rig;
    rig.add_with_tool(20, 20);
    ASSERT_TRUE(rig.editor().modal);
    ASSERT_EQ(rig.editor().focused_field, 1u);
    // A copy by value, so later camera movement cannot change it.
    const render::Camera before = rig.g().camera;
    for (const char c : std::string("sawd")) {
        // Relies on the letter codes being consecutive: 's' is 18 after 'a', so it becomes KeyA +
        // 18.
        const auto key = static_cast<KeyCode>(static_cast<int>(KeyCode::KeyA) + (c - 'a'));
        rig.app().on_key(key, true, false, std::string(1, c));
        rig.app().update(50);
        // The release carries no text, so each letter is typed once.
        rig.app().on_key(key, false, false, std::nullopt);
        rig.app().update(50);
    }
    EXPECT_TRUE(rig.window().form.name.ends_with("sawd")) << rig.window().form.name;
    EXPECT_EQ(rig.g().camera.x, before.x);
    EXPECT_EQ(rig.g().camera.y, before.y);
}

}  // namespace
}  // namespace kelbo::game
