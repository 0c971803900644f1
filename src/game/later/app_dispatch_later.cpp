// The least bodies of the screen operations not built yet; see the header.
#include "game/later/app_dispatch_later.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/later/app_later_services.hpp"
#include "game/state/dialogs/event_history.hpp"
#include "game/state/dialogs/founding.hpp"
#include "game/state/dialogs/notice_drain.hpp"
#include "game/state/dialogs/scenario_texts.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace kelbo::game {
namespace {

template <typename... Args>
void note(App& app, fmt::format_string<Args...> what, Args&&... args) {
    app.unbuilt_calls.push_back(fmt::format(what, std::forward<Args>(args)...));
}

}  // namespace

bool fleet_dialog_event(App& app, std::uint32_t id) {
    // TODO: the buttons of the construction and fleet dialogs (fleet
    // screens); until then Close and Cancel close the train window and the
    // engine purchase, and the engine list's own ids are passed on to it.
    note(app, "fleet_dialog_event {}", id);
    const GameSession* g = app.game();
    const std::uint8_t top = g && !g->dialogs.empty() ? g->dialogs.back().kind : DIALOG_KIND_COUNT;
    if (id == 5199 && (top == DIALOG_TRAIN_WINDOW || top == DIALOG_ENGINE_PURCHASE)) {
        app.pop_dialog();
        return true;
    }
    return engine_list_navigate(app, id);
}

void tips_dialog(App& app, std::uint64_t page) {
    app.push_dialog(tips_page_dialog(app.lang, page));
}

void event_history_action(App& app, std::uint32_t id) {
    run_event_history_action(app, id);
}

void open_info_panel(App& app, std::uint64_t key) {
    // TODO: the panel with its Back key (information panels).
    if (GameSession* g = app.game()) {
        g->info_panel = static_cast<std::uint8_t>(key & 0xFF);
        g->info_scroll = 0;
    }
    note(app, "open_info_panel {} {}", key & 0xFF, key >> 32);
    app.rebuild_ui();
}

void toggle_info_tab(App& app, std::uint8_t tab) {
    // TODO: the tab's panel, or closing it when it shows (information panels).
    note(app, "toggle_info_tab {}", tab);
}

void info_cycle_company(App& app, std::int32_t delta) {
    // TODO: the next company's panel (information panels).
    note(app, "info_cycle_company {}", delta);
}

void info_cycle_player(App& app, std::int32_t delta) {
    // TODO: the next player's panel (information panels).
    note(app, "info_cycle_player {}", delta);
}

bool info_panel_keys(App& app, std::uint32_t id) {
    // TODO: the panels' buttons and row clicks (information panels).
    note(app, "info_panel_keys {}", id);
    return false;
}

void info_row_activate(App& app, std::uint64_t row) {
    // TODO: what a table row refers to (information panels).
    note(app, "info_row_activate {}", row);
}

std::optional<std::uint32_t> info_panel_company(const App&) {
    // TODO: the panel's subject (information panels); the session keeps only
    // the panel's kind, so no panel names a company yet.
    return std::nullopt;
}

void apply_finance_dialog(App& app, std::uint32_t id) {
    // TODO: the finance dialogs' actions (finance dialogs).
    note(app, "apply_finance_dialog {}", id);
}

void open_options(App& app) {
    // TODO: the Options window's own state (front-end screens).
    app.overlay = OverlayWindow::Options;
    app.options_tab = 0;
    app.key_capture.reset();
    app.options_keys_row = 0;
    app.options_scroll = 0;
    app.rebuild_ui();
}

void open_saves_browser(App& app, bool load) {
    // TODO: the browser's list of saves (front-end screens); save mode only in a game.
    if (!load && !app.game()) return;
    app.overlay = OverlayWindow::SaveLoad;
    app.saves_browser_saving = !load;
    app.save_name.clear();
    app.rebuild_ui();
}

bool saves_browser_command(App& app, std::uint32_t id) {
    // TODO: the browser's buttons, Delete with its second press (front-end screens).
    note(app, "saves_browser_command {}", id);
    return false;
}

void load_selected_save(App& app) {
    // TODO: loading the selected entry (front-end screens).
    note(app, "load_selected_save");
}

void save_from_browser(App& app) {
    // TODO: saving under the typed name (front-end screens).
    note(app, "save_from_browser {}", app.save_name);
}

void quick_load(App& app) {
    // TODO: loading "quicksave" with its status texts (front-end screens).
    note(app, "quick_load");
}

void toggle_fullscreen(App& app) {
    // TODO: the display mode flipped, with its display change and settings
    // save (Options window).
    note(app, "toggle_fullscreen");
}

void options_key_input(App& app, KeyCode key, bool repeat) {
    // TODO: the Keys tab's navigation and the capture with its conflict
    // prompt (Options window); until then Escape cancels a capture.
    note(app, "options_key_input {} {}", static_cast<int>(key), repeat);
    if (key == KeyCode::Escape && app.key_capture) {
        app.key_capture.reset();
        app.rebuild_ui();
    }
}

bool options_row_command(App& app, const ui::UiEvent& event) {
    // TODO: the Options window's lists and sliders (Options window).
    note(app, "options_row_command {} {}", static_cast<int>(event.kind), event.id);
    return false;
}

void set_option_row(App& app, std::uint32_t row, OptionChange change, std::uint32_t value) {
    // TODO: the option rows (Options window).
    note(app, "set_option_row {} {} {}", row, static_cast<int>(change), value);
    app.rebuild_ui();
}

void reset_options_tab_of(App& app, std::uint8_t tab) {
    // TODO: `reset_options_tab` and `App::apply_option_change` (Options window).
    note(app, "reset_options_tab {}", tab);
    app.rebuild_ui();
}

void select_setup_map(App& app, std::uint64_t row) {
    // TODO: the setup screen's map choice (front-end screens).
    if (FrontEndState* fe = app.front_end()) fe->selected_map = row;
    note(app, "select_setup_map {}", row);
    app.rebuild_ui();
}

void start_setup_game(App& app) {
    // TODO: the game of the setup screen (front-end screens).
    note(app, "start_setup_game");
}

void start_campaign_scenario(App& app) {
    // TODO: the campaign chooser's scenario (front-end screens).
    note(app, "start_campaign_scenario");
}

void begin_play(App& app) {
    // TODO: the rest of the start of play (front-end screens).
    const GameSession* g = app.game();
    if (!g) return;
    if (!player_company_id(app))
        if (std::optional<Dialog> proposed = propose_company(app))
            app.push_dialog(std::move(*proposed));
    const GameSession* now = app.game();
    if (now && !drain_notices(app) && now->briefing &&
        (!briefing_text(*now->briefing).empty() || !now->briefing->goals.empty()))
        app.push_dialog(kind_dialog(DIALOG_VICTORY_CONDITIONS));
    app.rebuild_ui();
}

void editor_open_rules(App& app) {
    note(app, "editor_open_rules");  // TODO: map editor screens.
}

void editor_open_map_dialog(App& app) {
    note(app, "editor_open_map_dialog");  // TODO: map editor screens.
}

void editor_new_map_dialog(App& app) {
    note(app, "editor_new_map_dialog");  // TODO: map editor screens.
}

void editor_new_territory(App& app) {
    note(app, "editor_new_territory");  // TODO: map editor screens.
}

void editor_edit_territory(App& app) {
    note(app, "editor_edit_territory");  // TODO: map editor screens.
}

void rules_editor_select(App& app, std::uint64_t row) {
    note(app, "rules_editor_select {}", row);  // TODO: map editor screens.
}

}  // namespace kelbo::game
