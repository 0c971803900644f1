#pragma once
// The place a new building belongs to and the name of a new station.

#include <cstddef>
#include <cstdint>

#include "formats/bytes.hpp"
#include "sim/build/context.hpp"

namespace kelbo::sim {

// The place holding tile (x, y): a city whose box holds the tile within its
// radius wins over any region; among regions the nearest whose box holds
// it. With `ignore_bounds` the boxes are not looked at. 0 when none; ties
// keep the first place in pool order.
std::int32_t place_at(const OpContext& ctx, std::int32_t x, std::int32_t y, bool ignore_bounds);

// A station's name holds at most this many bytes.
inline constexpr std::size_t STATION_NAME_BYTES = 30;

// The name of a new station on (sx, sy): the nearest place's name bytes
// (Latin-1, at most its 22), booking one of the place's six name variants;
// when a station of the map already has that name, the first of "NAME 2",
// "NAME 3" ... that none has. Empty, counted as unnamed, when no place is
// near.
formats::Bytes station_name_compose(OpContext& ctx, std::int32_t sx, std::int32_t sy);

}  // namespace kelbo::sim
