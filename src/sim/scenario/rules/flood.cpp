/*
 * Floods a territory from its lowest tile: flood_grid marks the connected tiles at or below the
 * new water level, and scenario_flood turns them into water. It works in ordered passes over that
 * one grid: demolition, station buildings, then each tile's track, industry, river, road, terrain
 * and corner heights. Afterwards it renews what depends on the tiles: overlay bits, station
 * networks, train routes, shores and the drawn ground. The passes share the map, the ground flags
 * and the run's random word, so moving a step can change the results of later ones.
 */
#include "sim/scenario/rules/flood.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "formats/terrain/terrain.hpp"
#include "sim/build/sites/bulldoze.hpp"
#include "sim/build/context.hpp"
#include "sim/build/sites/demolish.hpp"
#include "sim/build/track/network.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/convert/adapters.hpp"
#include "sim/core/counters.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/layers.hpp"
#include "sim/editor/paint.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/map/fields.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/map/tile_rect.hpp"
#include "sim/map/tilemark.hpp"
#include "sim/scenario/rules/rule_effects.hpp"
#include "sim/towns/growth.hpp"
#include "sim/towns/growth_destroy.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using formats::TileFields;

constexpr std::int32_t NO_SUM = 999999;
constexpr std::int32_t CORNER_LEVEL_MIN = -255;
constexpr std::int32_t CORNER_LEVEL_MAX = 510;

bool is_water(const formats::Tile& t) {
    return formats::terrain_types().type_of_word(t.terrain()) == formats::TERRAIN_WATER;
}

bool has_river(const formats::Tile& t) {
    return (t.bytes[0] & TILE_RIVER_BIT) != 0;
}

// Clears the tile's river bit and re-orients the river tiles around it.
void river_remove(formats::Map& map, std::int32_t x, std::int32_t y) {
    // The tile must lie on the map, as the pointer is not tested. Its bit goes first, so the loop
    // skips the tile itself and orients its neighbours with this river already gone.
    formats::Tile* t = map_tile(map, x, y);
    t->bytes[0] = static_cast<std::uint8_t>(t->bytes[0] & ~TILE_RIVER_BIT);
    for (std::int32_t v = y - 1; v <= y + 1; ++v)
        for (std::int32_t u = x - 1; u <= x + 1; ++u)
            if (const formats::Tile* n = map_tile(map, u, v); n && has_river(*n))
                river_tile_orient(map, u, v, false);
}

void set_corners(formats::Map& map, std::int32_t x, std::int32_t y, std::int16_t level) {
    // Each row has one corner more than it has tiles. On a map 10 wide, tile (2, 1) owns corners
    // 13, 14, 24 and 25. Neighbouring tiles share them, so dry land beside the water changes its
    // slope too.
    const std::size_t w = map.width + 1;
    for (std::int32_t dy = 0; dy <= 1; ++dy)
        for (std::int32_t dx = 0; dx <= 1; ++dx) {
            const std::size_t i =
                static_cast<std::size_t>(y + dy) * w + static_cast<std::size_t>(x + dx);
            if (i < map.elevation.size()) map.elevation[i] = level;
        }
}

// Texture slot outside the plain variants of its terrain type.
bool off_base(const formats::Tile& t) {
    const auto& types = formats::terrain_types();
    const std::uint8_t g = types.type_of_word(t.terrain());
    const std::int32_t slot = t.terrain() >> 6;
    return slot < types.r0(g) || slot > types.r4(g);
}

// Goes by the grid and not by the terrain, so each pass visits the same tiles in the same order
// even after an earlier pass has changed them.
template <typename F>
void each_wet(const formats::Map& map, const std::vector<std::uint8_t>& grid, F&& f) {
    const auto w = static_cast<std::int32_t>(map.width);
    const auto h = static_cast<std::int32_t>(map.height);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            if (grid[tile_index(map, x, y)] == FLOOD_WET) f(x, y);
}

struct Lowest {
    std::int32_t x = 0, y = 0, sum = NO_SUM;
};

std::optional<Lowest> lowest_tile(const formats::Map& map, std::int32_t territory) {
    Lowest low;
    bool found = false;
    const auto w = static_cast<std::int32_t>(map.width);
    const auto h = static_cast<std::int32_t>(map.height);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            const formats::Tile* t = map_tile(map, x, y);
            if (!t || t->get(TileFields::territory) != territory) continue;
            found = true;
            const std::int32_t sum = tile_corner_sum(map, x, y);
            // The strict comparison keeps the first of equally low tiles, counted row by row.
            if (sum < low.sum) low = {x, y, sum};
        }
    if (!found) return std::nullopt;
    return low;
}

}  // namespace

