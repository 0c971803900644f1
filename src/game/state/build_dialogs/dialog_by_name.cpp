/*
 * Opens a construction or fleet dialog from its page name, choosing the records it shows from the
 * running game. The name is checked against the screen registry first, then the session and the
 * player's company, and only then does each page look for its own train, station, industry or
 * territory. Whatever is lacking comes back as an error text naming the page and the need. Most
 * pages push one dialog; the preselected purchase page also edits the pushed dialog afterwards, so
 * that step must follow the push.
 */
#include "game/state/build_dialogs/dialog_by_name.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <iterator>
#include <utility>

#include "game/app/app.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/buildtools/owned_records.hpp"
#include "game/buildtools/station_queries.hpp"
#include "game/buildtools/train_stops.hpp"
#include "game/info/record_names.hpp"
#include "game/startup/screen_pages.hpp"
#include "game/state/build_dialogs/station_dialog.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/buy_ui/engine_purchase.hpp"
#include "game/state/dialogs/founding/founding.hpp"
#include "game/state/info_ui/building_info.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/industries/industry_record.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint8_t BN_KIND_WANTED = 9;
constexpr std::uint8_t BN_KIND_SKIPPED = 18;
constexpr std::uint64_t BN_TAB_BULK_REPLACE = 0, BN_TAB_TEMPLATES = 1;

// The building the "industry" page shows: the first of kind 9, else the
// first of a kind neither 0 nor 18.
std::optional<std::int32_t> page_industry(const formats::Map& map) {
    std::optional<std::int32_t> other;
    for (const std::uint64_t id : map.pool(sim::IndustryRecord::pool).order) {
        const auto r = sim::find_record<sim::IndustryRecord>(map, id);
        if (!r) continue;
        const std::uint8_t kind = r->get_or_zero(sim::IndustryRecord::industry_type);
        if (kind == BN_KIND_WANTED) return static_cast<std::int32_t>(id);
        // Only the first fallback is kept while the search for the wanted kind goes on: kinds 18,
        // 4, 6, 9 give the building of kind 9, and kinds 18, 4, 6 give the one of kind 4.
        if (!other && kind != 0 && kind != BN_KIND_SKIPPED) other = static_cast<std::int32_t>(id);
    }
    return other;
}

// The dialog starts from the name and logo in the company's record; without a record there is no
// dialog, and the caller reports the need.
std::optional<Dialog> page_brand_dialog(const formats::Map& map, std::int32_t company) {
    const auto c = sim::find_record<sim::CompanyRecord>(map, company);
    if (!c) return std::nullopt;
    return company_name_logo_dialog(static_cast<std::uint32_t>(company),
                                    latin1_cstr(c->run(sim::CompanyRecord::name)),
                                    c->get_or_zero(sim::CompanyRecord::logo));
}

std::optional<std::uint32_t> page_territory(const formats::Map& map) {
    for (const std::uint64_t id : map.pool(sim::TerritoryRecord::pool).order)
        if (sim::find_record<sim::TerritoryRecord>(map, id)) return static_cast<std::uint32_t>(id);
    return std::nullopt;
}

}  // namespace

// Gathers the company's stations as signed ids and leaves the choice to the overload that takes a
// list.
std::optional<std::uint32_t> station_with_most_improvements(const sim::Sim& sim,
                                                            std::int32_t company) {
    std::vector<std::int32_t> ids;
    for (const std::uint32_t id : owned_station_ids(sim.map, company))
        ids.push_back(static_cast<std::int32_t>(id));
    const auto [count, best] = station_with_most_improvements(std::move(ids), 0, 0, sim);
    // Id 0 stands for no station found, so it must not reach a caller as a real id.
    if (best == 0) return std::nullopt;
    return best;
}

