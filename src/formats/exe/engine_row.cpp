/*
 * Converts one engine table row between its stored bytes and EngineTypeRow. Both directions use
 * the same ENGINE_* offsets, so a field added to or moved in one must change in the other as well.
 * Bytes 5 to 7 belong to no field: decoding ignores them, and encoding leaves them as the caller
 * had them.
 */
#include "formats/exe/engine_row.hpp"

#include "formats/bytes.hpp"
#include "formats/exe/data_image.hpp"

namespace kelbo::formats {

EngineTypeRow EngineTypeRow::decode(std::span<const std::uint8_t, ENGINE_ROW_DECODED_LEN> row) {
    // Every offset below lies inside the fixed-length row.
    const ByteView b(row);
    return EngineTypeRow{
        .row_flag = row[ENGINE_FLAG] != 0,
        .first_year = *load_i16(b, ENGINE_FIRST_YEAR),
        .last_year = *load_i16(b, ENGINE_LAST_YEAR),
        .reliability = *load_i32(b, ENGINE_RELIABILITY),
        .price = *load_i32(b, ENGINE_PRICE),
        .running_cost = *load_i32(b, ENGINE_RUNNING_COST),
        .top_speed = *load_i32(b, ENGINE_TOP_SPEED),
        .power = *load_i32(b, ENGINE_POWER),
        .acceleration = *load_i32(b, ENGINE_ACCELERATION),
        .haul_allowance = *load_i32(b, ENGINE_HAUL_ALLOWANCE),
        .fuel_rate = *load_i32(b, ENGINE_FUEL_RATE),
        .engine_kind = row[ENGINE_CLASS],
        .engine_weight = 0,
    };
}

// A row with a non-zero weight decodes again with weight 0, so it compares unequal until the
// weight is linked anew.
void EngineTypeRow::encode(std::span<std::uint8_t, ENGINE_ROW_DECODED_LEN> row) const {
    const MutableByteView b(row);
    // Decoding takes any non-zero byte as true, so a stored 2 is written back as 1.
    row[ENGINE_FLAG] = row_flag ? 1 : 0;
    store_le(b, ENGINE_FIRST_YEAR, first_year);
    store_le(b, ENGINE_LAST_YEAR, last_year);
    store_le(b, ENGINE_RELIABILITY, reliability);
    store_le(b, ENGINE_PRICE, price);
    store_le(b, ENGINE_RUNNING_COST, running_cost);
    store_le(b, ENGINE_TOP_SPEED, top_speed);
    store_le(b, ENGINE_POWER, power);
    store_le(b, ENGINE_ACCELERATION, acceleration);
    store_le(b, ENGINE_HAUL_ALLOWANCE, haul_allowance);
    store_le(b, ENGINE_FUEL_RATE, fuel_rate);
    row[ENGINE_CLASS] = engine_kind;
}

}  // namespace kelbo::formats
