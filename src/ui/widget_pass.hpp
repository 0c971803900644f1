#pragma once
// The widget pass: turns the visible nodes of a laid-out tree into the quads
// and texts of one layer per root. Needs no GL.

#include <vector>

#include "ui/render.hpp"
#include "ui/ui.hpp"

namespace kelbo::ui {

// One layer per root, in root order; the tree must have been laid out. A
// parent's quads lie under its children's, a later sibling's over an
// earlier one's.
std::vector<UiLayer> build_layers(const UiTree& tree, const PaintContext& paint);

}  // namespace kelbo::ui
