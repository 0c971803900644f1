#pragma once
// The multiplayer menu and the lobby: their commands (hosting, joining,
// approvals, chat, leaving), the Connect prompt, the Character Profile and
// their drawing.
//
// This header includes every header of the folder.

#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/menus/multiplayer/mp_screens.hpp"
