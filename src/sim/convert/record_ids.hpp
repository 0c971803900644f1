#pragma once
// The own-id words at the start of classic records.

#include <cstdint>
#include <vector>

#include "formats/map.hpp"

namespace kelbo::sim {

// The u32 at bytes 0..3 of each record, in list order; a record shorter than
// four bytes gives 0.
std::vector<std::uint32_t> record_ids_u32(const formats::PoolRecords& records);

}  // namespace kelbo::sim
