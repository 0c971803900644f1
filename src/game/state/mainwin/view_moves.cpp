/*
 * Moves the session's camera about the middle of the map area above the bottom band.
 */
#include "game/state/mainwin/view_moves.hpp"

#include "game/state/mainwin/view_camera.hpp"

namespace kelbo::game {

float visible_middle_above(const App& app) {
    return static_cast<float>(
        bottom_band(app.window_width, app.window_height, app.ui_scale).pixels * 0.5);
}

void keep_camera_on_map(const App& app, GameSession& g, const render::Camera& from) {
    g.camera.keep_over_map(g.map_size.first, g.map_size.second, visible_middle_above(app), from);
}

void zoom_view(const App& app, GameSession& g, float factor) {
    // Copied before the zoom, because keep_over_map needs the camera as it was as well as the
    // moved one.
    const render::Camera from = g.camera;
    g.camera.zoom_about(factor, visible_middle_above(app));
    keep_camera_on_map(app, g, from);
}

}  // namespace kelbo::game
