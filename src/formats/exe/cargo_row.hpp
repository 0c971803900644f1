#pragma once
// One decoded row of the classic cargo table: what a cargo earns and how long
// it lives.

#include <cstdint>
#include <span>

#include "formats/exe/exe.hpp"

namespace kelbo::formats {

inline constexpr std::uint32_t CARGO_TABLE_VA = 0x5404B1;
inline constexpr std::size_t CARGO_ROW_LEN = 33;
inline constexpr std::size_t CARGO_COUNT = 46;
// The one cargo whose loading away from a station marks the station and
// whose producers weigh 3 in a town's growth.
inline constexpr std::uint8_t CARGO_17 = 17;
// Bytes of a row read by name elsewhere too: the last years a small and a
// large town take the cargo, and the f32 town demand factor (the word the
// decoder keeps as `word_24`).
inline constexpr std::size_t CARGO_TOWN_SMALL_UNTIL = 20;
inline constexpr std::size_t CARGO_TOWN_LARGE_UNTIL = 22;
inline constexpr std::size_t CARGO_TOWN_FACTOR = 24;

struct CargoRow {
    std::int32_t base_rate = 0;         // classic i32 at 0 times 1.4, truncated, saturating
    std::int32_t rate_days = 0;         // classic i32 at 4
    std::int32_t lifetime = 0;          // rate_days * 1440 (wrapping): minutes
    float distance_weight = 0;          // classic bytes 12..15
    std::int32_t word_24 = 0;           // classic bytes 24..27
    std::int32_t storage_bit = 0;       // classic bytes 28..31
    std::int16_t intro_year = 0;        // classic i16 at 16: first year of the cargo
    std::int16_t town_small_until = 0;  // classic i16 at 20
    std::int16_t town_large_until = 0;  // classic i16 at 22
    friend bool operator==(const CargoRow&, const CargoRow&) = default;
};

CargoRow cargo_row_decode(std::span<const std::uint8_t, CARGO_ROW_LEN> row);

// Reads and decodes the row of `cargo` from the executable.
ExeResult<CargoRow> decode_cargo_row(const ExeImage& exe, std::uint32_t cargo);

}  // namespace kelbo::formats
