/*
 * Finds a cargo's row in the executable's table and decodes it; a failed read passes its error on,
 * while decoding itself cannot fail.
 */
#include "formats/exe/cargo_row.hpp"

#include "formats/numeric.hpp"

namespace kelbo::formats {

CargoRow cargo_row_decode(std::span<const std::uint8_t, CARGO_ROW_LEN> row) {
    // Every offset below lies inside the fixed-length row.
    const ByteView b(row);
    const std::int32_t days = *load_i32(b, 4);
    // A stored rate of 11 gives 15.4, kept as 15. Four days give a lifetime of 5760; the product
    // is taken unsigned because signed overflow would be undefined.
    return CargoRow{
        .base_rate = saturating_cast<std::int32_t>(static_cast<double>(*load_i32(b, 0)) * 1.4),
        .rate_days = days,
        .lifetime = static_cast<std::int32_t>(static_cast<std::uint32_t>(days) * 1440u),
        .distance_weight = *load_f32(b, 12),
        .word_24 = *load_i32(b, CARGO_TOWN_FACTOR),
        .storage_bit = *load_i32(b, 28),
        .intro_year = *load_i16(b, 16),
        .town_small_until = *load_i16(b, CARGO_TOWN_SMALL_UNTIL),
        .town_large_until = *load_i16(b, CARGO_TOWN_LARGE_UNTIL),
    };
}

ExeResult<CargoRow> decode_cargo_row(const ExeImage& exe, std::uint32_t cargo) {
    // Rows lie back to back, so cargo 2 starts 66 bytes into the table.
    auto row = exe.read_bytes(CARGO_TABLE_VA + static_cast<std::uint32_t>(CARGO_ROW_LEN) * cargo,
                              CARGO_ROW_LEN);
    if (!row) return std::unexpected(row.error());
    return cargo_row_decode(row->first<CARGO_ROW_LEN>());
}

}  // namespace kelbo::formats
