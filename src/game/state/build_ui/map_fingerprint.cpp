#include "game/state/build_ui/map_fingerprint.hpp"

#include "sim/core/fnv.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/track/track_record.hpp"

namespace kelbo::game {
namespace {

template <typename T>
std::uint64_t hash_word(std::uint64_t h, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i)
        h = sim::fnv1a64_byte(
            h, static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
    return h;
}

// The static objects at the head of a tile's list (kinds from buildings up:
// a list is ordered by kind, highest first). The cars and animated objects
// after them move every step and reach the renderer as live objects, so
// they must not count as a change of the scene.
std::uint64_t hash_static_objects(std::uint64_t h, const formats::Map& map,
                                  const formats::Tile& tile, std::size_t limit) {
    std::uint16_t id = sim::tile_first_object(tile);
    for (std::size_t steps = limit; id != 0 && steps > 0; --steps) {
        const sim::TileObject obj = sim::tile_object(map, id);
        if (obj.kind < sim::OBJECT_BUILDING) break;
        h = sim::fnv1a64_byte(h, obj.kind);
        h = hash_word(h, obj.ref);
        id = obj.next;
    }
    return h;
}

}  // namespace

std::uint64_t object_pool_fingerprint(const sim::Sim& sim) {
    using I = sim::IndustryRecord;
    using T = sim::TrackRecord;
    const formats::Map& map = sim.map;
    std::uint64_t h = sim::FNV_OFFSET;
    for (const std::uint64_t id : sim::pool_ids(map.pool(I::pool))) {
        const auto b = sim::find_record<I>(map, id);
        if (!b) continue;
        h = sim::fnv1a64_byte(h, static_cast<std::uint8_t>(id));
        h = sim::fnv1a64_byte(h, b->get_or_zero(I::building_type));
        h = hash_word(h, b->get_or_zero(I::ref_x));
        h = hash_word(h, b->get_or_zero(I::ref_y));
        h = sim::fnv1a64_byte(h, b->get_or_zero(I::architecture));
        h = sim::fnv1a64_byte(h, b->get_or_zero(I::destroyed));
    }
    for (const std::uint64_t id : sim::pool_ids(map.pool(T::pool))) {
        const auto t = sim::find_record<T>(map, id);
        if (!t) continue;
        h = sim::fnv1a64_byte(h, static_cast<std::uint8_t>(id));
        h = sim::fnv1a64_byte(h, t->get_or_zero(T::dirs));
        h = sim::fnv1a64_byte(h, t->get_or_zero(T::track_flags) & T::flag_double);
    }
    const std::size_t limit = sim::tile_walk_limit(map);
    for (const formats::Tile& tile : map.tiles) {
        h = sim::fnv1a64_byte(h, static_cast<std::uint8_t>(tile.get(formats::TileFields::track)));
        h = hash_static_objects(h, map, tile, limit);
        // The ground cover and its trees, and the road, bridge and track
        // bits: a bulldozer clears them without touching a track piece or
        // an object list.
        h = sim::fnv1a64_byte(h, tile.get(formats::TileFields::byte2));
        h = sim::fnv1a64_byte(h, tile.get(formats::TileFields::byte3));
    }
    return h;
}

}  // namespace kelbo::game
