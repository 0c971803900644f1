#pragma once
// The screens' states, a folder a screen: the front-end menus, the first-run
// game-folder screen, the classic videos, the map editor, the main window, the
// dialogs, the build tools and their dialogs, the information panel, the
// reports, the Save/Load browser, the high scores and a network game.
//
// This header includes every header of the folder.

#include "game/state/build_dialogs/build_dialogs.hpp"
#include "game/state/buy_ui/buy_ui.hpp"
#include "game/state/editor/editor.hpp"
#include "game/state/first_run/first_run.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/mp/mp.hpp"
#include "game/state/reports_ui/reports_ui.hpp"
#include "game/state/saves_ui/saves_ui.hpp"
#include "game/state/video/video.hpp"
