/*
 * Moves corner heights on the elevation grid so that new track lies level across its width and
 * climbs evenly along its run. Neighbouring tiles share their corner points, so corner_free is
 * asked before a grading step moves one. level_corners brings two points to one height, and
 * grade_step and grade_crossing build on it, then smooth what is still free towards an average.
 * Their writes pass through corner_set, which records the earlier height in the log. A grading
 * call that returns false may already have moved some corners.
 */
#include "sim/build/track/grade.hpp"

#include <algorithm>
#include <array>

#include "formats/map/directions.hpp"
#include "sim/core/records.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/track/track_record.hpp"

namespace kelbo::sim {

namespace {

std::int32_t clamp_height(std::int32_t h) {
    return std::clamp(h, CORNER_MIN, CORNER_MAX);
}

bool is_river(const OpContext& ctx, std::int32_t x, std::int32_t y) {
    const formats::Tile* t = map_tile(ctx.view.map, x, y);
    return t && (t->bytes[0] & 0x01);
}

// Takes a signed 64-bit index so that one computed for a point before the grid stays negative and
// reads as 0 instead of wrapping.
std::int16_t height_at(const formats::Map& map, std::int64_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= map.elevation.size()) return 0;
    return map.elevation[static_cast<std::size_t>(index)];
}

// The track directions of a tile's piece; none for no tile, no piece or a
// missing record.
std::optional<std::uint8_t> piece_dirs(const formats::Map& map, std::int32_t x, std::int32_t y) {
    const formats::Tile* t = map_tile(map, x, y);
    if (!t) return std::nullopt;
    const auto id = t->get(formats::TileFields::track);
    if (id == 0) return std::nullopt;
    const auto r = find_record<TrackRecord>(map, id);
    if (!r) return std::nullopt;
    return r->get(TrackRecord::dirs);
}

}  // namespace

// The grid has one more column than the map has tiles. On a map 4 wide a row holds 5 points, so
// tile (2, 1) has base 7 and its corners 0 to 3 are 7, 8, 13 and 12. Masking k lets callers step
// past either end: -1 means corner 3.
std::int64_t corner_index(const formats::Map& map, std::int32_t x, std::int32_t y, std::int32_t k) {
    const std::int64_t w1 = std::int64_t{map.width} + 1;
    const std::int64_t base = x + y * w1;
    switch (k & 3) {
        case 0:
            return base;
        case 1:
            return base + 1;
        case 2:
            return base + w1 + 1;
        default:
            return base + w1;
    }
}

std::int16_t corner_height(const OpContext& ctx, std::int32_t x, std::int32_t y, std::int32_t k) {
    return height_at(ctx.view.map, corner_index(ctx.view.map, x, y, k));
}

void corner_set(OpContext& ctx, std::int64_t index, std::int32_t height) {
    const std::int16_t old = height_at(ctx.view.map, index);
    if (ctx.corner_log) {
        auto& log = *ctx.corner_log;
        // Only the first entry for a corner is kept. One that goes from 10 to 12 and then to 15
        // stays logged with 10, the height before the whole change.
        const bool known = std::any_of(log.begin(), log.end(),
                                       [&](const CornerLogEntry& e) { return e.index == index; });
        if (!known) log.push_back({static_cast<std::int32_t>(index), old});
    }
    if (index < 0 || static_cast<std::size_t>(index) >= ctx.view.map.elevation.size()) return;
    if (old != height)
        ctx.view.map.elevation[static_cast<std::size_t>(index)] = static_cast<std::int16_t>(height);
}

void corner_set_at(OpContext& ctx, std::int32_t x, std::int32_t y, std::int32_t k,
                   std::int32_t height) {
    corner_set(ctx, corner_index(ctx.view.map, x, y, k), clamp_height(height));
}

