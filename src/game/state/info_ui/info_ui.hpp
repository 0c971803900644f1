#pragma once
// The information panel beside the map: its keys and tables, the document of
// an open key, the operations that open, step and close it, its buttons and
// rows, its drawing, and the map overview opened by name.

#include "game/state/info_ui/info_draw.hpp"
#include "game/state/info_ui/info_events.hpp"
#include "game/state/info_ui/info_navigation.hpp"
#include "game/state/info_ui/info_panel_state.hpp"
#include "game/state/info_ui/overlay_by_name.hpp"
