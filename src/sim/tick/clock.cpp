/*
 * Splits a running minute count into calendar fields, stores them in the map, and scales
 * wall-clock time to game minutes. The minute count is the source: the decoded map fields and the
 * raw state block are both written from one conversion, so they agree after a write. The two speed
 * functions share a table lookup and differ in what they multiply the factor by.
 */
#include "sim/tick/clock.hpp"

#include <algorithm>

#include "formats/numeric.hpp"
#include "sim/core/records.hpp"

namespace kelbo::sim {

// Each remainder feeds the next smaller unit, and months and days are then shifted to start at 1.
// Minute 41760 leaves 1440 after one month of 40320, which gives year 0, month 2, day 2, 00:00.
GameDate minutes_to_date(std::int32_t m) {
    const std::int32_t in_year = m % MINUTES_PER_YEAR;
    const std::int32_t in_month = in_year % MINUTES_PER_MONTH;
    const std::int32_t in_day = in_month % MINUTES_PER_DAY;
    GameDate d;
    d.year = static_cast<std::uint16_t>(m / MINUTES_PER_YEAR);
    d.month = static_cast<std::uint8_t>(in_year / MINUTES_PER_MONTH + 1);
    d.day = static_cast<std::uint8_t>(in_month / MINUTES_PER_DAY + 1);
    d.hour = static_cast<std::uint8_t>(in_day / 60);
    d.minute = static_cast<std::uint8_t>(in_day % 60);
    return d;
}

void write_date_copies(formats::Map& map, std::int32_t clock) {
    const GameDate d = minutes_to_date(clock);
    map.game_minutes = clock;
    map.year = d.year;
    map.month = d.month;
    map.day = d.day;
    map.hour = d.hour;
    map.minute = d.minute;
    using formats::StateBlock;
    const auto state = state_block(map);
    // One test stands for the whole group, since the minute is its last field; a shorter block
    // gets none of them.
    if (!state.has(StateBlock::minute)) return;
    state.set(StateBlock::game_minutes, clock);
    state.set(StateBlock::year, d.year);
    state.set(StateBlock::month, d.month);
    state.set(StateBlock::day, d.day);
    state.set(StateBlock::hour, d.hour);
    state.set(StateBlock::minute, d.minute);
}

namespace {
double speed_factor(SpeedFactors factors, std::uint8_t speed) {
    // The span does no bounds check of its own, so a speed byte above the last index has to be
    // capped before the lookup.
    return static_cast<double>(factors[std::min<std::size_t>(speed, SPEED_COUNT - 1)]);
}
}  // namespace

std::int64_t game_speed_rate(SpeedFactors factors, std::uint8_t speed) {
    // A factor of 1.0 gives 320 and 0.5 gives 160.
    return formats::saturating_cast<std::int64_t>(speed_factor(factors, speed) * 100.0 * 3.2);
}

std::int64_t game_speed_minutes(SpeedFactors factors, std::uint8_t speed,
                                std::uint32_t milliseconds) {
    // The milliseconds become a double before the product, so a long interval can't wrap at 32
    // bits: 1000 ms at factor 1.0 gives 3200.
    return formats::saturating_cast<std::int64_t>(static_cast<double>(milliseconds) *
                                                  speed_factor(factors, speed) * 3.2);
}

}  // namespace kelbo::sim
