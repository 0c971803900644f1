#pragma once
// The moves of the main view's camera that the player makes, each of which
// leaves the middle of the view over the map: the zoom steps about the
// middle of the part of the map the player sees, and the way back onto the
// map after a pan, a drag, a zoom or a turn.

#include "game/app/app.hpp"

namespace kelbo::game {

// How far the middle of the visible map lies above the middle of the
// window, in pixels: half the main window's bottom band, which covers the
// bottom of the map view.
float visible_middle_above(const App& app);

// After a move of the session's camera from `from`: the camera moved the
// least way so that the middle of the visible map lies over its map, or no
// further off it than before the move.
void keep_camera_on_map(const App& app, GameSession& g, const render::Camera& from);

// Zooms the session's camera by the factor so that the map point in the
// middle of the visible map stays there, then keeps it on the map.
void zoom_view(const App& app, GameSession& g, float factor);

}  // namespace kelbo::game
