/*
 * Turns the ids of the window's buttons into actions on the session, the view and the dialogs.
 * toolbar_action is the entry point: it switches on the id and either changes state and rebuilds
 * the interface, or passes on to a helper. The list box state in the session links the tab buttons
 * to list_row_activate and open_list_panel, which both read the current tab to choose a panel.
 * Most paths need a running game and do nothing, or leave the state alone, without one.
 */
#include "game/state/mainwin/toolbar_actions.hpp"

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "formats/bytes.hpp"
#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "game/app/app.hpp"
#include "game/app/app_overlay.hpp"
#include "game/app/app_save.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/buildtools/engine_offers.hpp"
#include "game/buildtools/owned_records.hpp"
#include "game/options/options_actions.hpp"
#include "game/settings/lang.hpp"
#include "game/state/build_dialogs/purchases.hpp"
#include "game/state/build_dialogs/train_actions.hpp"
#include "game/state/build_ui/apply_tool.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/build_ui/hover_preview.hpp"
#include "game/state/build_ui/map_fingerprint.hpp"
#include "game/state/build_ui/tool_by_name.hpp"
#include "game/state/buy_ui/engine_purchase.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/dialogs/fin/finance_apply.hpp"
#include "game/state/dialogs/notices/event_history.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/mainwin/frame_geometry.hpp"
#include "game/state/mainwin/list_box.hpp"
#include "game/state/mainwin/main_window.hpp"
#include "game/state/mainwin/view_moves.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "game/state/saves_ui/saves_ui.hpp"
#include "game/view/place_labels.hpp"
#include "sim/core/records.hpp"
#include "sim/newgame/newgame.hpp"

