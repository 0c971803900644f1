#pragma once
// The least body the map editor's session calls and that no screen builds
// yet: the terrain type table of a saved map, marked with what is missing.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "formats/map/map.hpp"
#include "game/state/editor/editor_ui.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

struct App;
struct Lang;

// TODO: the terrain type table written into a map before it is saved.
void store_terrain_types(formats::Map& map);

}  // namespace kelbo::game
