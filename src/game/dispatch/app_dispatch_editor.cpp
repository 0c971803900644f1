// The map editor's tool bar and menu, and the map overview's selector.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "game/app/app.hpp"
#include "game/dispatch/app_dispatch.hpp"
#include "game/options/options_actions.hpp"
#include "game/state/build_dialogs/purchases.hpp"
#include "game/state/build_dialogs/train_actions.hpp"
#include "game/state/build_ui/apply_tool.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/build_ui/hover_preview.hpp"
#include "game/state/buy_ui/engine_purchase.hpp"
#include "game/state/dialogs/fin/finance_apply.hpp"
#include "game/state/dialogs/notices/event_history.hpp"
#include "game/state/editor/editor_file_windows.hpp"
#include "game/state/editor/modals/rules_window.hpp"
#include "game/state/editor/modals/territory_window.hpp"
#include "game/state/editor/options/editor_options_ui.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/overview/overview_ids.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "game/state/saves_ui/saves_ui.hpp"

namespace kelbo::game {
namespace {

// The editor menu's actions; true when the id is one of them.
bool editor_menu_command(App& app, const EditorState& e, std::uint32_t id) {
    // The editor state comes in as const: this function only reads the dirty flag, and the changes
    // are made by the functions it calls. Returning false lets editor_command report the id as not
    // taken.
    switch (id) {
        case 7200:
            editor_undo(app);
            break;
        case 7201:
            editor_open_map_options(app);
            break;
        case 7202:
            editor_open_rules(app);
            break;
        case 7203:
        case 7204:
            // Both save entries share one call, and the flag is true only for 7204.
            editor_save(app, id == 7204);
            break;
        case 7205:
        case 7206:
            // Unsaved changes are asked about before another map replaces them.
            if (e.dirty)
                editor_ask_unsaved(app, id == 7206 ? UNSAVED_THEN_NEW_MAP : UNSAVED_THEN_OPEN_MAP);
            else if (id == 7205)
                editor_open_map_dialog(app);
            else
                editor_new_map_dialog(app);
            break;
        case 7207:
            editor_quit(app);
            break;
        case 7212:
            editor_new_territory(app);
            break;
        case 7213:
            editor_edit_territory(app);
            break;
        default:
            return false;
    }
    return true;
}

}  // namespace

bool editor_command(App& app, GameSession& g, std::uint32_t id) {
    // The session must have an editor: it's dereferenced without a check, so callers have to test
    // g.editor first.
    EditorState& e = *g.editor;
    // Turns an id into its offset within a range, cut to 8 bits. The widest range below has 100
    // ids, so the offset fits; a range of more than 256 ids would wrap.
    const auto n = [&](std::uint32_t base) { return static_cast<std::uint8_t>(id - base); };
    if (ui::id_in(id, 7000, 7008)) {
        // A mode number only has meaning for its own tool, so picking a tool goes back to mode 0
        // and drops the status text left by the previous one.
        e.tool = static_cast<EditorTool>(n(7000));
        e.tool_mode = 0;
        e.status_text.reset();
    } else if (ui::id_in(id, 7010, 7025)) {
        e.tool_mode = n(7010);
    } else if (ui::id_in(id, 7040, 7044)) {
        e.brush = n(7040);
    } else if (ui::id_in(id, 7080, 7085)) {
        e.architecture = n(7080);
    } else if (ui::id_in(id, 7090, 7092)) {
        // The rule buttons run "=", ">=", "<=": same terrain, above, below.
        constexpr std::uint8_t rules[] = {2, 0, 1};
        // The buttons' order differs from the stored values, hence the lookup: 7090 stores 2, 7091
        // stores 0 and 7092 stores 1.
        e.fill_mode = rules[id - 7090];
    } else if (ui::id_in(id, 7100, 7199)) {
        // One range of 100 ids serves three pickers, and the current tool decides which field is
        // set. With 7105, Paint in mode 1 sets the terrain mix to 5, Trees sets the density to 5,
        // and everything else sets the terrain to 5.
        if (e.tool == EditorTool::Paint && e.tool_mode == 1)
            e.terrain_mix = n(7100);
        else if (e.tool == EditorTool::Trees)
            e.tree_density = n(7100);
        else
            e.terrain = n(7100);
    } else if (id == 7220) {
        // The scroll has just two positions, 0 and 1. This branch stops at 0 and the next one caps
        // at 1.
        e.panel_scroll = e.panel_scroll > 0 ? e.panel_scroll - 1 : 0;
    } else if (id == 7221) {
        e.panel_scroll = std::min<std::uint64_t>(e.panel_scroll + 1, 1);
    } else if (!editor_menu_command(app, e, id)) {
        return false;
    }
    // Shared by the branches above and the menu actions, so a new branch needs no rebuild of its
    // own; only an unknown id leaves before it.
    app.rebuild_ui();
    return true;
}

// The choices are kept in app.overview, not in the game session, so most branches work without a
// game; an unknown id returns false with nothing changed.
bool overview_command(App& app, std::uint32_t id) {
    if (ui::id_in(id, OVERVIEW_LAYER_ID, OVERVIEW_LAYER_ID + OVERVIEW_LAYER_COUNT - 1)) {
        app.overview.mode = static_cast<std::uint8_t>(id - OVERVIEW_LAYER_ID);
    } else if (id == OVERVIEW_ALL_CARGOS_ID) {
        if (const GameSession* g = app.game())
            for (const IndustryInfo& industry : g->caches.overview.industries) {
                // Adds each industry's supplied and demanded cargos to the selection. Cargos
                // already selected stay, and without a game nothing is added.
                app.overview.cargos.insert(industry.supplied.begin(), industry.supplied.end());
                app.overview.cargos.insert(industry.demanded.begin(), industry.demanded.end());
            }
    } else if (id == OVERVIEW_CLEAR_CARGOS_ID) {
        app.overview.cargos.clear();
    } else if (id == OVERVIEW_CANCEL_ID) {
        app.overview.on = false;
    } else if (ui::id_in(id, OVERVIEW_CARGO_ID, OVERVIEW_CARGO_ID + OVERVIEW_CARGO_COUNT - 1)) {
        const std::uint32_t c = id - OVERVIEW_CARGO_ID;
        // Toggles the cargo: erase returns 0 when it wasn't selected, and only then is it
        // inserted.
        if (!app.overview.cargos.erase(c)) app.overview.cargos.insert(c);
    } else if (ui::id_in(id, OVERVIEW_COMPANY_ID, OVERVIEW_LAST_ID)) {
        // The id is a position in the list as it stands now, not a company id. Positions past the
        // end of the list clear the choice, which leaves no company selected.
        const auto companies = world_name_list(app);
        const std::size_t k = id - OVERVIEW_COMPANY_ID;
        if (k < companies.size())
            app.overview.company = companies[k].first;
        else
            app.overview.company.reset();
    } else {
        return false;
    }
    app.rebuild_ui();
    return true;
}

}  // namespace kelbo::game
