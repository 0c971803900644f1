// The front end's screens as widget trees: the frame, the menu columns and
// their geometry, the language bar, the saved-game lists, the high scores,
// the pending message, and switching screens with their lists.

#include <gtest/gtest.h>

#include <variant>

#include "app_fixture.hpp"
#include "dispatch/input_fixture.hpp"
#include "game/state/hiscores/hiscores_screen.hpp"
#include "game/state/menus/language_bar.hpp"
#include "game/state/menus/menu_columns.hpp"

namespace kelbo::game {
namespace {

// Gathers the widgets of one type in node order, so a test can rely on the first match being built
// first. The pointers lead into the tree and are void after a rebuild.
template <typename W>
std::vector<std::pair<ui::NodeIndex, const W*>> fe_widgets(const ui::UiTree& tree) {
    std::vector<std::pair<ui::NodeIndex, const W*>> out;
    for (ui::NodeIndex i = 0; i < tree.nodes.size(); ++i)
        if (const auto* w = std::get_if<W>(&tree.nodes[i].widget)) out.emplace_back(i, w);
    return out;
}

// Returns the first widget of type W with this id, or null. Null also comes back when the id
// belongs to another widget type, so tests use it to show that a button is gone.
template <typename W>
const W* fe_with_id(const ui::UiTree& tree, std::uint32_t id) {
    for (const auto& [node, w] : fe_widgets<W>(tree))
        if (w->id == id) return w;
    return nullptr;
}

// Looks through all widget types and gives the index, which is what placements and rectangles are
// looked up by. fe_with_id gives the widget itself.
std::optional<ui::NodeIndex> fe_node_with_id(const ui::UiTree& tree, std::uint32_t id) {
    for (ui::NodeIndex i = 0; i < tree.nodes.size(); ++i) {
        const bool match = std::visit(
            [&](const auto& w) {
                // Some widget types have no id member. The check at compile time lets the visitor
                // build for them too, and they count as no match.
                if constexpr (requires { w.id; }) return w.id == id;
                return false;
            },
            tree.nodes[i].widget);
        if (match) return i;
    }
    return std::nullopt;
}

// The size is set before the screen opens, so the first tree is already laid out for it. The
// fixture must outlive the app's use of its folder.
App fe_app(const Fixture& f, std::uint32_t w = 1280, std::uint32_t h = 720) {
    App app = f.app();
    app.on_resize(w, h);
    app.open_front_end_screen(MENU_MAIN);
    return app;
}

TEST(FrontEndScale, WindowSizesGiveTheScaleAndMenuTop) {
    // The last argument is the UI scale in percent. A height of 720 at 100 gives the factor 1.2
    // that the later geometry checks build on.
    const FrontEndScale a = front_end_scale(1280, 720, 100);
    EXPECT_FLOAT_EQ(a.w, 1280);
    EXPECT_FLOAT_EQ(a.h, 720);
    EXPECT_FLOAT_EQ(a.s, 1.2f);
    EXPECT_FLOAT_EQ(a.t, 341.25f);
    // Heights of 300 and 1500 land on the two limits, 0.85 and 1.8, so very low or very tall
    // windows do not shrink or grow the menu further.
    EXPECT_FLOAT_EQ(front_end_scale(1280, 300, 100).s, 0.85f);
    EXPECT_FLOAT_EQ(front_end_scale(1280, 1500, 100).s, 1.8f);
    // At 200 percent the window counts as half as wide: 2560 / 2 = 1280 units.
    EXPECT_FLOAT_EQ(front_end_scale(2560, 1440, 200).w, 1280);

    const FrontEndScale small = front_end_scale(1024, 400, 100);
    EXPECT_FLOAT_EQ(small.s, 0.85f);
    EXPECT_FLOAT_EQ(small.t, 275);
    const MenuPanelGeometry g = menu_panel_geometry(small.w, small.h, small.s, small.t);
    // The sideways measures follow the factor: 16 * 0.85 = 13.6 for the left edge, 190 * 0.85 =
    // 161.5 for the width and, below, 8 * 0.85 = 6.8 for the gap.
    EXPECT_FLOAT_EQ(g.left, 13.6f);
    EXPECT_FLOAT_EQ(g.top, 184);
    EXPECT_FLOAT_EQ(g.width, 161.5f);
    EXPECT_FLOAT_EQ(g.row_height, 26);
    EXPECT_FLOAT_EQ(g.gap, 6.8f);
}

TEST(FrontEndFrame, BackgroundRootPanelHintLineOptionsAndTheExactHelpList) {
    Fixture f;
    App app = fe_app(f);
    const ui::UiTree& t = app.ui;
    // Both roots are indexed below. Stopping here avoids reading past the end of the list.
    ASSERT_GE(t.roots.size(), 2u);
    const auto* bg = std::get_if<ui::Panel>(&t.node(t.roots[0]).widget);
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->fill.kind, ui::PanelFillKind::Solid);
    EXPECT_EQ(bg->fill.color, 0xff141a16u);
    EXPECT_EQ(t.node(t.roots[1]).placement.anchor, ui::Anchor::Fill);

