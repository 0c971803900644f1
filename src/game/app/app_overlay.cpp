/*
 * Hands the interface tree to the saves browser or the options window, whichever app.overlay
 * names, and otherwise adds nothing.
 */
#include "game/app/app_overlay.hpp"

#include "game/options/options_draw.hpp"
#include "game/state/saves_ui/saves_ui.hpp"

namespace kelbo::game {

void draw_overlay_window(App& app, ui::UiTree& tree) {
    if (app.overlay == OverlayWindow::SaveLoad) draw_saves_browser(app, tree);
    if (app.overlay == OverlayWindow::Options) draw_options_window(app, tree);
}

}  // namespace kelbo::game
