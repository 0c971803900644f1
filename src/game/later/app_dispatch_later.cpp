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
