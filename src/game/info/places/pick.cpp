/*
 * Resolves a tile coordinate to a single entity by scanning the map's records on the spot. Three
 * scans run one after another: buildings by their rectangle, places by their extent, and last the
 * territories, matched by the number the tile itself holds. The first scan that answers ends the
 * search, so their order decides what wins where they overlap. Each scan walks its pool in list
 * order and skips ids that have no bytes. Nothing is kept between calls.
 */
#include "game/info/places/pick.hpp"

#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/towns/place_record.hpp"

namespace kelbo::game {
namespace {

using PickBuilding = sim::IndustryRecord;
using PickPlace = sim::PlaceRecord;

// Industry types that are no industry: a station's building and the two
// kinds of town building.
constexpr std::uint8_t PICK_STATION_BUILDING = 0;
constexpr std::uint8_t PICK_TOWN_BUILDING_A = 18;
constexpr std::uint8_t PICK_TOWN_BUILDING_B = 39;
// Place kinds above this (map labels) are never picked.
constexpr std::uint8_t PICK_LAST_PLACE_KIND = 1;

// Both ends count, so lo equal to hi still covers one tile, while lo above hi covers none.
bool pick_within(std::int32_t v, std::int32_t lo, std::int32_t hi) {
    return lo <= v && v <= hi;
}

// A building that covers the tile does not always end the scan: when the station or place it names
// has no record, the loop goes on to later buildings.
std::optional<PickedEntity> pick_building_at(const formats::Map& map, std::int32_t x,
                                             std::int32_t y) {
    const formats::SlotPool& pool = map.pool(PickBuilding::pool);
    for (const std::uint64_t id : pool.order) {
        const formats::Bytes* bytes = sim::pool_get(pool, id);
        if (!bytes) continue;
        // The rectangle is stored as low x, low y, high x, high y, which is why x is tested
        // against entries 0 and 2 and y against 1 and 3.
        const auto b = sim::record_view<PickBuilding>(map, *bytes);
        if (!pick_within(x, b.get_or_zero(PickBuilding::rect[0]),
                         b.get_or_zero(PickBuilding::rect[2])) ||
            !pick_within(y, b.get_or_zero(PickBuilding::rect[1]),
                         b.get_or_zero(PickBuilding::rect[3])))
            continue;
        // A record too short for its type reads as a station building of
        // station 0, which never exists.
        const std::uint8_t type = b.get_or_zero(PickBuilding::industry_type);
        if (type == PICK_STATION_BUILDING) {
            const std::uint16_t station = b.get_or_zero(PickBuilding::station);
            if (sim::find_record<sim::StationRecord>(map, station))
                return PickedEntity{PickedEntity::Kind::Station, station};
        } else if (type == PICK_TOWN_BUILDING_A || type == PICK_TOWN_BUILDING_B) {
            const std::uint16_t place = b.get_or_zero(PickBuilding::place);
            if (sim::find_record<PickPlace>(map, place))
                return PickedEntity{PickedEntity::Kind::City, place};
        } else {
            // Here the answer is the building's own pool id; the two branches above answer with an
            // id stored inside the record.
            return PickedEntity{PickedEntity::Kind::Industry, static_cast<std::int32_t>(id)};
        }
    }
    return std::nullopt;
}

std::optional<PickedEntity> pick_place_at(const formats::Map& map, std::int32_t x, std::int32_t y) {
    const formats::SlotPool& pool = map.pool(PickPlace::pool);
    for (const std::uint64_t id : pool.order) {
        const formats::Bytes* bytes = sim::pool_get(pool, id);
        if (!bytes) continue;
        const auto p = sim::record_view<PickPlace>(map, *bytes);
        // Kinds 0 and 1 both come back as City, kind 2 and up are passed over. A record too short
        // to hold its kind reads as 0 and stays in the running.
        if (p.get_or_zero(PickPlace::kind) > PICK_LAST_PLACE_KIND) continue;
        if (pick_within(x, p.get_or_zero(PickPlace::bbox_x0), p.get_or_zero(PickPlace::bbox_x1)) &&
            pick_within(y, p.get_or_zero(PickPlace::bbox_y0), p.get_or_zero(PickPlace::bbox_y1)))
            return PickedEntity{PickedEntity::Kind::City, static_cast<std::int32_t>(id)};
    }
    return std::nullopt;
}

// The territory whose index the tile holds: its own index, so that a
// territory following another's rights is picked as itself.
std::optional<PickedEntity> pick_territory_at(const formats::Map& map, std::int32_t x,
                                              std::int32_t y) {
    const formats::Tile* tile = sim::map_tile(map, x, y);
    if (!tile) return std::nullopt;
    const std::uint8_t n = tile->get(formats::TileFields::territory);
    // 0 on a tile means no territory, so it must not be compared with the records.
    if (n == 0) return std::nullopt;
    const formats::SlotPool& pool = map.pool(sim::TerritoryRecord::pool);
    for (const std::uint64_t id : pool.order) {
        const formats::Bytes* bytes = sim::pool_get(pool, id);
        if (!bytes) continue;
        const auto t = sim::record_view<sim::TerritoryRecord>(map, *bytes);
        // The tile's number is matched with the index stored in the record, but the pool id is
        // returned. A record too short to hold an index is skipped instead of being read as 0.
        if (t.has(sim::TerritoryRecord::territory_id) &&
            t.get(sim::TerritoryRecord::territory_id) == n)
            return PickedEntity{PickedEntity::Kind::Territory, static_cast<std::int32_t>(id)};
    }
    return std::nullopt;
}

}  // namespace

// Buildings come first because they usually stand inside a city's extent, which would otherwise
// hide them. When no scan answers, the result is the default entity: kind Nothing, id 0. Of the
// context only the map is read.
PickedEntity pick_entity_at(const PickContext& context, std::int32_t x, std::int32_t y) {
    const formats::Map& map = context.map;
    if (auto b = pick_building_at(map, x, y)) return *b;
    if (auto p = pick_place_at(map, x, y)) return *p;
    if (auto t = pick_territory_at(map, x, y)) return *t;
    return {};
}

}  // namespace kelbo::game
