#pragma once
// Detaching a station from the buildings it is linked to.

#include <cstdint>

#include "formats/map.hpp"

namespace kelbo::sim {

// The station's link list becomes empty, and every building, in building
// pool order, loses the first link of its list that names the station (at
// most one per building and call); those link records are freed.
void station_clear_links(formats::Map& map, std::int32_t station);

// Takes a waiting lot out of the counts of the stations it waits at, before
// its slot is freed.
void station_unlink_lot(formats::Map& map, std::uint16_t lot);

}  // namespace kelbo::sim
