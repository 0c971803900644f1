// The table of widget-id ranges: no two ranges share an id, every id that
// any screen the screenshot mode opens draws has an owner, and the screens
// that name their ids own them under their own handler.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/dispatch/screen_table.hpp"
#include "game/options/options_actions.hpp"
#include "game/startup/screen_pages.hpp"
#include "game/state/build_dialogs/train_window_ids.hpp"
#include "game/state/build_ui/tool_by_name.hpp"
#include "game/state/dialogs/consist_editor.hpp"
#include "game/state/dialogs/open_by_name.hpp"
#include "game/state/editor/editor_ui_names.hpp"
#include "game/state/info_ui/info_navigation.hpp"
#include "game/state/info_ui/overlay_by_name.hpp"
#include "game/state/menus/language_bar_ids.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/overview/overview_ids.hpp"
#include "game/state/saves_ui/saves_ui.hpp"
#include "play/player.hpp"
#include "state/editor/editor_screen_fixture.hpp"

namespace kelbo::game {
namespace {

// Comparing neighbours is enough because the table must be sorted by id: when each range has first
// <= last and ends below the start of the next, no two ranges can meet anywhere. Gaps between
// ranges and ranges of a single id are fine. A new range has to be inserted at its place in id
// order, not appended.
TEST(ScreenTable, NoTwoRangesShareAnId) {
    const auto ranges = screen_ranges();
    ASSERT_FALSE(ranges.empty());
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        EXPECT_LE(ranges[i].first, ranges[i].last) << ranges[i].screen;
        if (i > 0) {
            EXPECT_LT(ranges[i - 1].last, ranges[i].first)
                << ranges[i - 1].screen << " overlaps " << ranges[i].screen;
        }
    }
}

// The owner is compared by address, so the lookup has to return a pointer into the same table that
// screen_ranges() walks; a copy with equal fields would fail.
TEST(ScreenTable, AnIdFindsTheOneRangeThatHoldsIt) {
    for (const ScreenRange& range : screen_ranges()) {
        for (const std::uint32_t id : {range.first, range.last, (range.first + range.last) / 2}) {
            const ScreenRange* owner = screen_range_of(id);
            ASSERT_NE(owner, nullptr) << id;
            EXPECT_EQ(owner, &range) << id;
        }
        EXPECT_NE(screen_range_of(range.first - 1), &range) << range.screen;
        EXPECT_NE(screen_range_of(range.last + 1), &range) << range.screen;
    }
    // collect() treats id 0 like a missing id, so no range may claim it.
    EXPECT_EQ(screen_range_of(0), nullptr);
    EXPECT_EQ(screen_range_of(1'000'000), nullptr);
}

// The screens converted to named ids own their ids with a handler of their
// own; the key router reaches the lobby's and the browser's through names.
TEST(ScreenTable, TheNamedScreensOwnTheirIdsWithTheirOwnHandler) {
    struct Case {
        std::uint32_t id;
        std::string_view screen;
    };
    // Ids written as first + count - 1 are the last rows of a block, so a range that stops one id
    // short of its block fails here.
    for (const Case& c :
         {Case{TRAIN_GO_TO_STOP_ID, "train window"}, Case{TRAIN_CAR_LIST_ID, "train window"},
          Case{CONSIST_SLOT_ID, "car list"}, Case{CONSIST_TEMPLATES_ID, "car list"},
          Case{SAVES_ACCEPT_ID, "Save/Load browser"},
          Case{MP_PROFILE_OK_ID, "multiplayer menu and lobby"},
          Case{MP_KICK_FIRST + MP_KICK_ROWS - 1, "multiplayer menu and lobby"},
          Case{OVERVIEW_LAYER_ID, "overview legends"},
          Case{LANGUAGE_BUTTON_LAST_ID, "front-end language bar"},
          Case{OVERVIEW_COMPANY_ID + OVERVIEW_COMPANY_COUNT - 1, "overview legends"}}) {
        const ScreenRange* owner = screen_range_of(c.id);
        ASSERT_NE(owner, nullptr) << c.id;
        EXPECT_EQ(owner->screen, c.screen) << c.id;
        EXPECT_NE(owner->handle, nullptr) << c.id;
    }
}

// The page names with their placeholders filled in as the document gives
// them (TAB 0..2, N 0..7).
std::vector<std::string> filled_dialog_pages() {
    std::vector<std::string> pages;
    // Placeholders are matched as whole names, so "reports-TAB" does not catch "reports-TAB-N".
    // The first gives three pages, the second a single sample page and "tool-N" eight; any other
    // name passes through unchanged.
    for (const std::string_view page : DIALOG_PAGES) {
        if (page == "reports-TAB") {
            for (const char* tab : {"reports-0", "reports-1", "reports-2"})
                pages.emplace_back(tab);
        } else if (page == "reports-TAB-N") {
            pages.emplace_back("reports-0-3");
        } else if (page == "tool-N") {
            for (int n = 0; n < 8; ++n)
                pages.push_back("tool-" + std::to_string(n));
        } else {
            pages.emplace_back(page);
        }
    }
    return pages;
}

struct Drawn {
    std::string page;
    std::uint32_t id;
};

// Brings the program and its widget tree up to date with what was just opened, then notes the id
// of each visible widget. Widgets with no id or id 0 are left out, and an id drawn on several
// pages is noted again for each.
void collect(App& app, const std::string& page, std::vector<Drawn>& out) {
    app.update(0);
    app.rebuild_ui();
    for (const auto& [root, node] : app.ui.visible_nodes())
        if (const auto id = play::widget_id(app.ui.node(node).widget); id && *id != 0)
            out.push_back({page, *id});
}

// No game is started here, so the front end's screens can be walked. The lookup handed to
// App::create finds nothing for any name and the window size is fixed, so neither varies between
// runs.
App front_end_app() {
    LaunchSettings l;
    l.game_dir = editor_screen_install();
    l.window_width = 1024;
    l.window_height = 768;
    App app =
        App::create(std::move(l), [](std::string_view) { return std::optional<std::string>(); });
    app.artwork = editor_screen_art();
    return app;
}

App game_app() {
    App app = front_end_app();
    EXPECT_TRUE(app.start_game(editor_screen_install() / "games" / "Example save game.GAM",
                               GameStart{GameStart::LoadSaved{}}));
    return app;
}

// Each page on the same program, put back to its bare screen after each
// (`reset`), so that the walk stays quick; `open` false means the page was
// not drawn and fails the test too.
void draw_each(std::string_view screen, const std::vector<std::string>& pages, App& app,
               const std::function<bool(App&, const std::string&)>& open,
               const std::function<void(App&)>& reset, std::vector<Drawn>& out) {
    // The order matters: the widgets are collected while the page is open, and reset() runs after
    // that so the next page starts from the bare screen. A page that fails to open is still
    // collected and reset, and the walk goes on, so one run names each page that fails.
    for (const std::string& page : pages) {
        EXPECT_TRUE(open(app, page)) << screen << " " << page;
        collect(app, std::string(screen) + " " + page, out);
        reset(app);
    }
}

App game_app();

// Every dialog, panel, browser and window closed over the running game; the
// dialogs are dropped rather than answered, since answering a game-over page
// ends the game.
void back_to_the_map(App& app) {
    if (GameSession* g = app.game()) g->dialogs.clear();
    // A page that ended the game leaves no session, so the whole App is replaced by a freshly
    // loaded one before the closing calls below. Pointers into the old game do not survive this.
    if (!app.game()) app = game_app();
    close_info_panel(app);
    close_saves_browser(app);
    if (app.overlay == OverlayWindow::Options) close_options(app);
    app.overview.on = false;
}

// The front end's own reset: back_to_the_map would load a game here, because it finds none
// running.
void close_options_window(App& app) {
    if (app.overlay == OverlayWindow::Options) close_options(app);
}

void close_editor_window(App& app) {
    if (GameSession* g = app.game(); g && g->editor) g->editor->modal.reset();
}

void nothing(App&) {}

template <typename Names>
std::vector<std::string> names_of(const Names& names) {
    return {names.begin(), names.end()};
}

// The front end, the running game and the editor add to one list, and the ids are checked after
// the last walk, so a single run reports every id without an owner together with its page.
TEST(ScreenTable, EveryIdDrawnOnAnyScreenHasAnOwner) {
    std::vector<Drawn> drawn;
    std::vector<std::string> menu_pages;
    // Page names with '@' or ':' in them are left out, so the walk opens the plain ones.
    for (const std::string_view page : menu_page_names())
        if (page.find('@') == std::string_view::npos && page.find(':') == std::string_view::npos)
            menu_pages.emplace_back(page);
    App front = front_end_app();
    draw_each(
        "menu", menu_pages, front,
        [](App& app, const std::string& page) { return app.open_menu_page(page); }, nothing, drawn);
    draw_each("options", names_of(OPTIONS_TABS), front, open_options_tab, close_options_window,
              drawn);

    App game = game_app();
    collect(game, "game", drawn);
    draw_each(
        "dialog", filled_dialog_pages(), game,
        [](App& app, const std::string& page) {
            return open_dialog_by_name(app, page).has_value();
        },
        back_to_the_map, drawn);
    draw_each("options in game", names_of(OPTIONS_TABS), game, open_options_tab, back_to_the_map,
              drawn);
    draw_each("saves", names_of(SAVES_PAGES), game, open_saves_browser_by_name, back_to_the_map,
              drawn);
    draw_each("info", names_of(INFO_SCREENS), game, open_info_panel_named, back_to_the_map, drawn);
    draw_each(
        "tool", names_of(GAME_TOOLS), game,
        [](App& app, const std::string& tool) {
            return select_tool_by_name(app, tool, std::nullopt, std::nullopt);
        },
        back_to_the_map, drawn);
    std::vector<std::string> layers;
    // IDS is a placeholder, so two ids are filled in; the other layer names are used as they are.
    for (const std::string_view layer : OVERVIEW_LAYERS)
        layers.emplace_back(layer == "resource:IDS" ? "resource:1,2" : layer);
    draw_each("overview", layers, game, set_map_overlay_by_name, back_to_the_map, drawn);

    App editor = install_editor();
    draw_each(
        "editor", names_of(EDITOR_TOOL_BY_NAME), editor,
        [](App& app, const std::string& tool) {
            return editor_select_tool_by_name(app, tool, 0, std::nullopt);
        },
        nothing, drawn);
    draw_each("editor dialog", {"new", "open", "save-as", "rules", "place", "territory"}, editor,
              editor_open_modal_by_name, close_editor_window, drawn);

    std::set<std::uint32_t> ids;
    for (const Drawn& d : drawn) {
        // The set counts distinct ids, while the owner check runs for each drawing, so an id
        // without a range is reported on each page that shows it.
        ids.insert(d.id);
        EXPECT_NE(screen_range_of(d.id), nullptr)
            << "widget " << d.id << " on " << d.page << " has no range in the screen table";
    }
    // The walk must reach the screens at all for the check to mean anything.
    EXPECT_GT(ids.size(), 300u);
}

}  // namespace
}  // namespace kelbo::game
