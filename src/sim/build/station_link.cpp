/*
 * Links a station to the buildings within its reach, working directly on the raw bytes of the pool
 * records. For each accepted building it composes a link record, allocates it in the link pool and
 * then makes it the head of two singly linked lists, the building's and the station's. That order
 * matters: the old heads are copied into the link before they are overwritten, and nothing in the
 * lists changes until the allocation has succeeded.
 */
#include "sim/build/station_link.hpp"

#include "sim/pool.hpp"

namespace kelbo::sim {

namespace {

using formats::load_i16;
using formats::load_i32;
using formats::load_u16;
using formats::load_u8;
using formats::store_le;

// Byte offsets into the station and building records. A read at one of them falls back to 0 when
// it yields no value, so a record too short for a field acts as if the field were 0.
constexpr std::size_t STATION_SIZE = 8;
constexpr std::size_t STATION_X = 10;
constexpr std::size_t STATION_Y = 14;
constexpr std::size_t BUILDING_TYPE = 6;
constexpr std::size_t BUILDING_KIND = 7;
constexpr std::size_t BUILDING_STATION = 8;
constexpr std::size_t BUILDING_PX = 26;
constexpr std::size_t BUILDING_PY = 28;
constexpr std::size_t BUILDING_OX = 30;
constexpr std::size_t BUILDING_OY = 32;
constexpr std::size_t BUILDING_NO_LINKS = 79;

}  // namespace

void station_link_industries(formats::Map& map, const StationReachTables& tables,
                             std::int32_t station, DeviationNotes* notes) {
    formats::SlotPool& stations = map.pool(formats::MapPool::Stations);
    formats::SlotPool& buildings = map.pool(formats::MapPool::Objects);
    // The test comes before the cast because a negative id would turn into a huge unsigned index.
    const formats::Bytes* s =
        station >= 1 ? pool_get(stations, static_cast<std::uint64_t>(station)) : nullptr;
    const std::uint8_t size = s ? load_u8(*s, STATION_SIZE).value_or(0) : 0;
    const std::int32_t sx = s ? load_i32(*s, STATION_X).value_or(0) : 0;
    const std::int32_t sy = s ? load_i32(*s, STATION_Y).value_or(0) : 0;

    // A link pool whose records cannot hold a link (a damaged file) gets none.
    const std::uint64_t link_len = pool_read_len(map, formats::MapPool::Pool58);
    if (link_len < LINK_MIN_LEN) return;

    // The walk covers the building pool while links are added to another pool, so growth there
    // does not disturb the ids being visited.
    for (std::uint64_t b : pool_ids(buildings)) {
        const formats::Bytes* rec = pool_get(buildings, b);
        if (!rec || load_u8(*rec, BUILDING_NO_LINKS).value_or(0) != 0) continue;
        const bool own =
            load_u16(*rec, BUILDING_STATION).value_or(0) == static_cast<std::uint16_t>(station);
        // A building of kind 0 is linked only when it belongs to this very station.
        if (load_u8(*rec, BUILDING_KIND).value_or(0) == 0 && !own) continue;
        const ReachBuilding rb{
            load_u8(*rec, BUILDING_TYPE).value_or(0), load_i16(*rec, BUILDING_PX).value_or(0),
            load_i16(*rec, BUILDING_PY).value_or(0), load_i16(*rec, BUILDING_OX).value_or(0),
            load_i16(*rec, BUILDING_OY).value_or(0)};
        const ReachResult reach = station_in_reach(tables, sx, sy, size, rb);
        if (!reach.in_reach) continue;

        // The record takes the full length used by the loaded pool, not just the minimum, and the
        // bytes past the known fields stay 0.
        formats::Bytes link(static_cast<std::size_t>(link_len), 0);
        store_le<std::uint16_t>(link, LINK_BUILDING, static_cast<std::uint16_t>(b));
        store_le<std::uint16_t>(link, LINK_STATION, static_cast<std::uint16_t>(station));
        store_le<std::uint16_t>(link, LINK_DISTANCE, static_cast<std::uint16_t>(reach.distance));
        // The new link points at the building's present first link. With head 7 and a new id of
        // 12, link 12 gets 7 as its next and the head then becomes 12.
        store_le<std::int32_t>(link, LINK_NEXT_OF_BUILDING,
                               load_i32(*rec, BUILDING_LINK_HEAD).value_or(0));
        // The station's head moves with each link made, so it is read again for each building
        // rather than once before the loop.
        const formats::Bytes* st =
            station >= 1 ? pool_get(stations, static_cast<std::uint64_t>(station)) : nullptr;
        store_le<std::int32_t>(link, LINK_NEXT_OF_STATION,
                               st ? load_i32(*st, STATION_LINK_HEAD).value_or(0) : 0);
        auto id = pool_alloc(map.pool(formats::MapPool::Pool58), link, link.size(), notes);
        // Leaving here keeps both lists whole, since neither head has been touched for this
        // building yet.
        if (!id) return;  // the link pool cannot grow any further
        const auto l = static_cast<std::int32_t>(*id);

        // Head and count change together, so that the count keeps matching the links added to the
        // list.
        if (formats::Bytes* br = pool_get_mut(buildings, b)) {
            store_le<std::int32_t>(*br, BUILDING_LINK_HEAD, l);
            store_le<std::uint8_t>(
                *br, BUILDING_LINK_COUNT,
                static_cast<std::uint8_t>(load_u8(*br, BUILDING_LINK_COUNT).value_or(0) + 1));
        }
        if (formats::Bytes* sr = station >= 1
                                     ? pool_get_mut(stations, static_cast<std::uint64_t>(station))
                                     : nullptr) {
            store_le<std::int32_t>(*sr, STATION_LINK_HEAD, l);
            store_le<std::int32_t>(*sr, STATION_LINK_COUNT,
                                   load_i32(*sr, STATION_LINK_COUNT).value_or(0) + 1);
        }
    }
}

}  // namespace kelbo::sim
