#pragma once
// What one build of the interface leaves for the input and the per-frame
// updates until the next build: the node ids each screen's drawing returned
// with the tree. The rebuild replaces the record whole, so no screen reads a
// node another build left, and the order in which the screens are drawn
// carries no meaning for the input.

#include "game/state/editor/editor_ui_screen.hpp"
#include "game/state/mainwin/main_window_nodes.hpp"
#include "game/state/menus/front_end_draw.hpp"

namespace kelbo::game {

struct DrawnNodes {
    FrontEndNodes front_end;
    MainWindowNodes main_window;
    EditorNodes editor;
};

}  // namespace kelbo::game
