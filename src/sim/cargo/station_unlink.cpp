#include "sim/cargo/station_unlink.hpp"

#include "sim/cargo/link_record.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/trainstep/stops/arrive.hpp"

namespace kelbo::sim {

void station_clear_links(formats::Map& map, std::int32_t station) {
    using B = IndustryRecord;
    formats::SlotPool& links = map.pool(LinkRecord::pool);
    if (const auto s = find_record_mut<StationRecord>(map, station)) {
        s->set(StationRecord::link_head, 0);
        s->set(StationRecord::link_count, 0);
    }
    const auto wanted = static_cast<std::uint16_t>(station);
    for (std::uint64_t b : pool_ids(map.pool(B::pool))) {
        const auto rec = find_record_mut<IndustryRecord>(map, b);
        if (!rec) continue;
        // Every link naming the station goes. The walk ends at an id of 0 or
        // below or a missing record, and after as many steps as there are
        // links, so a damaged list cannot loop.
        std::int32_t prev = 0;
        std::int32_t cur = rec->get(B::link_head);
        const std::size_t limit = links.records.size();
        for (std::size_t steps = 0; cur > 0 && steps <= limit; ++steps) {
            const auto l = find_record<LinkRecord>(map, cur);
            if (!l) break;
            const std::int32_t next = l->get(LinkRecord::next);
            if (l->get(LinkRecord::other_end) != wanted) {
                prev = cur;
                cur = next;
                continue;
            }
            pool_free(links, static_cast<std::uint64_t>(cur));
            if (prev == 0) {
                rec->set(B::link_head, next);
            } else if (const auto p = find_record_mut<LinkRecord>(map, prev)) {
                p->set(LinkRecord::next, next);
            }
            rec->set(B::link_count, static_cast<std::int8_t>(rec->get(B::link_count) - 1));
            cur = next;
        }
    }
}

void station_unlink_lot(formats::Map& map, std::uint16_t lot) {
    // The building's own removal frees the slot and keeps no diagnostics of
    // its own, so the dropped-lot note has nowhere to go here.
    DeviationNotes unused;
    station_lot_detach(map, unused, lot);
}

}  // namespace kelbo::sim
