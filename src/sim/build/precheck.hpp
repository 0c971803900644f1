#pragma once
// The money and permission check before a construction command runs.

#include <cstdint>

#include "sim/build/context.hpp"
#include "sim/industries/industry_purchase.hpp"

namespace kelbo::sim {

inline constexpr std::uint8_t PRECHECK_GO_ON = 0xFF;

// Whether the station can grow for the mask's size bits.
bool improvement_room_check(const OpContext& ctx, std::int32_t station, std::uint32_t mask,
                            std::int32_t company);

// The base price of a building type, from its row of the building table.
std::int32_t building_base_price(const formats::DataImage& image, std::int32_t type);

// The trade flag of an industry type's row (1: its industries are for sale).
std::uint8_t industry_trade_flag(const formats::DataImage& image, std::uint32_t type);

}  // namespace kelbo::sim
