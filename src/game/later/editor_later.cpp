// The least bodies the map editor's session calls; see the header.
#include "game/later/editor_later.hpp"

#include <fmt/format.h>

#include <variant>

#include "game/app/app.hpp"
#include "game/state/editor_modals.hpp"
#include "game/state/editor_ui.hpp"

namespace kelbo::game {

void store_terrain_types(formats::Map&) {
    // TODO: the terrain type table's bytes in the map record; no layout of
    // them is known yet, so the map is written as it is.
}

void open_place_editor(App& app, std::uint16_t place, bool is_new) {
    // TODO: the place editor over the editor (its form of the place).
    app.unbuilt_calls.push_back(fmt::format("open_place_editor {} {}", place, is_new));
}

namespace {

// TODO: each of these windows' own buttons, lists and confirmation; until
// they are built a click is noted in `App::unbuilt_calls`.
void unbuilt_click(App& app, std::string_view handler, std::uint32_t id) {
    app.unbuilt_calls.push_back(fmt::format("{} {}", handler, id));
    app.rebuild_ui();
}

}  // namespace

void place_editor_command(App& app, std::uint32_t id, PlaceWindow) {
    unbuilt_click(app, "place_editor_command", id);
}

void territory_setup_command(App& app, std::uint32_t id, TerritoryWindow) {
    unbuilt_click(app, "territory_setup_command", id);
}

}  // namespace kelbo::game
