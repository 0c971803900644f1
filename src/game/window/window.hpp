#pragma once
// The window: the game window over SDL2, its events, the event loop handler
// that owns the running program, the render state of a frame, the windowless
// screenshot mode, the game folder screen's frames and opening a game in
// the window.
//
// This header includes every header of the folder.

#include "game/window/event_loop.hpp"
#include "game/window/first_run_draw.hpp"
#include "game/window/game_window.hpp"
#include "game/window/open_game.hpp"
#include "game/window/render_state.hpp"
#include "game/window/screenshot.hpp"
#include "game/window/window_events.hpp"
