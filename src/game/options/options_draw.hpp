#pragma once
// The Options window drawn over any screen: the frame with its eight tabs
// and bottom buttons, the setting rows, the language buttons, the Keys list
// with its capture prompt and the gameplay fixes.

#include "ui/ui.hpp"

namespace kelbo::game {

struct App;

// Adds the window's roots to the tree; the App's overlay says when.
void draw_options_window(App& app, ui::UiTree& tree);

}  // namespace kelbo::game
