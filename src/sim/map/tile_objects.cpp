#include "sim/map/tile_objects.hpp"

#include <array>

#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/map/struct_record.hpp"

namespace kelbo::sim {

using formats::Map;
using formats::MapPool;
using formats::Tile;

namespace {

void set_first_object(Tile& tile, std::uint16_t id) {
    tile.set(formats::TileFields::first_object, id);
}

// Writes the next field of a live object record.
void set_next(Map& map, std::uint16_t id, std::uint16_t next) {
    if (const auto rec = find_record_mut<StructRecord>(map, id)) rec->set(StructRecord::next, next);
}

}  // namespace

std::size_t tile_walk_limit(const Map& map) {
    return map.pool(StructRecord::pool).records.size() + 1;
}

TileObject tile_object(const Map& map, std::uint16_t id) {
    const auto rec = find_record<StructRecord>(map, id);
    if (!rec) return {};
    // A record shorter than 7 bytes only comes from a damaged file; its
    // missing fields read as 0.
    return TileObject{
        .kind = rec->get(StructRecord::kind),
        .ref = rec->get(StructRecord::ref),
        .next = rec->get(StructRecord::next),
        .exists = true,
    };
}

Tile* map_tile(Map& map, std::int32_t x, std::int32_t y) {
    return const_cast<Tile*>(map_tile(static_cast<const Map&>(map), x, y));
}

const Tile* map_tile(const Map& map, std::int32_t x, std::int32_t y) {
    if (x < 0 || y < 0 || static_cast<std::uint32_t>(x) >= map.width ||
        static_cast<std::uint32_t>(y) >= map.height)
        return nullptr;
    const std::uint64_t index =
        std::uint64_t{static_cast<std::uint32_t>(y)} * map.width + static_cast<std::uint32_t>(x);
    return index < map.tiles.size() ? &map.tiles[index] : nullptr;
}

std::uint16_t tile_first_object(const Tile& tile) {
    return tile.get(formats::TileFields::first_object);
}

std::uint16_t tile_add_object(Map& map, std::int32_t x, std::int32_t y, std::uint8_t kind,
                              std::int32_t ref) {
    Tile* tile = map_tile(map, x, y);
    return tile == nullptr ? 0 : tile_add_object(map, *tile, kind, ref);
}

std::uint16_t tile_add_object(Map& map, Tile& tile, std::uint8_t kind, std::int32_t ref) {
    std::uint16_t prev = 0;
    std::uint16_t at = tile_first_object(tile);
    for (std::size_t steps = tile_walk_limit(map); at != 0 && steps > 0; --steps) {
        const TileObject obj = tile_object(map, at);
        if (obj.kind < kind) break;
        prev = at;
        at = obj.next;
    }

    std::array<std::uint8_t, StructRecord::size> rec{};
    const auto r = record_span<StructRecord>(map, rec);
    r.set(StructRecord::kind, kind);
    r.set(StructRecord::ref, ref);
    r.set(StructRecord::next, at);
    auto& pool = map.pool(StructRecord::pool);
    const auto allocated = pool_alloc(map, StructRecord::pool, rec);
    if (!allocated) return 0;
    if (*allocated > 0xFFFF) {
        // The links are 16 bits wide: an id beyond them could not be found
        // again, so the slot is given back and nothing is added.
        pool_free(pool, *allocated);
        return 0;
    }
    const auto id = static_cast<std::uint16_t>(*allocated);

    if (prev != 0)
        set_next(map, prev, id);
    else
        set_first_object(tile, id);
    if (kind == OBJECT_BUILDING) tile.bytes[2] |= TILE_STRUCTURE_BIT;
    return id;
}

std::int32_t tile_object_ref(const Map& map, std::uint16_t id) {
    return tile_object(map, id).ref;
}

bool tile_has_building(const Map& map, std::int32_t x, std::int32_t y) {
    const Tile* tile = map_tile(map, x, y);
    if (tile == nullptr) return false;
    std::uint16_t id = tile_first_object(*tile);
    for (std::size_t steps = tile_walk_limit(map); id != 0 && steps > 0; --steps) {
        const TileObject obj = tile_object(map, id);
        if (!obj.exists) return false;
        if (obj.kind == OBJECT_BUILDING) {
            return obj.ref != 0 && pool_get(kind_pool(map, PoolKind::Industry),
                                            static_cast<std::uint32_t>(obj.ref)) != nullptr;
        }
        id = obj.next;
    }
    return false;
}

std::optional<std::int32_t> tile_has_object_kind(const Map& map, std::int32_t x, std::int32_t y,
                                                 std::uint8_t kind) {
    const Tile* tile = map_tile(map, x, y);
    if (tile == nullptr) return std::nullopt;
    std::uint16_t id = tile_first_object(*tile);
    for (std::size_t steps = tile_walk_limit(map); id != 0 && steps > 0; --steps) {
        const TileObject obj = tile_object(map, id);
        if (obj.kind == kind) return obj.ref;
        if (!obj.exists) return std::nullopt;
        id = obj.next;
    }
    return std::nullopt;
}

void tile_remove_object(Map& map, std::int32_t x, std::int32_t y, std::uint8_t kind,
                        std::int32_t ref) {
    Tile* tile = map_tile(map, x, y);
    if (tile == nullptr) return;

    // One walk finds the object and notes whether a building stands before
    // it; only the rest of the list is walked again for the structure bit.
    std::optional<formats::RecordSpan<StructRecord>> prev;
    bool building_before = false;
    std::uint16_t id = tile_first_object(*tile);
    std::optional<TileObject> found;
    for (std::size_t steps = tile_walk_limit(map); id != 0 && steps > 0; --steps) {
        const auto rec = find_record_mut<StructRecord>(map, id);
        // A missing record reads as zeros and can match kind 0 and ref 0, but
        // there is no record to unlink or free: the list is left as it is.
        if (!rec) return;
        const TileObject obj{
            .kind = rec->get(StructRecord::kind),
            .ref = rec->get(StructRecord::ref),
            .next = rec->get(StructRecord::next),
            .exists = true,
        };
        if (obj.ref == ref && obj.kind == kind) {
            found = obj;
            break;
        }
        building_before = building_before || obj.kind == OBJECT_BUILDING;
        prev = rec;
        id = obj.next;
    }
    if (!found) return;

    // The records before the found one are all live and the pool frees no
    // other slot, so the span of the previous one is still its record.
    if (prev)
        prev->set(StructRecord::next, found->next);
    else
        set_first_object(*tile, found->next);
    pool_free(map.pool(StructRecord::pool), id);

    // The list now runs through the objects before the removed one and on
    // from its next; those before hold no building unless one was seen.
    bool building = building_before;
    std::uint16_t at = found->next;
    for (std::size_t steps = tile_walk_limit(map); !building && at != 0 && steps > 0; --steps) {
        const TileObject obj = tile_object(map, at);
        if (!obj.exists) break;
        building = obj.kind == OBJECT_BUILDING;
        at = obj.next;
    }
    if (building)
        tile->bytes[2] |= TILE_STRUCTURE_BIT;
    else
        tile->bytes[2] = static_cast<std::uint8_t>(tile->bytes[2] & ~TILE_STRUCTURE_BIT);
}

}  // namespace kelbo::sim
