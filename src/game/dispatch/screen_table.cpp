#include "game/dispatch/screen_table.hpp"

#include <algorithm>
#include <array>

#include "game/app/app.hpp"
#include "game/dispatch/app_dispatch.hpp"
#include "game/options/options_actions.hpp"
#include "game/state/build_dialogs/train_actions.hpp"
#include "game/state/build_dialogs/train_window_ids.hpp"
#include "game/state/dialogs/consist_editor.hpp"
#include "game/state/dialogs/fin/finance_apply.hpp"
#include "game/state/dialogs/fin/finance_draw.hpp"
#include "game/state/dialogs/founding/founding.hpp"
#include "game/state/dialogs/notices/event_history.hpp"
#include "game/state/editor/editor_ui.hpp"
#include "game/state/editor/modals/editor_modals.hpp"
#include "game/state/info_ui/action_rows.hpp"
#include "game/state/info_ui/info_events.hpp"
#include "game/state/menus/language_bar_ids.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/overview/overview_ids.hpp"
#include "game/state/reports_ui/reports_draw.hpp"
#include "game/state/reports_ui/reports_ui.hpp"
#include "game/state/saves_ui/saves_ui.hpp"

namespace kelbo::game {
namespace {

// The screens over a running game take their ids where the shared steps
// used to reach them: with no front-end screen up, and not behind an
// editor dialog.
bool in_game_screen_up(App& app) {
    const GameSession* g = app.game();
    return g && !app.front_end() && !(g->editor && g->editor->modal);
}

template <void (*Handler)(App&, std::uint32_t)>
bool in_game(App& app, std::uint32_t id) {
    if (!in_game_screen_up(app)) return false;
    Handler(app, id);
    return true;
}

// The overview's selector takes its ids while it shows over a running game;
// the editor draws no overview.
bool overview_selector(App& app, std::uint32_t id) {
    const GameSession* g = app.game();
    return g && !g->editor && app.overview.on && overview_command(app, id);
}

// The editor's panel and menu take their ids while no editor dialog is open
// over them; its dialogs take theirs while the editor runs.
bool editor_panel(App& app, std::uint32_t id) {
    GameSession* g = app.game();
    return g && g->editor && !g->editor->modal && editor_command(app, *g, id);
}

bool editor_dialogs(App& app, std::uint32_t id) {
    const GameSession* g = app.game();
    return g && g->editor && editor_modal_command(app, id);
}

// The language bar shows on the front end alone. As the Options window's
// language tab does, the choice is saved with the settings and the screen
// rebuilt.
bool language_bar(App& app, std::uint32_t id) {
    if (!app.front_end()) return false;
    choose_language(app, id - LANGUAGE_BUTTON_FIRST_ID);
    return true;
}

bool options_window(App& app, std::uint32_t id) {
    return app.overlay == OverlayWindow::Options && options_command(app, id);
}

constexpr std::array SCREEN_RANGES{
    ScreenRange{3, 24, "front-end and main-window buttons"},
    ScreenRange{INFO_TAB_ID, INFO_FLEET_ID, "information panels"},
    ScreenRange{LANGUAGE_BUTTON_FIRST_ID, LANGUAGE_BUTTON_LAST_ID, "front-end language bar",
                language_bar},
    ScreenRange{300, 399, "main-window toolbar"},
    ScreenRange{400, 499, "front-end screens"},
    ScreenRange{FIN_CLOSE, 746, "in-game dialogs and the File menu"},
    ScreenRange{5000, 5099, "build panel options"},
    ScreenRange{5100, 5429, "construction and fleet dialogs"},
    ScreenRange{FIN_CONFIRM, FIN_SHORT_SELL, "finance dialogs", in_game<apply_finance_dialog>},
    ScreenRange{FINANCE_ACTION_ID, FINANCE_ACTION_ID + FINANCE_ACTION_COUNT - 1,
                "company finance actions"},
    ScreenRange{INFO_BUY_ID, INFO_SELL_ID + INFO_TRADE_ROWS - 1, "stock market trades"},
    ScreenRange{7000, 7299, "editor panel and menu", editor_panel},
    ScreenRange{7300, 7999, "editor dialogs", editor_dialogs},
    ScreenRange{8000, 8999, "Options window", options_window},
    ScreenRange{SAVES_BROWSER_FIRST_ID, SAVES_BROWSER_LAST_ID, "Save/Load browser",
                saves_browser_command},
    ScreenRange{INFO_COMPANY_TAB_ID, INFO_NAME_LOGO_ID, "information panels' tabs and views"},
    ScreenRange{LOGO_PREVIOUS_ID, COMPANY_INFO_OK_ID, "company name and logo",
                in_game<company_logo_action>},
    ScreenRange{TRAIN_WINDOW_FIRST_ID, TRAIN_WINDOW_LAST_ID, "train window",
                in_game<train_window_event>},
    ScreenRange{CONSIST_FIRST_ID, CONSIST_LAST_ID, "car list", in_game<train_window_event>},
    ScreenRange{OVERVIEW_FIRST_ID, OVERVIEW_LAST_ID, "overview legends", overview_selector},
    ScreenRange{EVENT_HISTORY_OPEN_ID, EVENT_HISTORY_TAB_ID + 4, "event history",
                in_game<event_history_action>},
    ScreenRange{REPORTS_OPEN_ID, REPORTS_EXPORT_ID, "reports window", in_game<reports_event>},
    ScreenRange{MP_MENU_FIRST_ID, MP_MENU_LAST_ID, "multiplayer menu and lobby",
                multiplayer_menu_command},
};

constexpr bool ascending_and_apart() {
    for (std::size_t i = 0; i < SCREEN_RANGES.size(); ++i) {
        if (SCREEN_RANGES[i].first > SCREEN_RANGES[i].last) return false;
        if (i > 0 && SCREEN_RANGES[i - 1].last >= SCREEN_RANGES[i].first) return false;
    }
    return true;
}
// Sorted and apart, one owner per id, so the lookup is a binary search and
// no range can swallow part of another.
static_assert(ascending_and_apart());

}  // namespace

std::span<const ScreenRange> screen_ranges() {
    return SCREEN_RANGES;
}

const ScreenRange* screen_range_of(std::uint32_t id) {
    const auto it = std::ranges::upper_bound(SCREEN_RANGES, id, {}, &ScreenRange::first);
    if (it == SCREEN_RANGES.begin()) return nullptr;
    const ScreenRange& range = *(it - 1);
    return id <= range.last ? &range : nullptr;
}

}  // namespace kelbo::game
