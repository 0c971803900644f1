/*
 * Decides which engine types a company may buy at a date and turns the accepted ones into a
 * priced, sorted list. An engine index leads to its row in engine_types for figures and base
 * prices, and through a byte in the executable's data image to a car type row for the short name
 * and the years of sale. engine_purchasable is the one gate that both the list and the electric
 * query pass through, so the two agree for the same company and date. Prices are the row's base
 * amounts scaled by the company's cost factors. The world is only read, and nothing is kept
 * between calls.
 */
#include "game/buildtools/engine_offers.hpp"

#include <algorithm>

#include "formats/text/latin1.hpp"
#include "formats/numeric.hpp"
#include "game/buildtools/company_queries.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/modifiers.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint32_t EO_CATEGORY_RUNNING = 21;
constexpr std::uint32_t EO_CATEGORY_PURCHASE = 26;
constexpr std::uint32_t EO_CATEGORY_KIND = 27;  // + engine kind
// Engine availability categories: 127 + e up to engine 61, 243 + e after.
constexpr std::int32_t EO_LAST_LOW_ENGINE = 61;
// Engine 61 falls in category 188 and engine 62 in 305, so the two ranges do not join and one base
// cannot serve both.
constexpr std::uint32_t EO_LOW_ENGINE_CATEGORY = 127;
constexpr std::uint32_t EO_HIGH_ENGINE_CATEGORY = 243;
// An engine of its first year is sold from this month on.
constexpr std::int32_t EO_ENGINE_FIRST_MONTH = 6;
constexpr std::uint8_t EO_ELECTRIC = 2;
// List prices take the modifiers of territory 1.
constexpr std::int32_t EO_LIST_TERRITORY = 1;

// The car type row of the engine's own car; none past the tables.
std::optional<std::uint32_t> eo_engine_car_type(const formats::ExeTables& tables,
                                                std::int32_t engine) {
    // The index is tested before it enters the address calculation, and the byte found there is
    // tested against the car rows below. A returned value can therefore be used as a car row index
    // without another check.
    if (engine < 0 || static_cast<std::size_t>(engine) >= formats::ENGINE_ROW_COUNT)
        return std::nullopt;
    const auto c = tables.data_image.u8_at(
        formats::engine_row_va(static_cast<std::uint32_t>(engine)) + formats::ENGINE_FIRST_CAR);
    if (!c || *c >= formats::CAR_ROW_COUNT) return std::nullopt;
    return *c;
}

// A field the image cannot supply reads as 0, the same value engine_service_years gives for an
// engine without a car.
std::uint16_t eo_car_u16(const formats::ExeTables& tables, std::uint32_t car, std::size_t at) {
    return tables.data_image.u16_at(formats::car_row_va(car) + static_cast<std::uint32_t>(at))
        .value_or(0);
}

std::int32_t eo_list_price(const sim::Sim& sim, std::int32_t base, std::uint32_t category,
                           std::uint8_t kind, std::int32_t company) {
    // Two factors apply, one for the kind of charge and one for the engine kind: with 1.5 and 0.5
    // a base of 1000 becomes 750. A plain conversion of a double outside the integer range would
    // be undefined, hence the saturating cast.
    const float f = company_cost_factor(sim, category, company, EO_LIST_TERRITORY) *
                    company_cost_factor(sim, EO_CATEGORY_KIND + kind, company, EO_LIST_TERRITORY);
    return formats::saturating_cast<std::int32_t>(static_cast<double>(base) *
                                                  static_cast<double>(f));
}

}  // namespace

std::pair<std::uint16_t, std::uint16_t> engine_service_years(const formats::ExeTables& tables,
                                                             std::int32_t engine) {
    const auto car = eo_engine_car_type(tables, engine);
    // A last year of 0 closes the window for every positive year, so in engine_purchasable an
    // engine without a car passes only by a positive modifier.
    if (!car) return {0, 0};
    return {eo_car_u16(tables, *car, formats::CAR_FIRST_YEAR),
            eo_car_u16(tables, *car, formats::CAR_LAST_YEAR)};
}

