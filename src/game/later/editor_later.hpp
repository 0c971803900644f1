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

// TODO: the construction screens' refusal texts by code; until they are
// built every code gets the text of an unlisted one.
std::string command_refusal_text(const Lang& lang, std::uint8_t code,
                                 std::uint32_t not_enough_money_text);

}  // namespace kelbo::game
