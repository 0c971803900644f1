#pragma once
// The time a game was saved, as the save and load browser shows it.

#include <cstdint>
#include <string>
#include <string_view>

namespace kelbo::game {

// The latest instant shown (late in the year 9999); later ones give "".
inline constexpr std::uint64_t SAVED_AT_MAX = 253402207200;

// "YYYY-MM-DD HH:MM" in the system's time zone (UTC when it cannot be
// determined); "" for 0 and for instants beyond SAVED_AT_MAX.
std::string format_saved_at(std::uint64_t seconds);

// The same in the named IANA zone (UTC for an unknown name).
std::string format_saved_at(std::uint64_t seconds, std::string_view zone);

}  // namespace kelbo::game
