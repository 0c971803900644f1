#include "game/later/play_later.hpp"

#include "game/app/app.hpp"
#include "game/later/app_later_services.hpp"
#include "game/state/overview/tile_queries.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/track/rules.hpp"

namespace kelbo::game {

std::string engine_type_name(const formats::DataImage&, const Lang&, std::uint32_t engine_type) {
    // TODO: the text number of the data image's engine-name table (fleet screens).
    return "Engine " + std::to_string(engine_type);
}

std::vector<std::uint32_t> purchasable_engines(const formats::ExeTables& tables, const sim::Sim&,
                                               std::int32_t, std::int32_t, std::int32_t) {
    // TODO: availability by date, scenario and region (fleet screens).
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < tables.engine_types.size(); ++i)
        out.push_back(static_cast<std::uint32_t>(i));
    return out;
}

void toggle_build_tool(App& app, std::uint8_t tool) {
    // TODO: the build panel's options and preview for the tool (construction screens).
    GameSession* g = app.game();
    if (!g) return;
    const bool full = g->world.sim && g->world.sim->map.version >= formats::MAP_VERSION_2348;
    if (!full || !player_company_id(app)) {
        g->set_status(tr(app.lang,
                         "Construction needs a company: start one first (Start New "
                         "Company)."));
        return;
    }
    g->tool = g->tool == tool ? TOOL_NONE : tool;
    g->drag_start.reset();
    g->build_preview.reset();
    app.rebuild_ui();
}

std::int32_t building_purchase_price(const formats::ExeTables&, const sim::Sim&, std::int32_t,
                                     std::int32_t) {
    // TODO: the building's price for the company (construction screens).
    return 0;
}

std::uint8_t company_territory_rights(const sim::Sim& sim, std::int32_t company,
                                      std::int32_t territory) {
    // TODO: the construction screens' rights query; the simulation's own
    // rights byte until then.
    return sim::company_rights(sim.map, company, territory);
}

CargoLists industry_cargo_lists(const formats::ExeTables&, std::uint8_t, std::int32_t) {
    // TODO: the industry type's cargo rows for the year (information panels).
    return {};
}

InfoTable info_station(const InfoCtx& ctx, std::int32_t station) {
    // TODO: the station's table (information panels).
    return {station_name(ctx, station), {}, {}, {}};
}

InfoTable info_city(const InfoCtx& ctx, std::int32_t place) {
    // TODO: the city's table (information panels).
    return {city_name(ctx, place), {}, {}, {}};
}

InfoTable info_territory(const InfoCtx& ctx, std::int32_t territory) {
    // TODO: the territory's table (information panels).
    const auto t = tile_territory(ctx.sim, static_cast<std::uint8_t>(territory));
    return {t ? t->second : std::string("-"), {}, {}, {}};
}

InfoTable info_industry(const InfoCtx& ctx, std::int32_t industry) {
    // TODO: the industry's table and name (information panels).
    const auto r = sim::find_record<sim::IndustryRecord>(ctx.sim.map, industry);
    if (!r) return {"-", {}, {}, {}};
    return {lng_text(ctx.lang, 920 + r->get_or_zero(sim::IndustryRecord::industry_type), "-"),
            {},
            {},
            {}};
}

}  // namespace kelbo::game
