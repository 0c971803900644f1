#pragma once
// The territory rights dialog: for one territory the four rights, whether
// the player's company holds each, what each would cost, and a purchase
// button per right.

#include <cstdint>

#include "ui/ui.hpp"

namespace kelbo::game {

struct App;

void draw_rights_dialog(App& app, ui::UiTree& tree, std::uint32_t territory);

}  // namespace kelbo::game
