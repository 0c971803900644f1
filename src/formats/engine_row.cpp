/*
 * Decodes one fixed-length engine row into named fields, reading each from its own byte offset.
 */
#include "formats/engine_row.hpp"

#include "formats/bytes.hpp"

namespace kelbo::formats {

EngineTypeRow EngineTypeRow::decode(std::span<const std::uint8_t, ENGINE_ROW_DECODED_LEN> row) {
    // Every offset below lies inside the fixed-length row.
    const ByteView b(row);
    // The fixed extent is what lets each load be dereferenced unchecked. Bytes 5 to 7 are skipped,
    // and engine_weight starts at 0 because it is not taken from the row.
    return EngineTypeRow{
        .row_flag = row[0] != 0,
        .first_year = *load_i16(b, 1),
        .last_year = *load_i16(b, 3),
        .reliability = *load_i32(b, 8),
        .price = *load_i32(b, 12),
        .running_cost = *load_i32(b, 16),
        .top_speed = *load_i32(b, 20),
        .power = *load_i32(b, 24),
        .acceleration = *load_i32(b, 28),
        .haul_allowance = *load_i32(b, 32),
        .fuel_rate = *load_i32(b, 36),
        .engine_kind = row[40],
        .engine_weight = 0,
    };
}

}  // namespace kelbo::formats
