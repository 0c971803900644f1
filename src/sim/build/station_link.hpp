#pragma once
// The links between a station and the buildings within its reach.

#include <cstdint>

#include "formats/map.hpp"
#include "sim/track/reach.hpp"

namespace kelbo::sim {

struct DeviationNotes;

// Links every building in reach of the station: industries, and the
// station's own building, in building pool order; each new link goes first
// in both lists. Existing links are neither looked for nor removed. Growth
// of the link pool is noted in `notes` when given.
void station_link_industries(formats::Map& map, const StationReachTables& tables,
                             std::int32_t station, DeviationNotes* notes = nullptr);

}  // namespace kelbo::sim
