#pragma once
// The finance dialogs' view laid out in the standard dialog frame: the
// heading and paragraphs as text, the buttons in a grid of two or three
// columns under it.

#include "game/state/dialogs/dialog.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

struct App;

// A dialog whose subject is gone shows "That object no longer exists."
// with one OK.
void draw_finance(const App& app, ui::UiTree& tree, const FinanceDialog& dialog);

}  // namespace kelbo::game