// Looks at the four tiles that touch the point. The index i is both the position in the AROUND row
// and the corner that the point forms in that neighbour, so it also picks the mask.
bool corner_free(const OpContext& ctx, std::int32_t x, std::int32_t y, std::int32_t k) {
    // The four tiles around the corner point: the one whose north-west,
    // north-east, south-east and south-west corner it is.
    static constexpr std::array<std::array<std::array<std::int32_t, 2>, 4>, 4> AROUND{{
        {{{0, 0}, {-1, 0}, {-1, -1}, {0, -1}}},
        {{{1, 0}, {0, 0}, {0, -1}, {1, -1}}},
        {{{1, 1}, {0, 1}, {0, 0}, {1, 0}}},
        {{{0, 1}, {-1, 1}, {-1, 0}, {0, 0}}},
    }};
    // Direction bits that hold a corner, by corner number. Bits 0 and 4 leave corners 0 and 2
    // free, bits 3 and 7 leave corners 1 and 3 free. A piece with directions 0x11 gives 0 against
    // 0xee but 0x11 against 0x77, so it holds only its corners 1 and 3.
    static constexpr std::array<std::uint8_t, 4> MASKS{0xee, 0x77, 0xee, 0x77};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& o = AROUND[static_cast<std::size_t>(k & 3)][i];
        const auto dirs = piece_dirs(ctx.view.map, x + o[0], y + o[1]);
        if (dirs && (*dirs & MASKS[i])) return false;
    }
    return true;
}

// Brings corner a of the first tile and corner b of the second to one height. Equal heights
// succeed even when track holds both. If both are free they meet at the mean rounded down, so 10
// and 15 become 12; if one is held, the free one takes its height; if both are held the call
// fails. With check_only the answer is the same but nothing is written.
bool level_corners(OpContext& ctx, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                   std::int32_t y2, std::int32_t a, std::int32_t b, bool check_only) {
    const std::int32_t ha = corner_height(ctx, x1, y1, a);
    const std::int32_t hb = corner_height(ctx, x2, y2, b);
    if (ha == hb) return true;
    const bool fa = corner_free(ctx, x1, y1, a);
    const bool fb = corner_free(ctx, x2, y2, b);
    if (check_only) return fa || fb;
    if (fa && fb) {
        const std::int32_t m = (ha + hb) >> 1;
        corner_set_at(ctx, x1, y1, a, m);
        corner_set_at(ctx, x2, y2, b, m);
    } else if (fa) {
        corner_set_at(ctx, x1, y1, a, hb);
    } else if (fb) {
        corner_set_at(ctx, x2, y2, b, ha);
    } else {
        return false;
    }
    return true;
}

bool level_edge(OpContext& ctx, std::int32_t x, std::int32_t y, std::int32_t a, std::int32_t b,
                bool check_only) {
    return level_corners(ctx, x, y, x, y, a, b, check_only);
}

