#include "game/later/play_later.hpp"

#include "game/app/app.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/info/record_names.hpp"
#include "game/later/app_later_services.hpp"
#include "game/state/overview/tile_queries.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/track/rules.hpp"
#include "sim/trains/train_record.hpp"

namespace kelbo::game {

CargoLists industry_cargo_lists(const formats::ExeTables&, std::uint8_t, std::int32_t) {
    // TODO: the industry type's cargo rows for the year (information panels).
    return {};
}

InfoTable info_station(const InfoCtx& ctx, std::int32_t station) {
    // TODO: the station's table (information panels).
    return {station_name(ctx, static_cast<std::uint32_t>(station)), {}, {}, {}};
}

InfoTable info_city(const InfoCtx& ctx, std::int32_t place) {
    // TODO: the city's table (information panels).
    return {city_name(ctx.sim, static_cast<std::uint32_t>(place)), {}, {}, {}};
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

InfoPage info_train(const InfoCtx& ctx, std::uint32_t train) {
    // TODO: the train's facts and consist (information panels).
    const std::string trains = lng_text(ctx.lang, 978, "Trains");
    const auto r = sim::find_record<sim::TrainRecord>(ctx.sim.map, train);
    if (!r) return {trains, {}, {}, {}};
    return {train_name(ctx, r->bytes()), trains, {}, {}};
}

}  // namespace kelbo::game
