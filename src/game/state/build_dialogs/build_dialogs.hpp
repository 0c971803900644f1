#pragma once
// The build_dialogs folder. The dialogs of the construction and fleet
// screens over a running game: the train window with
// its actions and a stop's car list, Fleet Management, the station dialog
// and building purchase, the territory rights, the clicks of all of them,
// the layout pieces the dialogs share, small readers of classic bytes, the
// purchases of territory rights, buildings and station improvements, the
// construction dialogs opened by name for the windowless mode, and a network
// game's answers to the player's own stations and trains.

#include "game/state/build_dialogs/classic_bytes.hpp"
#include "game/state/build_dialogs/dialog_blocks.hpp"
#include "game/state/build_dialogs/dialog_by_name.hpp"
#include "game/state/build_dialogs/fleet_actions.hpp"
#include "game/state/build_dialogs/fleet_dialog.hpp"
#include "game/state/build_dialogs/purchases.hpp"
#include "game/state/build_dialogs/rights_dialog.hpp"
#include "game/state/build_dialogs/session_answers.hpp"
#include "game/state/build_dialogs/station_dialog.hpp"
#include "game/state/build_dialogs/train_actions.hpp"
#include "game/state/build_dialogs/train_window.hpp"
