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

void draw_editor_modal(App& app, ui::UiTree& tree, ui::NodeIndex parent) {
    // TODO: the editor's modal frame (backdrop, panel art, scale, the other
    // windows); only the Unsaved changes window is drawn here.
    const GameSession* g = app.game();
    if (!g || !g->editor || !g->editor->modal) return;
    if (!std::holds_alternative<UnsavedChangesModal>(*g->editor->modal)) return;
    const ui::NodeIndex panel = tree.add_child(
        parent, ui::Panel{},
        ui::Placement{0, 0, UNSAVED_PANEL_WIDTH, UNSAVED_PANEL_HEIGHT, ui::Anchor::Centre});
    const ModalLayout layout{.tree = tree,
                             .parent = panel,
                             .scale = 1.0f,
                             .width = UNSAVED_PANEL_WIDTH,
                             .height = UNSAVED_PANEL_HEIGHT,
                             .focused = g->editor->focused_field,
                             .style = ui::text_style(1)};
    draw_unsaved_changes(layout, app.lang);
}

bool editor_modal_key(App&, KeyCode, const std::optional<std::string>&) {
    // TODO: the modal frame's keys (Enter, Escape, the text fields).
    return false;
}

}  // namespace kelbo::game
