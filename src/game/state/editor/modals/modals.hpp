#pragma once
// The map editor's modal windows on one part of the map (Scenario Rules,
// Territory Setup, the place editor) and the frame they share.
//
// This header includes every header of the folder.

#include "game/state/editor/modals/editor_modals.hpp"
#include "game/state/editor/modals/place_window.hpp"
#include "game/state/editor/modals/rules_window.hpp"
#include "game/state/editor/modals/territory_window.hpp"
#include "game/state/editor/modals/window_close.hpp"
