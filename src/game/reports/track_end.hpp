#pragma once
// The map reading of the reports and construction screens: where the track
// of a dead-end tile can be continued.

#include <cstdint>

#include "formats/map/map.hpp"

namespace kelbo::game {

inline constexpr std::int32_t NO_TRACK_END = -1;

// The direction 0..7 opposite a tile's single track arm; NO_TRACK_END off
// the map, without track or with other than one arm.
std::int32_t track_end_direction(const formats::Map& map, std::int32_t x, std::int32_t y);

}  // namespace kelbo::game
