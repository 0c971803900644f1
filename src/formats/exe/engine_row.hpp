#pragma once
// One decoded row of the classic engine type table (58 bytes a row).

#include <cstdint>
#include <span>

namespace kelbo::formats {

// Decoding reads row bytes 0..40; the rest of the row is link data.
inline constexpr std::size_t ENGINE_ROW_DECODED_LEN = 41;

struct EngineTypeRow {
    bool row_flag = false;            // byte 0 non-zero
    std::int16_t first_year = 0;      // bytes 1..2: first year the engine is offered
    std::int16_t last_year = 0;       // bytes 3..4: last year it is offered
    std::int32_t reliability = 0;     // bytes 8..11: index into the reliability factors
    std::int32_t price = 0;           // bytes 12..15
    std::int32_t running_cost = 0;    // bytes 16..19: yearly
    std::int32_t top_speed = 0;       // bytes 20..23: whole units
    std::int32_t power = 0;           // bytes 24..27
    std::int32_t acceleration = 0;    // bytes 28..31: speed change per day
    std::int32_t haul_allowance = 0;  // bytes 32..35: load carried without slowing
    std::int32_t fuel_rate = 0;       // bytes 36..39
    std::uint8_t engine_kind = 0;     // byte 40
    // The engine's weight: the loaded values of its locomotive and tender car
    // rows. The decoder leaves it 0; whoever links the car rows fills it.
    std::int32_t engine_weight = 0;

    static EngineTypeRow decode(std::span<const std::uint8_t, ENGINE_ROW_DECODED_LEN> row);
    // Writes the decoded fields back into their bytes (the weight is link
    // data and stays out), so that a row built in code reads back as itself.
    void encode(std::span<std::uint8_t, ENGINE_ROW_DECODED_LEN> row) const;
    friend bool operator==(const EngineTypeRow&, const EngineTypeRow&) = default;
};

}  // namespace kelbo::formats