std::vector<std::uint8_t> flood_grid(const formats::Map& map, std::int32_t x, std::int32_t y,
                                     std::int32_t level) {
    const auto w = static_cast<std::int32_t>(map.width);
    const auto h = static_cast<std::int32_t>(map.height);
    std::vector<std::uint8_t> grid(static_cast<std::size_t>(w) * static_cast<std::size_t>(h),
                                   FLOOD_UNVISITED);
    if (x < 0 || y < 0 || x >= w || y >= h) return grid;
    // Heights are compared as sums of four corners, so the level is multiplied by four, in 64 bits
    // to rule out overflow.
    const std::int64_t top = std::int64_t{level} * 4;
    std::vector<std::pair<std::int32_t, std::int32_t>> stack;
    // The start is wet without a height test, so even a negative strength floods at least this
    // tile.
    grid[tile_index(map, x, y)] = FLOOD_WET;
    stack.emplace_back(x, y);
    while (!stack.empty()) {
        // Copied, not referenced, because the pop ends the element's life.
        const auto [cx, cy] = stack.back();
        stack.pop_back();
        const std::pair<std::int32_t, std::int32_t> next[] = {
            {cx - 1, cy}, {cx, cy - 1}, {cx + 1, cy}, {cx, cy + 1}};
        for (const auto& [nx, ny] : next) {
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            std::uint8_t& mark = grid[tile_index(map, nx, ny)];
            // A tile is marked when it is first reached, so it enters the stack at most once.
            if (mark != FLOOD_UNVISITED) continue;
            // At level 10 the limit is 40: a neighbour with sum 40 floods, one with 41 does not.
            // Water passes only across edges, never diagonally.
            if (top >= tile_corner_sum(map, nx, ny)) {
                mark = FLOOD_WET;
                stack.emplace_back(nx, ny);
            } else {
                // High tiles are not pushed, so low ground behind a closed ridge stays dry.
                mark = FLOOD_TOO_HIGH;
            }
        }
    }
    return grid;
}

