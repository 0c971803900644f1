// The Options window's widget tree: the frame and its buttons by tab and
// window size, the setting rows, the language buttons, the Keys tab with
// its capture and the fixes with and without scrolling.
#include <gtest/gtest.h>

#include "game/options/options.hpp"
#include "options_tree.hpp"

#include "app_fixture.hpp"

namespace kelbo::game {
namespace {

using namespace options_tree;

// Builds the app at a given window size with the Options window open on one tab, then checks the
// widget tree that results. The tests find widgets by numeric id or by the start of a label. The
// tree is a snapshot of the state: after writing to the configuration or the options state
// directly, a test calls rebuild_ui before it looks again. Widgets are looked up anew after such a
// change, since the earlier pointers belong to the former tree.
App options_app(const Fixture& f, std::uint32_t w, std::uint32_t h, OptionsTab tab) {
    App app = f.app();
    app.on_resize(w, h);
    open_options(app);
    select_options_tab(app, tab);
    return app;
}

TEST(OptionsTree, ResetLabelsAndTheGameFolderButtonByTabAndWidth) {
    Fixture f;
    // The audio case is the narrow one: 520 x 1.04 + 56 = 596.8, more than the 544 left of its
    // 560, so the game folder button is dropped while Reset stays.
    const struct {
        OptionsTab tab;
        std::uint32_t width;
        const char* reset;  // none: no Reset button
        bool game_folder;
    } cases[] = {
        {OptionsTab::Display, 800, "Reset this tab", true},
        {OptionsTab::Keys, 800, "Reset all keys", true},
        {OptionsTab::Language, 800, nullptr, true},
        {OptionsTab::Fixes, 800, "Reset this tab", true},
        // W = 544 is below 520 x 1.04 + 56.
        {OptionsTab::Audio, 560, "Reset this tab", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.tab));
        const App app = options_app(f, c.width, 600, c.tab);
        const auto* reset = widget_of<ui::Button>(app.ui, 8001);
        // Compares presence first, so a button that should be missing fails as surely as one that
        // is lacking; the text is read only when there is a button.
        ASSERT_EQ(reset != nullptr, c.reset != nullptr);
        if (reset) {
            EXPECT_EQ(reset->text, c.reset);
        }
        EXPECT_EQ(widget_of<ui::Button>(app.ui, 8002) != nullptr, c.game_folder);
        ASSERT_TRUE(widget_of<ui::Button>(app.ui, 8000));
        EXPECT_EQ(widget_of<ui::Button>(app.ui, 8000)->text, "Close");
        // Tab buttons are numbered 8010 plus the tab's enum value, so exactly the open tab's
        // button may be selected.
        for (std::uint32_t t = 0; t < 8; ++t) {
            const auto* tab = widget_of<ui::ToggleButton>(app.ui, 8010 + t);
            ASSERT_TRUE(tab);
            EXPECT_EQ(tab->selected, t == static_cast<std::uint32_t>(c.tab));
        }
        EXPECT_EQ(widget_of<ui::ToggleButton>(app.ui, 8013)->text, "Keys");
    }
}

TEST(OptionsTree, TheDisplayRowsByKind) {
    Fixture f;
    App app = options_app(f, 800, 600, OptionsTab::Display);
    // Window mode: two choices, Windowed selected.
    ASSERT_TRUE(widget_of<ui::ToggleButton>(app.ui, 8300));
    // Choice buttons are numbered 8300 + 16 x row + choice: Window mode is row 0, Window size row
    // 1 and Monitor row 2, so the third size is 8318.
    EXPECT_TRUE(widget_of<ui::ToggleButton>(app.ui, 8300)->selected);
    EXPECT_EQ(widget_of<ui::ToggleButton>(app.ui, 8301)->text, "Borderless fullscreen");
    EXPECT_FALSE(widget_of<ui::ToggleButton>(app.ui, 8302));
    // Window size: 1280x800 of the seven presets.
    EXPECT_TRUE(widget_of<ui::ToggleButton>(app.ui, 8300 + 16 + 2)->selected);
    // Monitor: no monitors known, a disabled "Current".
    EXPECT_FALSE(widget_of<ui::ToggleButton>(app.ui, 8300 + 32)->enabled);
    // Vertical sync on.
    EXPECT_EQ(widget_of<ui::ToggleButton>(app.ui, 8103)->text, "On");
    EXPECT_TRUE(widget_of<ui::ToggleButton>(app.ui, 8103)->selected);
    // Interface scale 100: the slider empty, its value text.
    ASSERT_TRUE(widget_of<ui::Button>(app.ui, 8155));
    ASSERT_TRUE(widget_of<ui::Button>(app.ui, 8205));
    // Ids in this group are a base plus the setting's number: 8100 for the switch, 8150 and 8200
    // for the two buttons, 8250 for the slider. Interface scale is setting 5, hence 8155, 8205 and
    // 8255.
    const auto* slider = widget_of<ui::Picture>(app.ui, 8255);
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->width, 20u);
    EXPECT_EQ(slider->height, 1u);
    EXPECT_EQ((*slider->pixels)[0], 0x30);  // 0xff182c30: red byte first
    EXPECT_TRUE(label_starting(app.ui, "100%"));
    EXPECT_TRUE(label_starting(app.ui, "Window size does not apply"));
    // All six rows fit: no scroll buttons.
    EXPECT_FALSE(widget_of<ui::Button>(app.ui, 8904));

