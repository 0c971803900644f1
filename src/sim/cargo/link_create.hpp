#pragma once
// Making one link between a building and a station.

#include <cstdint>
#include <optional>

#include "formats/map/map.hpp"

namespace kelbo::sim {

struct DeviationNotes;

// Links building `building` to station `station` at `distance` tiles: the new
// link goes first in both lists and both link counts grow by one. The new
// link's id, or none when the link pool's records cannot hold a link or the
// pool cannot grow (nothing changed). Growth of the pool is noted in `notes`
// when given.
std::optional<std::int32_t> link_create(formats::Map& map, std::uint16_t building,
                                        std::int32_t station, std::uint16_t distance,
                                        DeviationNotes* notes = nullptr);

}  // namespace kelbo::sim
