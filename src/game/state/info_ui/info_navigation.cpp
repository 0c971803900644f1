/*
 * Changes which information panel is open by rewriting the session's panel key, first row and day,
 * then asking for a rebuild of the interface. Switching, stepping and going back build a key and
 * pass it to open_info_panel, which decides whether the scroll position survives. Closing,
 * scrolling and the daily refresh write their own field directly.
 */
#include "game/state/info_ui/info_navigation.hpp"

#include <algorithm>
#include <vector>

#include "game/app/app.hpp"
#include "game/info/focus_company.hpp"
#include "game/state/info_ui/info_panel_state.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"

namespace kelbo::game {
namespace {

// Keeps the pool's order and drops ids without a record, so stepping cannot land on a missing one.
template <typename Layout>
std::vector<std::uint32_t> existing_ids(const formats::Map& map) {
    std::vector<std::uint32_t> ids;
    for (const std::uint64_t id : sim::pool_ids(map.pool(Layout::pool)))
        if (sim::find_record<Layout>(map, id)) ids.push_back(static_cast<std::uint32_t>(id));
    return ids;
}

// The id after `current` by delta, wrapping; an id not in the list counts as
// the first. None for an empty list.
std::optional<std::uint32_t> step_in(const std::vector<std::uint32_t>& ids, std::uint32_t current,
                                     std::int32_t delta) {
    if (ids.empty()) return std::nullopt;
    const auto it = std::find(ids.begin(), ids.end(), current);
    const auto n = static_cast<std::int64_t>(ids.size());
    const std::int64_t i = it == ids.end() ? 0 : it - ids.begin();
    // The remainder of a negative number is negative in C++, hence the second step. With three
    // ids, going back from index 0 gives -1, then 2, the last one.
    const std::int64_t j = ((i + delta) % n + n) % n;
    return ids[static_cast<std::size_t>(j)];
}

}  // namespace

void open_info_panel(App& app, std::uint64_t key) {
    GameSession* g = app.game();
    if (!g) return;
    // Must run before the key is overwritten, since it compares the old panel with the new one.
    if (!g->info_panel_open() || !same_info_panel(g->info_panel, key)) g->info_first_row = 0;
    g->info_panel = key;
    // A day is 1440 clock units, so clock 4320 is day 3. Storing it here keeps
    // refresh_info_panel_daily from rebuilding again on the same day.
    g->info_day = static_cast<std::uint32_t>(g->world.clock / 1440);
    app.rebuild_ui();
}

void close_info_panel(App& app) {
    GameSession* g = app.game();
    if (!g) return;
    g->info_panel |= INFO_PANEL_NONE;
    app.rebuild_ui();
}

void info_back(App& app) {
    const GameSession* g = app.game();
    if (!g || !g->info_panel_open()) return;
    // The list kind alone serves as the whole key, because lists need no subject.
    if (const auto list = info_back_kind(info_panel_kind(g->info_panel)))
        open_info_panel(app, *list);
}

void toggle_info_tab(App& app, std::uint8_t tab) {
    const GameSession* g = app.game();
    // The bound protects the table lookup below.
    if (!g || tab >= INFO_TAB_COUNT) return;
    const std::uint64_t key = INFO_TAB_PANELS[tab];
    const std::uint8_t open = info_panel_kind(g->info_panel);
    // Closes only when the tab's own panel is showing. From a detail panel, such as a single
    // train, the kinds differ and the list opens instead.
    if (g->info_panel_open() && info_kind_tab(open) == tab && open == info_panel_kind(key) &&
        same_info_panel(g->info_panel, key)) {
        close_info_panel(app);
        return;
    }
    open_info_panel(app, key);
}

void info_cycle_player(App& app, std::int32_t delta) {
    const GameSession* g = app.game();
    if (!g || !g->world.sim || info_panel_kind(g->info_panel) != INFO_PLAYER) return;
    const std::vector<std::uint32_t> ids = existing_ids<sim::PersonRecord>(g->world.sim->map);
    if (ids.empty()) return;
    // A key without a subject counts as the first person, so Next goes to the second.
    const std::uint32_t current =
        info_key_has_subject(g->info_panel) ? info_key_subject(g->info_panel) : ids.front();
    if (const auto next = step_in(ids, current, delta))
        open_info_panel(app, info_key(INFO_PLAYER, *next));
}

void info_cycle_company(App& app, std::int32_t delta) {
    const GameSession* g = app.game();
    const std::uint8_t kind = g ? info_panel_kind(g->info_panel) : INFO_NO_KIND;
    if (!g || !g->world.sim || !is_company_panel_kind(kind)) return;
    const std::vector<std::uint32_t> ids = existing_ids<sim::CompanyRecord>(g->world.sim->map);
    std::uint32_t current = info_key_subject(g->info_panel);
    // With no focus company the current id is 0. If that is not in the list, step_in starts from
    // the first company.
    if (!info_key_has_subject(g->info_panel))
        current = app.data_tables ? focus_company_id(g->world).value_or(0) : 0;
    if (const auto next = step_in(ids, current, delta)) open_info_panel(app, info_key(kind, *next));
}

void info_step(App& app, std::int32_t delta) {
    const GameSession* g = app.game();
    if (!g) return;
    // Panels that show neither a player nor a company ignore the step, because info_cycle_company
    // returns on their kind.
    if (info_panel_kind(g->info_panel) == INFO_PLAYER)
        info_cycle_player(app, delta);
    else
        info_cycle_company(app, delta);
}

void scroll_info_panel(App& app, std::int64_t delta) {
    GameSession* g = app.game();
    if (!g) return;
    // Halving the limit before the conversion to signed leaves room to add delta. There is no
    // upper bound by table length here.
    const std::int64_t now = static_cast<std::int64_t>(
        std::min<std::uint64_t>(g->info_first_row, static_cast<std::uint64_t>(INT64_MAX / 2)));
    const auto next = static_cast<std::uint64_t>(std::max<std::int64_t>(now + delta, 0));
    // Scrolling up at the top changes nothing and costs no rebuild.
    if (next == g->info_first_row) return;
    g->info_first_row = next;
    app.rebuild_ui();
}

void refresh_info_panel_daily(App& app) {
    GameSession* g = app.game();
    if (!g || !g->info_panel_open()) return;
    const auto day = static_cast<std::uint32_t>(g->world.clock / 1440);
    // Tests for a different day, not a later one, so a clock set back also refreshes the panel.
    if (day == g->info_day) return;
    g->info_day = day;
    app.rebuild_ui();
}

// The name is parsed before anything is written, so an unknown one leaves the open panel as it
// was.
bool open_info_panel_named(App& app, std::string_view name) {
    if (!app.game()) return false;
    const std::optional<std::uint16_t> key = parse_info_page(name);
    if (!key) return false;
    open_info_panel(app, *key);
    return true;
}

}  // namespace kelbo::game
