#pragma once
// Detaching a station from the buildings it is linked to.

#include <cstdint>

#include "formats/map/map.hpp"

namespace kelbo::sim {

// The station's link list becomes empty, and every building, in building
// pool order, loses every link of its list that names the station; those
// link records are freed. (Removing only the first would leave a second link
// to the station in the building's list, naming a station whose list no
// longer holds it.)
void station_clear_links(formats::Map& map, std::int32_t station);

// Takes a waiting lot out of the counts of the stations it waits at, before
// its slot is freed (`station_lot_detach`); the train step's full unlink,
// which also frees the slot, is `station_unlink_lot` on the view.
void station_unlink_lot(formats::Map& map, std::uint16_t lot);

}  // namespace kelbo::sim
