#pragma once
// The map editor's screen: its session record, the tool bar and side panel,
// the file windows (New Map, Open, Save Map As), the names the windowless
// mode knows, saving a map and the small lookups the editor screens share.
//
// This header includes every header of the folder.

#include "game/state/editor/editor_file_windows.hpp"
#include "game/state/editor/editor_panel.hpp"
#include "game/state/editor/editor_ui.hpp"
#include "game/state/editor/editor_ui_names.hpp"
#include "game/state/editor/editor_ui_screen.hpp"
#include "game/state/editor/editor_ui_tools.hpp"
#include "game/state/editor/terrain_types.hpp"
#include "game/state/editor/text_tile_lookups.hpp"
