// Switching the overview on and off, its cached data and the companies of
// the Track by Company layer.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "formats/bytes.hpp"
#include "formats/map/map.hpp"
#include "game/app/app.hpp"
#include "game/app/app_overlay.hpp"
#include "game/app/app_save.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/info/places/industry_cargo_lists.hpp"
#include "game/info/record_names.hpp"
#include "game/options/options_actions.hpp"
#include "game/state/build_ui/map_fingerprint.hpp"
#include "game/state/build_ui/tool_by_name.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/mainwin/frame_geometry.hpp"
#include "game/state/mainwin/main_window.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "game/state/overview/overview_state.hpp"
#include "game/view/overview.hpp"
#include "game/view/place_labels.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/industries/industry.hpp"
#include "sim/newgame/newgame.hpp"

namespace kelbo::game {

// Holds the overview's on/off switch and the data its layers draw from. Opening puts the build
// tool away, picks a company if none is chosen, marks the session's cache stale and refills it
// before the interface is rebuilt. The refresh can be called repeatedly, since it returns early
// while the game day and the objects' fingerprint match those in the cache. The choices live in
// app.overview and the computed data in the session, so closing the overview discards neither. The
// company list is read from the map on every call.
void toggle_overview(App& app) {
    GameSession* g = app.game();
    if (!g || g->editor) return;
    if (app.overview.on) {
        app.overview.on = false;
        app.rebuild_ui();
        return;
    }
    app.overview.on = true;
    g->build.tool = TOOL_NONE;
    g->build.drag_start.reset();
    g->build.preview.reset();
    // A company chosen earlier is kept. The player's own is the default, and a negative id is
    // passed over because the cast would turn it into a huge number.
    if (!app.overview.company && g->world.sim &&
        g->world.sim->map.version >= formats::MAP_VERSION_2348)
        if (const auto id = player_company_id(app); id && *id >= 0)
            app.overview.company = static_cast<std::uint32_t>(*id);
    // Opening forces a fresh computation even when day and fingerprint still match.
    g->caches.overview.valid = false;
    refresh_overview(app);
    app.rebuild_ui();
}

// Returns true only when the data was computed anew; a closed overview, missing data and a cache
// still current all give false.
bool refresh_overview(App& app) {
    GameSession* g = app.game();
    if (!app.overview.on || !g || g->editor || !g->world.sim || !app.data_tables) return false;
    const std::int32_t m = g->world.clock;
    // The clock counts minutes, 1440 to a day: 3000 falls on day 2.
    const std::int32_t day = m / 1440;
    const std::uint64_t fingerprint = g->objects_fingerprint;
    OverviewData& cache = g->caches.overview;
    if (cache.valid && cache.fingerprint == fingerprint && cache.day == day) return false;
    const sim::Sim& sim = *g->world.sim;
    // 483840 minutes are 336 days of 1440.
    const std::int32_t year = m / 483840;
    const std::vector<formats::IndustryTypeRow> rows =
        sim::map_industry_type_rows(sim.map, &*app.data_tables);
    std::vector<IndustryInfo> industries;
    const auto& objects = sim.map.pool(formats::MapPool::Objects);
    for (const std::uint64_t id : sim::pool_ids(objects))
        if (const formats::Bytes* record = sim::pool_get(objects, id))
            if (auto info = industry_info(rows, year, *record))
                industries.push_back(std::move(*info));
    std::vector<OverviewTrackTile> tiles = overview_track_tiles(sim.map);
    float max = 0;
    for (const OverviewTrackTile& t : tiles)
        if (t.traffic > max) max = t.traffic;  // false for NaN
    // The sets are taken from the industries before these are moved into the cache below.
    OverviewValueSets sets = overview_value_sets(industries);
    // The values follow the field order of OverviewData, so a field added or moved there has to be
    // matched here.
    cache = {true,
             fingerprint,
             day,
             std::move(industries),
             std::move(tiles),
             max,
             std::move(sets.supplied),
             std::move(sets.demanded)};
    return true;
}

std::vector<std::pair<std::uint32_t, std::string>> world_name_list(const App& app) {
    const GameSession* g = app.game();
    if (!g || !g->world.sim || !app.data_tables) return {};
    using C = sim::CompanyRecord;
    const sim::Sim& sim = *g->world.sim;
    std::vector<std::pair<std::uint32_t, std::string>> out;
    for (const std::uint64_t id : sim::pool_ids(sim.map.pool(C::pool)))
        if (const auto c = sim::find_record<C>(sim.map, id); c && c->get_or_zero(C::active) != 0)
            out.emplace_back(static_cast<std::uint32_t>(id),
                             company_name(sim, static_cast<std::uint32_t>(id)));
    return out;
}

}  // namespace kelbo::game