    ASSERT_TRUE(app.drawn.front_end.hint_line);
    EXPECT_EQ(t.node(*app.drawn.front_end.hint_line).placement.anchor, ui::Anchor::BottomLeft);
    // 497 is the id of the Options button, which is anchored on its own at the top right and is
    // not a row of the menu column.
    const auto options = fe_node_with_id(t, 497);
    ASSERT_TRUE(options);
    const ui::Placement& p = t.node(*options).placement;
    EXPECT_EQ(p.anchor, ui::Anchor::TopRight);
    EXPECT_FLOAT_EQ(p.w, 156);  // 130 x 1.2

    std::vector<std::string> hints;
    for (const auto& [node, text] : app.drawn.front_end.hints)
        hints.push_back(text);
    // The whole list is compared in order, so a hint that is added, lost or moved fails the test
    // as well as one that is reworded.
    EXPECT_EQ(hints, (std::vector<std::string>{
                         "Display, audio, language, keys and gameplay settings.",
                         "Play a single player game.",
                         "Play a game with multiple human players",
                         "Create or edit a map.",
                         "View the high scores list.",
                         "View the list of people who created this game.",
                         "Quit the game and return to windows.",
                     }));

    // With background artwork the first root is that picture, covering.
    app.front_end_backdrop = 5;
    // The picture is only taken up when the tree is built, so changing the field alone would leave
    // the solid panel in place.
    app.rebuild_ui();
    const auto* image = std::get_if<ui::Image>(&app.ui.node(app.ui.roots[0]).widget);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->image, 5u);
    EXPECT_EQ(image->fit.kind, ui::ImageFitKind::CoverBottom);
    // The high scores and the credits show their own artwork there.
    app.artwork.images.hiscore = 6;
    app.artwork.images.credits = 7;
    // The general backdrop is still set to 5, so these two screens show that their own picture
    // goes before it.
    for (const auto& [screen, id] : {std::pair{MenuScreen{7}, 6u}, std::pair{MENU_CREDITS, 7u}}) {
        app.open_front_end_screen(screen);
        EXPECT_EQ(std::get<ui::Image>(app.ui.node(app.ui.roots[0]).widget).image, id);
    }
}

TEST(FrontEndFrame, TheHintLineShowsTheHoveredWidgetsHint) {
    Fixture f;
    App app = fe_app(f);
    // The rectangle is copied, because moving the cursor may change the tree it came from.
    const ui::UiRect r = app.ui.rects[*fe_node_with_id(app.ui, 403)];
    app.on_cursor_moved(r.x + r.w / 2, r.y + r.h / 2);
    const auto* line = std::get_if<ui::Label>(&app.ui.node(*app.drawn.front_end.hint_line).widget);
    ASSERT_NE(line, nullptr);
    // The test asks for no rebuild here: moving the cursor alone has to bring the line up to date.
    EXPECT_EQ(line->text, "View the high scores list.");
    // This point in the corner lies on no widget with a hint, so the line must be emptied and not
    // keep its last text.
    app.on_cursor_moved(2, 2);
    EXPECT_EQ(std::get<ui::Label>(app.ui.node(*app.drawn.front_end.hint_line).widget).text, "");
}

