#pragma once
// The links between a station and the buildings within its reach.

#include <cstdint>

#include "formats/map/map.hpp"
#include "sim/track/reach.hpp"

namespace kelbo::sim {

struct DeviationNotes;
struct OpContext;

// The reach tables of a construction context: its snapshot's reach per size
// class and footprint grids (which must outlive the result).
StationReachTables station_reach_tables(const OpContext& ctx);

// The reach test and the linking of one station with the context's tables.
ReachResult station_in_reach(const OpContext& ctx, std::int32_t sx, std::int32_t sy,
                             std::uint64_t size, const ReachBuilding& building);
void station_link_industries(OpContext& ctx, std::int32_t station);

// Links every building in reach of the station: industries, and the
// station's own building, in building pool order; each new link goes first
// in both lists. Existing links are neither looked for nor removed. Growth
// of the link pool is noted in `notes` when given.
void station_link_industries(formats::Map& map, const StationReachTables& tables,
                             std::int32_t station, DeviationNotes* notes = nullptr);

}  // namespace kelbo::sim
