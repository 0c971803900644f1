#pragma once
// One decoded row of the classic industry type table: what a type makes and
// consumes, and in which years, as four production slots.

#include <array>
#include <cstdint>
#include <span>

#include "formats/exe/exe.hpp"

namespace kelbo::formats {

inline constexpr std::uint32_t INDUSTRY_TABLE_VA = 0x541AE0;
inline constexpr std::size_t INDUSTRY_ROW_LEN = 144;
inline constexpr std::size_t INDUSTRY_TYPE_COUNT = 53;
inline constexpr std::size_t INDUSTRY_SET_COUNT = 2;
inline constexpr std::size_t INDUSTRY_SLOT_COUNT = 4;
inline constexpr std::uint8_t NO_CARGO = 127;

// One production slot: an output cargo with its rate and up to two inputs.
struct IndustrySlot {
    float amount_a = 0;
    float demand_a = 0;
    std::uint8_t cargo_a = NO_CARGO;
    std::uint8_t units_a = 0;
    std::uint8_t stock_a = 0;
    float amount_b = 0;
    float demand_b = 0;
    std::uint8_t cargo_b = NO_CARGO;
    std::uint8_t units_b = 0;
    std::uint8_t stock_b = 0;
    float slot_rate = 0;
    std::int16_t first_year = 0;
    std::int16_t last_year = 0;
    std::uint8_t fixed_rate = 0;
    std::uint8_t output_cargo = NO_CARGO;
    friend bool operator==(const IndustrySlot&, const IndustrySlot&) = default;
};

struct IndustryTypeRow {
    std::array<IndustrySlot, INDUSTRY_SLOT_COUNT> slots{};
    // Copies of classic row bytes 128..135 and 136..143 until the inputs of a
    // year are worked out into them.
    std::array<std::uint8_t, 8> input_cargo{};
    std::array<std::uint8_t, 8> input_demand{};
    friend bool operator==(const IndustryTypeRow&, const IndustryTypeRow&) = default;
};

IndustryTypeRow industry_row_decode(std::span<const std::uint8_t, INDUSTRY_ROW_LEN> row);

// The classic address of the row of `type` in industry set `set`.
constexpr std::uint32_t industry_row_va(std::uint32_t set, std::uint32_t type) {
    return INDUSTRY_TABLE_VA + static_cast<std::uint32_t>(INDUSTRY_ROW_LEN) *
                                   (static_cast<std::uint32_t>(INDUSTRY_TYPE_COUNT) * set + type);
}

// Reads and decodes the row of `type` in industry set `set` from the executable.
ExeResult<IndustryTypeRow> decode_industry_type_row(const ExeImage& exe, std::uint32_t set,
                                                    std::uint32_t type);

}  // namespace kelbo::formats