bool grade_step(OpContext& ctx, std::int32_t x, std::int32_t y, std::int32_t d, bool check_only,
                bool level_first) {
    const std::int32_t x2 = x + formats::DIR_DX[static_cast<std::size_t>(d & 7)];
    const std::int32_t y2 = y + formats::DIR_DY[static_cast<std::size_t>(d & 7)];
    if (is_river(ctx, x, y) || is_river(ctx, x2, y2)) return false;
    auto h = [&](std::int32_t tx, std::int32_t ty, std::int32_t k) {
        return std::int32_t{corner_height(ctx, tx, ty, k)};
    };
    // Even directions work with whole edges: a and b are the ends of one edge, c and dd those of
    // the opposite one. For d = 2 these are 1 and 2 against 3 and 0.
    if ((d & 1) == 0) {
        const std::int32_t q = d >> 1;
        const std::int32_t a = q, b = (q + 1) & 3, c = q ^ 2, dd = (q - 1) & 3;
        if (level_first) {
            if (!level_edge(ctx, x, y, a, b, check_only)) return false;
            if (!level_edge(ctx, x, y, c, dd, check_only)) return false;
            const bool r = level_edge(ctx, x2, y2, a, b, check_only);
            // A check ends here because the smoothing below cannot fail and would write.
            if (check_only || !r) return r;
        } else if (check_only) {
            return true;
        }
        // Smoothing is optional: if track holds either corner, the edge keeps its height and the
        // step still succeeds.
        if (!corner_free(ctx, x, y, a) || !corner_free(ctx, x, y, b)) return true;
        // One corner stands for each edge, which relies on the edges being level. The added 1
        // rounds a positive sum to the nearest third: 10, 16 and 18 give 45 / 3 = 15.
        const std::int32_t s = h(x, y, c) + h(x2, y2, a) + h(x, y, a) + 1;
        const std::int32_t v = clamp_height(s / 3);
        corner_set(ctx, corner_index(ctx.view.map, x, y, a), v);
        corner_set(ctx, corner_index(ctx.view.map, x, y, b), v);
        return true;
    }
    // Odd directions work with diagonals. For d = 1, s_corner is 1 and lies between p = 0 and q =
    // 2, the opposite corners that must be level with each other.
    const std::int32_t a = ((d + 3) >> 1) & 3;
    const std::int32_t s_corner = (a - 1) & 3;
    const std::int32_t p = a ^ 2, q = a;
    const std::int32_t hs = h(x, y, s_corner);
    // Ground that is already flat needs no free corner, so this comes before the tests for held
    // ones.
    if (h(x, y, p) == h(x, y, q) && h(x, y, q) == hs && hs == h(x2, y2, p) &&
        h(x2, y2, p) == h(x2, y2, q))
        return true;
    // A held s_corner rules out smoothing, but the p and q pairs of both tiles can still be
    // levelled.
    if (!corner_free(ctx, x, y, s_corner)) {
        if (!level_first) return true;
        return level_edge(ctx, x, y, p, q, check_only) && level_edge(ctx, x2, y2, p, q, check_only);
    }
    if (level_first) {
        if (!level_edge(ctx, x, y, p, q, check_only)) return false;
        const bool r = level_edge(ctx, x2, y2, p, q, check_only);
        if (check_only || !r) return r;
    } else if (check_only) {
        return true;
    }
    const std::int32_t s = h(x, y, s_corner) + 1 + h(x2, y2, p) + h(x, y, p);
    corner_set_at(ctx, x, y, s_corner, s / 3);
    return true;
}

bool grade_crossing(OpContext& ctx, std::int32_t x1, std::int32_t y1, std::int32_t d,
                    std::int32_t x2, std::int32_t y2) {
    if (d & 1) {
        // For d = 1, f is 3, so corner 3 of the first tile is matched with corner 1 of the second.
        const std::int32_t f = ((d + 5) >> 1) & 3;
        return level_corners(ctx, x1, y1, x2, y2, f, f ^ 2, false);
    }
    const std::int32_t q = d >> 1;
    const std::int32_t a1 = q ^ 2, b1 = (q - 1) & 3, a2 = q, b2 = (q + 1) & 3;
    if (!level_edge(ctx, x1, y1, a1, b1, false) || !level_edge(ctx, x2, y2, a2, b2, false))
        return false;
    // With one corner held, each edge stays level in itself, though the two may differ in height.
    if (!corner_free(ctx, x1, y1, a1) || !corner_free(ctx, x1, y1, b1) ||
        !corner_free(ctx, x2, y2, a2) || !corner_free(ctx, x2, y2, b2))
        return true;
    const std::int32_t sum = corner_height(ctx, x1, y1, a1) + corner_height(ctx, x1, y1, b1) +
                             corner_height(ctx, x2, y2, a2) + corner_height(ctx, x2, y2, b2);
    // Adding 2 before the shift rounds to the nearest whole: 8, 8, 11 and 11 add up to 38, and 40
    // >> 2 is 10.
    const std::int32_t m = (sum + 2) >> 2;
    corner_set_at(ctx, x1, y1, a1, m);
    corner_set_at(ctx, x1, y1, b1, m);
    corner_set_at(ctx, x2, y2, a2, m);
    corner_set_at(ctx, x2, y2, b2, m);
    return true;
}

}  // namespace kelbo::sim
