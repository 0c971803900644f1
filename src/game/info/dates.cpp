/*
 * Writes game dates and short month names in the player's language. A clock in minutes is first
 * split into month, day and year and then takes the same path as a ready date.
 */
#include "game/info/dates.hpp"

#include <array>
#include <string_view>

#include "sim/tick/clock.hpp"

namespace kelbo::game {
namespace {

constexpr std::array<std::string_view, 12> DATE_MONTH_NAMES = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<std::string_view, 12> DATE_MONTH_SHORT = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// The classic texts of month m (1..12) are these bases + m.
constexpr std::uint32_t DATE_MONTH_NAME_TEXT = 1440;
constexpr std::uint32_t DATE_MONTH_SHORT_TEXT = 1425;

}  // namespace

std::string format_date(const Lang& lang, std::uint8_t month, std::uint8_t day,
                        std::uint16_t year) {
    const std::uint32_t m = month == 0 ? 1u : month > 12 ? 12u : month;
    // Text numbers count from month 1 but the built-in array from 0: March asks for text 1443 and
    // falls back to entry 2.
    const std::string full = lng_text(lang, DATE_MONTH_NAME_TEXT + m, DATE_MONTH_NAMES[m - 1]);
    // The built-in pattern has no %4, so this value shows only where a translation uses it.
    const std::string short_name = short_month_name(lang, m);
    // One pass over the pattern: a month name holding "%2" stays as it is.
    return fill_placeholders(tr(lang, "%1 %2, %3"),
                             {full, std::to_string(day), std::to_string(year), short_name});
}

std::string short_month_name(const Lang& lang, std::uint32_t month) {
    // Clamped here too, since callers can pass a month directly; a 0 would otherwise wrap in m - 1
    // and index outside the array.
    const std::uint32_t m = month == 0 ? 1u : month > 12 ? 12u : month;
    return lng_text(lang, DATE_MONTH_SHORT_TEXT + m, DATE_MONTH_SHORT[m - 1]);
}

std::string format_date(const Lang& lang, std::int32_t clock) {
    const sim::GameDate d = sim::minutes_to_date(clock);
    return format_date(lang, d.month, d.day, d.year);
}

}  // namespace kelbo::game
