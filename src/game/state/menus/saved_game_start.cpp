#include "game/state/menus/saved_game_start.hpp"

#include <variant>

#include "game/app/app.hpp"
#include "game/state/menus/game_start.hpp"

namespace kelbo::game {

void start_selected_save(App& app) {
    FrontEndState* fe = app.front_end();
    if (!fe || !app.front_list_node || *app.front_list_node >= app.ui.nodes.size()) return;
    const auto* list = std::get_if<ui::List>(&app.ui.node(*app.front_list_node).widget);
    if (!list || !list->selection || *list->selection >= fe->rows.size()) return;
    const std::filesystem::path path = fe->rows[*list->selection].path;
    app.start_from_front_end(path, GameStart{GameStart::LoadSaved{}});
}

}  // namespace kelbo::game
