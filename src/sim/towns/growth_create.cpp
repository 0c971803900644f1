/*
 * Creates a town building and ties it into the rest of the map. town_building_create fills the
 * record in a buffer of its own and only then asks the pool for a slot, so a failure before that
 * point leaves the map as it was. Once the id is known, it hooks the building into its place's
 * chain, the counters, the tiles and the ground, lays farm fields where the footprint has them and
 * lets town_note_building link it to the stations in reach. The starting dates come from
 * building_set_date, which draws from the same random state as the rest.
 */
#include "sim/towns/growth_create.hpp"

#include <cmath>

#include "formats/exe/footprint.hpp"
#include "formats/map/map_blocks.hpp"
#include "formats/numeric.hpp"
#include "sim/cargo/link_create.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/counters.hpp"
#include "sim/core/records.hpp"
#include "sim/core/rng.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/map/fields.hpp"
#include "sim/map/footprint.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/map/tilemark.hpp"
#include "sim/tick/clock.hpp"
#include "sim/towns/growth.hpp"
#include "sim/towns/growth_hosts.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/track/reach.hpp"
#include "sim/world/notice_layout.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using B = IndustryRecord;
using P = PlaceRecord;

constexpr std::uint8_t NOTICE_FIRST_OF_TYPE = 3;
// New slots of the building pool past the world's first size carry this
// pattern, byte k of the record at absolute offset id * size + k.
constexpr std::array<std::uint8_t, 4> HEAP_PATTERN{0x0D, 0xF0, 0xAD, 0xBA};
constexpr std::uint64_t HEAP_LIMIT = 520175;

// Search margins of the junction grid around a new farm.
constexpr std::int32_t FIELD_GRID_BEFORE = 12;
constexpr std::int32_t FIELD_GRID_AFTER = 5;

// Works out the pool's size once it has grown, in whole steps, far enough to hold the id, and
// compares its bytes with the limit. With 100 first slots and a step of 20, id 100 gives 120 slots
// and id 120 gives 140. A step of 0 or less counts as 1, which also avoids a division by zero.
bool heap_pattern_applies(const formats::SlotPool& pool, std::uint64_t first_slots,
                          std::uint64_t id, std::uint64_t size) {
    // Must come before the subtraction below, which is unsigned and would wrap for a smaller id.
    if (id < first_slots) return false;
    const std::uint64_t g = pool.grow_step > 0 ? static_cast<std::uint64_t>(pool.grow_step) : 1;
    const std::uint64_t grown = first_slots + g * ((id - first_slots + 1 + g - 1) / g);
    return grown * size <= HEAP_LIMIT;
}

bool has_field_cells(const formats::DataImage& image, std::uint8_t row) {
    formats::FootprintCells cells(image, row);
    return cells.next_with(formats::FOOTPRINT_FARM_FLAG).has_value();
}

// Lays the farm fields of a new building and stores the head of their chain in its record. The
// junctions come from the Sim's window if there is one, else from a grid of 18 by 18 tiles around
// the origin, 12 before it and 5 after. That grid lives in `local`, which must outlast the context
// that points to it.
void lay_fields(Sim& sim, std::uint32_t& rng, std::uint16_t id, std::uint8_t row, std::int32_t ox,
                std::int32_t oy) {
    const formats::DataImage& image = sim.tables->data_image;
    std::optional<JunctionGrid> local;
    if (!sim.junction_window)
        local = junction_grid(sim, ox - FIELD_GRID_BEFORE, oy - FIELD_GRID_BEFORE,
                              ox + FIELD_GRID_AFTER, oy + FIELD_GRID_AFTER);
    const JunctionGrid& junctions = sim.junction_window ? *sim.junction_window : *local;
    formats::Bytes field = junction_grid_full(sim);
    RedrawContext ctx{sim.shade_dirty, field, &junctions};
    const auto rec = find_record<IndustryRecord>(sim.map, id);
    const std::uint16_t chain = rec ? rec->get(B::field_chain) : 0;
    const std::uint16_t head = farm_fields_for_building(
        sim.map, ctx, image, rng, row, building_type_byte(image, row), ox, oy, chain);
    if (const auto b = find_record_mut<IndustryRecord>(sim.map, id)) b->set(B::field_chain, head);
    // junction_grid_full moved the grid out of the Sim, so it is given back here; otherwise the
    // cache would stay empty and the next caller would have to build the whole map's grid again.
    sim.ground_flags = std::move(field);
    record_step(sim.step_counters, "building_create_field_textures");
}

}  // namespace

