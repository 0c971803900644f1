/*
 * Rewrites the tiles of a box round the given point, sparing those with track. It lays bare grass,
 * then the lake and its beach, then the river, the buildings and last the trees. The order
 * matters: buildings and trees go only on tiles whose terrain is still grass, so water has to be
 * in place before them. Its random seeds are fixed, so the same map and point give the same
 * scenery.
 */
#include "support/install/scenery_map.hpp"

#include <array>

#include "formats/terrain/terrain.hpp"
#include "render/scene/sprite_source.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/layers.hpp"
#include "sim/editor/paint.hpp"
#include "sim/industries/industry_record.hpp"
#include "support/terrain_map.hpp"

namespace kelbo::support {

namespace {

constexpr std::uint8_t GRASS = 5;  // the terrain type of grassland
constexpr std::int32_t REACH_X = 40, REACH_Y = 24;
constexpr std::int32_t TOWN_COLUMNS = 22;
constexpr std::int32_t LAKE_WIDTH = 9, LAKE_HEIGHT = 6;
// The architecture bytes whose station sprites differ (V, C, M, T, K).
constexpr std::array<std::uint8_t, SCENERY_ARCHITECTURES> ARCHITECTURES{0, 1, 2, 3, 5};
constexpr std::uint8_t TREE_KINDS = 9;

bool has_track(const formats::Tile& t) {
    return t.get(formats::TileFields::track) != 0;
}

// Tiles are stored row by row. Null means off the map, so a point near an edge just loses the part
// of its scenery that falls outside.
formats::Tile* tile_at(formats::Map& m, std::int32_t x, std::int32_t y) {
    if (x < 0 || y < 0 || x >= static_cast<std::int32_t>(m.width) ||
        y >= static_cast<std::int32_t>(m.height))
        return nullptr;
    return &m.tiles[static_cast<std::size_t>(y) * m.width + static_cast<std::size_t>(x)];
}

void add_building(formats::Map& m, std::int32_t x, std::int32_t y, std::uint8_t type,
                  std::uint8_t architecture) {
    using I = sim::IndustryRecord;
    // The record starts as zeros at the pool's own record size, so fields not set below stay zero.
    const auto id = sim::pool_alloc(m, I::pool, formats::Bytes(m.pool(I::pool).record_size, 0));
    if (!id) return;
    auto b = *sim::find_record_mut<I>(m, *id);
    b.set(I::building_type, type);
    b.set(I::ref_x, static_cast<std::int16_t>(x));
    b.set(I::ref_y, static_cast<std::int16_t>(y));
    b.set(I::architecture, architecture);
}

}  // namespace

void dress_scenery(formats::Map& m, SceneryCentre c) {
    const std::int32_t x0 = c.x - REACH_X, x1 = c.x + REACH_X;
    const std::int32_t y0 = c.y - REACH_Y, y1 = c.y + REACH_Y;
    for (std::int32_t y = y0; y < y1; ++y)
        for (std::int32_t x = x0; x < x1; ++x)
            if (formats::Tile* t = tile_at(m, x, y); t && !has_track(*t)) {
                t->set_terrain(base_word(GRASS));
                // Clears only the low four bits, where the tree kind goes later, and the low five
                // of the next byte; the higher bits are kept.
                t->bytes[2] &= 0xF0;
                t->bytes[3] &= 0xE0;
            }

    // The lake south of the town's west end, its shore of beach, and a
    // river from the north through the town running into it.
    std::uint32_t rng = 0x5CE4E7u;
    const std::int32_t lake_x = c.x - 10, lake_y = c.y + 6;
    (void)sim::repick_terrain_rect(m, rng, lake_x, lake_y, LAKE_WIDTH, LAKE_HEIGHT,
                                   formats::TERRAIN_WATER);
    sim::beach_shores(m, rng, lake_x - 1, lake_y - 1, lake_x + LAKE_WIDTH, lake_y + LAKE_HEIGHT);
    const std::int32_t river_x = c.x - 6;
    // With the centre at y 28 this covers rows 14 to 33, ending just above the lake's first row,
    // 34.
    for (std::int32_t y = c.y - 14; y < lake_y; ++y)
        if (const formats::Tile* t = tile_at(m, river_x, y); t && !has_track(*t))
            (void)sim::lay_river_tile(m, river_x, y, true);

    // The town: every building type on neighbouring tiles, row after row.
    std::vector<std::uint8_t> built(std::size_t{m.width} * m.height, 0);
    std::uint32_t placed = 0;
    for (std::int32_t y = c.y - 5; placed < SCENERY_BUILDINGS && y < y1; ++y)
        for (std::int32_t x = c.x - TOWN_COLUMNS / 2;
             placed < SCENERY_BUILDINGS && x < c.x + TOWN_COLUMNS / 2; ++x) {
            const formats::Tile* t = tile_at(m, x, y);
            if (!t || has_track(*t) || t->terrain() != base_word(GRASS)) continue;
            std::uint8_t type = 0, architecture = 0;
            if (placed < SCENERY_STATIONS) {
                // The architecture changes fastest: building 7 is type 7 / 5 = 1 with
                // ARCHITECTURES[2].
                type = static_cast<std::uint8_t>(placed / SCENERY_ARCHITECTURES);
                architecture = ARCHITECTURES[placed % SCENERY_ARCHITECTURES];
            } else {
                type = static_cast<std::uint8_t>(render::STATION_TYPE_LAST + 1 + placed -
                                                 SCENERY_STATIONS);
            }
            add_building(m, x, y, type, architecture);
            // The tree pass needs this mark, since the tile's terrain still reads as grass.
            built[static_cast<std::size_t>(y) * m.width + static_cast<std::size_t>(x)] = 1;
            ++placed;
        }

    // Woods of every kind on most of the land left, thick and thin.
    std::uint32_t s = 11;
    const auto next = [&] { return (s = s * 1103515245u + 12345u) >> 8; };
    for (std::int32_t y = y0; y < y1; ++y)
        for (std::int32_t x = x0; x < x1; ++x) {
            formats::Tile* t = tile_at(m, x, y);
            // Drawn before any tile is skipped, so track or a building doesn't shift the numbers
            // the later tiles get.
            const std::uint32_t r = next();
            // The null test must come first: it keeps off-map coordinates from indexing built.
            if (!t || has_track(*t) ||
                built[static_cast<std::size_t>(y) * m.width + static_cast<std::size_t>(x)])
                continue;
            if (t->terrain() != base_word(GRASS) || r % 10 >= 8) continue;
            // Blocks of 3 x 3 tiles share two neighbouring kinds: at (60, 28), 20 + 9 + r % 2 is
            // 29 or 30, giving kind 3 or 4.
            const auto kind = static_cast<std::uint8_t>(1 + (x / 3 + y / 3 + r % 2) % TREE_KINDS);
            t->bytes[2] = static_cast<std::uint8_t>((t->bytes[2] & 0xF0) | kind);
            // Gives 1 to 24, which fits the five cleared bits.
            t->bytes[3] = static_cast<std::uint8_t>((t->bytes[3] & 0xE0) | (1 + r / 10 % 24));
        }
}

}  // namespace kelbo::support
