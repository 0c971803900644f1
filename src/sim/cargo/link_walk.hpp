#pragma once
// The walk along a station's list of building links, head first, that the
// supply recompute, the delivery and the pickup share.
//
// Lists come from maps and saves, so the walk trusts neither the list nor
// its count: it ends at an id of 0 or below or a missing link (the end of
// the chain, however many links the count promises), after the station's
// `link_count` links, and after as many links as the pool holds (a list
// damaged into a loop). A huge count thus costs no more than the chain.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "formats/map/map.hpp"
#include "sim/cargo/link_record.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"

namespace kelbo::sim {

// Calls `f(link)` with the record of each link of the station's list.
template <typename F>
void for_each_station_link(const formats::Map& map, std::int32_t station, F&& f) {
    const auto s = find_record<StationRecord>(map, station);
    if (!s) return;
    const std::int32_t count = s->get(StationRecord::link_count);
    const std::size_t limit = map.pool(LinkRecord::pool).records.size();
    std::int32_t link = s->get(StationRecord::link_head);
    for (std::size_t n = 0; link > 0 && n < limit && std::cmp_less(n, count); ++n) {
        const auto l = find_record<LinkRecord>(map, link);
        if (!l) return;
        link = l->get(LinkRecord::next_of_station);
        f(*l);
    }
}

}  // namespace kelbo::sim
