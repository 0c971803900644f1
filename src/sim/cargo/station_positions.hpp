#pragma once
// Where the stations stand, for the steps that look for a station near a
// point.

#include <cstdint>
#include <vector>

#include "formats/map/map.hpp"

namespace kelbo::sim {

struct StationPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const StationPosition&, const StationPosition&) = default;
};

// One position per id of the list that has a station record, in the list's
// order.
std::vector<StationPosition> station_positions(const std::vector<std::int32_t>& ids,
                                               const formats::Map& map);

}  // namespace kelbo::sim
