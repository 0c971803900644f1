#include "game/state/menus/saved_game_start.hpp"

#include <variant>

#include "game/app/app.hpp"
#include "game/later/app_dispatch_later.hpp"

namespace kelbo::game {

void start_selected_save(App& app) {
    FrontEndState* fe = app.front_end();
    if (!fe || !app.front_list_node || *app.front_list_node >= app.ui.nodes.size()) return;
    const auto* list = std::get_if<ui::List>(&app.ui.node(*app.front_list_node).widget);
    if (!list || !list->selection || *list->selection >= fe->rows.size()) return;
    const FrontEndListEntry row = fe->rows[*list->selection];
    // TODO: the front end's one road into a game, with its "cannot start"
    // line and the return to the main menu (starting a game from the front end).
    if (auto started = app.start_game(row.path, GameStart{GameStart::LoadSaved{}}); !started) {
        if (FrontEndState* still = app.front_end())
            still->pending_message = started.error().joined();
        app.rebuild_ui();
        return;
    }
    if (row.kind == FrontEndEntryKind::OriginalSave) begin_play(app);
    app.rebuild_ui();
}

}  // namespace kelbo::game
