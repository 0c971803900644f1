/*
 * Prices a building for a company from the live records: the sum an owner paid, or else the base
 * price of its type scaled by company_cost_factor.
 */
#include "game/buildtools/building_price.hpp"

#include "formats/numeric.hpp"
#include "game/buildtools/company_queries.hpp"
#include "sim/build/precheck.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry_record.hpp"

namespace kelbo::game {
namespace {

using BpBuilding = sim::IndustryRecord;
constexpr std::uint32_t BP_CATEGORY_BUILDING_PURCHASE = 13;

}  // namespace

std::int32_t building_purchase_price(const formats::ExeTables& tables, const sim::Sim& sim,
                                     std::int32_t company, std::int32_t building) {
    const auto b = building >= 1 ? sim::find_record<BpBuilding>(sim.map, building) : std::nullopt;
    if (!b) return 0;
    const std::int32_t paid = b->get_or_zero(BpBuilding::price_paid);
    // A paid price of 0 counts as none, so an owned building without one is priced by its type,
    // like an unowned building.
    if (b->get_or_zero(BpBuilding::owner) != 0 && paid != 0) return paid;
    const std::int32_t territory = b->get_or_zero(BpBuilding::territory);
    const float f = company_cost_factor(sim, BP_CATEGORY_BUILDING_PURCHASE, company, territory);
    // A building type past the table has no price (checked where it is read).
    const std::int32_t base =
        sim::building_base_price(tables.data_image, b->get_or_zero(BpBuilding::building_type));
    // Multiplied as double, because a float holds whole numbers exactly only up to 16777216.
    return formats::saturating_cast<std::int32_t>(static_cast<double>(base) *
                                                  static_cast<double>(f));
}

}  // namespace kelbo::game
