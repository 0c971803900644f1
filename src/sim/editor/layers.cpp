/*
 * Edits river and vegetation bits packed into the tile bytes. Laying a river tile first changes
 * its river bit, then turns the river tiles around it to open sides, and last follows the
 * connected river outwards so that each tile's flow agrees with the neighbour it was reached from.
 * The vegetation brush treats its tiles one by one and shares only the random generator word
 * between them, so the order of its loops decides which tile gets which number.
 */
#include "sim/editor/layers.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "formats/map/directions.hpp"
#include "formats/terrain/terrain.hpp"
#include "sim/core/rng.hpp"
#include "sim/editor/brush.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/map/tilemark.hpp"

namespace kelbo::sim {
namespace {

using formats::Map;

constexpr std::uint8_t ORIENT_MASK = 0x06;
constexpr std::uint8_t KIND_MASK = 0x0F;
constexpr std::uint8_t AMOUNT_MASK = 0x1F;
// The five-bit field could hold up to 31, but the brush stops at 8.
constexpr std::uint8_t MAX_AMOUNT = 8;

// A tile off the map is not a river here, so open_sides tests the map's edges itself.
bool is_river(const Map& map, std::int32_t x, std::int32_t y) {
    const formats::Tile* t = map_tile(map, x, y);
    return t != nullptr && (t->bytes[0] & TILE_RIVER_BIT) != 0;
}

std::uint8_t orientation(const formats::Tile& t) {
    return static_cast<std::uint8_t>((t.bytes[0] & ORIENT_MASK) >> 1);
}

// Only the low two bits of the orientation are used and the other bits of the byte stay:
// orientation 3 on byte 0x01 gives 0x07.
void set_orientation(formats::Tile& t, std::uint32_t o) {
    t.bytes[0] = static_cast<std::uint8_t>((t.bytes[0] & ~ORIENT_MASK) | ((o & 3) << 1));
}

// The open sides of a tile, with the rules for an end and a lone tile.
std::array<bool, 4> open_sides(const Map& map, std::int32_t x, std::int32_t y) {
    const auto w = static_cast<std::int32_t>(map.width);
    const auto h = static_cast<std::int32_t>(map.height);
    std::array<bool, 4> open{
        y == 0 || is_river(map, x, y - 1), x + 1 >= w || is_river(map, x + 1, y),
        y + 1 >= h || is_river(map, x, y + 1), x == 0 || is_river(map, x - 1, y)};
    const auto n = std::count(open.begin(), open.end(), true);
    // A lone tile gets the up side alone. The count is not taken again, so the rule for an end
    // does not add the down side.
    if (n == 0) open[0] = true;
    if (n == 1)
        for (std::size_t k = 0; k < 4; ++k)
            if (open[k]) {
                // An end also opens the side opposite its only open one, so the flow can run
                // straight through: right (1) alone also opens left (3).
                open[(k + 2) % 4] = true;
                break;
            }
    return open;
}

// The first open side after `from` in the order up, right, down, left.
std::uint32_t next_open(const std::array<bool, 4>& open, std::uint32_t from) {
    // The starting side is tried last, so a tile with a single open side gets that side back.
    for (std::uint32_t k = 1; k <= 4; ++k)
        if (open[(from + k) % 4]) return (from + k) % 4;
    return from;
}

}  // namespace

void river_tile_orient(Map& map, std::int32_t x, std::int32_t y, bool advance) {
    formats::Tile* t = map_tile(map, x, y);
    if (t == nullptr) return;
    const std::array<bool, 4> open = open_sides(map, x, y);
    std::uint32_t o = orientation(*t);
    // A closed side is left before the optional turn: with up and down open, orientation 1 becomes
    // 2, and advancing then gives 0.
    if (!open[o]) o = next_open(open, o);
    if (advance) o = next_open(open, o);
    set_orientation(*t, o);
}

TileRect lay_river_tile(Map& map, std::int32_t x, std::int32_t y, bool set) {
    formats::Tile* t = map_tile(map, x, y);
    if (t == nullptr) return {x, y, x, y};
    const bool is = (t->bytes[0] & TILE_RIVER_BIT) != 0;
    if (is != set) {
        // The bit has to change before the tiles around are turned, because open_sides reads it
        // from the map.
        t->bytes[0] = static_cast<std::uint8_t>(set ? t->bytes[0] | TILE_RIVER_BIT
                                                    : t->bytes[0] & ~TILE_RIVER_BIT);
        for (std::int32_t ny = y - 1; ny <= y + 1; ++ny)
            for (std::int32_t nx = x - 1; nx <= x + 1; ++nx)
                if (is_river(map, nx, ny)) river_tile_orient(map, nx, ny, false);
    } else if (!set) {
        return {x, y, x, y};
    } else {
        // Laying over an existing river tile turns its flow to the next open side, and the sweeps
        // below carry the change along the river.
        river_tile_orient(map, x, y, true);
    }
    tile_marks_rect(map, x, y, x, y);

    // Follow the river outwards from the clicked tile in sweeps over the
    // box of the tiles reached so far, until a sweep reaches nothing new.
    const auto w = static_cast<std::int32_t>(map.width);
    const auto h = static_cast<std::int32_t>(map.height);
    std::vector<std::uint8_t> visited(static_cast<std::size_t>(w) * h, 0);
    // The sweeps start from this tile. After clearing it is no longer a river, so no other tile
    // can join and only the turns made above remain.
    visited[tile_index(map, x, y)] = 1;
    TileRect box{x, y, x, y};
    for (bool changed = true; changed;) {
        changed = false;
        const TileRect sweep{std::max(0, box.x0 - 1), std::max(0, box.y0 - 1),
                             std::min(w - 1, box.x1 + 1), std::min(h - 1, box.y1 + 1)};
        for (std::int32_t qy = sweep.y0; qy <= sweep.y1; ++qy)
            for (std::int32_t qx = sweep.x0; qx <= sweep.x1; ++qx) {
                const std::size_t i = tile_index(map, qx, qy);
                if (visited[i]) continue;
                if (!is_river(map, qx, qy)) {
                    // Marking land only spares later sweeps the test; it cannot link tiles, since
                    // the search below also asks for a river.
                    visited[i] = 1;
                    continue;
                }
                std::int32_t k = -1;
                // k becomes the first side whose neighbour is an already followed river tile.
                for (std::int32_t d = 0; d < 4 && k < 0; ++d) {
                    const std::int32_t nx = qx + formats::DIR4_DX[d];
                    const std::int32_t ny = qy + formats::DIR4_DY[d];
                    if (is_river(map, nx, ny) && visited[tile_index(map, nx, ny)]) k = d;
                }
                // Not linked yet, so the tile stays unvisited and a later sweep may still reach
                // it.
                if (k < 0) continue;
                formats::Tile& tile = *map_tile(map, qx, qy);
                const std::uint32_t n =
                    orientation(*map_tile(map, qx + formats::DIR4_DX[k], qy + formats::DIR4_DY[k]));
                const std::array<bool, 4> open = open_sides(map, qx, qy);
                const auto count = std::count(open.begin(), open.end(), true);
                const std::uint32_t o = orientation(tile);
                const auto uk = static_cast<std::uint32_t>(k);
                // k ^ 2 is the side opposite k. If the neighbour does not flow into this tile,
                // this tile flows into the neighbour. With the neighbour on the left (k 3), only
                // its orientation 1 flows in.
                if (n != (uk ^ 2u)) {
                    set_orientation(tile, uk);
                } else if (count == 2 || o == uk) {
                    set_orientation(tile, next_open(open, uk));
                }
                visited[i] = 1;
                box = {std::min(box.x0, qx), std::min(box.y0, qy), std::max(box.x1, qx),
                       std::max(box.y1, qy)};
                changed = true;
            }
    }
    return {std::max(0, box.x0 - 1), std::max(0, box.y0 - 1), std::min(w - 1, box.x1 + 1),
            std::min(h - 1, box.y1 + 1)};
}

TileRect vegetation_brush(Map& map, std::uint32_t& rng, std::int32_t x, std::int32_t y,
                          std::int32_t radius, std::int32_t direction, std::uint8_t kind) {
    const std::int64_t r = brush_radius(radius);
    const TileRect out = brush_rect(map, x, y, r);
    const auto square = clamp_to_map(map, x - r, y - r, x + r, y + r);
    if (!square) return out;
    const std::uint8_t chance = VEGETATION_CHANCE[std::min<std::size_t>(kind, 13)];
    const auto& types = formats::terrain_types();
    for (std::int32_t cx = square->x0; cx <= square->x1; ++cx)
        for (std::int32_t cy = square->y0; cy <= square->y1; ++cy) {
            // Tiles at exactly distance r are included, unlike in the height brush, which stops
            // short of r.
            if (brush_distance(std::int64_t{x} - cx, std::int64_t{y} - cy) > r) continue;
            formats::Tile& t = *map_tile(map, cx, cy);
            const bool textured = t.terrain() <= formats::TERRAIN_MAX_TEXTURE_WORD;
            const std::uint8_t type = types.type_of_word(t.terrain());
            bool eligible = textured && type != formats::TERRAIN_WATER && type != 0;
            // Kind 4 also grows on untextured tiles and on type 0, so apart from the road test
            // only textured water refuses it.
            if (kind == 4 && (!textured || type == 0)) eligible = true;
            // A road blocks adding only; cutting still works there.
            if (direction > 0 && (t.bytes[3] & TILE_ROAD_BIT) != 0) eligible = false;
            if (!eligible) continue;
            // The number is drawn only for eligible tiles, and not at all when the direction is
            // beyond 19 either way, which then affects every eligible tile. A chance of 92 passes
            // remainders 92 to 100, 9 of the 101.
            if (std::abs(std::int64_t{direction}) <= 19 && GameRng::step(rng) % 101 < chance)
                continue;
            std::uint8_t k = t.bytes[2] & KIND_MASK;
            std::int64_t amount = t.bytes[3] & AMOUNT_MASK;
            if (k != 0) {
                // Adding over other vegetation changes its kind and keeps its amount; cutting
                // ignores the brush's kind.
                if (direction > 0) k = kind & KIND_MASK;
            } else {
                k = kind & KIND_MASK;
                // Kind 0 is what marks a tile empty, and cutting to nothing leaves the old amount
                // in its bits, so growth has to restart from 0.
                amount = 0;
            }
            const std::int64_t a = amount + direction;
            // Kinds 3 and 13 vanish at the first cut, whatever their amount.
            if (direction < 0 && (k == 3 || k == 13)) {
                k = 0;
            } else if (a > MAX_AMOUNT) {
                amount = MAX_AMOUNT;
            } else if (a < 1) {
                k = 0;
            } else {
                amount = a;
            }
            t.bytes[2] = static_cast<std::uint8_t>((t.bytes[2] & ~KIND_MASK) | k);
            t.bytes[3] = static_cast<std::uint8_t>(
                (t.bytes[3] & ~AMOUNT_MASK) | (static_cast<std::uint8_t>(amount) & AMOUNT_MASK));
        }
    return out;
}

}  // namespace kelbo::sim