TEST(MainMenu, LabelsFromTheClassicTableAndTheHighlightedRowByScreen) {
    Fixture f;
    App app = fe_app(f);
    ASSERT_TRUE(app.lang.merged);
    // An empty entry in a loaded table is a valid text and is shown as it is. The built-in English
    // words appear only when there is no table at all, as the reset below shows.
    app.lang.merged->texts[1674] = "";
    app.rebuild_ui();
    EXPECT_EQ(fe_with_id<ui::ToggleButton>(app.ui, 400)->text, "");
    app.lang.merged.reset();
    app.rebuild_ui();
    EXPECT_EQ(fe_with_id<ui::ToggleButton>(app.ui, 400)->text, "Single Player");
    EXPECT_EQ(fe_with_id<ui::ToggleButton>(app.ui, 3)->text, "Quit");

    // One menu screen, the main row that must be lit on it, and the ids of the buttons that open
    // beside it.
    struct Case {
        MenuScreen screen;
        std::optional<std::uint32_t> selected;
        std::vector<std::uint32_t> beside;
    };
    // Screen 9 lights a row without checking a second column, and screen 0 lights none.
    const std::vector<Case> cases = {
        {0, std::nullopt, {}},
        {1, 400, {410, 411, 412, 413}},
        {2, 402, {414, 415}},
        {9, 401, {}},
    };
    for (const Case& c : cases) {
        app.open_front_end_screen(c.screen);
        for (const std::uint32_t id : {400u, 401u, 402u, 403u, 404u, 3u}) {
            const auto* row = fe_with_id<ui::ToggleButton>(app.ui, id);
            ASSERT_NE(row, nullptr) << int{c.screen};
            // Comparing an empty optional with an id gives false, so on the main screen every row
            // is expected to be off without a special case.
            EXPECT_EQ(row->selected, c.selected == id) << int{c.screen} << " " << id;
        }
        for (const std::uint32_t id : c.beside) {
            const auto* button = fe_with_id<ui::Button>(app.ui, id);
            ASSERT_NE(button, nullptr) << id;
            EXPECT_TRUE(button->enabled);
        }
    }
    // Row 1 of the second column sits one row and gap below the first.
    app.open_front_end_screen(2);
    const FrontEndScale s = front_end_scale(1280, 720, 100);
    const MenuPanelGeometry g = menu_panel_geometry(s.w, s.h, s.s, s.t);
    const ui::Placement p = app.ui.node(*fe_node_with_id(app.ui, 415)).placement;
    // The second column starts 14 scaled units right of the first: 14 * 1.2 = 16.8 past its right
    // edge.
    EXPECT_FLOAT_EQ(p.x, g.left + g.width + 14 * s.s);
    EXPECT_FLOAT_EQ(p.y, g.top + g.row_height + g.gap);
}