std::array<std::int32_t, 4> building_set_date(std::uint32_t& rng,
                                              const formats::IndustryTypeRow& type_row,
                                              std::int32_t year, std::int32_t now, bool fixed) {
    std::array<std::int32_t, 4> d{};
    for (std::size_t r = 0; r < d.size(); ++r) {
        const formats::IndustrySlot& slot = type_row.slots[r];
        const std::int32_t first = slot.first_year;
        // A row that isn't yet available in this year starts from the first minute of its first
        // year, the others from now.
        const auto base = static_cast<std::uint32_t>(
            year < first ? std::int64_t{first} * MINUTES_PER_YEAR : std::int64_t{now});
        if (fixed) {
            d[r] = static_cast<std::int32_t>(base);
            continue;
        }
        // Taken for each of the four rows, even one without a cargo, so a building always uses
        // four draws here unless the dates are fixed.
        const std::uint32_t x = GameRng::step(rng);
        const double rate = slot.slot_rate;
        // A rate of 0.1 or less counts as one production a year, which also keeps a rate of 0 from
        // dividing.
        const double period = rate > 0.1 ? MINUTES_PER_YEAR / rate : double{MINUTES_PER_YEAR};
        const std::uint8_t cargo = slot.output_cargo;
        const double factor = cargo == 1   ? static_cast<double>(1.1f)
                              : cargo != 0 ? static_cast<double>(1.42f)
                                           : 1.25;
        // With rate 4, cargo 1 and a remainder of 50, the date lies 1.1 * 0.25 * 0.5 = 0.1375
        // years before the base. The float steps are part of the result: as a float the base loses
        // single minutes above 16777216, and 1.1f widened isn't the double 1.1, so plain double
        // arithmetic would give other dates.
        d[r] = formats::trunc_low_i32(static_cast<double>(static_cast<float>(base)) -
                                      factor * ((period * (x % 101)) * static_cast<double>(0.01f)));
    }
    return d;
}

void building_heap_fill(const formats::SlotPool& pool, std::uint64_t first_slots, std::uint64_t id,
                        std::uint64_t record_len, formats::MutableByteView heap) {
    if (!heap_pattern_applies(pool, first_slots, id, record_len)) return;
    // The pattern runs on through the pool, so its start depends on the slot: id 101 with records
    // of 10 bytes gives offset 1010, and 1010 % 4 = 2 starts at the third byte.
    for (std::size_t k = 0; k < heap.size(); ++k)
        heap[k] = HEAP_PATTERN[(id * record_len + k) % 4];
}

