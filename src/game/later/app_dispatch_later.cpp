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

}  // namespace kelbo::game