void scenario_flood(RuleRun& run, std::int32_t territory, std::int32_t strength) {
    Sim& sim = run.context.sim;
    World& world = run.context.world;
    formats::Map& map = sim.map;
    std::uint32_t& rng = run.seed_word;
    const std::int32_t now = run.context.minute;
    if (map.height < 1 || map.width < 1) return;
    const std::optional<Lowest> low = lowest_tile(map, territory);
    if (!low) return;

    record_step(sim.step_counters, "scenario_flood");
    sim.ground_flags = junction_grid_full(sim);
    // Keeps the flags from before the flood; the overlay pass below compares against them.
    formats::Bytes fields = *sim.ground_flags;

    // Shifting right rounds towards minus infinity: -9 gives -3.
    const std::int32_t level = (low->sum >> 2) + strength;
    // Only the corner height is clamped. A level of 600 spreads as 600 but sets the corners to
    // 510.
    const auto corner_level =
        static_cast<std::int16_t>(std::clamp(level, CORNER_LEVEL_MIN, CORNER_LEVEL_MAX));
    // Made once, before set_corners alters the heights it tests. Only the start is tied to the
    // territory; the water may spread beyond its border.
    const std::vector<std::uint8_t> grid = flood_grid(map, low->x, low->y, level);

    // The passes below clear river bits, so the tiles that had one are noted first.
    std::vector<bool> river_before(map.tiles.size());
    for (std::size_t i = 0; i < map.tiles.size(); ++i)
        river_before[i] = has_river(map.tiles[i]);

    // Runs over the whole area before the next pass starts, which then handles the stations still
    // found there.
    scenario_in_context(sim, world, [&](OpContext& ctx) {
        each_wet(map, grid, [&](std::int32_t x, std::int32_t y) {
            if (!is_water(*map_tile(map, x, y))) demolish_at(ctx, x, y);
        });
    });
    scenario_in_context(sim, world, [&](OpContext& ctx) {
        each_wet(map, grid, [&](std::int32_t x, std::int32_t y) {
            if (is_water(*map_tile(map, x, y))) return;
            const auto station = tile_has_object_kind(map, x, y, OBJECT_CREATED);
            if (!station) return;
            const auto s = find_record<StationRecord>(map, *station);
            // A station missing from the pool counts as having no building. The range test
            // protects the cast to 16 bits, where 65537 would turn into 1.
            const std::int32_t building = s ? s->get(StationRecord::building) : 0;
            if (building > 0 && building <= 0xFFFF)
                building_destroy(sim, rng, now, &ctx.view, static_cast<std::uint16_t>(building));
        });
    });

    std::optional<TileRect> box;
    scenario_in_context(sim, world, [&](OpContext& ctx) {
        each_wet(map, grid, [&](std::int32_t x, std::int32_t y) {
            formats::Tile* t = map_tile(map, x, y);
            // Noted before the tile changes, since both dry-land steps below depend on what it
            // was.
            const bool water = is_water(*t);
            if (!water) {
                if (t->get(TileFields::track) != 0) {
                    std::int64_t value = 0;
                    bulldoze_tile(ctx, x, y, 0, value);
                }
                if (const auto b = tile_has_object_kind(map, x, y, OBJECT_BUILDING);
                    b && *b > 0 && *b <= 0xFFFF && find_record<IndustryRecord>(map, *b))
                    building_destroy(sim, rng, now, &ctx.view, static_cast<std::uint16_t>(*b));
            }
            // Fetched again after the calls that may have changed the map.
            t = map_tile(map, x, y);
            if (has_river(*t)) river_remove(map, x, y);
            if (!water) {
                t->bytes[3] = static_cast<std::uint8_t>(t->bytes[3] & ~TILE_ROAD_BIT);
                tile_marks_rect(map, x, y, x, y);
            }
            widen(box, TileRect{x, y, x, y});
            if (!is_water(*map_tile(map, x, y))) {
                repick_terrain_tile(map, rng, x, y, formats::TERRAIN_WATER);
                widen(sim.shade_dirty, TileRect{x - 1, y - 1, x - 1, y - 1});
            }
            // Tiles that were water already are levelled too, so the whole flooded area ends up
            // flat.
            set_corners(map, x, y, corner_level);
        });
    });

    // The overlay bits of tiles that lost their river.
    formats::Bytes junctions_now = junction_grid_full(sim);
    const JunctionGrid whole = junction_grid(sim, 0, 0, static_cast<std::int32_t>(map.width) - 1,
                                             static_cast<std::int32_t>(map.height) - 1);
    for (std::int32_t y = 0; y < static_cast<std::int32_t>(map.height); ++y)
        for (std::int32_t x = 0; x < static_cast<std::int32_t>(map.width); ++x) {
            const std::size_t i = tile_index(map, x, y);
            formats::Tile& t = map.tiles[i];
            if (has_river(t)) {
                t.bytes[6] |= formats::TILE_BYTE6_HAS_LAYERS;
                t.bytes[2] |= formats::TILE_BYTE2_DRAWN_OVER;
                continue;
            }
            // Tiles that had no river before keep their overlay bits untouched.
            if (!river_before[i]) continue;
            const bool junction = (i < junctions_now.size() && junctions_now[i] != 0) ||
                                  whole.at(x, y).value_or(0) != 0;
            const bool field = i < fields.size() && fields[i] != 0;
            // A junction, an earlier ground flag or a road still needs the overlay, so losing the
            // river alone does not clear it.
            if (junction || field || (t.bytes[3] & TILE_ROAD_BIT) != 0) {
                t.bytes[6] |= formats::TILE_BYTE6_HAS_LAYERS;
                t.bytes[2] |= formats::TILE_BYTE2_DRAWN_OVER;
            } else {
                // Nothing lies on the tile any more, but a texture outside the plain range still
                // keeps the drawn-over bit.
                t.bytes[6] =
                    static_cast<std::uint8_t>(t.bytes[6] & ~formats::TILE_BYTE6_HAS_LAYERS);
                t.bytes[2] =
                    static_cast<std::uint8_t>((t.bytes[2] & ~formats::TILE_BYTE2_DRAWN_OVER) |
                                              (off_base(t) ? formats::TILE_BYTE2_DRAWN_OVER : 0));
            }
        }
    // Moved only after the loop, which reads it for each tile that lost a river.
    sim.ground_flags = std::move(junctions_now);

    // Done once after all the track is gone, not per tile, because networks and routes may have
    // run through the flooded area.
    scenario_in_context(sim, world, [&](OpContext& ctx) {
        station_networks_rebuild(ctx);
        trains_route_free_all(ctx);
    });

    if (!box) return;
    const TileRect b = *box;
    // Reaches one tile past the box on every side, where dry neighbours now border on water.
    beach_shores(map, rng, b.x0 - 1, b.y0 - 1, b.x1 + 1, b.y1 + 1);
    const JunctionGrid around = junction_grid(sim, b.x0 - 8, b.y0 - 8, b.x1 + 9, b.y1 + 9);
    formats::Bytes field = junction_grid_full(sim);
    RedrawContext redraw{sim.shade_dirty, field, &around};
    // Takes a size, not a far corner: two tiles of margin on both sides plus one for the inclusive
    // end. Columns 10 to 12 give start 8 and width 7, which covers 8 to 14.
    ground_redraw_rect(map, redraw, rng, b.x0 - 2, b.y0 - 2, b.x1 - b.x0 + 5, b.y1 - b.y0 + 5);
    // The redraw was handed this buffer, so it goes back to the sim only afterwards.
    sim.ground_flags = std::move(field);
    widen(sim.shade_dirty, TileRect{b.x0 - 3, b.y0 - 3, b.x1 + 3, b.y1 + 3});
    tile_flat_marks(map, b.x0 - 3, b.y0 - 3, b.x1 + 3, b.y1 + 3);
}

}  // namespace kelbo::sim
