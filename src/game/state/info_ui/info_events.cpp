/*
 * Turns activated widget ids, chosen rows and points on the territory map into panel changes or
 * dialogs. info_panel_keys is the dispatcher: it handles the panel's general ids itself, passes
 * the rest to company_panel_keys, and reports whether the id was taken. Row and trade actions do
 * not keep the drawn table; they compute it again from the session's panel key and add
 * info_first_row to the shown row. The key and first row must therefore still be those of the last
 * drawing. Where a key names no company, the focus company stands in.
 */
#include "game/state/info_ui/info_events.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <variant>

#include "formats/map/map.hpp"
#include "game/app/app.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/info/company/company_logo.hpp"
#include "game/info/focus_company.hpp"
#include "game/info/info_ctx.hpp"
#include "game/info/local_player.hpp"
#include "game/info/places/territory_rights.hpp"
#include "game/info/record_names.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/dialogs/founding/founding.hpp"
#include "game/state/info_ui/info_navigation.hpp"
#include "game/state/info_ui/info_panel_state.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/fincmd/finance_quotes.hpp"

namespace kelbo::game {
namespace {

// Also false while no simulation is loaded. It decides whether the rights dialog, the buttons for
// the player's own company and the player company fallback in finance_action are available.
bool full_layout(const GameSession& g) {
    return g.world.sim && g.world.sim->map.version >= formats::MAP_VERSION_2348;
}

// The company of the company panels' buttons: the key's subject on a
// company panel, else the focus company (0 without one or without a game).
std::uint32_t panel_company(const App& app, std::uint64_t key) {
    // The kind is tested first because on other panels the subject is the id of something else,
    // such as a train, and would be taken for a company.
    if (is_company_panel_kind(info_panel_kind(key)) && info_key_has_subject(key))
        return info_key_subject(key);
    const GameSession* g = app.game();
    if (!g || !g->world.sim) return 0;
    return focus_company_id(g->world).value_or(0);
}

// A territory of the company's rows, chosen by row or map cell: its rights
// dialog in the player's own game, else its page.
void open_territory(App& app, std::uint32_t territory) {
    const GameSession* g = app.game();
    if (!g) return;
    // Both conditions are needed for the dialog. Otherwise the territory's page replaces the open
    // panel.
    if (full_layout(*g) && player_company_id(app)) {
        app.push_dialog(territory_rights_dialog(territory));
        return;
    }
    open_info_panel(app, info_key(INFO_TERRITORY, territory));
}

// Chooses the company the same way as draw_info_territories and reads the same rows, so row n here
// is the row drawn at n. The list is empty without a context, and the callers' index tests then
// refuse the choice.
std::vector<TerritoryRightsRow> territory_rows_of_panel(const App& app, std::uint64_t key) {
    const std::optional<InfoCtx> ctx = info_ctx(app);
    if (!ctx) return {};
    const std::uint32_t company =
        info_key_has_subject(key) ? info_key_subject(key) : focus_company_id(ctx->sim).value_or(0);
    return company_territory_rows(*ctx, company);
}

// Finance and overview panels act on the company they show. On other kinds the subject is not
// read, so the company stays 0 until the fallback to the player's own company, which needs the
// full layout. A 0 can still reach open_finance_dialog.
void finance_action(App& app, const GameSession& g, std::uint32_t action) {
    const std::uint8_t kind = info_panel_kind(g.info_panel);
    std::uint32_t company = 0;
    if (kind == INFO_FINANCE || kind == INFO_OVERVIEW)
        company = info_subject_company(app, info_key_subject(g.info_panel));
    if (company == 0 && full_layout(g))
        company = static_cast<std::uint32_t>(player_company_id(app).value_or(0));
    open_finance_dialog(app, static_cast<FinanceActionKind>(action), company);
}

}  // namespace

// A subject other than 0 is returned as it is, without a check that its record exists.
std::uint32_t info_subject_company(const App& app, std::uint32_t subject) {
    if (subject != 0) return subject;
    const GameSession* g = app.game();
    if (!g || !g->world.sim || !app.data_tables) return 0;
    return focus_company_id(g->world).value_or(0);
}

// Turns the 0 that stands for "no company" into an empty result, so callers have one case to test.
std::optional<std::uint32_t> info_panel_company(const App& app) {
    const GameSession* g = app.game();
    if (!g || !g->info_panel_open() || !is_company_panel_kind(info_panel_kind(g->info_panel)))
        return std::nullopt;
    const std::uint32_t company = info_subject_company(app, info_key_subject(g->info_panel));
    if (company == 0) return std::nullopt;
    return company;
}

// Offers nothing unless the local player is human. The player's own company gets the management
// actions, any other gets trading and the chairman challenges.
std::vector<InfoAction> company_finance_buttons(const App& app, std::uint32_t company) {
    const GameSession* g = app.game();
    if (!g || !g->world.sim) return {};
    const std::optional<LocalPlayerInfo> me = local_player_info(g->world);
    if (!me || !me->human) return {};
    using K = FinanceActionKind;
    std::vector<K> kinds;
    const auto own = player_company_id(app);
    // In a map without the full layout the player's own company also takes the else branch and is
    // offered Trade.
    if (full_layout(*g) && own && static_cast<std::uint32_t>(*own) == company) {
        kinds.push_back(K::Bond);
        // Repay appears only while bonds are outstanding, directly after Bond. An own company
        // without bonds gets eight buttons, one with bonds nine.
        if (company_record_u32(app, company, sim::CompanyRecord::bond_count.at) > 0)
            kinds.push_back(K::Repay);
        kinds.insert(kinds.end(), {K::Stock, K::Buyback, K::Dividend, K::Merger, K::Bankrupt,
                                   K::Manager, K::Resign});
    } else {
        kinds.push_back(K::Trade);
        // Takeover and election are judged separately, so none, one or both of their buttons can
        // follow Trade.
        const sim::ChallengeOptions may = g->world.chairman_challenge_options(
            static_cast<std::int32_t>(me->person), static_cast<std::int32_t>(company));
        if (may.may_take_over) kinds.push_back(K::Assume);
        if (may.may_call_election) kinds.push_back(K::Election);
    }
    return company_action_buttons(app.lang, kinds);
}

// An index past the end of the tree gives no selection instead of a read outside the vector.
std::optional<std::size_t> list_selection_at(const ui::UiTree& tree, ui::NodeIndex node) {
    if (node >= tree.nodes.size()) return std::nullopt;
    if (const auto* list = std::get_if<ui::List>(&tree.nodes[node].widget)) return list->selection;
    return std::nullopt;
}

// The company is worked out once from the key, so changing the sub-tab or view keeps showing the
// same company, and a focus company becomes the explicit subject of the new key.
bool company_panel_keys(App& app, std::uint32_t id, std::uint64_t key) {
    const std::uint32_t company = panel_company(app, key);
    // Both ends of the range count: four sub-tabs here, three views below. Id 11012 is view 2.
    if (ui::id_in(id, INFO_COMPANY_TAB_ID, INFO_COMPANY_TAB_ID + 3)) {
        open_info_panel(app, info_key(COMPANY_TAB_KINDS[id - INFO_COMPANY_TAB_ID], company));
        return true;
    }
    if (ui::id_in(id, INFO_VIEW_ID, INFO_VIEW_ID + 2)) {
        open_info_panel(
            app, info_key(INFO_TERRITORIES, company, static_cast<std::uint8_t>(id - INFO_VIEW_ID)));
        return true;
    }
    if (id == INFO_NAME_LOGO_ID) {
        // Without a context no dialog opens, yet the id still counts as taken.
        if (const std::optional<InfoCtx> ctx = info_ctx(app))
            app.push_dialog(company_name_logo_dialog(company, company_name(ctx->sim, company),
                                                     company_logo_index(*ctx, company)));
        return true;
    }
    return false;
}

// While the panel is closed just the tab keys work; other ids are left to the caller. The id
// ranges are tested in order and the first match wins.
bool info_panel_keys(App& app, std::uint32_t id) {
    GameSession* g = app.game();
    const bool tab_key = ui::id_in(id, INFO_TAB_KEY_ID, INFO_TAB_KEY_ID + 5);
    if (!g || !g->info_panel_open()) {
        if (tab_key) toggle_info_tab(app, static_cast<std::uint8_t>(id - INFO_TAB_KEY_ID));
        return tab_key;
    }
    if (ui::id_in(id, INFO_TAB_ID, INFO_TAB_ID + 5)) {
        toggle_info_tab(app, static_cast<std::uint8_t>(id - INFO_TAB_ID));
    } else if (id == INFO_CLOSE_ID) {
        close_info_panel(app);
    } else if (id == INFO_BACK_ID) {
        info_back(app);
    } else if (id == INFO_PREVIOUS_ID || id == INFO_NEXT_ID) {
        info_step(app, id == INFO_PREVIOUS_ID ? -1 : 1);
    } else if (ui::id_in(id, FINANCE_ACTION_ID, FINANCE_ACTION_ID + FINANCE_ACTION_COUNT - 1)) {
        // The offset from FINANCE_ACTION_ID is cast straight to FinanceActionKind, so button ids
        // must follow the order of that enum.
        finance_action(app, *g, id - FINANCE_ACTION_ID);
    } else if (ui::id_in(id, INFO_BUY_ID, INFO_SELL_ID + INFO_TRADE_ROWS - 1)) {
        // The Buy and Sell ranges adjoin: 6200 to 6259, then 6260 to 6319. Ids 6205 and 6265 both
        // mean shown row 5 and open the same trade dialog.
        info_market_trade(app, id < INFO_SELL_ID ? id - INFO_BUY_ID : id - INFO_SELL_ID);
    } else if (id == INFO_ROWS_ID) {
        // The id is shared by the whole list, so the row is read from the focused node's
        // selection. With no focus or no selection nothing opens.
        if (app.ui.focused && app.ui.focus_enabled())
            if (const auto row = list_selection_at(app.ui, *app.ui.focused))
                info_row_activate(app, *row);
    } else if (id == INFO_FLEET_ID) {
        // The whole id: a byte would name another company above 255.
        const auto company = static_cast<std::uint32_t>(session_player_company(*g).value_or(0));
        app.push_dialog(fleet_dialog(0, 0, 0, company));
    } else if (company_panel_keys(app, id, g->info_panel)) {
    } else if (tab_key) {
        toggle_info_tab(app, static_cast<std::uint8_t>(id - INFO_TAB_KEY_ID));
    } else {
        return false;
    }
    return true;
}

void info_row_activate(App& app, std::uint64_t row) {
    const GameSession* g = app.game();
    if (!g || !g->info_panel_open()) return;
    const std::uint64_t key = g->info_panel;
    const std::uint8_t kind = info_panel_kind(key);
    // Territory rows are handled apart: info_row_detail has no entry for this kind, and the shown
    // row is the index itself, with no first row added.
    if (kind == INFO_TERRITORIES) {
        const std::vector<TerritoryRightsRow> rows = territory_rows_of_panel(app, key);
        if (row < rows.size()) open_territory(app, rows[row].territory);
        return;
    }
    const auto detail = info_row_detail(kind);
    if (!detail) return;
    // The table pointer refers into doc, which must stay alive until the row id has been read.
    const std::optional<InfoContent> doc = info_panel_rows(app, key);
    const InfoTable* table = doc ? std::get_if<InfoTable>(&*doc) : nullptr;
    if (!table) return;
    const std::uint64_t first = g->info_first_row;
    // Tests first + row against the size without forming a sum that could overflow; row is checked
    // first so the subtraction cannot wrap. With 50 rows and first 45, row 4 gives index 49, and
    // row 5 is refused because 45 >= 45.
    if (row >= table->row_ids.size() || first >= table->row_ids.size() - row) return;
    open_info_panel(app, info_key(*detail, table->row_ids[first + row]));
}

void info_market_trade(App& app, std::uint64_t row) {
    const GameSession* g = app.game();
    if (!g || !g->info_panel_open()) return;
    const std::optional<InfoContent> doc = info_panel_rows(app, g->info_panel);
    const InfoTable* table = doc ? std::get_if<InfoTable>(&*doc) : nullptr;
    if (!table) return;
    const std::uint64_t first = g->info_first_row;
    if (row >= table->row_ids.size() || first >= table->row_ids.size() - row) return;
    const std::uint32_t company = table->row_ids[first + row];
    // Heading rows of the market carry a marker in place of a company id and cannot be traded.
    // Trading also needs a local player.
    if (company == INFO_HEADING_ROW || !local_player_id(app)) return;
    open_finance_dialog(app, FinanceActionKind::Trade, company);
}

// Samples the grid again from the same rows as the drawing, so a fraction of the picture falls on
// the cell seen there. A closed panel fails the kind test.
void info_territory_map_point(App& app, float fx, float fy) {
    const GameSession* g = app.game();
    if (!g || !g->world.sim || info_panel_kind(g->info_panel) != INFO_TERRITORIES) return;
    const std::vector<TerritoryRightsRow> rows = territory_rows_of_panel(app, g->info_panel);
    std::vector<TerritoryViewEntry> entries;
    for (const TerritoryRightsRow& r : rows)
        entries.push_back(territory_view_entry(r));
    const MapGrid grid = sample_map_grid(g->world.sim->map, entries);
    // An empty grid would make n - 1 wrap around below, and a value that is not finite cannot be
    // converted to a cell number.
    if (grid.columns == 0 || grid.rows == 0 || !std::isfinite(fx) || !std::isfinite(fy)) return;
    // Maps a fraction to one of n cells. With n = 100, 0.255 gives 25, 1.0 gives 100 and is held
    // at 99, and negatives give 0. The cap of 1e9 keeps the conversion to 32 bits in range.
    const auto cell = [](float f, std::uint32_t n) {
        const float v = std::floor(std::max(f, 0.0f) * static_cast<float>(n));
        return std::min<std::uint32_t>(n - 1, static_cast<std::uint32_t>(std::min(v, 1e9f)));
    };
    // Cells are stored row by row: with 100 columns, row 3 and column 25 give 325.
    const std::size_t index =
        std::size_t{cell(fy, grid.rows)} * grid.columns + cell(fx, grid.columns);
    // A cell outside the listed territories holds no index, and a click on it does nothing.
    if (index >= grid.cells.size() || !grid.cells[index]) return;
    open_territory(app, rows[*grid.cells[index]].territory);
}

}  // namespace kelbo::game