namespace kelbo::game {

namespace {

// The two factors are reciprocals, 1.4 * 0.71428573 being about 1, so a step in and a step out
// cancel apart from rounding. Change them together.
constexpr float ZOOM_IN = 1.4f;
constexpr float ZOOM_OUT = 0.71428573f;
constexpr std::uint8_t PANEL_FINANCE = 0, PANEL_MARKET_TAB = 1, PANEL_TRAINS = 2, PANEL_TRAIN = 3,
                       PANEL_STATIONS = 4, PANEL_COMPANIES = 13, PANEL_PLAYERS = 14,
                       PANEL_PLAYER = 15;

// The kind sits in the low bits and the id in the upper 32: kind 3 with id 5 gives 5 * 4294967296
// + 3 = 21474836483. The id is widened before the shift, since shifting a 32-bit value by 32 is
// undefined.
std::uint64_t panel_key(std::uint8_t kind, std::uint32_t id) {
    return kind | std::uint64_t{id} << 32;
}

// The turn or zoom is drawn by the map view every frame; the interface is
// rebuilt only where the view's tiles feed it (a build tool, the overview).
void view_step(App& app, void (*step)(const App&, GameSession&)) {
    GameSession* g = app.game();
    if (!g) return;
    // The step comes before the rebuild, so that the rebuilt interface is made from the turned or
    // zoomed view.
    step(app, *g);
    if (g->build.tool != TOOL_NONE || app.overview.on) app.rebuild_ui();
}

void train_purchase(App& app) {
    GameSession* g = app.game();
    if (!g) return;
    const sim::Sim* sim = g->world.sim ? &*g->world.sim : nullptr;
    const auto company = player_company_id(app);
    // The order matters: `!sim` is tested first, so the map is never read through a null pointer.
    // Past this check the simulation and the company can be used freely.
    if (!sim || sim->map.version < formats::MAP_VERSION_2348 || !company || !app.data_tables) {
        g->set_status(
            tr(app.lang, "Construction needs a company: start one first (Start New Company)."));
        return;
    }
    const auto engines = purchase_engine_list(app);
    const std::size_t stations = owned_station_ids(sim->map, *company).size();
    const bool allowed =
        sim::state_block(sim->map).get_or_zero(formats::StateBlock::allow_train_buy) != 0;
    const double cash = sim_company_cash(*sim, *company);
    // Holds the first reason that applies, in the order scenario rule, money, stations, engines. A
    // company with no cash and one station is therefore told about the money. `!(cash > 0)`
    // refuses exactly zero as well, and a NaN.
    std::optional<std::string> refusal;
    if (!allowed)
        refusal = lng_text(app.lang, 23, "That action is not allowed in this scenario.");
    else if (!(cash > 0))
        refusal = lng_text(app.lang, 354,
                           "Your company doesn't have enough money to purchase another train!");
    else if (stations < 2)
        refusal =
            lng_text(app.lang, 352, "You can't add a train until you have at least 2 stations");
    else if (engines.empty())
        refusal = lng_text(app.lang, 355, "There are currently no engines available for purchase");
    if (refusal) {
        g->set_status(std::move(*refusal));
        return;
    }
    app.push_dialog(engine_purchase_dialog(PURCHASE_MODE_BUY, 0, purchase_era_weight(app)));
}

}  // namespace

// The result says whether the id has a case here, not whether anything happened: a tab button
// pressed without a session still returns true. `g` may be null, so the cases that use it check it
// first.
bool toolbar_action(App& app, std::uint32_t id) {
    GameSession* g = app.game();
    switch (id) {
        case 300:
        case 301:
        case 302:
            // The overview and the build tools take the same list area, so the overview is
            // switched off before the tool is toggled. The tool number is the id less 300, giving
            // 0 to 2.
            app.overview.on = false;
            toggle_build_tool(app, static_cast<std::uint8_t>(id - 300));
            return true;
        case 303:
            toggle_overview(app);
            return true;
        case 304:
            train_purchase(app);
            return true;
        case 305:
            toggle_info_tab(app, PANEL_MARKET_TAB);
            return true;
        case 306:
            app.push_dialog(tool_placeholder_dialog(6));
            return true;
        case 307:
            app.push_dialog(FileMenuDialog{});
            return true;
        case 310:
            view_step(app, [](const App&, GameSession& s) { s.camera.rotate(1); });
            return true;
        case 311:
            view_step(app, [](const App&, GameSession& s) { s.camera.rotate(-1); });
            return true;
        // The zoom keeps what the player looks at, the middle of the map
        // above the frame's bottom band, where it is.
        case 312:
            view_step(app, [](const App& a, GameSession& s) { zoom_view(a, s, ZOOM_OUT); });
            return true;
        case 313:
            view_step(app, [](const App& a, GameSession& s) { zoom_view(a, s, ZOOM_IN); });
            return true;
        case 330:
        case 331:
        case 332:
        case 333:
            if (g) {
                // The selection and the first visible row are positions in the old tab's rows and
                // would point at unrelated entries in the new one, so both are reset before the
                // rebuild. Id 332 gives tab 2.
                g->list_box.tab = id - 330;
                g->list_box.selection.reset();
                g->list_box.first = 0;
                app.rebuild_ui();
            }
            return true;
        case 340:
            list_row_activate(app);
            return true;
        case 341:
            open_list_panel(app);
            return true;
        case 342:
            app.push_dialog(VictoryConditionsDialog{});
            return true;
        case 343:
            if (g) {
                g->messages_expanded = !g->messages_expanded;
                app.rebuild_ui();
            }
            return true;
        default:
            return false;
    }
}

void list_row_activate(App& app) {
    const GameSession* g = app.game();
    if (!g || !g->list_box.selection) return;
    const ListBoxRows rows = list_box_rows(app, g->list_box.tab);
    // The rows are fetched afresh while the selection was stored earlier, so a list that has since
    // become shorter can leave it past the end; nothing is opened then.
    if (*g->list_box.selection >= rows.row_ids.size()) return;
    const std::uint32_t id = rows.row_ids[*g->list_box.selection];
    switch (list_tab_index(g->list_box.tab)) {
        case 0:
            open_station(app, static_cast<std::int32_t>(id));
            break;
        case 1:
            open_info_panel(app, panel_key(PANEL_TRAIN, id));
            break;
        case 2:
            open_info_panel(app, panel_key(PANEL_PLAYER, id));
            break;
        default:
            // Here an id of 0 opens nothing, unlike in the other tabs, where the id is passed on
            // as it is.
            if (id != 0) open_info_panel(app, panel_key(PANEL_FINANCE, id));
            break;
    }
}

void open_list_panel(App& app) {
    const GameSession* g = app.game();
    if (!g) return;
    // Indexed by list_tab_index, so the order has to match the cases in list_row_activate:
    // stations, trains, players, companies. The bare kind equals a panel_key with id 0.
    static constexpr std::uint8_t KINDS[] = {PANEL_STATIONS, PANEL_TRAINS, PANEL_PLAYERS,
                                             PANEL_COMPANIES};
    open_info_panel(app, KINDS[list_tab_index(g->list_box.tab)]);
}

}  // namespace kelbo::game
