/*
 * Looks up each id's station record and copies its coordinates; ids without a record are skipped,
 * so an index into the result need not match the index into the list.
 */
#include "sim/cargo/station_positions.hpp"

#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"

namespace kelbo::sim {

std::vector<StationPosition> station_positions(const std::vector<std::int32_t>& ids,
                                               const formats::Map& map) {
    std::vector<StationPosition> out;
    out.reserve(ids.size());
    for (const std::int32_t id : ids)
        if (const auto s = find_record<StationRecord>(map, id))
            out.push_back({s->get(StationRecord::station_x), s->get(StationRecord::station_y)});
    return out;
}

}  // namespace kelbo::sim
