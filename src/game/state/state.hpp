#pragma once
// The screens' states: the front end's, the game-folder screen of a first run
// and its drawing, the classic videos with the outside programs that decode
// them, and the building blocks of the map editor's modal windows.
//
// This header includes every header of the folder.

#include "game/state/editor_modals.hpp"
#include "game/state/first_run.hpp"
#include "game/state/first_run_draw.hpp"
#include "game/state/front_end.hpp"
#include "game/state/video.hpp"
#include "game/state/video_channel.hpp"
#include "game/state/video_process.hpp"
