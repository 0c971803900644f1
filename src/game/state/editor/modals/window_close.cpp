/*
 * Clears the open editor window with its keyboard focus, or marks the map view and minimap for
 * redrawing; both do nothing without an editor session.
 */
#include "game/state/editor/modals/window_close.hpp"

#include "game/app/app.hpp"
#include "game/state/editor/editor_ui.hpp"

namespace kelbo::game {

void editor_close_modal(App& app) {
    GameSession* g = app.game();
    if (!g || !g->editor) return;
    g->editor->modal.reset();
    g->editor->focused_field = 0;
}

void editor_view_changed(App& app) {
    GameSession* g = app.game();
    if (!g || !g->editor) return;
    g->editor->minimap_redraw = true;
    g->editor->scene_redraw = true;
}

}  // namespace kelbo::game
