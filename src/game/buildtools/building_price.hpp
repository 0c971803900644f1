#pragma once
// The price at which a building is offered to a company.

#include <cstdint>

#include "formats/exe/exe_tables.hpp"
#include "sim/world/world.hpp"

namespace kelbo::game {

// An owned building at what its owner paid; otherwise its type's base price
// by the company's building-purchase cost factor in its territory. 0 for a
// missing building.
std::int32_t building_purchase_price(const formats::ExeTables& tables, const sim::Sim& sim,
                                     std::int32_t company, std::int32_t building);

}  // namespace kelbo::game
