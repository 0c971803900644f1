#pragma once
// The links between a station and the buildings within its reach.

#include <cstdint>

#include "formats/map.hpp"
#include "sim/track/reach.hpp"

namespace kelbo::sim {

struct DeviationNotes;

// Link record fields.
inline constexpr std::size_t LINK_BUILDING = 0;
inline constexpr std::size_t LINK_STATION = 2;
inline constexpr std::size_t LINK_DISTANCE = 4;
inline constexpr std::size_t LINK_NEXT_OF_BUILDING = 6;
inline constexpr std::size_t LINK_NEXT_OF_STATION = 10;
inline constexpr std::size_t LINK_MIN_LEN = 14;

// Station and building fields of the link lists.
inline constexpr std::size_t STATION_LINK_HEAD = 61;
inline constexpr std::size_t STATION_LINK_COUNT = 65;
inline constexpr std::size_t BUILDING_LINK_HEAD = 47;
inline constexpr std::size_t BUILDING_LINK_COUNT = 51;

// Links every building in reach of the station: industries, and the
// station's own building, in building pool order; each new link goes first
// in both lists. Existing links are neither looked for nor removed. Growth
// of the link pool is noted in `notes` when given.
void station_link_industries(formats::Map& map, const StationReachTables& tables,
                             std::int32_t station, DeviationNotes* notes = nullptr);

}  // namespace kelbo::sim
