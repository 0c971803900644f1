#pragma once
// Addresses of the data image's tables and words that more than one module
// reads: the file loaders read them from the executable, the simulation
// reads them again from the loaded data image.

#include <cstdint>

namespace kelbo::formats {

// Track-piece tables, two bytes (class, variant) per entry, 99 meaning none:
// by the directions a tile joins, a second table of the same shape, and by
// the corners.
inline constexpr std::uint32_t TRACK_SHAPE_BY_DIRS_VA = 0x5365E8;
inline constexpr std::uint32_t TRACK_SHAPE_BY_DIRS_B_VA = 0x5367E8;
// Twelve i32 costs of the track pieces.
inline constexpr std::uint32_t TRACK_PIECE_COSTS_VA = 0x53CE60;
// One f32 factor per terrain type, at the head of each 192-byte row.
inline constexpr std::uint32_t TERRAIN_FACTORS_VA = 0x540AA0;
inline constexpr std::uint32_t TERRAIN_FACTORS_STRIDE = 192;
// Five f32 construction cost factors.
inline constexpr std::uint32_t COST_FACTORS_VA = 0x5504A8;
// Three i32 station reaches, one per station size.
inline constexpr std::uint32_t STATION_REACH_VA = 0x54FD9C;
// The finance parameter block: five rows of 16 bytes.
inline constexpr std::uint32_t FINANCE_BLOCK_VA = 0x550074;
// Three f32 finance factors.
inline constexpr std::uint32_t FINANCE_TRIPLE_VA = 0x5504D0;
// Per-size place tables of five i32 (small to large): the radius that names
// places, the city radius, and the town bonus.
inline constexpr std::uint32_t PLACE_NAMING_RADIUS_VA = 0x5503F4;
inline constexpr std::uint32_t CITY_RADIUS_VA = 0x550408;
inline constexpr std::uint32_t TOWN_BONUS_VA = 0x53A4B0;
// The personality table: one 35-byte row per persona, 0..PERSONA_LAST. A row
// starts with a byte, then seven i32 ratings from byte 2 (PERSONA_TABLE_VA is
// the first rating of row 0), then the u16 text numbers of the persona's
// name (byte 30) and description (byte 32).
inline constexpr std::uint32_t PERSONA_ROW_VA = 0x551E89;
inline constexpr std::uint32_t PERSONA_TABLE_VA = PERSONA_ROW_VA + 2;
inline constexpr std::uint32_t PERSONA_ROW_LEN = 35;
inline constexpr std::uint32_t PERSONA_NAME_TEXT = 30;
inline constexpr std::uint32_t PERSONA_DESCRIPTION_TEXT = 32;
inline constexpr std::uint8_t PERSONA_LAST = 40;
// An f64 the manager valuation takes as its percent factor and the new game
// as the scale of the town growth value.
inline constexpr std::uint32_t MANAGER_PERCENT_VA = 0x5350B8;
// The construction planner's base cost word.
inline constexpr std::uint32_t PLANNER_COST_VA = 0x5534C0;

}  // namespace kelbo::formats