std::expected<void, std::string> open_build_dialog_by_name(App& app, std::string_view name) {
    using Opened = std::expected<void, std::string>;
    // For the page "station" without a station this gives "--page dialog station needs a station
    // of the player's company".
    const auto missing = [&](std::string_view what) -> Opened {
        return std::unexpected(fmt::format("--page dialog {} needs {}", name, what));
    };
    // A name added to the registry as BuildDialog passes this check at once. It also needs a
    // branch below, or it falls through to the station pages and opens the building purchase.
    static constexpr auto PAGES = screen_names_of<ScreenKind::Dialog, ScreenOpen::BuildDialog>();
    if (std::ranges::find(PAGES, name) == PAGES.end())
        return std::unexpected(fmt::format("unknown --page dialog {}", name));
    GameSession* g = app.game();
    // Both the session and its simulation must exist before the map is read below.
    if (!g || !g->world.sim) return missing("a running game");
    const auto company = session_player_company(*g);
    if (!company) return missing("a company of the player's in a save of the full layout");
    const formats::Map& map = g->world.sim->map;
    const std::int32_t year = g->world.clock / formats::MINUTES_PER_YEAR;
    const auto company_id = static_cast<std::uint32_t>(*company);
    const auto open = [&](Dialog dialog) -> Opened {
        app.push_dialog(std::move(dialog));
        return {};
    };
    const std::vector<std::uint32_t> trains = owned_train_ids(map, *company);
    // The first owned train serves the fleet and train pages; having none is an error only for the
    // pages that cannot do without one.
    const std::optional<std::uint32_t> first_train =
        trains.empty() ? std::nullopt : std::optional(trains.front());

    if (name == "industry") {
        const auto industry = page_industry(map);
        if (!industry) return missing("an industry on the map");
        // The building's box needs the game's tables: opened when it was pushed.
        const std::uint64_t before = g->next_dialog_serial;
        building_info_dialog(app, *industry, true);
        // The game is fetched again after the call, and an unchanged serial means that no dialog
        // was pushed, so the page is reported as not drawn.
        if (app.game() && app.game()->next_dialog_serial != before) return {};
        return std::unexpected(fmt::format("--page dialog {}: its dialog is not drawn", name));
    }
    if (name == "brand") {
        auto brand = page_brand_dialog(map, *company);
        if (!brand) return missing("the record of the player's company");
        return open(std::move(*brand));
    }
    // Without a train the dialog still opens, with 0 for both of its first two values. The two
    // names differ only in the tab.
    if (name == "fleet" || name == "fleet-templates")
        return open(fleet_dialog(first_train ? 1 : 0, first_train.value_or(0),
                                 name == "fleet" ? BN_TAB_BULK_REPLACE : BN_TAB_TEMPLATES,
                                 company_id));
    if (name == "rights") {
        const auto territory = page_territory(map);
        if (!territory) return missing("a territory on the map");
        return open(territory_rights_dialog(*territory));
    }
    if (name == "train-buy")
        return open(engine_purchase_dialog(PURCHASE_MODE_BUY, 0, era_car_weight(year)));
    // Both pages need a train, but only the car list needs a stop as well: it shows the cargo of
    // the train's first stop, at index 0.
    if (name == "car-list" || name == "train-edit") {
        if (!first_train) return missing("a train of the player's company");
        if (name == "train-edit") return open(train_window_dialog(*first_train));
        const auto stops = train_stops(*g->world.sim, static_cast<std::int32_t>(*first_train));
        if (stops.empty()) return missing("a stop on the first train of the player's company");
        return open(car_list_dialog(stops.front().cargo, 0, *first_train));
    }
    // The station pages.
    const auto station = station_with_most_improvements(*g->world.sim, *company);
    if (!station) return missing("a station of the player's company");
    if (name == "station") return open(station_dialog(*station));
    // The purchase dialog has to be on top before the preselection runs, since that works on the
    // top dialog and does nothing if it is of another type.
    if (auto opened = open(building_purchase_dialog(*station)); !opened) return opened;
    if (name == "station-buy-sel") preselect_first_improvement(app);
    return {};
}

// Marks one offer and selects another in the open purchase dialog. It returns without a change
// when there is no game, no purchase dialog on top, no ready company or too few offers.
void preselect_first_improvement(App& app) {
    GameSession* g = app.game();
    if (!g || !top_dialog<BuildingPurchaseDialog>(g->dialogs)) return;
    if (!ready_player_company(app)) return;
    BuildingPurchaseDialog& top = g->dialogs.back().get<BuildingPurchaseDialog>();
    const std::int32_t minutes = g->world.clock;
    // The year is the count of whole years on the clock. The month is counted from 1: two and a
    // half months into a year divide to 2 and give 3.
    const auto offers = purchasable_improvements(station_improvement_offers(
        *app.data_tables, *g->world.sim, static_cast<std::int32_t>(top.station),
        minutes / formats::MINUTES_PER_YEAR,
        minutes % formats::MINUTES_PER_YEAR / formats::MINUTES_PER_MONTH + 1));
    // Both of the first two offers are used below, so a single one is not enough.
    if (offers.size() < 2) return;
    // The second offer is checked and the first one selected, so the two states show on different
    // rows. The remainder keeps the shift below 32, where it is defined; index 5 sets 0x20. The
    // assignment drops earlier checks.
    top.checked = 1u << (static_cast<std::uint32_t>(offers[1].index) % 32);
    top.selected_building = static_cast<std::uint32_t>(offers[0].index);
    // The dialog's fields were changed in place, so the interface is rebuilt to show them.
    app.rebuild_ui();
}

}  // namespace kelbo::game