    // Master volume at 50: half the slider filled.
    select_options_tab(app, OptionsTab::Audio);
    // Written straight into the configuration, so the tree shows it only after the rebuild.
    app.config.audio.master = 50;
    app.rebuild_ui();
    // Setting numbers run on across the tabs: Display holds 0 to 5, so the master volume is 6 and
    // its slider 8256.
    const auto* master = widget_of<ui::Picture>(app.ui, 8256);
    ASSERT_TRUE(master);
    // The slider is 20 pixels wide with four bytes each. At 50 the first ten are filled: byte 36
    // is the red of pixel 9, the last filled one, and byte 40 that of pixel 10, the first empty
    // one.
    EXPECT_EQ((*master->pixels)[9 * 4], 0xd8);
    EXPECT_EQ((*master->pixels)[10 * 4], 0x30);
}

TEST(OptionsTree, LanguageButtons) {
    Fixture f;
    const App app = options_app(f, 800, 600, OptionsTab::Language);
    const auto languages = language_list(app.lang);
    ASSERT_FALSE(languages.empty());
    for (std::size_t i = 0; i < languages.size() && i < 32; ++i) {
        const auto* b = widget_of<ui::ToggleButton>(app.ui, static_cast<std::uint32_t>(8820 + i));
        ASSERT_TRUE(b) << i;
        EXPECT_EQ(b->text, languages[i].second);
        // The pair holds the locale code first and the shown name second; selection goes by the
        // code.
        EXPECT_EQ(b->selected, languages[i].first == app.lang.locale);
    }
    EXPECT_TRUE(label_starting(app.ui, "The interface changes language at once."));
}

TEST(OptionsTree, TheKeysListAndItsCapture) {
    Fixture f;
    App app = options_app(f, 800, 600, OptionsTab::Keys);
    const auto list = node_of<ui::List>(app.ui, 8900);
    ASSERT_TRUE(list);
    const auto& rows = std::get<ui::List>(app.ui.nodes[*list].widget);
    ASSERT_EQ(rows.items.size(), 28u);
    EXPECT_EQ(rows.items[0], "Pause / resume:  Pause, Space");
    EXPECT_EQ(rows.selection, 0u);
    // Focus is a node index, so it is compared with the list's index and not with its widget.
    EXPECT_EQ(app.ui.focused, list);
    EXPECT_TRUE(label_starting(app.ui, "Select an action, then Rebind"));
    for (std::uint32_t id : {8901u, 8902u, 8903u})
        EXPECT_TRUE(widget_of<ui::Button>(app.ui, id)->enabled) << id;

    // The capture is for the selected action, so the selection is set first; index 9 is "Rotate
    // view left".
    app.options.selected_key = 9;
    start_key_capture(app, false);
    const auto& shown = std::get<ui::List>(app.ui.nodes[*node_of<ui::List>(app.ui, 8900)].widget);
    EXPECT_EQ(shown.selection, 9u);
    // The list starts four rows above the selected one: 9 - 4 = 5.
    EXPECT_EQ(shown.first_row, 5u);
    EXPECT_NE(app.ui.focused, node_of<ui::List>(app.ui, 8900));
    for (std::uint32_t id : {8901u, 8902u, 8903u})
        EXPECT_FALSE(widget_of<ui::Button>(app.ui, id)->enabled) << id;
    const auto* prompt = label_starting(app.ui, "Press the new key for");
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->text, "Press the new key for \"Rotate view left\" (Esc cancels).");
    EXPECT_EQ(prompt->color, 0xff6ac2e6u);

    // E belongs to another action, so this first press leaves the capture open and asks for a
    // second one.
    options_key_input(app, KeyCode::KeyE, false);
    const auto* conflict = label_starting(app.ui, "E is already used");
    ASSERT_TRUE(conflict);
    EXPECT_EQ(conflict->text,
              "E is already used by \"Rotate view right\". Press it again to move it to \"Rotate "
              "view left\", or press another key (Esc cancels).");
    EXPECT_EQ(conflict->color, 0xff60b0ffu);
}

