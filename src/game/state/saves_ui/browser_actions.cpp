// The browser's two actions that leave it: saving the running game under the
// typed name and loading the selected entry. A failure keeps the browser
// open with its reason; the running game and the saves on disk stay whole.

#include "game/app/app.hpp"
#include "game/saves/save_name.hpp"
#include "game/saves/unicode_text.hpp"
#include "game/state/menus/game_start.hpp"
#include "game/state/saves_ui/saves_ui.hpp"

namespace kelbo::game {

void save_from_browser(App& app) {
    if (app.overlay != OverlayWindow::SaveLoad) return;
    SavesBrowserState& b = app.saves_browser;
    if (b.load_mode || trim_white_space(b.name).empty()) return;
    const std::string stem = sanitize_save_name(b.name);
    const SaveKind kind = stem == QUICKSAVE_STEM ? SaveKind::Quick : SaveKind::Manual;
    auto result = app.write_save(stem, kind);
    if (!result) {
        b.message = tr_fmt(app.lang, "Cannot save: %1", {result.error()});
        b.message_is_error = true;
        app.rebuild_ui();
        return;
    }
    app.overlay = OverlayWindow::None;
    // The path said even for a save named as the quick save.
    app.report_save_result(result, false);
    app.rebuild_ui();
}

void load_selected_save(App& app) {
    if (app.overlay != OverlayWindow::SaveLoad) return;
    const SavesBrowserState& b = app.saves_browser;
    if (!b.selection || *b.selection >= b.entries.size()) return;
    // Copied: a start replaces the screen the browser was opened over.
    const SaveListEntry entry = b.entries[*b.selection];
    // The start replaces the session only once the file has loaded whole.
    if (auto started = app.start_game(entry.save.path); !started) {
        if (app.overlay == OverlayWindow::SaveLoad) {
            app.saves_browser.message =
                tr_fmt(app.lang, "Cannot load: %1", {started.error().joined()});
            app.saves_browser.message_is_error = true;
        }
        app.rebuild_ui();
        return;
    }
    app.overlay = OverlayWindow::None;
    if (entry.original)
        begin_play(app);
    else
        app.rebuild_ui();
}

}  // namespace kelbo::game
