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

std::string command_refusal_text(const Lang& lang, std::uint8_t, std::uint32_t) {
    // TODO: the construction refusals' own texts by code (and the money
    // message); until then the text every unlisted code gets.
    return tr(lang, "The command was refused.");
}

namespace {

// TODO: each of these windows' own buttons, lists and confirmation; until
// they are built a click is noted in `App::unbuilt_calls`.
void unbuilt_click(App& app, std::string_view handler, std::uint32_t id) {
    app.unbuilt_calls.push_back(fmt::format("{} {}", handler, id));
    app.rebuild_ui();
}

}  // namespace

void new_map_command(App& app, std::uint32_t id, NewMapModal) {
    unbuilt_click(app, "new_map_command", id);
}

void open_map_command(App& app, std::uint32_t id, OpenMapModal) {
    unbuilt_click(app, "open_map_command", id);
}

void save_map_as_command(App& app, std::uint32_t id, SaveMapAsModal) {
    unbuilt_click(app, "save_map_as_command", id);
}

}  // namespace kelbo::game
