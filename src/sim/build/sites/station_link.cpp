/*
 * Ties one station to the buildings that the reach test accepts, in a single walk over the
 * building pool. The forms that take an OpContext only fetch its reach tables and hand over to the
 * forms that work on a map. The station's size class and position are read once before the walk,
 * and each accepted building goes to link_create, whose answer decides whether the walk goes on.
 */
#include "sim/build/sites/station_link.hpp"

#include "sim/build/context.hpp"
#include "sim/cargo/link_create.hpp"
#include "sim/cargo/link_record.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry_record.hpp"

namespace kelbo::sim {

void station_link_industries(formats::Map& map, const StationReachTables& tables,
                             std::int32_t station, DeviationNotes* notes) {
    using B = IndustryRecord;
    using S = StationRecord;
    const auto s = find_record<StationRecord>(map, station);
    const std::uint8_t size = s ? s->get(S::size_class) : 0;
    const std::int32_t sx = s ? s->get(S::station_x) : 0;
    const std::int32_t sy = s ? s->get(S::station_y) : 0;

    // A link pool whose records cannot hold a link (a damaged file) gets none.
    const std::uint64_t link_len = pool_read_len(map, LinkRecord::pool);
    if (link_len < LinkRecord::size) return;

    for (std::uint64_t b : pool_ids(map.pool(B::pool))) {
        const auto rec = find_record<IndustryRecord>(map, b);
        // Destroyed buildings can still turn up in the pool walk, so the flag has to be tested as
        // well as the record.
        if (!rec || rec->get(B::destroyed) != 0) continue;
        const bool own = rec->get(B::station) == static_cast<std::uint16_t>(station);
        // Type 0 passes only for the station's own building; the building of another station has a
        // different station id and is dropped here.
        if (rec->get(B::industry_type) == 0 && !own) continue;
        const ReachBuilding rb{rec->get(B::building_type), rec->get(B::pos_x), rec->get(B::pos_y),
                               rec->get(B::origin_x), rec->get(B::origin_y)};
        const ReachResult reach = station_in_reach(tables, sx, sy, size, rb);
        if (!reach.in_reach) continue;

        // Stop when the link pool cannot grow any further.
        if (!link_create(map, static_cast<std::uint16_t>(b), station,
                         static_cast<std::uint16_t>(reach.distance), notes))
            return;
    }
}

StationReachTables station_reach_tables(const OpContext& ctx) {
    return StationReachTables{ctx.params.station_reach, ctx.params.building_footprints};
}

ReachResult station_in_reach(const OpContext& ctx, std::int32_t sx, std::int32_t sy,
                             std::uint64_t size, const ReachBuilding& building) {
    return station_in_reach(station_reach_tables(ctx), sx, sy, size, building);
}

void station_link_industries(OpContext& ctx, std::int32_t station) {
    // Growth of the link pool ends up in the context's own notes, while the map form may run
    // without them.
    station_link_industries(ctx.view.map, station_reach_tables(ctx), station,
                            &ctx.view.deviation_notes);
}

}  // namespace kelbo::sim
