#pragma once
// The build_dialogs folder. The dialogs of the construction and fleet
// screens over a running game: their drawing by kind, the train window with
// its actions and a stop's car list, the layout pieces the dialogs share,
// the purchases of territory rights, buildings and station improvements,
// and the construction dialogs opened by name for the windowless mode.

#include "game/state/build_dialogs/dialog_blocks.hpp"
#include "game/state/build_dialogs/dialog_by_name.hpp"
#include "game/state/build_dialogs/draw_build_dialogs.hpp"
#include "game/state/build_dialogs/purchases.hpp"
#include "game/state/build_dialogs/train_actions.hpp"
#include "game/state/build_dialogs/train_window.hpp"
