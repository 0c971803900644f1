#pragma once
// The map overview switched on at a layer by name, with the cargos of the
// two cargo layers, as the windowless mode asks.

#include <cstdint>
#include <optional>
#include <set>
#include <string_view>

namespace kelbo::game {

struct App;

// The layer of an exact, lower-case name; none for any other text.
std::optional<std::uint8_t> overview_layer_named(std::string_view name);
// "3, 7,x,300" as cargo ids 0..255 (an optional "+"); other pieces drop out.
std::set<std::uint32_t> overview_cargo_list(std::string_view list);
// "name" or "name:cargos"; false (nothing changed) outside a game, in the
// editor, or for an unknown name.
bool set_map_overlay_by_name(App& app, std::string_view text);

}  // namespace kelbo::game
