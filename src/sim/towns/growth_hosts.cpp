/*
 * Lets the growth rule and the building chooser act on one place of the running map. The census
 * turns the place's building chain into counts and writes production figures back to its record.
 * Growing hands the place's affinities, type counts and box to town_pick_building, with a site
 * host that answers questions about tiles and creates buildings. Shrinking destroys the building
 * with the lowest weighed score. These three walk the chain afresh on each call, so they see
 * earlier changes.
 */
#include "sim/towns/growth_hosts.hpp"

#include <algorithm>

#include "formats/map/map_blocks.hpp"
#include "formats/terrain/terrain.hpp"
#include "sim/core/records.hpp"
#include "sim/core/rng.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/towns/growth_create.hpp"
#include "sim/towns/growth_destroy.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/towns/site.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using B = IndustryRecord;
using P = PlaceRecord;

// Whether a production row makes something in the year.
bool row_active(const formats::IndustrySlot& slot, std::int32_t year) {
    return slot.output_cargo != formats::NO_CARGO && slot.fixed_rate != 0 &&
           slot.first_year <= year && year <= slot.last_year;
}

const formats::IndustryTypeRow* type_row(const Sim& sim, std::uint8_t type) {
    return type < sim.industry_inputs.size() ? &sim.industry_inputs[type] : nullptr;
}

// Keeps the nearest place offered so far. Id 0 stands for nothing yet, and the strict comparison
// lets the first of two equally near places stay.
struct Best {
    std::uint16_t id = 0;
    std::int32_t d2 = 0;
    void offer(std::uint16_t place, std::int32_t dist) {
        if (id == 0 || dist < d2) {
            id = place;
            d2 = dist;
        }
    }
};

}  // namespace

// The ids are gathered before a caller acts on them, so destroying a building afterwards cannot
// break the walk. Each id had a record when it was added, which is why callers use the record
// without a test. If the chain loops, ids repeat: in a pool of one record linked to itself, its id
// comes out twice.
std::vector<std::uint16_t> place_buildings(const formats::Map& map, std::uint16_t place) {
    std::vector<std::uint16_t> out;
    const auto p = find_record<PlaceRecord>(map, place);
    if (!p) return out;
    const std::size_t limit = map.pool(B::pool).records.size() + 1;
    std::uint16_t cur = p->get(P::first_building);
    for (std::size_t steps = 0; cur != 0 && steps < limit; ++steps) {
        const auto b = find_record<IndustryRecord>(map, cur);
        if (!b) break;
        out.push_back(cur);
        cur = b->get(B::next_in_place);
    }
    return out;
}

// A city whose reach covers the tile wins over a region, however near the region is. Labels are
// passed over, and 0 means no place.
std::int16_t SimSiteHost::place_of_tile(std::int32_t x, std::int32_t y) {
    const formats::Map& map = sim.map;
    Best city, region;
    for (const std::uint64_t id : pool_ids(map.pool(P::pool))) {
        const auto p = find_record<PlaceRecord>(map, id);
        if (!p) continue;
        if (x < place_i16(p->get(P::bbox_x0)) || x > place_i16(p->get(P::bbox_x1)) ||
            y < place_i16(p->get(P::bbox_y0)) || y > place_i16(p->get(P::bbox_y1)))
            continue;
        const std::int64_t dx = std::int64_t{x} - place_i16(p->get(P::x));
        const std::int64_t dy = std::int64_t{y} - place_i16(p->get(P::y));
        const auto d2 = static_cast<std::int32_t>(dx * dx + dy * dy);
        const std::uint8_t kind = p->get(P::kind);
        const auto pid = static_cast<std::uint16_t>(id);
        if (kind == 0) {
            const std::size_t size = std::min<std::size_t>(p->get(P::size_class), 4);
            // The table entry is compared with the squared distance, so 400 reaches 20 tiles:
            // offsets of 12 and 16 give exactly 400 and still count.
            if (tables.growth.table_c1[size] >= d2) city.offer(pid, d2);
        } else if (kind == 1) {
            region.offer(pid, d2);
        }
    }
    return static_cast<std::int16_t>(city.id != 0 ? city.id : region.id);
}

TileClasses SimSiteHost::tile_classes(std::int32_t x, std::int32_t y) {
    const GrowthClasses c = tile_growth_classes(sim.map, x, y);
    return {c.cover, c.relief};
}

std::uint8_t SimSiteHost::terrain_class(std::int32_t x, std::int32_t y) {
    const formats::Tile* tile = map_tile(sim.map, x, y);
    return tile ? formats::terrain_types().type_of_word(tile->terrain()) : 0;
}

// Strict makes the cells that ask for a road insist on one. With a junction window, track is
// looked up there and not in the tile's own bytes.
bool SimSiteHost::site_ok(std::int32_t x, std::int32_t y, std::uint8_t row, bool strict) {
    const JunctionGrid* junctions = sim.junction_window ? &*sim.junction_window : nullptr;
    return building_site_ok(sim.map, tables.data_image, x, y, row, strict, junctions);
}

