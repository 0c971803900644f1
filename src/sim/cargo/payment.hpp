#pragma once
// What a delivered lot earns its train's company: a pure function of what
// the delivery gathered (distance, era, days waited and travelled, the
// company's factors, the map's revenue levels and economy), so that every
// network peer computes the same amount. f32 values are widened, every
// product is f64 and each conversion to an integer truncates with the
// 64-bit saturation.

#include <array>
#include <cstdint>
#include <vector>

#include "formats/exe/cargo_row.hpp"
#include "formats/exe/exe_tables.hpp"

namespace kelbo::sim {

// The 43 payment factors: by demand level (0..9), by level byte and human
// flag when not accepted (10..15), by economy state (16..20), by the human
// and the computer revenue level (21..31, 32..42).
inline constexpr std::size_t PAYMENT_FACTOR_COUNT = 43;
using PaymentFactors = std::array<float, PAYMENT_FACTOR_COUNT>;
inline constexpr std::size_t PAYMENT_NOT_ACCEPTED = 10;
inline constexpr std::size_t PAYMENT_ECONOMY = 16;
inline constexpr std::size_t PAYMENT_HUMAN_LEVEL = 21;
inline constexpr std::size_t PAYMENT_COMPUTER_LEVEL = 32;

// The factors as the static tables hold their words, read as f32.
PaymentFactors payment_factors(const formats::ExeTables& tables);

// One industry linked to the delivery station, as the payment sees it.
struct LinkedIndustryEntry {
    std::array<float, 8> stock{};
    std::array<std::uint8_t, 8> inputs{};
    std::uint16_t industry = 0;
    std::uint8_t industry_type = 0;
};

struct PaymentInput {
    formats::CargoRow row;
    std::vector<LinkedIndustryEntry> industries;
    std::uint64_t economy = 0;
    std::uint64_t cargo = 0;
    std::int32_t pickup_x = 0, pickup_y = 0;
    std::int32_t delivery_x = 0, delivery_y = 0;
    std::int32_t now = 0;
    std::uint32_t lot = 0;
    std::int32_t created = 0;
    std::int32_t loaded = 0;
    std::int32_t pickup_id = 0;
    std::int32_t pickup_improvements = 0;
    std::int32_t delivery_id = 0;
    float ai_weight = 0.0f;
    float revenue_factor = 0.0f;
    float cm61 = 0.0f;
    float cm_cargo = 0.0f;
    std::uint16_t year = 0;
    std::uint16_t origin = 0;
    std::uint16_t pickup_station = 0;
    std::uint8_t level = 0;
    std::uint8_t player_level = 0;
    std::uint8_t computer_level = 0;
    std::uint8_t demand_level = 0;
    std::uint8_t train_flags = 0;
    std::uint8_t demand_flag = 0;
    std::uint8_t human = 0;
};

struct PaymentResult {
    std::int32_t payment = 0;
    std::int32_t transit = 0;
    // The accepting industry (the linked one with the least stock of the
    // cargo), 0 for none.
    std::int32_t industry = 0;
    // The base amount before distance, days and factors.
    std::int32_t base = 0;
    std::uint8_t accepted = 0;
    friend bool operator==(const PaymentResult&, const PaymentResult&) = default;
};

PaymentResult cargo_delivery_payment(const PaymentInput& in, const PaymentFactors& factors);

}  // namespace kelbo::sim
