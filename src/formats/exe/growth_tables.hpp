#pragma once
// The classic tables that drive town growth: one growth row per industry
// type, the industry type of every building design, and the small factor
// tables indexed by size, trend and economy state.

#include <array>
#include <cstdint>
#include <vector>

#include "formats/exe/exe.hpp"
#include "formats/exe/footprint.hpp"

namespace kelbo::formats {

inline constexpr std::uint32_t GROWTH_ROWS_VA = 0x535C38;
inline constexpr std::size_t GROWTH_ROW_LEN = 39;
inline constexpr std::size_t GROWTH_ROW_COUNT = 53;
// Byte 1 of an industry type's row: whether industries of the type trade.
inline constexpr std::size_t GROWTH_ROW_TRADE_FLAG = 1;

struct GrowthRow {
    std::int32_t weight_pct = 0;  // classic bytes 2..5
    std::int32_t first_year = 0;  // classic bytes 12..15: not built before this year
    std::int8_t ground_min = 0;   // classic bytes 16..19: class limits of a site
    std::int8_t ground_max = 0;
    std::int8_t relief_min = 0;
    std::int8_t relief_max = 0;
    std::uint16_t size_points = 0;  // classic bytes 10..11: what one building adds to a place
    std::array<bool, 19> allowed_terrain{};  // classic bytes 20..38, by terrain class
    friend bool operator==(const GrowthRow&, const GrowthRow&) = default;
};

struct GrowthTables {
    std::vector<GrowthRow> rows;                // one per industry type
    std::vector<std::uint32_t> building_words;  // one per building design
    std::vector<std::uint8_t> building_types;   // industry type of each building design
    std::array<float, 10> table_a{};            // by 2 * size + pass
    std::array<float, 9> table_b{};             // by trend + 2
    std::array<std::int32_t, 5> table_c0{};     // search radius limit by size
    std::array<std::int32_t, 5> table_c1{};     // claim radius squared by size
    std::array<std::uint32_t, 5> table_c2{};
    std::array<float, 5> table_c3{};  // city targets by economy state
    std::array<float, 5> table_c4{};  // region targets by economy state
    friend bool operator==(const GrowthTables&, const GrowthTables&) = default;
};

ExeResult<GrowthTables> load_growth_tables(const ExeImage& exe);

}  // namespace kelbo::formats