void SimSiteHost::create(std::uint32_t& rng, std::int32_t x, std::int32_t y, std::uint8_t row) {
    town_building_create(*this, rng, x, y, row);
}

TownCensus SimGrowthHost::census() {
    formats::Map& map = sim.map;
    TownCensus c;
    float production = 0;
    float linked = 0;
    for (const std::uint16_t id : place_buildings(map, place)) {
        const auto b = find_record<IndustryRecord>(map, id);
        const std::uint8_t type = b->get(B::industry_type);
        // With the building set on, houses count among the others and add size points like them.
        if (!weights.building_set && type == HOUSE_TYPE) {
            ++c.houses;
        } else {
            ++c.others;
            if (type < tables.growth.rows.size()) c.points += tables.growth.rows[type].size_points;
        }
        const formats::IndustryTypeRow* row = type_row(sim, type);
        if (!row) continue;
        const bool is_linked = b->get(B::link_count) != 0;
        for (const formats::IndustrySlot& slot : row->slots) {
            if (!row_active(slot, weights.year)) continue;
            production += slot.slot_rate;
            // One link is enough for the whole active rate to count: active slots of 10 and 5 add
            // 15 to both sums.
            if (is_linked) linked += slot.slot_rate;
        }
    }
    if (const auto p = find_record_mut<PlaceRecord>(map, place)) {
        p->set(P::production_total, production);
        p->set(P::linked_production, linked);
        // The record's count is a byte and stops at 255, while the returned census keeps the full
        // number.
        p->set(P::houses, static_cast<std::uint8_t>(std::min(c.houses, 255)));
    }
    return c;
}

bool SimGrowthHost::grow(std::uint32_t& rng, bool houses_pass) {
    const formats::Map& map = sim.map;
    const auto p = find_record<PlaceRecord>(map, place);
    if (!p) return false;
    std::array<std::uint16_t, TOWN_TYPE_COUNT> affinity{};
    for (std::size_t k = 0; k < TOWN_TYPE_COUNT; ++k)
        affinity[k] = p->get(P::type_affinity[k]);
    std::array<std::uint8_t, TOWN_TYPE_COUNT> count{};
    for (const std::uint16_t id : place_buildings(map, place)) {
        const std::uint8_t type = find_record<IndustryRecord>(map, id)->get(B::industry_type);
        if (type >= TOWN_TYPE_COUNT) continue;
        const formats::IndustryTypeRow* row = type_row(sim, type);
        // Types whose first production row makes something are not counted.
        if (row && row->slots[0].fixed_rate != 0) continue;
        // Stops at 255, since wrapping to 0 would make a common type look absent.
        if (count[type] < 255) ++count[type];
    }
    const TownPlacement placement{
        .place = place,
        .bbox_x0 = place_i16(p->get(P::bbox_x0)),
        .bbox_y0 = place_i16(p->get(P::bbox_y0)),
        .bbox_x1 = place_i16(p->get(P::bbox_x1)),
        .bbox_y1 = place_i16(p->get(P::bbox_y1)),
        .x = place_i16(p->get(P::x)),
        .y = place_i16(p->get(P::y)),
        .size = p->get(P::size_class),
        .is_region = p->get(P::kind) == 1,
    };
    SimSiteHost site(sim, tables, place, now, weights.year);
    return town_pick_building(rng, tables.growth, weights, placement.is_region, affinity, count,
                              houses_pass, placement, site);
}

void SimGrowthHost::shrink(std::uint32_t& rng, bool houses_pass) {
    if (weights.building_set) return;
    formats::Map& map = sim.map;
    std::uint16_t chosen = 0;
    float best = 999999.0f;
    for (const std::uint16_t id : place_buildings(map, place)) {
        const auto b = find_record<IndustryRecord>(map, id);
        const bool is_house = b->get(B::industry_type) == HOUSE_TYPE;
        // Buildings with a station or an owner stay. Only the remaining candidates take a draw, so
        // this filter also decides how far the random sequence advances.
        if (b->get(B::station) != 0 || b->get(B::owner) != 0 || is_house != houses_pass) continue;
        const std::int32_t p = b->get(B::profitability);
        const auto x = static_cast<std::int32_t>(GameRng::step(rng));
        // The least profitable go first, each weighed by 88 to 112 percent.
        const auto score = static_cast<float>((x % 25 + 88) * p);
        // Profitability 120 weighed at 88 scores 10560 and goes before 100 weighed at 112, which
        // scores 11200. A score of 999999 or more is never chosen.
        if (score < best) {
            best = score;
            chosen = id;
        }
    }
    // No train-step view is needed, because buildings with an owner or a station were filtered out
    // above. With no candidate nothing is removed, and the caller is not told.
    if (chosen != 0) building_destroy(sim, rng, now, nullptr, chosen);
}

std::int32_t SimGrowthHost::building_count() {
    return state_block(sim.map).get(formats::StateBlock::building_count);
}

}  // namespace kelbo::sim
