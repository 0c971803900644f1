/*
 * Derives the mark bits of tile byte 6 for a rectangle of tiles, which is first clamped to the
 * map. Flatness and uniform shade come from corner elevations; the blocked, open and interior
 * marks come from terrain, cover, track, river and buildings. The three passes set separate marks,
 * so a caller reruns those whose inputs changed. Light levels are worked out only to compare
 * neighbours and are not stored, while tile_marks_rect may also clear worn-out cover in byte 2.
 */
#include "sim/map/tilemark.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "formats/numeric.hpp"
#include "formats/terrain/terrain.hpp"
#include "sim/core/atan.hpp"
#include "sim/core/pool.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/map/tile_rect.hpp"

namespace kelbo::sim {

using formats::Map;
using formats::Tile;

namespace {

constexpr std::uint8_t COVER_KIND_MASK = 0x0F;
constexpr std::uint8_t COVER_DETAIL_MASK = 0x1F;

// Changes only the given bit, so the marks set by the other passes survive in the same byte.
void set_bit(std::uint8_t& byte, std::uint8_t bit, bool on) {
    byte = static_cast<std::uint8_t>(on ? (byte | bit) : (byte & ~bit));
}

// Bytes 7 and 8 form one word, low byte first; any value but 0 blocks the tile.
std::uint16_t track_piece(const Tile& tile) {
    return static_cast<std::uint16_t>(tile.bytes[7] | (tile.bytes[8] << 8));
}

// Terrain types that are always blocked, whatever stands on them.
bool always_blocked_type(std::uint8_t t) {
    return t == 9 || t == 10 || t == 11 || t == formats::TERRAIN_WATER;
}

// Track and river block under any cover, a building only where the cover kind is below 10. The
// object list is walked last, when the two cheap tests have failed.
bool blocked_by_objects(const Map& map, const Tile& tile, std::int32_t x, std::int32_t y,
                        std::uint8_t cover) {
    return track_piece(tile) != 0 || (tile.bytes[0] & TILE_RIVER_BIT) != 0 ||
           (tile_has_building(map, x, y) && cover < 10);
}

bool tile_blocked(const Map& map, const Tile& tile, std::int32_t x, std::int32_t y) {
    const std::uint8_t cover = tile.bytes[2] & COVER_KIND_MASK;
    const std::uint8_t t = formats::terrain_types().type_of_word(tile.terrain());
    if (always_blocked_type(t)) return true;
    // type_of_word gives 0 for words above 39231, which this rule treats alike.
    if (t == 0 && cover != 4) return true;
    return blocked_by_objects(map, tile, x, y, cover);
}

// Cover kinds that vanish when their detail has run out.
bool cover_wears_out(std::uint8_t kind) {
    return kind == 1 || kind == 2 || (kind >= 4 && kind <= 9);
}

// The top edge is two rows deep (y 0 and 1), the other sides one tile. Adding 1 to x and y, rather
// than taking 1 from the size, avoids unsigned wrap.
bool is_edge_tile(const Map& map, std::int32_t x, std::int32_t y) {
    return y <= 1 || x == 0 || static_cast<std::uint32_t>(x) + 1 == map.width ||
           static_cast<std::uint32_t>(y) + 1 == map.height;
}

bool marked_blocked(const Map& map, std::int32_t x, std::int32_t y) {
    const Tile* t = map_tile(map, x, y);
    return t != nullptr && (t->bytes[6] & MARK_BLOCKED) != 0;
}

// Turns a slope into a light share: the angle is shifted, folded back once it passes a quarter
// turn, then scaled. Level ground (s = 0) gives about 0.5. Results can fall below 0 or exceed 1,
// so the caller clamps them.
double slope_term(double s) {
    double u = deterministic_atan(s) + 0.6108202443280978;
    if (u > 1.570796325) u = 3.14159265 - u;
    return u * 0.8186930282002028;
}

// Calls f(tile, x, y) for every tile of the clamped rectangle, row by row.
template <typename Rect, typename F>
void each_tile(Map& map, const Rect& r, F&& f) {
    for (std::int32_t y = r.y0; y <= r.y1; ++y) {
        for (std::int32_t x = r.x0; x <= r.x1; ++x) {
            Tile* tile = map_tile(map, x, y);
            if (tile == nullptr) continue;
            f(*tile, x, y);
        }
    }
}

}  // namespace

void tile_flat_marks(Map& map, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    const auto r = clamp_to_map(map, x0, y0, x1, y1);
    if (!r) return;
    each_tile(map, *r, [&](Tile& tile, std::int32_t x, std::int32_t y) {
        const std::int16_t e = corner_elevation(map, x, y);
        const bool flat = corner_elevation(map, x + 1, y) == e &&
                          corner_elevation(map, x, y + 1) == e &&
                          corner_elevation(map, x + 1, y + 1) == e;
        set_bit(tile.bytes[6], MARK_FLAT, flat);
    });
}

void tile_marks_rect(Map& map, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    const auto r = clamp_to_map(map, x0, y0, x1, y1);
    if (!r) return;
    each_tile(map, *r, [&](Tile& tile, std::int32_t x, std::int32_t y) {
        // Judged by the cover the tile has on entry, before worn-out cover is cleared below.
        const bool blocked = tile_blocked(map, tile, x, y);
        set_bit(tile.bytes[6], MARK_BLOCKED, blocked);
        const std::uint8_t cover = tile.bytes[2] & COVER_KIND_MASK;
        // Only the low four bits go; the structure bit in the same byte stays.
        if ((tile.bytes[3] & COVER_DETAIL_MASK) == 0 && cover_wears_out(cover))
            tile.bytes[2] = static_cast<std::uint8_t>(tile.bytes[2] & ~COVER_KIND_MASK);
        // Byte 2 is read again, so a tile whose cover has just vanished is not marked open.
        set_bit(tile.bytes[6], MARK_OPEN, !blocked && (tile.bytes[2] & COVER_KIND_MASK) != 0);
    });
    // The interior mark looks at the neighbours' blocked marks, so it waits
    // until the whole rectangle has them.
    each_tile(map, *r, [&](Tile& tile, std::int32_t x, std::int32_t y) {
        // Edge tiles and tiles that are not open keep this value without a look at their
        // neighbours.
        bool not_interior = true;
        if (!is_edge_tile(map, x, y) && (tile.bytes[6] & MARK_OPEN) != 0) {
            // Neighbours outside the rectangle count with the blocked mark they already carry, and
            // their own interior marks are not redone here.
            not_interior = marked_blocked(map, x - 1, y) || marked_blocked(map, x, y - 1) ||
                           marked_blocked(map, x + 1, y) || marked_blocked(map, x, y + 1);
        }
        set_bit(tile.bytes[6], MARK_NOT_INTERIOR, not_interior);
    });
}

// Corners run around the tile: (x, y), (x+1, y), (x+1, y+1), (x, y+1). The result is 0 (brightest)
// to 31, with the x slope weighing three quarters. Level ground gives trunc(0.50007 * 31.99) = 15,
// so level 16; b = c = 16 over a = d = 0 gives sx = 0.75, lx = 1 and level 4.
std::uint8_t slope_light_level(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
    const double sx = static_cast<double>((b + c - a - d) >> 1) * 0.046875;
    const double sy = static_cast<double>((c + d - a - b) >> 1) * 0.046875;
    // This term is rounded to float while ly stays a double; changing either can tip the
    // truncation below to another level.
    const float lx = std::clamp(static_cast<float>(slope_term(sx)), 0.01f, 1.0f);
    double ly = slope_term(sy);
    if (ly < 0.01) ly = static_cast<double>(0.01f);
    if (ly > 1.0) ly = 1.0;
    // With 31.99 instead of 32, full light truncates to 31 and the level cannot drop below 0.
    const double v = std::trunc((ly * 0.25 + static_cast<double>(lx) * 0.75) * 31.99);
    return static_cast<std::uint8_t>(31 - formats::saturating_cast<std::int32_t>(v));
}

void shade_rect(Map& map, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    const auto r = clamp_to_map(map, x0, y0, x1, y1);
    if (!r) return;
    // Every 2 x 2 window around a tile of the rectangle lies in the grown copy.
    const auto g = clamp_to_map(map, std::int64_t{r->x0} - 1, std::int64_t{r->y0} - 1,
                                std::int64_t{r->x1} + 1, std::int64_t{r->y1} + 1);
    const auto gw = static_cast<std::size_t>(g->x1 - g->x0 + 1);
    const auto gh = static_cast<std::size_t>(g->y1 - g->y0 + 1);
    std::vector<std::uint8_t> light(gw * gh);
    for (std::int32_t y = g->y0; y <= g->y1; ++y) {
        for (std::int32_t x = g->x0; x <= g->x1; ++x) {
            light[static_cast<std::size_t>(y - g->y0) * gw + static_cast<std::size_t>(x - g->x0)] =
                slope_light_level(corner_elevation(map, x, y), corner_elevation(map, x + 1, y),
                                  corner_elevation(map, x + 1, y + 1),
                                  corner_elevation(map, x, y + 1));
        }
    }
    // Averages the 2 x 2 window whose top left tile is (wx, wy), leaving out cells off the map.
    // The division drops the remainder, so levels 16, 16, 16 and 17 average 65 / 4 = 16 and still
    // match a tile of level 16.
    auto window_average = [&](std::int32_t wx, std::int32_t wy) {
        std::int32_t sum = 0;
        std::int32_t n = 0;
        for (std::int32_t y = wy; y <= wy + 1; ++y) {
            for (std::int32_t x = wx; x <= wx + 1; ++x) {
                if (x < g->x0 || x > g->x1 || y < g->y0 || y > g->y1) continue;
                sum += light[static_cast<std::size_t>(y - g->y0) * gw +
                             static_cast<std::size_t>(x - g->x0)];
                ++n;
            }
        }
        return sum / n;  // the tile itself is always one of the cells
    };
    for (std::int32_t y = r->y0; y <= r->y1; ++y) {
        for (std::int32_t x = r->x0; x <= r->x1; ++x) {
            Tile* tile = map_tile(map, x, y);
            if (tile == nullptr) continue;
            const std::int32_t own = light[static_cast<std::size_t>(y - g->y0) * gw +
                                           static_cast<std::size_t>(x - g->x0)];
            // These are the four windows that contain the tile, one for each of its corners.
            const bool uniform = window_average(x - 1, y - 1) == own &&
                                 window_average(x, y - 1) == own && window_average(x, y) == own &&
                                 window_average(x - 1, y) == own;
            set_bit(tile->bytes[6], MARK_UNIFORM_SHADE, uniform);
        }
    }
}

std::uint8_t tile_terrain_type(const Map& map, std::int32_t x, std::int32_t y) {
    const Tile* tile = map_tile(map, x, y);
    // Off the map gives 0, which is also a type that tiles on the map can have.
    if (tile == nullptr) return 0;
    return formats::terrain_types().type_of_word(tile->terrain());
}

}  // namespace kelbo::sim