TEST(LanguageBar, OneRowBesideTheLabelOrTwoRowsUnderIt) {
    // The arguments are the window width, the number of languages, and the widths of the label and
    // of the widest name, both in ems. Seven narrow characters at 0.72 make 5.04 ems.
    const LanguageBarLayout wide = language_bar_layout(1280, 6, 5.76f, 7 * 0.72f);
    EXPECT_FALSE(wide.two_rows);
    EXPECT_NEAR(wide.label_width, 5.76f * ui::text_style(6).size + 16, 1e-3);
    // What the label and a margin of 16 leave is shared by the six buttons, and each gives up 8
    // units of its share as a gap.
    EXPECT_NEAR(wide.button_width, (1280 - wide.label_width - 16) / 6 - 8, 1e-3);
    // In a very wide window the share would be larger than this, so 190 is the upper limit for a
    // button.
    EXPECT_FLOAT_EQ(language_bar_layout(2000, 6, 5.76f, 5).button_width, 190);
    const LanguageBarLayout small = language_bar_layout(400, 6, 5.76f, 1);
    EXPECT_FALSE(small.two_rows);
    // Names of one em would fit in less, but 60 is the smallest width used in the single row.
    EXPECT_FLOAT_EQ(small.button_width, 60);
    const LanguageBarLayout narrow = language_bar_layout(400, 5, 5.76f, 6);
    // Five names of six ems do not fit in one row of 400 units. They are split over two, with
    // three in the fuller row.
    EXPECT_TRUE(narrow.two_rows);
    EXPECT_EQ(narrow.per_row, 3u);
    EXPECT_FLOAT_EQ(narrow.button_width, 120);  // (400 - 16) / 3 - 8
    EXPECT_FLOAT_EQ(narrow.font_size, std::min(17.0f, ui::text_style(2).size));
    // Names too wide for 8 units still get 8.
    EXPECT_FLOAT_EQ(language_bar_layout(400, 5, 5.76f, 20).font_size, 8);
    // The width is counted by character and not by byte: two narrow letters at 0.72 and one wide
    // character of three UTF-8 bytes at 1.05 make 2.49.
    EXPECT_FLOAT_EQ(text_em_width("ab\xE4\xB8\xAD"), 0.72f * 2 + 1.05f);
}

TEST(LanguageBar, TheCurrentLanguageIsShownDisabled) {
    Fixture f;
    // The first width gives the single row and the second gives two, so the buttons are checked in
    // both layouts.
    for (const std::uint32_t width : {1280u, 400u}) {
        App app = fe_app(f, width, 720);
        const auto languages = language_list(app.lang);
        ASSERT_GE(languages.size(), 2u);
        std::size_t enabled = 0;
        for (std::size_t i = 0; i < languages.size(); ++i) {
            // Button ids start at 200 and follow the order of language_list, so the index alone
            // connects a button with its language.
            const auto* b = fe_with_id<ui::Button>(app.ui, static_cast<std::uint32_t>(200 + i));
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->text, languages[i].second);
            EXPECT_EQ(b->enabled, languages[i].first != app.lang.locale);
            enabled += b->enabled;
        }
        // Exactly one button is off. This also fails if the current locale is missing from the
        // list, when all of them would be on.
        EXPECT_EQ(enabled, languages.size() - 1);
        // The rows: panels anchored at the bottom that stack their buttons.
        std::vector<float> row_y;
        // The rows carry no id, so they are told from other panels by the way they stack their
        // children.
        for (const auto& [node, panel] : fe_widgets<ui::Panel>(app.ui))
            if (app.ui.node(node).layout == ui::ChildLayout::StackStart)
                row_y.push_back(app.ui.node(node).placement.y);
        // A single row sits at 40. With two, the first is at 82 and the second at 40, in the order
        // they are built.
        const std::vector<float> want =
            width == 1280 ? std::vector<float>{40} : std::vector<float>{82, 40};
        EXPECT_EQ(row_y, want);
    }
}

// A language chosen on the bar is kept as the Options window keeps it: in
// the settings, with a save of them queued.
TEST(LanguageBar, AChoiceIsSavedWithTheSettings) {
    Fixture f;
    App app = fe_app(f);
    const auto languages = language_list(app.lang);
    ASSERT_GE(languages.size(), 2u);
    // Id 201 is index 1 in the list, which is why at least two languages are required above.
    app.dispatch_ui_events({{ui::UiEventKind::Activated, 201, 0}});
    EXPECT_EQ(app.lang.locale, languages[1].first);
    EXPECT_EQ(app.config.language, languages[1].first);
    std::size_t saves = 0;
    // Other requests may be queued as well, so only the saves are counted. One choice must queue
    // one save, with the new language already in it.
    for (const ShellRequest& r : app.shell_requests)
        if (const auto* save = std::get_if<SaveConfigRequest>(&r)) {
            ++saves;
            EXPECT_EQ(save->config.language, languages[1].first);
        }
    EXPECT_EQ(saves, 1u);
    // The bar is drawn again in the new language, its button now the one off.
    const auto* chosen = fe_with_id<ui::Button>(app.ui, 201);
    ASSERT_NE(chosen, nullptr);
    EXPECT_FALSE(chosen->enabled);
}

