#pragma once
// The drawing of the construction and fleet dialogs (kinds 2 to 7) when one
// is on top of the dialog stack.

#include "game/state/dialogs/dialog.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

struct App;

void draw_build_dialogs(App& app, ui::UiTree& tree, const Dialog& dialog);

}  // namespace kelbo::game
