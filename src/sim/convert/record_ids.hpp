#pragma once
// The own ids of the station records.

#include <cstdint>
#include <vector>

#include "formats/map/map.hpp"

namespace kelbo::sim {

// The `station_id` of each station record, in list order, as u32; a record
// too short for it gives 0.
std::vector<std::uint32_t> record_ids_u32(const formats::Map& map);

}  // namespace kelbo::sim