TEST(LanguageBar, ButtonsPastTheThirtySecondAreDisabled) {
    Fixture f;
    // The window is made very wide for the 40 extra languages; the limit checked here goes by
    // position and not by room.
    App app = fe_app(f, 4000, 720);
    // The real entries are removed so that the position of each button depends only on the made-up
    // ones below.
    app.lang.catalog.entries.clear();
    for (int i = 0; i < 40; ++i) {
        formats::Translation t;
        t.locale = "x" + std::to_string(i);
        t.language = "L" + std::to_string(i);
        app.lang.catalog.entries.push_back(t);
    }
    app.rebuild_ui();
    // Id 231 is index 31, the thirty-second button and the last one that can be used.
    EXPECT_TRUE(fe_with_id<ui::Button>(app.ui, 231)->enabled);
    // The ids run to 240, one more than 40 entries starting at 200 would reach, so the list holds
    // a language besides those in the catalog.
    for (std::uint32_t id = 232; id <= 240; ++id) {
        const auto* b = fe_with_id<ui::Button>(app.ui, id);
        ASSERT_NE(b, nullptr) << id;
        EXPECT_FALSE(b->enabled) << id;
    }
}

TEST(VersionLine, NamesTheVersionTheScaleAndTheGameFolder) {
    Fixture f;
    App app = fe_app(f);
    // Without this flag the test would pass when no label matched, as the checks inside the loop
    // would never run.
    bool found = false;
    for (const auto& [node, label] : fe_widgets<ui::Label>(app.ui))
        if (label->text.starts_with("kelbo 0.4.1 (")) {
            found = true;
            EXPECT_NE(label->text.find("|   UI scale 100%  (Ctrl +/- to change)   |   "),
                      std::string::npos);
            // The folder is a temporary one, so its path is taken from the fixture and not written
            // out.
            EXPECT_TRUE(label->text.ends_with((f.dir / "kb3").string()));
            EXPECT_EQ(app.ui.node(node).placement.anchor, ui::Anchor::BottomRight);
        }
    EXPECT_TRUE(found);
}

TEST(SavedGameScreens, TitledListsOfOwnAndClassicSavesThatStartTheChosenGame) {
    Fixture f;
    // One save lies in the game's own folder and one in the classic install, and both have to
    // appear in the same list.
    f.file("saves/Spring.GAM", test::game_image());
    f.file("kb3/games/Winter.GAM", test::game_image());
    App app = fe_app(f);
    // Both screens offer the same files and differ here only in their title.
    for (const MenuScreen screen : {MenuScreen{5}, MenuScreen{6}}) {
        app.open_front_end_screen(screen);
        ASSERT_TRUE(app.drawn.front_end.save_list);
        EXPECT_EQ(app.ui.focused, app.drawn.front_end.save_list);
        const auto& list = std::get<ui::List>(app.ui.node(*app.drawn.front_end.save_list).widget);
        // Only a save from the own folder is marked "(saved)", so two files of the same name could
        // still be told apart.
        EXPECT_EQ(list.items, (std::vector<std::string>{"Spring  (saved)", "Winter"}));
        // The list opens on its newest save, whose details stand under it.
        EXPECT_EQ(list.selection, std::optional<std::size_t>{0});
        // Empty labels are left out because the hint line is one while nothing is hovered, and it
        // would shift the positions checked below.
        std::vector<std::string> labels;
        for (const auto& [node, label] : fe_widgets<ui::Label>(app.ui))
            if (!label->text.empty()) labels.push_back(label->text);
        ASSERT_GE(labels.size(), 2u);
        EXPECT_EQ(labels[0], screen == 5 ? "Load Scenario" : "Load Campaign");
        EXPECT_TRUE(labels[1].starts_with("Scenario: ")) << labels[1];
        EXPECT_EQ(fe_with_id<ui::Button>(app.ui, 11)->text, "OK");
        EXPECT_EQ(fe_with_id<ui::Button>(app.ui, 12)->shortcut, std::uint32_t{'c'});
    }
    // The selection is cleared in the widget itself, since the screen opens with row 0 chosen and
    // OK would otherwise start that game.
    std::get<ui::List>(app.ui.node(*app.drawn.front_end.save_list).widget).selection.reset();
    app.dispatch_ui_events({click(11)});  // nothing chosen: nothing starts
    EXPECT_FALSE(app.game());
    std::get<ui::List>(app.ui.node(*app.drawn.front_end.save_list).widget).selection = 1;
    app.dispatch_ui_events({click(11)});
    ASSERT_TRUE(app.game());
    // Row 1 is the classic save, so this also shows that the row is matched to the right file
    // across the two folders.
    EXPECT_EQ(app.game()->scenario_name, "Winter");
}

