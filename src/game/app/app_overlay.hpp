#pragma once
// The overlay windows the interface rebuild draws over every screen: the
// Save/Load browser and the Options window.

#include "game/app/app.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

// Adds the open overlay window's layers to the tree.
void draw_overlay_window(App& app, ui::UiTree& tree);

}  // namespace kelbo::game