TEST(OptionsTree, FixesWithAndWithoutScroll) {
    Fixture f;
    // 1280 x 800: all fifteen rows fit, a scroll is ignored.
    App tall = options_app(f, 1280, 800, OptionsTab::Fixes);
    tall.options.scroll = 3;
    // Bit i of the rule set stands for the fix whose button is 8920 + i: 0b101 turns on 8920 and
    // 8922 and leaves 8921 off.
    tall.config.ruleset = 0b101;
    tall.rebuild_ui();
    EXPECT_FALSE(widget_of<ui::Button>(tall.ui, 8904));
    EXPECT_FALSE(widget_of<ui::Button>(tall.ui, 8905));
    for (std::uint32_t i = 0; i < 15; ++i)
        ASSERT_TRUE(widget_of<ui::ToggleButton>(tall.ui, 8920 + i)) << i;
    EXPECT_EQ(widget_of<ui::ToggleButton>(tall.ui, 8920)->text, "On");
    EXPECT_FALSE(widget_of<ui::ToggleButton>(tall.ui, 8921)->selected);
    EXPECT_TRUE(widget_of<ui::ToggleButton>(tall.ui, 8922)->selected);
    const auto* title = label_starting(tall.ui, "AI dividend cut once a year");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text, "AI dividend cut once a year  [Gameplay]");
    EXPECT_EQ(title->color, 0xffd0e9f2u);
    EXPECT_EQ(label_starting(tall.ui, "Clean route flags")->text, "Clean route flags  [Internal]");
    EXPECT_TRUE(label_starting(tall.ui, "The train pathfinder no longer stores uninitialized"));
    ASSERT_TRUE(widget_of<ui::Button>(tall.ui, 8940));
    EXPECT_EQ(widget_of<ui::Button>(tall.ui, 8941)->text, "All Fixes");

    // 800 x 600: fourteen rows, the scroll held to the one row left over.
    App low = options_app(f, 800, 600, OptionsTab::Fixes);
    EXPECT_TRUE(widget_of<ui::Button>(low.ui, 8904));
    EXPECT_TRUE(widget_of<ui::Button>(low.ui, 8905));
    EXPECT_TRUE(label_starting(low.ui, "1-14/15"));
    // 8934 is 8920 + 14, the fifteenth fix, one past the fourteen rows shown.
    EXPECT_FALSE(widget_of<ui::ToggleButton>(low.ui, 8934));
    // At most 15 - 14 = 1 row can be scrolled away, so 7 acts as 1 and the rows shown are 2 to 15.
    low.options.scroll = 7;
    low.rebuild_ui();
    EXPECT_TRUE(label_starting(low.ui, "2-15/15"));
    // Button ids follow the fix and not its place on screen: scrolling by one removes 8920 and
    // brings in 8934.
    EXPECT_FALSE(widget_of<ui::ToggleButton>(low.ui, 8920));
    EXPECT_TRUE(widget_of<ui::ToggleButton>(low.ui, 8934));
}

TEST(OptionsTree, EveryWidgetIsAtLeastOneUnitInATinyWindow) {
    Fixture f;
    for (OptionsTab tab : {OptionsTab::Display, OptionsTab::Language, OptionsTab::Keys,
                           OptionsTab::Fixes, OptionsTab::Gameplay}) {
        SCOPED_TRACE(static_cast<int>(tab));
        const App app = options_app(f, 12, 9, tab);
        // The window's nodes follow its shade, the root drawn first.
        std::size_t first = app.ui.nodes.size();
        // There is no break, so the last panel with the shade's fill counts. If none is found,
        // first stays at the node count and the assertion below fails instead of the size loop
        // passing over nothing.
        for (std::size_t i = 0; i < app.ui.nodes.size(); ++i)
            if (const auto* p = std::get_if<ui::Panel>(&app.ui.nodes[i].widget);
                p && p->fill.kind == ui::PanelFillKind::Solid && p->fill.color == 0xaa000000)
                first = i + 1;
        ASSERT_LT(first, app.ui.nodes.size());
        for (std::size_t i = first; i < app.ui.nodes.size(); ++i) {
            const ui::UiNode& n = app.ui.nodes[i];
            // At 12 x 9 there is less room than the margins and rows ask for, so sizes got by
            // subtraction could reach zero or below without a lower bound.
            EXPECT_GE(n.placement.w, 1.0f);
            EXPECT_GE(n.placement.h, 1.0f);
        }
    }
}

}  // namespace
}  // namespace kelbo::game
