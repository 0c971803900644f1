#pragma once
// The least bodies the map editor's session calls and that other screens
// build: the terrain type table of a saved map and the click handlers of
// the modal windows not built yet (declared with the modal frame, in
// editor_modals.hpp). Each is marked with what is missing.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "formats/map.hpp"
#include "game/state/editor_ui.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

struct App;
struct Lang;

// TODO: the terrain type table written into a map before it is saved.
void store_terrain_types(formats::Map& map);

// TODO: the place editor window (Territory Setup and the place editor);
// until it is built the call is noted in `App::unbuilt_calls`.
void open_place_editor(App& app, std::uint16_t place, bool is_new);

}  // namespace kelbo::game
