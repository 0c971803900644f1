#include <filesystem>
#include <string>

#include "game/app/app.hpp"
#include "game/saves/save_name.hpp"
#include "game/state/saves_ui/saves_ui.hpp"

namespace kelbo::game {
namespace {

// On the status line of a running game; the front end has none.
void quick_load_status(App& app, std::string text) {
    if (GameSession* g = app.game()) g->set_status(std::move(text));
}

}  // namespace

void quick_load(App& app) {
    std::error_code ec;
    const std::filesystem::path path = app.saves_dir
                                           ? *app.saves_dir / (std::string(QUICKSAVE_STEM) + ".GAM")
                                           : std::filesystem::path{};
    if (!app.saves_dir || !std::filesystem::is_regular_file(path, ec)) {
        quick_load_status(app, tr(app.lang, "There is no quick save yet."));
        return;
    }
    // The start replaces the session only once the file has loaded whole.
    if (auto started = app.start_game(path); !started) {
        quick_load_status(app, tr_fmt(app.lang, "Cannot load: %1", {started.error().joined()}));
        return;
    }
    app.overlay = OverlayWindow::None;
    app.rebuild_ui();
}

}  // namespace kelbo::game
