#include "sim/cargo/station_unlink.hpp"

#include "sim/build/station_link.hpp"
#include "sim/pool.hpp"

namespace kelbo::sim {

void station_clear_links(formats::Map& map, std::int32_t station) {
    using formats::load_i32;
    using formats::store_le;
    formats::SlotPool& stations = map.pool(formats::MapPool::Stations);
    formats::SlotPool& buildings = map.pool(formats::MapPool::Objects);
    formats::SlotPool& links = map.pool(formats::MapPool::Pool58);
    if (station >= 1) {
        if (formats::Bytes* s = pool_get_mut(stations, static_cast<std::uint64_t>(station))) {
            store_le<std::int32_t>(*s, STATION_LINK_HEAD, 0);
            store_le<std::int32_t>(*s, STATION_LINK_COUNT, 0);
        }
    }
    const auto wanted = static_cast<std::uint16_t>(station);
    for (std::uint64_t b : pool_ids(buildings)) {
        formats::Bytes* rec = pool_get_mut(buildings, b);
        if (!rec) continue;
        // The walk ends at an id of 0 or below or a missing record, and after
        // as many steps as there are links, so a damaged list cannot loop.
        std::int32_t prev = 0;
        std::int32_t cur = load_i32(*rec, BUILDING_LINK_HEAD).value_or(0);
        for (std::size_t steps = 0; cur > 0 && steps <= links.records.size(); ++steps) {
            const formats::Bytes* l = pool_get(links, static_cast<std::uint64_t>(cur));
            if (!l) break;
            const std::int32_t next = load_i32(*l, LINK_NEXT_OF_BUILDING).value_or(0);
            if (formats::load_u16(*l, LINK_STATION).value_or(0) != wanted) {
                prev = cur;
                cur = next;
                continue;
            }
            pool_free(links, static_cast<std::uint64_t>(cur));
            if (prev == 0) {
                store_le<std::int32_t>(*rec, BUILDING_LINK_HEAD, next);
            } else if (formats::Bytes* p = pool_get_mut(links, static_cast<std::uint64_t>(prev))) {
                store_le<std::int32_t>(*p, LINK_NEXT_OF_BUILDING, next);
            }
            const std::uint8_t count = formats::load_u8(*rec, BUILDING_LINK_COUNT).value_or(0);
            store_le<std::uint8_t>(*rec, BUILDING_LINK_COUNT, static_cast<std::uint8_t>(count - 1));
            break;
        }
    }
}

}  // namespace kelbo::sim
