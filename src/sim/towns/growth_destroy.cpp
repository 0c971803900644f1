/*
 * Takes a building off the map and undoes its ties to other records. building_destroy first copies
 * what it needs from the record, then settles the count and the sale, cuts the building out of its
 * place's chain, drops its lots and links, clears its tiles, removes its station and restores the
 * ground. It doesn't free the building's own slot but marks the record destroyed, and a second
 * call for the same id returns false. The list walks are bounded by the pool's size, so a chain
 * that loops can't hang them.
 */
#include "sim/towns/growth_destroy.hpp"

#include "formats/map/map_blocks.hpp"
#include "sim/build/sites/bulldoze.hpp"
#include "sim/build/context.hpp"
#include "sim/build/sites/rights.hpp"
#include "sim/cargo/link_record.hpp"
#include "sim/cargo/lot_record.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/cargo/station_unlink.hpp"
#include "sim/core/counters.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/map/fields.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/map/tilemark.hpp"
#include "sim/towns/growth.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {
namespace {

using B = IndustryRecord;
constexpr std::uint8_t BUILDING_OBJECT = 3;

bool farm_type(std::uint8_t type) {
    return type == 11 || type == 16 || type == 33;
}

// Cuts one building out of its place's singly linked chain. If it is first, the place is pointed
// to the next one; otherwise the walk looks for the building before it. In the chain 4, 7, 9,
// removing 7 makes 4 point to 9. An id that isn't in the chain changes nothing.
void unhook_from_place(formats::Map& map, std::uint16_t place, std::uint16_t id,
                       std::uint16_t next) {
    const auto p = find_record_mut<PlaceRecord>(map, place);
    if (place == 0 || !p) return;
    std::uint16_t cur = p->get(PlaceRecord::first_building);
    if (cur == id) {
        p->set(PlaceRecord::first_building, next);
        return;
    }
    const std::size_t limit = map.pool(B::pool).records.size() + 1;
    for (std::size_t steps = 0; cur != 0 && steps < limit; ++steps) {
        const auto b = find_record_mut<IndustryRecord>(map, cur);
        if (!b) return;
        const std::uint16_t after = b->get(B::next_in_place);
        if (after == id) {
            b->set(B::next_in_place, next);
            return;
        }
        cur = after;
    }
}

void drop_lots(formats::Map& map, std::uint16_t head) {
    formats::SlotPool& lots = map.pool(LotRecord::pool);
    const std::size_t limit = lots.records.size() + 1;
    std::uint16_t cur = head;
    for (std::size_t steps = 0; cur != 0 && steps < limit; ++steps) {
        const auto lot = find_record_mut<LotRecord>(map, cur);
        if (!lot) return;
        // Read before the lot is freed, as the walk goes on from it.
        const std::uint16_t next = lot->get(LotRecord::next_of_origin);
        if (lot->get(LotRecord::carrier_car) == 0) {
            // A waiting lot leaves its stations' counts before its slot goes,
            // so no station keeps a freed lot; the counts are found through
            // the lot's origin, so it is still set here.
            station_unlink_lot(map, cur);
            pool_free(lots, cur);
        } else {
            // A lot aboard a car stays alive, but it must no longer name the building that is
            // going.
            lot->set(LotRecord::origin, 0);
        }
        cur = next;
    }
}

// Frees all links of the building. Each link sits in two lists, the building's own and that of the
// station at its other end, so it is first cut out of the station's list, which would otherwise
// lead to a freed slot.
void drop_links(formats::Map& map, std::int32_t head) {
    formats::SlotPool& links = map.pool(LinkRecord::pool);
    // Bounded by the pool's record count: every link of a list is a record.
    const std::size_t limit = links.records.size() + 1;
    std::int32_t cur = head;
    for (std::size_t steps = 0; cur > 0 && steps < limit; ++steps) {
        const auto link = find_record<LinkRecord>(map, cur);
        if (!link) return;
        const std::int32_t next = link->get(LinkRecord::next);
        const std::int32_t station_next = link->get(LinkRecord::next_of_station);
        const std::uint16_t station = link->get(LinkRecord::other_end);
        if (const auto s = find_record_mut<StationRecord>(map, station); station != 0 && s) {
            if (s->get(StationRecord::link_head) == cur) {
                s->set(StationRecord::link_head, station_next);
            } else {
                // Looks for the link before this one in the station's list: in 3, 8, 5, freeing 8
                // makes 3 point to 5.
                std::int32_t at = s->get(StationRecord::link_head);
                for (std::size_t k = 0; at > 0 && k < limit; ++k) {
                    const auto l = find_record_mut<LinkRecord>(map, at);
                    if (!l) break;
                    if (l->get(LinkRecord::next_of_station) == cur) {
                        l->set(LinkRecord::next_of_station, station_next);
                        break;
                    }
                    at = l->get(LinkRecord::next_of_station);
                }
            }
            s->set(StationRecord::link_count, s->get(StationRecord::link_count) - 1);
        }
        pool_free(links, static_cast<std::uint64_t>(cur));
        cur = next;
    }
}

// Redraws the ground where a farm stood, with one more tile on each side: a box from 10 to 12
// starts at 9 and is 5 wide, so it ends at 13. The junction grid reaches 5 tiles past the box,
// beyond what is redrawn. The field grid is taken from the Sim and given back afterwards.
void relay_fields(Sim& sim, std::uint32_t& rng, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                  std::int32_t y1) {
    std::optional<JunctionGrid> local;
    if (!sim.junction_window) local = junction_grid(sim, x0 - 5, y0 - 5, x1 + 5, y1 + 5);
    const JunctionGrid& junctions = sim.junction_window ? *sim.junction_window : *local;
    formats::Bytes field = junction_grid_full(sim);
    RedrawContext ctx{sim.shade_dirty, field, &junctions};
    ground_redraw_rect(sim.map, ctx, rng, x0 - 1, y0 - 1, x1 - x0 + 3, y1 - y0 + 3);
    sim.ground_flags = std::move(field);
    record_step(sim.step_counters, "building_destroy_field_textures");
}

}  // namespace

