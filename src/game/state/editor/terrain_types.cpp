// The least bodies the map editor's session calls; see the header.
#include "game/state/editor/terrain_types.hpp"

#include <fmt/format.h>

#include <variant>

#include "game/app/app.hpp"
#include "game/state/editor/modals/editor_modals.hpp"
#include "game/state/editor/editor_ui.hpp"

namespace kelbo::game {

void store_terrain_types(formats::Map&) {
    // TODO: the terrain type table's bytes in the map record; no layout of
    // them is known yet, so the map is written as it is.
}

}  // namespace kelbo::game
