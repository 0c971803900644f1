// The front-end screens whose drawing belongs to the game start and the
// multiplayer screens; until those land each draws nothing beyond the frame.

#include "game/state/menus/front_end_draw.hpp"

namespace kelbo::game {

void draw_setup_screen(FrontEndCanvas&) {
    // TODO: the scenario setup with its map list, preview and new-game
    // settings (starting a game from the front end).
}

void draw_campaign_chooser(FrontEndCanvas&) {
    // TODO: the campaign chooser with its tabs, levels, scenario rows,
    // preview, bonuses and medals (starting a game from the front end).
}

void draw_multiplayer_menu(FrontEndCanvas&) {
    // TODO: the multiplayer menu's column beside the main menu (multiplayer).
}

void draw_multiplayer_lobby(FrontEndCanvas&) {
    // TODO: the lobby with its seats, chat and start (multiplayer).
}

}  // namespace kelbo::game
