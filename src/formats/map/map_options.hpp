#pragma once
// The records the scenario options of a Map hand out (Map::robber_entry,
// Map::industry_weight_entry) and the limits those options keep.

#include <cstdint>
#include <optional>
#include <string>

namespace kelbo::formats {

// Option limits kept by the setters.
inline constexpr std::size_t SCENARIO_NAME_LIMIT = 300;
inline constexpr std::uint32_t START_OFFSET_DAYS_MAX = 364;
// The last start year whose minutes fit the 32-bit clock.
inline constexpr std::int64_t START_YEAR_MAX = 4438;
inline constexpr std::uint32_t ROBBERY_LEVEL_MAX = 401;
inline constexpr std::size_t ROBBER_NAME_LIMIT = 20;
inline constexpr std::uint16_t ROBBER_YEAR_MIN = 1800;
inline constexpr std::uint16_t ROBBER_YEAR_MAX = 2100;
inline constexpr std::uint32_t PERSONA_COUNT = 40;
inline constexpr std::uint32_t ENGINE_FLAG_COUNT = 66;
// Data image offset of the engines' text numbers, a u16 per engine
// (Map::engine_name_id reads them).
inline constexpr std::uint32_t ENGINE_NAME_ID = 124148;
inline constexpr std::uint32_t OPTION_BUILDING_TYPES = 48;
inline constexpr std::uint32_t PORT_ENTRY_COUNT = 4;

struct RobberEntry {
    std::string name;
    std::uint16_t year = 0;  // 0 = none
    friend bool operator==(const RobberEntry&, const RobberEntry&) = default;
};

// A building type's row on the industries page; `allowed` 2 for a type
// beyond the table (nothing else set).
struct IndustryWeightEntry {
    std::uint32_t number = 0;  // type + 1
    std::uint16_t name_id = 0;
    std::uint16_t group_id = 0;
    std::uint8_t allowed = 2;  // 1 allowed, 0 not
    friend bool operator==(const IndustryWeightEntry&, const IndustryWeightEntry&) = default;
};

}  // namespace kelbo::formats