TEST(HighScores, ColumnsCellsAndTheHighlightedEntry) {
    const Lang lang;
    // The step from four to six columns is at exactly 720, and the width just below it must still
    // give the short table.
    EXPECT_EQ(hiscore_columns(719.9f, lang).size(), 4u);
    EXPECT_EQ(hiscore_columns(720, lang).size(), 6u);
    EXPECT_EQ(hiscore_columns(720, lang)[5].align, ui::TextAlign::Right);
    // Medal values 0 and 1 share a name, so an entry with no medal value set is still shown as
    // Bronze.
    for (const std::uint8_t medal : {0, 1})
        EXPECT_EQ(hiscore_cells({"Co", "Sc", 1, 1905, medal, 3}, 0, false, lang)[2], "Bronze");
    // The position counts from zero, so 9 is shown as 10. The wide form adds the month and year,
    // with the month padded to two digits, and the amount with its sign before the dollar.
    EXPECT_EQ(hiscore_cells({"Co", "Sc", -1234, 1905, 3, 3}, 9, true, lang),
              (std::vector<std::string>{"10", "Co", "Sc", "Gold", "03/1905", "-$1,234"}));

    Fixture f;
    App app = fe_app(f);
    // The file is put into the fixture's folder before the screen opens, because opening it is
    // what fills the table.
    app.hiscores.file = f.dir / "hiscore.dat";
    ASSERT_TRUE(save_hiscores(*app.hiscores.file, {{"Alpha", "Plains", 900, 1900, 3, 1},
                                                   {"Beta", "Hills", 500, 1901, 2, 2},
                                                   {"Gamma", "Coast", 100, 1902, 1, 3}}));
    // The second value is the position of the entry just reached, counted from zero: 1 means Beta.
    app.hiscores.placed = std::pair{true, std::uint64_t{1}};
    app.open_front_end_screen(7);
    ASSERT_EQ(app.hiscores.table.size(), 3u);
    // Keyed by the label text, so the entries above use different words; equal texts would
    // overwrite each other's colour.
    std::map<std::string, std::uint32_t> colours;
    for (const auto& [node, label] : fe_widgets<ui::Label>(app.ui))
        colours[label->text] = label->color;
    EXPECT_EQ(colours.at("Alpha"), 0xffd0e9f2u);
    EXPECT_EQ(colours.at("Beta"), 0xff8ae09au);
    // The highlight covers the row and not just the first cell, so the scenario name has the same
    // colour as the company.
    EXPECT_EQ(colours.at("Hills"), 0xff8ae09au);
    EXPECT_EQ(colours.at("Gamma"), 0xffd0e9f2u);
    EXPECT_EQ(colours.at("High Scores"), 0xff6ac2e6u);
    EXPECT_FALSE(colours.contains("No scores yet. Win a scenario to enter the table."));

    // This file is never written. A missing table counts as an empty one and gives the note
    // instead of an error.
    app.hiscores.file = f.dir / "none.dat";
    app.open_front_end_screen(7);
    bool empty_note = false;
    for (const auto& [node, label] : fe_widgets<ui::Label>(app.ui))
        empty_note |= label->text == "No scores yet. Win a scenario to enter the table.";
    EXPECT_TRUE(empty_note);
}

