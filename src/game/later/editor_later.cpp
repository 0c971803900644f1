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

std::string command_refusal_text(const Lang& lang, std::uint8_t, std::uint32_t) {
    // TODO: the construction refusals' own texts by code (and the money
    // message); until then the text every unlisted code gets.
    return tr(lang, "The command was refused.");
}

void editor_window_command(App& app, const EditorModal& modal, std::uint32_t id) {
    // TODO: each window's own handler (its buttons, lists and confirmation).
    app.unbuilt_calls.push_back(fmt::format("editor_window_command {} {}", modal.index(), id));
    app.rebuild_ui();
}

}  // namespace kelbo::game
