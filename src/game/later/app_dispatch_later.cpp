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

void tips_dialog(App& app, std::uint64_t page) {
    app.push_dialog(tips_page_dialog(app.lang, page));
}

void event_history_action(App& app, std::uint32_t id) {
    run_event_history_action(app, id);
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

}  // namespace kelbo::game
