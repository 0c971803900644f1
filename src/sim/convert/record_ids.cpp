/*
 * Collects the own id field of the station records into a plain list, keeping list order and
 * duplicates, so that callers can loop over stations without holding records.
 */
#include "sim/convert/record_ids.hpp"

#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"

namespace kelbo::sim {

std::vector<std::uint32_t> record_ids_u32(const formats::Map& map) {
    const formats::PoolRecords& records = map.pool(StationRecord::pool).records;
    std::vector<std::uint32_t> out;
    out.reserve(records.size());
    for (const formats::PoolRecord& r : records)
        out.push_back(static_cast<std::uint32_t>(
            record_view<StationRecord>(map, r.bytes).get(StationRecord::station_id)));
    return out;
}

}  // namespace kelbo::sim
