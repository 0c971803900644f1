/*
 * Connects the front end's save list to its state: one function starts the game from the row
 * selected in the drawn list, the other stores a newly selected row with its preview.
 */
#include "game/state/menus/saved_game_start.hpp"

#include <variant>

#include "game/app/app.hpp"
#include "game/state/menus/game_start.hpp"
#include "game/state/saves_ui/saves_ui.hpp"

namespace kelbo::game {

void start_selected_save(App& app) {
    FrontEndState* fe = app.front_end();
    const std::optional<ui::NodeIndex> node = app.drawn.front_end.save_list;
    if (!fe || !node || *node >= app.ui.nodes.size()) return;
    const auto* list = std::get_if<ui::List>(&app.ui.node(*node).widget);
    if (!list || !list->selection || *list->selection >= fe->rows.size()) return;
    // The path is copied, so the start does not depend on fe->rows staying alive.
    const std::filesystem::path path = fe->rows[*list->selection].path;
    app.start_from_front_end(path, GameStart{GameStart::LoadSaved{}});
}

void select_front_end_save(App& app, std::optional<std::uint64_t> row) {
    FrontEndState* fe = app.front_end();
    if (!fe) return;
    // Cleared first, so that no row, or one past the end, leaves no old details behind.
    fe->save_row.reset();
    fe->save_preview = {};
    if (row && *row < fe->saves.size()) {
        fe->save_row = static_cast<std::size_t>(*row);
        fe->save_preview = save_list_entry(fe->saves[*fe->save_row]);
    }
}

}  // namespace kelbo::game
