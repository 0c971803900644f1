#pragma once
// The names of the improvements a station has, as its information panel
// lists them.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/text/lng.hpp"

namespace kelbo::game {

// The improvement bits that name an improvement: 0 to 11 and 15 to 21.
inline constexpr std::uint32_t STATION_IMPROVEMENT_MASK = 0x3F8FFF;
// Of them, the station's size (bits 0 to 2), which its Size line names.
inline constexpr std::uint32_t STATION_SIZE_BITS = 0x7;
// The classic text naming improvement bit i is this number + i, the first
// three the station sizes: the build panel's size buttons, the station
// window and the information panels read the same texts. (The texts' own
// section marker need not sit on the first of them, so it is not used.)
inline constexpr std::uint32_t STATION_BUILDING_NAME_TEXT = 1043;

// For every named bit set in the word, in bit order: classic text
// STATION_BUILDING_NAME_TEXT + i when the table has it and it is not empty, else
// fallback(i) (the caller's translated "Improvement bit %1" filled with i).
// Empty names are left out.
std::vector<std::string> station_improvement_names(
    std::uint32_t improvements, const formats::LngTable* table,
    const std::function<std::string(std::uint32_t bit)>& fallback);

}  // namespace kelbo::game
