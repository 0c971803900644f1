#pragma once
// Game dates as the screens write them: "March 5, 1872".

#include <cstdint>
#include <string>

#include "game/settings/lang.hpp"

namespace kelbo::game {

// Month 0 counts as January, months above 12 as December. The translation
// of "%1 %2, %3" is filled with the full month name, the day, the year and
// the short month name (%4), each as written.
std::string format_date(const Lang& lang, std::uint8_t month, std::uint8_t day, std::uint16_t year);

// The short name of month 1..12 ("Jan"), from the classic texts when they
// hold it; month 0 counts as January, months above 12 as December.
std::string short_month_name(const Lang& lang, std::uint32_t month);

// The date of a game clock in minutes.
std::string format_date(const Lang& lang, std::int32_t clock);

}  // namespace kelbo::game
