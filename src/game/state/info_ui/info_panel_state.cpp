/*
 * Holds the rules about panel kinds and produces the content of a panel from its key. Small
 * lookups say which list a detail goes back to, which detail a row opens, and which kinds are
 * lists or company panels; navigation and event handling rely on them. info_panel_rows splits a
 * key into kind and subject, fills in a default subject where the key has none, and calls the page
 * function of that kind. Nothing is cached, so each call reflects the current simulation. A new
 * kind has to be added to each lookup that should know it.
 */
#include "game/state/info_ui/info_panel_state.hpp"

#include <utility>

#include "game/app/app.hpp"
#include "game/info/focus_company.hpp"
#include "game/info/places/info_cities.hpp"
#include "game/info/company/info_company.hpp"
#include "game/info/info_ctx.hpp"
#include "game/info/company/info_finance.hpp"
#include "game/info/places/info_industries.hpp"
#include "game/info/market/info_market.hpp"
#include "game/info/company/info_player.hpp"
#include "game/info/company/info_players.hpp"
#include "game/info/transport/info_stations.hpp"
#include "game/info/places/info_territory.hpp"
#include "game/info/transport/info_trains.hpp"
#include "game/info/places/territory_rights.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/trains/train_record.hpp"

namespace kelbo::game {
namespace {

// The first id in list order whose record exists; 0 without one.
template <typename Layout>
std::uint32_t first_existing(const formats::Map& map) {
    for (const std::uint64_t id : sim::pool_ids(map.pool(Layout::pool)))
        if (sim::find_record<Layout>(map, id)) return static_cast<std::uint32_t>(id);
    return 0;
}

}  // namespace

// Cities and territories share the cities list. Finance has no way back, although rows of both the
// stock and the companies list lead to it.
std::optional<std::uint8_t> info_back_kind(std::uint8_t kind) {
    switch (kind) {
        case INFO_TRAIN:
            return INFO_TRAINS;
        case INFO_STATION:
            return INFO_STATIONS;
        case INFO_CITY:
        case INFO_TERRITORY:
            return INFO_CITIES;
        case INFO_INDUSTRY:
            return INFO_INDUSTRIES;
        case INFO_PLAYER:
            return INFO_PLAYERS;
        default:
            return std::nullopt;
    }
}

// An empty result makes info_row_activate ignore the row. Territories are missing here because
// their rows are handled before this lookup.
std::optional<std::uint8_t> info_row_detail(std::uint8_t kind) {
    switch (kind) {
        case INFO_STOCK:
        case INFO_COMPANIES:
            return INFO_FINANCE;
        case INFO_TRAINS:
            return INFO_TRAIN;
        case INFO_STATIONS:
            return INFO_STATION;
        case INFO_CITIES:
            return INFO_CITY;
        case INFO_INDUSTRIES:
            return INFO_INDUSTRY;
        case INFO_PLAYERS:
            return INFO_PLAYER;
        default:
            return std::nullopt;
    }
}

std::optional<std::uint8_t> info_kind_tab(std::uint8_t kind) {
    // A kind beyond the table, which would otherwise read outside it, belongs to no tab.
    if (kind >= INFO_KIND_TAB.size()) return std::nullopt;
    return INFO_KIND_TAB[kind];
}

// Wider than is_company_panel_kind by the companies list, which belongs to the group but has no
// single company as its subject.
bool is_company_group_kind(std::uint8_t kind) {
    return is_company_panel_kind(kind) || kind == INFO_COMPANIES;
}

// For these three kinds the key's subject is a company id. Code that reads the subject as a
// company, or steps through companies, depends on this test.
bool is_company_panel_kind(std::uint8_t kind) {
    return kind == INFO_FINANCE || kind == INFO_OVERVIEW || kind == INFO_TERRITORIES;
}

bool is_info_list_kind(std::uint8_t kind) {
    switch (kind) {
        case INFO_STOCK:
        case INFO_TRAINS:
        case INFO_STATIONS:
        case INFO_CITIES:
        case INFO_INDUSTRIES:
        case INFO_COMPANIES:
        case INFO_PLAYERS:
            return true;
        default:
            return false;
    }
}

// Decides whether open_info_panel keeps the scroll position. A closed key matches nothing, not
// even itself.
bool same_info_panel(std::uint64_t a, std::uint64_t b) {
    const std::uint8_t kind = info_panel_kind(a);
    if (kind == INFO_PANEL_NONE || kind != info_panel_kind(b)) return false;
    // A list shows the same table whatever subject its key still carries, so the kind is enough.
    if (is_info_list_kind(kind)) return true;
    if (info_key_subject(a) != info_key_subject(b)) return false;
    // For territories a change of view makes a different panel, which resets the first row.
    return kind != INFO_TERRITORIES || info_key_view(a) == info_key_view(b);
}

// Returns the first industry in pool order that is not of type 0, 18 or 39, or nothing if none
// qualifies.
std::optional<std::uint32_t> first_listed_industry(const formats::Map& map) {
    for (const std::uint64_t id : sim::pool_ids(map.pool(sim::IndustryRecord::pool))) {
        const auto r = sim::find_record<sim::IndustryRecord>(map, id);
        if (!r) continue;
        // A record with no type field is accepted. This test has to come before get_or_zero, which
        // would turn the absent field into 0 and have the record skipped.
        if (!r->has(sim::IndustryRecord::industry_type)) return static_cast<std::uint32_t>(id);
        const auto type = r->get_or_zero(sim::IndustryRecord::industry_type);
        if (type != 0 && type != 18 && type != 39) return static_cast<std::uint32_t>(id);
    }
    return std::nullopt;
}

// Company kinds follow the focus company, while the other detail kinds take the first existing
// record. Lists and unknown kinds give 0, as does a kind with no record to show.
std::uint32_t info_default_subject(const sim::Sim& sim, std::uint8_t kind) {
    const formats::Map& map = sim.map;
    switch (kind) {
        case INFO_FINANCE:
        case INFO_OVERVIEW:
        case INFO_TERRITORIES:
            return focus_company_id(sim).value_or(0);
        case INFO_TRAIN:
            return first_existing<sim::TrainRecord>(map);
        case INFO_STATION:
            return first_existing<sim::StationRecord>(map);
        case INFO_CITY:
            return first_existing<sim::PlaceRecord>(map);
        case INFO_TERRITORY:
            return first_existing<sim::TerritoryRecord>(map);
        case INFO_PLAYER:
            return first_existing<sim::PersonRecord>(map);
        case INFO_INDUSTRY:
            return first_listed_industry(map).value_or(0);
        default:
            return 0;
    }
}

// Gives no content without a context or for an unknown kind, which includes the closed one.
// Callers that act on a row must check the type of the result, since not every page is a table.
std::optional<InfoContent> info_panel_rows(const App& app, std::uint64_t key) {
    const std::optional<InfoCtx> ctx = info_ctx(app);
    if (!ctx) return std::nullopt;
    const std::uint8_t kind = info_panel_kind(key);
    std::uint32_t subject = info_key_subject(key);
    // Subject 0 means "not given" and is replaced by the default. It can stay 0 when the map has
    // no suitable record, and the page function then receives 0.
    if (subject == 0) subject = info_default_subject(ctx->sim, kind);
    switch (kind) {
        case INFO_FINANCE:
            return info_finance(*ctx, subject);
        case INFO_STOCK:
            return info_market(*ctx);
        case INFO_TRAINS:
            return info_trains(*ctx);
        case INFO_TRAIN:
            return info_train(*ctx, subject);
        case INFO_STATIONS:
            return info_stations(*ctx);
        case INFO_STATION:
            return info_station(*ctx, subject);
        case INFO_CITIES:
            return info_cities(*ctx);
        case INFO_CITY:
            return info_city(*ctx, subject);
        case INFO_INDUSTRIES:
            return info_industries(*ctx);
        case INFO_INDUSTRY:
            return info_industry(*ctx, subject);
        case INFO_TERRITORY:
            return info_territory(*ctx, subject);
        case INFO_OVERVIEW:
            return info_company_overview(*ctx, subject);
        case INFO_TERRITORIES:
            return info_territory_rights(*ctx, subject);
        case INFO_COMPANIES:
            return info_companies(*ctx);
        case INFO_PLAYERS:
            return info_players(*ctx);
        case INFO_PLAYER:
            return info_player(*ctx, subject);
        default:
            return std::nullopt;
    }
}

}  // namespace kelbo::game