bool building_destroy(Sim& sim, std::uint32_t& rng, std::int32_t /*now*/, TrainStepView* view,
                      std::uint16_t id) {
    formats::Map& map = sim.map;
    const auto rec = find_record<IndustryRecord>(map, id);
    if (id == 0 || !rec || rec->get(B::destroyed) != 0) return false;
    // Copied now because the steps below clear or change these fields; the chain, for one, loses
    // its place and next building before the lots are dropped.
    const std::uint16_t station = rec->get(B::station);
    const std::uint16_t place = rec->get(B::place);
    const std::uint16_t next = rec->get(B::next_in_place);
    const std::uint8_t type = rec->get(B::industry_type);
    const std::uint16_t lots = rec->get(B::lot_head);
    const std::int32_t links = rec->get(B::link_head);
    const std::uint16_t chain = rec->get(B::field_chain);
    const std::int32_t ox = rec->get(B::origin_x);
    const std::int32_t oy = rec->get(B::origin_y);
    const std::int32_t x0 = rec->get(B::placement[14]);
    const std::int32_t y0 = rec->get(B::placement[15]);
    const std::int32_t x1 = rec->get(B::placement[16]);
    const std::int32_t y1 = rec->get(B::placement[17]);

    if (type != 0 && rec->get(B::uncounted) == 0) {
        auto state = state_block(map);
        state.set(formats::StateBlock::building_count,
                  state.get(formats::StateBlock::building_count) - 1);
        if (const std::int16_t owner = rec->get(B::owner); owner != 0) {
            // The sale needs a context opened from a view. Without a view the building still goes,
            // and only a deviation is noted; the station below is handled the same way.
            if (view) {
                OpContext ctx = OpContext::open(*view);
                industry_sell(ctx, owner, id);
            } else {
                note_deviation(sim.deviation_notes, "building_destroy_sale",
                               "owned industry destroyed without a sale", "");
            }
        }
    }
    unhook_from_place(map, place, id, next);
    if (auto b = find_record_mut<IndustryRecord>(map, id)) {
        b->set(B::place, 0);
        b->set(B::next_in_place, 0);
    }
    drop_lots(map, lots);
    drop_links(map, links);

    const bool farm = farm_type(type);
    // Built while the building still stands on its tiles, and cached so that relay_fields takes
    // this grid rather than one made from the cleared map.
    if (farm && !sim.ground_flags) sim.ground_flags = junction_grid_full(sim);
    // The box is cut to the map, so a corner at -1 starts at tile 0.
    for (std::int32_t y = std::max(y0, 0); y <= y1 && y < static_cast<std::int32_t>(map.height);
         ++y)
        for (std::int32_t x = std::max(x0, 0); x <= x1 && x < static_cast<std::int32_t>(map.width);
             ++x)
            tile_remove_object(map, x, y, BUILDING_OBJECT, id);
    if (station != 0) {
        if (view) {
            OpContext ctx = OpContext::open(*view);
            station_remove(ctx, station);
        } else {
            note_deviation(sim.deviation_notes, "building_destroy_station",
                           "station building destroyed without removing its station", "");
        }
    }
    // The saved tiles go back before the fields are redrawn; the other way round, they would
    // overwrite the redraw wherever the two overlap.
    if (chain != 0) saved_tiles_restore(map, chain, ox, oy);
    if (farm) relay_fields(sim, rng, x0, y0, x1, y1);
    tile_marks_rect(map, x0 - 1, y0 - 1, x1 + 1, y1 + 1);

    // The links are freed and the saved tiles restored by now, so their heads are cleared lest the
    // record lead to them. The destroyed mark comes last and is what the test at the top relies
    // on.
    if (auto b = find_record_mut<IndustryRecord>(map, id)) {
        b->set(B::link_head, 0);
        b->set(B::field_chain, 0);
        b->set(B::link_count, 0);
        b->set(B::place, 0);
        b->set(B::destroyed, 1);
    }
    record_step(sim.step_counters, "building_destroy");
    return true;
}

}  // namespace kelbo::sim
