#pragma once
// Station improvements: buying bits of a station's improvement mask with the
// owner's cost factor, enlarging a station for a size bit, and the computer
// players' choice of facilities for a new station.

#include <cstdint>

#include "formats/exe/data_image.hpp"
#include "sim/build/context.hpp"

namespace kelbo::sim {

// One row of the classic improvement table (one row per mask bit 0..29).
inline constexpr std::uint32_t IMPROVEMENT_ROWS = 30;
struct ImprovementRow {
    std::int32_t price = 0;
    std::int32_t first_year = 0;
    std::int32_t last_year = 0;
    std::int32_t ai_flag = 0;     // non-zero: computer players may buy it (and it is offered)
    std::uint32_t exclusion = 0;  // bits of the improvements that rule it out
};
// Where the rows lie in the data image, and the fields of a row (each a
// 32-bit word).
inline constexpr std::uint32_t IMPROVEMENT_TABLE_VA = 0x5500CF;
inline constexpr std::uint32_t IMPROVEMENT_ROW_LEN = 27;
inline constexpr std::uint32_t IMPROVEMENT_PRICE = 0, IMPROVEMENT_FIRST_YEAR = 4,
                               IMPROVEMENT_LAST_YEAR = 8, IMPROVEMENT_AI_FLAG = 12,
                               IMPROVEMENT_EXCLUSION = 16;
inline constexpr std::uint32_t improvement_row_va(std::uint32_t i) {
    return IMPROVEMENT_TABLE_VA + IMPROVEMENT_ROW_LEN * i;
}
// Row i of the table; zeros for a row past the 30.
ImprovementRow improvement_row(const formats::DataImage& image, std::uint32_t i);

// The price of the mask's bits for the owner, added bit by bit in ascending
// order with truncation after each addition (saturating, kept to 32 bits).
std::int32_t improvement_total(const formats::Map& map, const formats::DataImage& image,
                               std::uint32_t mask, std::int32_t owner, std::int32_t territory);

// Buys the mask's bits: a size bit enlarges the station first; the price
// goes into the station-buildings account and the building's price paid,
// less the old size's price, which is booked against ledger category 4. The
// price of the bits.
std::int32_t station_buy_improvements(OpContext& ctx, std::int32_t station, std::uint32_t mask);

// Enlarges the station's building to the medium (bit value 2) or large
// (bit value 4) form around its footprint origin and links it anew.
void station_size_change(OpContext& ctx, std::int32_t station, std::uint32_t mask);

// The facilities a computer company buys for a station of its own that is
// not small.
void ai_station_upgrades(OpContext& ctx, std::int32_t station);

}  // namespace kelbo::sim
