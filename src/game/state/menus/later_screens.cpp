// The front-end screens whose drawing belongs to the multiplayer screens;
// until those land each draws nothing beyond the frame.

#include "game/state/menus/front_end_draw.hpp"

namespace kelbo::game {

void draw_multiplayer_menu(FrontEndCanvas&) {
    // TODO: the multiplayer menu's column beside the main menu (multiplayer).
}

void draw_multiplayer_lobby(FrontEndCanvas&) {
    // TODO: the lobby with its seats, chat and start (multiplayer).
}

}  // namespace kelbo::game