bool engine_purchasable(const formats::ExeTables& tables, const sim::Sim& sim, std::int32_t engine,
                        std::int32_t company, std::int32_t year, std::int32_t month) {
    // The row count first: a positive modifier must not offer a row that
    // does not exist.
    if (engine < 0 || static_cast<std::size_t>(engine) >= tables.engine_types.size()) return false;
    const std::uint32_t category =
        static_cast<std::uint32_t>(engine) +
        (engine <= EO_LAST_LOW_ENGINE ? EO_LOW_ENGINE_CATEGORY : EO_HIGH_ENGINE_CATEGORY);
    // A negative company is looked up as company 0. The sign of the sum settles the matter before
    // the row flag, the map's state and the years are read, so only a sum of exactly 0 reaches
    // those tests.
    const std::int32_t p = sim::modifier_percent(sim, category, std::max(company, 0));
    if (p < 0) return false;
    if (p > 0) return true;
    if (!tables.engine_types[static_cast<std::size_t>(engine)].row_flag) return false;
    const auto state = sim::state_block(sim.map);
    const auto allowed = formats::StateBlock::engine_allowed[static_cast<std::size_t>(engine)];
    // The field is tested for presence before it is read, and a state block without it refuses the
    // engine just as a stored 0 does.
    if (!state.has(allowed) || state.get(allowed) == 0) return false;
    const auto [first, last] = engine_service_years(tables, engine);
    // With years 1850 to 1870, month 5 of 1850 is refused, month 6 is accepted, and so is each
    // month of 1870. The month limit applies to the first year only.
    return (year > first || (year == first && month >= EO_ENGINE_FIRST_MONTH)) && year <= last;
}

std::vector<EngineOffer> purchasable_engines(const formats::ExeTables& tables, const sim::Sim& sim,
                                             std::int32_t company, std::int32_t year,
                                             std::int32_t month) {
    std::vector<EngineOffer> offers;
    for (std::size_t e = 0; e < tables.engine_types.size(); ++e) {
        const auto engine = static_cast<std::int32_t>(e);
        if (!engine_purchasable(tables, sim, engine, company, year, month)) continue;
        const formats::EngineTypeRow& row = tables.engine_types[e];
        EngineOffer o;
        // An engine let through by a positive modifier may have no car type. Its short name then
        // stays empty and its first year 0, which sorts it ahead of the dated engines.
        const auto car = eo_engine_car_type(tables, engine);
        if (car)
            o.short_name = append_exe_record_name(tables, *car, formats::CAR_CODE,
                                                  formats::CAR_CODE + formats::CAR_CODE_LEN, "");
        o.engine = engine;
        o.top_speed = row.top_speed;
        o.power = row.power;
        o.reliability = row.reliability;
        o.fuel_rate = row.fuel_rate;
        o.price = eo_list_price(sim, row.price, EO_CATEGORY_PURCHASE, row.engine_kind, company);
        o.running_cost =
            eo_list_price(sim, row.running_cost, EO_CATEGORY_RUNNING, row.engine_kind, company);
        o.first_year = car ? eo_car_u16(tables, *car, formats::CAR_FIRST_YEAR) : 0;
        o.kind = row.engine_kind;
        offers.push_back(std::move(o));
    }
    std::stable_sort(offers.begin(), offers.end(), [](const EngineOffer& a, const EngineOffer& b) {
        // The engine index breaks ties between equal years, so no two offers compare as equal and
        // the order is fully determined.
        return a.first_year != b.first_year ? a.first_year < b.first_year : a.engine < b.engine;
    });
    return offers;
}

bool electric_engine_available(const formats::ExeTables& tables, const sim::Sim& sim,
                               std::int32_t company, std::int32_t year, std::int32_t month) {
    for (std::size_t e = 0; e < tables.engine_types.size(); ++e)
        if (tables.engine_types[e].engine_kind == EO_ELECTRIC &&
            engine_purchasable(tables, sim, static_cast<std::int32_t>(e), company, year, month))
            return true;
    return false;
}

std::string append_exe_record_name(const formats::ExeTables& tables, std::uint32_t car_type,
                                   std::size_t first, std::size_t end, std::string text) {
    if (car_type >= formats::CAR_ROW_COUNT) return text;
    // The end is cut to the row length so that a long range cannot run on into the next car row.
    // An unknown car type has already returned the text unchanged.
    end = std::min(end, formats::CAR_ROW_LEN);
    formats::Bytes bytes;
    for (std::size_t k = first; k < end; ++k) {
        const auto b =
            tables.data_image.u8_at(formats::car_row_va(car_type) + static_cast<std::uint32_t>(k));
        // A byte that cannot be read ends the name like a NUL does, and the bytes gathered before
        // it are kept.
        if (!b || *b == 0) break;
        bytes.push_back(*b);
    }
    return text + formats::latin1_to_string(bytes);
}

}  // namespace kelbo::game
