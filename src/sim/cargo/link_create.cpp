/*
 * Fills a link record in a local buffer, stores it in the link pool, then makes it the head of a
 * building's and a station's linked lists. The lists change only once the pool has given an id.
 */
#include "sim/cargo/link_create.hpp"

#include "sim/cargo/link_record.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry_record.hpp"

namespace kelbo::sim {

std::optional<std::int32_t> link_create(formats::Map& map, std::uint16_t building,
                                        std::int32_t station, std::uint16_t distance,
                                        DeviationNotes* notes) {
    using B = IndustryRecord;
    using S = StationRecord;
    // A link pool whose records cannot hold a link (a damaged file) gets none.
    const std::uint64_t link_len = pool_read_len(map, LinkRecord::pool);
    if (link_len < LinkRecord::size) return std::nullopt;

    // Sized by the pool's own record length, so bytes beyond the 14 of a link are stored as zero.
    formats::Bytes link(static_cast<std::size_t>(link_len), 0);
    const RecordSpan<LinkRecord> l = record_span<LinkRecord>(map, link);
    l.set(LinkRecord::industry, building);
    l.set(LinkRecord::other_end, static_cast<std::uint16_t>(station));
    l.set(LinkRecord::distance, distance);
    const auto b = find_record<IndustryRecord>(map, building);
    // The old head must be kept here before it is overwritten below: with head 7 and new id 12,
    // link 12 points to 7 and the head becomes 12. A missing building gives 0.
    l.set(LinkRecord::next, b ? b->get(B::link_head) : 0);
    const auto s = find_record<StationRecord>(map, station);
    l.set(LinkRecord::next_of_station, s ? s->get(S::link_head) : 0);
    auto id = pool_alloc(map.pool(LinkRecord::pool), link, link.size(), notes);
    if (!id) return std::nullopt;
    const auto new_id = static_cast<std::int32_t>(*id);

    if (const auto br = find_record_mut<IndustryRecord>(map, building)) {
        br->set(B::link_head, new_id);
        br->set(B::link_count, static_cast<std::int8_t>(br->get(B::link_count) + 1));
    }
    // Independent of the building's update: either side is skipped when its record is missing, and
    // the id is still returned.
    if (const auto sr = find_record_mut<StationRecord>(map, station)) {
        sr->set(S::link_head, new_id);
        sr->set(S::link_count, sr->get(S::link_count) + 1);
    }
    return new_id;
}

}  // namespace kelbo::sim
