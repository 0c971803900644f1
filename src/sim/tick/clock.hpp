#pragma once
// The game calendar: minutes counted from year 0, 1440 a day, 28 days a
// month, 12 months a year; the date copies kept in the Map; and the rate at
// which the wall clock moves game time.

#include <array>
#include <cstdint>
#include <span>

#include "formats/map/map.hpp"

namespace kelbo::sim {

using formats::MINUTES_PER_DAY;
using formats::MINUTES_PER_MONTH;
using formats::MINUTES_PER_YEAR;

struct GameDate {
    std::uint16_t year = 0;
    std::uint8_t month = 1;  // 1..12
    std::uint8_t day = 1;    // 1..28
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    friend bool operator==(const GameDate&, const GameDate&) = default;
};

// The calendar fields of a minute count (truncating division).
GameDate minutes_to_date(std::int32_t minutes);

inline std::int32_t clock_year(std::int32_t c) {
    return c / MINUTES_PER_YEAR;
}
inline std::int32_t clock_month_index(std::int32_t c) {
    return c % MINUTES_PER_YEAR / MINUTES_PER_MONTH;
}
inline std::int32_t clock_day_index(std::int32_t c) {
    return c % MINUTES_PER_YEAR % MINUTES_PER_MONTH / MINUTES_PER_DAY;
}
inline std::int32_t clock_minute_of_day(std::int32_t c) {
    return c % MINUTES_PER_DAY;
}
// True on the first day of a month at the day's last minute or earlier.
inline bool clock_first_day_of_month(std::int32_t c) {
    return c % MINUTES_PER_MONTH + 1439 < 2879;
}

// Rewrites the Map's decoded date copies, and bytes 12..21 of the state
// block when it is long enough to hold them.
void write_date_copies(formats::Map& map, std::int32_t clock);

inline constexpr std::size_t SPEED_COUNT = 11;
using SpeedFactors = std::span<const float, SPEED_COUNT>;

// Game minutes per 100 ms of wall-clock time at a speed: trunc(factor x 100 x
// 3.2) in double precision; NaN gives 0, values beyond 64 bits saturate.
// Speeds above 10 read as 10.
std::int64_t game_speed_rate(SpeedFactors factors, std::uint8_t speed);

// Game minutes for a number of wall-clock milliseconds: trunc(ms x factor x
// 3.2), saturating the same way.
std::int64_t game_speed_minutes(SpeedFactors factors, std::uint8_t speed,
                                std::uint32_t milliseconds);

}  // namespace kelbo::sim