TEST(PendingMessage, ABoxWithOkOverEveryScreenThatOkOrEscapeDismisses) {
    Fixture f;
    App app = fe_app(f);
    for (const MenuScreen screen : {MenuScreen{0}, MenuScreen{7}, MenuScreen{8}}) {
        app.open_front_end_screen(screen);
        // The message is part of the front end's state, and the box appears with the next build of
        // the tree.
        app.front_end()->pending_message = "This scenario is not open yet.";
        app.rebuild_ui();
        const auto* ok = fe_with_id<ui::Button>(app.ui, 496);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->shortcut, std::uint32_t{'o'});
        bool text = false;
        for (const auto& [node, box] : fe_widgets<ui::TextBox>(app.ui))
            text |= box->lines == std::vector<std::string>{"This scenario is not open yet."};
        EXPECT_TRUE(text);
        // One screen is left with the back call and the others with the OK button, so both ways of
        // closing the box are covered.
        if (screen == 7) {
            app.front_end_back();
        } else {
            app.dispatch_ui_events({click(496)});
        }
        EXPECT_FALSE(app.front_end()->pending_message);
        EXPECT_EQ(fe_with_id<ui::Button>(app.ui, 496), nullptr);
        // Going back while a message is open closes only the message. The screen under it must
        // stay, although the same call would otherwise leave it.
        EXPECT_EQ(app.front_end()->menu_screen, screen);
    }
}

TEST(OpenFrontEndScreen, ListsAreReadAgainSelectionsHeldAndPreviewsKept) {
    Fixture f;
    App app = fe_app(f);
    app.open_front_end_screen(3);
    // No map files exist yet, so there is nothing to select or preview, and the selection rests at
    // 0.
    EXPECT_TRUE(app.front_end()->rows.empty());
    EXPECT_EQ(app.front_end()->selected_map, 0u);
    EXPECT_FALSE(app.front_end()->preview);

    // The name that starts with "#" is kept out of the list on screen 3 and is the only one listed
    // on screen 4.
    for (const char* name : {"A.map", "B.MP2", "#01.map"})
        f.file(std::string("kb3/maps/") + name, test::game_image());
    // Index 7 lies past the end of the two rows that will be found, so opening the screen has to
    // bring it back to the last one, 1.
    app.front_end()->selected_map = 7;
    app.front_end()->settings.computer_players = 3;
    app.open_front_end_screen(3);
    const FrontEndState& fe = *app.front_end();
    ASSERT_EQ(fe.rows.size(), 2u);
    EXPECT_EQ(fe.selected_map, 1u);
    ASSERT_TRUE(fe.preview);
    // The preview must belong to the corrected selection and not to the index that was asked for.
    EXPECT_EQ(fe.preview->summary.name, fe.rows[1].name);
    // The name comes from the contents of the file, as neither file is called that.
    EXPECT_EQ(fe.rows[1].name, "Synthetic Valley");

    app.open_front_end_screen(1);
    // Screen 1 needs no map list, so the rows are dropped, while the preview and the settings stay
    // for the way back.
    EXPECT_TRUE(app.front_end()->rows.empty());
    EXPECT_TRUE(app.front_end()->preview);
    EXPECT_EQ(app.front_end()->settings.computer_players, 3u);

    app.open_front_end_screen(4);
    ASSERT_EQ(app.front_end()->rows.size(), 1u);
    EXPECT_EQ(app.front_end()->rows[0].path.filename(), "#01.map");

    // From a running game: the game goes and every choice is back at its default.
    ASSERT_TRUE(app.start_game(f.dir / "kb3/maps/A.map"));
    app.open_front_end_screen(1);
    // Opening a menu screen ends the running game, so the front end has to exist again before its
    // state is read below.
    EXPECT_FALSE(app.game());
    ASSERT_TRUE(app.front_end());
    // The whole structure is compared, so the three computer players set earlier must be gone,
    // along with any other choice.
    EXPECT_EQ(app.front_end()->settings, NewGameSettings{});
    EXPECT_FALSE(app.front_end()->preview);
    EXPECT_EQ(app.front_end()->menu_screen, 1);
}

}  // namespace
}  // namespace kelbo::game
