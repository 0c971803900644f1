#pragma once
// Whether a building lies within a station's reach, and how far away it is.

#include <array>
#include <cstdint>
#include <span>

#include "formats/exe/exe_tables.hpp"
#include "formats/exe/footprint.hpp"

namespace kelbo::sim {

// The distance of a building no cell of which counts.
inline constexpr std::int32_t REACH_NONE = 9999;

// The static values the reach test reads: the reach in tiles per station
// size class, and one footprint grid per building type.
struct StationReachTables {
    std::array<std::int32_t, 3> reach{};
    std::span<const formats::FootprintGrid> footprints;
};

// The reach tables of the classic executable's tables; the footprint grids
// stay in `tables`, which must outlive the result.
StationReachTables station_reach_tables(const formats::ExeTables& tables);

// A building as the reach test sees it, from its industry record.
struct ReachBuilding {
    std::uint64_t type = 0;
    std::int32_t px = 0, py = 0;  // placement point
    std::int32_t ox = 0, oy = 0;  // footprint origin
};

struct ReachResult {
    bool in_reach = false;
    std::int32_t distance = 0;
    friend bool operator==(const ReachResult&, const ReachResult&) = default;
};

// Truncated Euclidean distances from the station tile. A building whose
// placement point lies more than reach + 11 tiles away is out of reach at
// distance 0 without a look at its footprint; otherwise the least distance
// to a footprint cell with any of the bits 0x43 decides. A size class above
// 2 or a type without a footprint grid is out of reach.
ReachResult station_in_reach(const StationReachTables& tables, std::int32_t sx, std::int32_t sy,
                             std::uint64_t size, const ReachBuilding& building);

}  // namespace kelbo::sim