std::uint16_t town_building_create(SimSiteHost& host, std::uint32_t& rng, std::int32_t x,
                                   std::int32_t y, std::uint8_t row) {
    Sim& sim = host.sim;
    formats::Map& map = sim.map;
    const formats::ExeTables& tables = host.tables;
    const formats::DataImage& image = tables.data_image;
    if (row >= tables.growth.building_types.size()) return 0;
    const std::uint8_t type = tables.growth.building_types[row];
    const auto placed = footprint_placement(image, row, x, y, static_cast<std::int32_t>(map.width),
                                            static_cast<std::int32_t>(map.height));
    if (!placed) return 0;

    const std::uint64_t len = pool_read_len(map, B::pool);
    formats::Bytes bytes(static_cast<std::size_t>(len), 0);
    const RecordSpan<IndustryRecord> r = record_span<IndustryRecord>(map, bytes);
    r.set(B::place, host.place);
    store_footprint_placement(bytes, *placed);
    r.set(B::word_62, -1);
    r.set(B::word_64, -1);
    r.set(B::building_type, row);
    r.set(B::industry_type, type);
    r.set(B::built_year, static_cast<std::uint16_t>(host.year));
    r.set(B::unit_factor, 1.0f);
    r.set(B::profit_ratio, 0.5f);
    // The territory is read from the centre tile, and is 0 when that tile can't be found.
    const formats::Tile* ref = map_tile(map, placed->centre_x, placed->centre_y);
    r.set(B::territory, static_cast<std::int8_t>(ref ? ref->bytes[9] : 0));
    const formats::IndustryTypeRow none{};
    // A type without an input row gets an empty one, so the dates below still take their four
    // draws.
    const formats::IndustryTypeRow& type_row =
        type < sim.industry_inputs.size() ? sim.industry_inputs[type] : none;
    const std::array<std::int32_t, 4> dates =
        building_set_date(rng, type_row, host.year, host.now, false);
    for (std::size_t k = 0; k < dates.size(); ++k)
        r.set(B::slot_dates[k], dates[k]);
    const auto place = find_record<PlaceRecord>(map, host.place);
    // The new building goes to the front of its place's chain: it points to the old first building
    // here, and the place is pointed to it only once the slot exists.
    r.set(B::next_in_place, place ? place->get(P::first_building) : 0);

    formats::SlotPool& pool = map.pool(B::pool);
    const auto allocated = pool_alloc(pool, bytes, len, &sim.deviation_notes);
    if (!allocated) return 0;
    const auto id = static_cast<std::uint16_t>(*allocated);
    // The id and the heap bytes depend on the slot, so they are written into the stored record
    // after the allocation.
    if (const auto b = find_record_mut<IndustryRecord>(map, id)) {
        b->set(B::industry_id, id);
        building_heap_fill(pool, sim.industry_slots, id, len, b->run_mut(B::heap_bytes));
    }
    if (const auto p = find_record_mut<PlaceRecord>(map, host.place)) p->set(P::first_building, id);
    auto state = state_block(map);
    // Type 0, a station building, isn't counted; building_destroy leaves it out in the same way,
    // and the two must agree for the count to hold.
    if (type != 0)
        state.set(formats::StateBlock::building_count,
                  state.get(formats::StateBlock::building_count) + 1);
    const auto first = formats::StateBlock::first_of_type[type];
    // The flag is set before the notice is raised, so each type is announced once. State blocks
    // without this field are passed over.
    if (state.has(first) && state.get(first) == 0) {
        state.set(first, 1);
        record_step(sim.step_counters, "building_first_of_type_message");
        Notice n = notice_of_kind(NOTICE_FIRST_OF_TYPE);
        notice_set(n, NewBuildingNotice::type, type);
        notice_set(n, NewBuildingNotice::place, host.place);
        raise_notice(sim, n);
    }

    footprint_mark_tiles(map, image, row, id, placed->anchor_x, placed->anchor_y);
    footprint_level_ground(map, image, row, placed->anchor_x, placed->anchor_y);
    widen(sim.shade_dirty,
          TileRect{placed->min_x - 1, placed->min_y - 1, placed->max_x + 1, placed->max_y + 1});
    if (has_field_cells(image, row))
        lay_fields(sim, rng, id, row, placed->anchor_x, placed->anchor_y);
    // Has to follow the allocation, as it reads the building back from the pool by its id.
    town_note_building(sim, id);
    tile_marks_rect(map, placed->pos_x - 4, placed->pos_y - 4, placed->pos_x + 4,
                    placed->pos_y + 4);
    tile_flat_marks(map, placed->min_x - 1, placed->min_y - 1, placed->max_x + 1,
                    placed->max_y + 1);
    record_step(sim.step_counters, "building_create");
    return id;
}

void town_note_building(Sim& sim, std::uint16_t building) {
    formats::Map& map = sim.map;
    const auto b = find_record<IndustryRecord>(map, building);
    if (!b || !sim.tables) return;
    using S = StationRecord;
    const bool station_building = b->get(B::industry_type) == 0;
    const ReachBuilding rb{b->get(B::building_type), b->get(B::pos_x), b->get(B::pos_y),
                           b->get(B::origin_x), b->get(B::origin_y)};
    const StationReachTables reach = station_reach_tables(*sim.tables);
    for (const std::uint64_t station : pool_ids(map.pool(S::pool))) {
        const auto s = find_record<StationRecord>(map, station);
        // Leaves out stations whose supply is frozen and those with a negative x.
        if (!s || s->get(S::supply_frozen) != 0 || s->get(S::station_x) < 0) continue;
        if (station_building && s->get(S::building) != std::int32_t{building}) continue;
        const ReachResult r = station_in_reach(reach, s->get(S::station_x), s->get(S::station_y),
                                               s->get(S::size_class), rb);
        if (!r.in_reach) continue;
        // A link that can't be made ends the scan: links already made stay, and the remaining
        // stations get none.
        if (!link_create(map, building, static_cast<std::int32_t>(station),
                         static_cast<std::uint16_t>(r.distance), &sim.deviation_notes))
            return;
    }
}

std::vector<std::uint64_t> pool_ids_c(const Sim& sim) {
    return pool_ids(kind_pool(sim.map, PoolKind::Territory));
}

}  // namespace kelbo::sim
