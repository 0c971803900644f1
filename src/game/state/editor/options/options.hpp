#pragma once
// The map editor's Map Options window: its pages, the players page and the
// state and drawing of the window.
//
// This header includes every header of the folder.

#include "game/state/editor/options/editor_options_pages.hpp"
#include "game/state/editor/options/editor_options_ui.hpp"
