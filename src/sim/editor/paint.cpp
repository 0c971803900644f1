/*
 * Repaints the ground of map tiles one at a time, over a rectangle, as a mix of nearest seeds, or
 * as a fill that first selects tiles into a mask and then changes them. A fill paints and levels
 * its tiles first and lays beaches last, because the beach pass looks at the water the fill leaves
 * behind. The fill and the beaches each have a fast walk over raw rows for maps whose arrays are
 * complete, and a slower walk through checked accessors. Both walks must take the same tiles in
 * the same order, or one seed would give two different maps.
 */
#include "sim/editor/paint.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "formats/terrain/terrain.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/rng.hpp"
#include "sim/map/fields.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/map/tilemark.hpp"

namespace kelbo::sim {

using formats::Map;

// Column k holds the share of type k + 1, and each row sums to 100. Keep that sum when editing a
// row: mix_type gives water to a roll the shares do not use up.
const std::array<TerrainMix, MIX_ROWS> TERRAIN_MIX_TABLE{{
    {70, 30, 0, 0, 0, 0, 0},
    {30, 70, 0, 0, 0, 0, 0},
    {0, 50, 40, 10, 0, 0, 0},
    {0, 25, 55, 20, 0, 0, 0},
    {0, 15, 40, 45, 0, 0, 0},
    {0, 0, 45, 55, 0, 0, 0},
    {0, 0, 35, 65, 0, 0, 0},
    {0, 0, 30, 60, 10, 0, 0},
    {0, 0, 25, 50, 25, 0, 0},
    {0, 0, 15, 40, 45, 0, 0},
    {0, 0, 0, 30, 55, 15, 0},
    {0, 0, 0, 15, 60, 25, 0},
    {0, 0, 0, 15, 45, 40, 0},
    {0, 0, 0, 10, 35, 55, 0},
    {0, 0, 0, 0, 20, 60, 20},
    {0, 0, 0, 0, 10, 60, 30},
    {0, 0, 0, 0, 0, 35, 65},
    {0, 0, 0, 0, 0, 15, 85},
}};

namespace {

// The beach and mix painters leave a tile alone when its terrain word lies above this limit.
bool has_texture(const formats::Tile& t) {
    return t.terrain() <= formats::TERRAIN_MAX_TEXTURE_WORD;
}

// The type a seed of the mix row takes for a roll 0..99.
std::uint8_t mix_type(const TerrainMix& mix, std::int32_t roll) {
    // The shares are taken off the roll until it is used up. With {70, 30}, a roll of 70 leaves 0
    // and gives type 1, while 71 leaves 1, then -29, and gives type 2.
    for (std::uint8_t k = 0; k < mix.size(); ++k) {
        // Without this skip a roll of 0 would stop at a leading zero share, so the row {0, 50, 40,
        // 10} could give type 1.
        if (mix[k] == 0) continue;
        roll -= mix[k];
        if (roll <= 0) return static_cast<std::uint8_t>(k + 1);
    }
    // Reached only when the shares sum to less than the roll, which no row of the table allows for
    // rolls 0..99.
    return formats::TERRAIN_WATER;
}

// Corner rows are one longer than tile rows: on a map 4 tiles wide, corner (1, 2) is entry 2 * 5 +
// 1 = 11. A write past a short elevation array is dropped. The column must be 0..width, since a
// larger one would land in the next row.
void set_corner(Map& map, std::int32_t cx, std::int32_t cy, std::int16_t h) {
    const std::size_t i = static_cast<std::size_t>(cy) * (map.width + 1) + cx;
    if (i < map.elevation.size()) map.elevation[i] = h;
}

// Whether the map holds every tile and every corner its size gives, so that
// a walk over all of them may read the arrays without asking for each.
bool whole_grids(const Map& map) {
    // A 4 x 3 map needs 12 tiles and 5 * 4 = 20 corners. Longer arrays pass as well.
    const std::size_t w = map.width, h = map.height;
    return map.tiles.size() >= w * h && map.elevation.size() >= (w + 1) * (h + 1);
}

// The fill test of every tile of a map with whole grids, row by row: the
// terrain type against the clicked one, or the corner sum against its.
void select_everywhere(const Map& map, FillMode mode, std::uint8_t clicked_type, std::int32_t sum,
                       std::vector<std::uint8_t>& selected) {
    // These tests must stay equal to the `passes` test in fill_select, which serves the connected
    // fill and maps with short arrays. A mode that is neither Match nor Below counts as Above in
    // both.
    const std::size_t w = map.width, h = map.height;
    const formats::TerrainTypes& types = formats::terrain_types();
    for (std::size_t y = 0; y < h; ++y) {
        const formats::Tile* row = &map.tiles[y * w];
        std::uint8_t* taken = &selected[y * w];
        if (mode == FillMode::Match) {
            for (std::size_t x = 0; x < w; ++x)
                taken[x] = types.type_of_word(row[x].terrain()) == clicked_type;
            continue;
        }
        const std::int16_t* top = &map.elevation[y * (w + 1)];
        const std::int16_t* bottom = top + (w + 1);
        // The last tile of a row reads the extra corner at x + 1 = w. The 16-bit heights are added
        // as int, so the sum cannot overflow.
        auto corners = [&](std::size_t x) {
            return top[x] + top[x + 1] + bottom[x] + bottom[x + 1];
        };
        if (mode == FillMode::Below) {
            for (std::size_t x = 0; x < w; ++x)
                taken[x] = corners(x) <= sum;
        } else {
            for (std::size_t x = 0; x < w; ++x)
                taken[x] = corners(x) >= sum;
        }
    }
}

// The rectangle around the taken tiles; x1 and y1 below x0 and y0 when none is.
TileRect selection_bounds(const std::vector<std::uint8_t>& selected, std::int32_t w,
                          std::int32_t h) {
    std::int32_t minx = w, miny = h, maxx = -1, maxy = -1;
    for (std::int32_t qy = 0; qy < h; ++qy) {
        const std::uint8_t* row = &selected[static_cast<std::size_t>(qy) * w];
        std::int32_t first = 0;
        while (first < w && row[first] == 0)
            ++first;
        if (first == w) continue;
        std::int32_t last = w - 1;
        // Needs no lower bound, because the scan from the left has already found a taken tile in
        // this row.
        while (row[last] == 0)
            --last;
        minx = std::min(minx, first);
        maxx = std::max(maxx, last);
        miny = std::min(miny, qy);
        maxy = qy;
    }
    return {minx, miny, maxx, maxy};
}

// The shores of beach_shores on a map with whole grids, row by row: a tile
// with water among its eight neighbours inside the rectangle turns to beach
// unless it is water or beach already or shows no texture.
void beach_shores_rows(Map& map, std::uint32_t& rng, const TileRect& r) {
    const std::size_t w = map.width;
    const formats::TerrainTypes& types = formats::terrain_types();
    const TexturePainter beach(TERRAIN_BEACH);
    const auto x0 = static_cast<std::size_t>(r.x0);
    // Both ends of the rectangle are inclusive. Tile x0 + i - 1 sits at entry i of the row
    // buffers, so x0 = 10 and x1 = 14 give entries 1..5 with padding at 0 and 6.
    const std::size_t n = static_cast<std::size_t>(r.x1 - r.x0) + 1;
    // Per row of the rectangle, with a dry tile beyond either end: which
    // tiles are water, and which have water at or beside them in the row.
    struct Row {
        std::vector<std::uint8_t> water, beside;
        bool any = false;  // a water tile in the row
    };
    auto read_row = [&](std::int32_t y, Row& out) {
        // The padding entries are zero from the resize and are never written, so looking left of
        // the first tile or right of the last finds no water.
        out.water.resize(n + 2);
        out.beside.resize(n + 2);
        const formats::Tile* row = &map.tiles[static_cast<std::size_t>(y) * w + x0];
        std::uint8_t any = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t water =
                types.type_of_word(row[i].terrain()) == formats::TERRAIN_WATER;
            out.water[i + 1] = water;
            any |= water;
        }
        out.any = any != 0;
        if (!out.any) return;
        for (std::size_t i = 1; i <= n; ++i)
            out.beside[i] = out.water[i - 1] | out.water[i] | out.water[i + 1];
    };
    // Stands in for the rows just outside the rectangle, whose water must not count.
    const Row none{std::vector<std::uint8_t>(n + 2, 0), std::vector<std::uint8_t>(n + 2, 0), false};
    Row above = none, here, below = none;
    read_row(r.y0, here);
    // A repainted tile was no water and turns to beach, so the water the
    // later tiles look at is what it was before the first: each row is
    // repainted as soon as its shores are known.
    for (std::int32_t y = r.y0; y <= r.y1; ++y) {
        // The row below has to be read before this row is painted and before the buffers rotate,
        // as it becomes the next `here`.
        if (y < r.y1)
            read_row(y + 1, below);
        else
            below = none;
        formats::Tile* row = &map.tiles[static_cast<std::size_t>(y) * w + x0];
        // A row without water leaves `beside` as an older row left it, and
        // reads as a dry row instead; with no water in the three rows there
        // are no shores in this one.
        const std::uint8_t* up = above.any ? above.beside.data() : none.beside.data();
        const std::uint8_t* down = below.any ? below.beside.data() : none.beside.data();
        // The tile's own row is read from `water` and not from `beside`, as only its left and
        // right neighbours count there. In the rows above and below, one `beside` entry covers all
        // three neighbours: water at entry 3 makes shores of entries 2, 3 and 4.
        const std::uint8_t* level = here.any ? here.water.data() : none.water.data();
        for (std::size_t i = 1; i <= n && (above.any || here.any || below.any); ++i) {
            if ((up[i] | down[i] | level[i - 1] | level[i + 1]) == 0) continue;
            formats::Tile& t = row[i - 1];
            const std::uint8_t type = types.type_of_word(t.terrain());
            if (!has_texture(t) || type == TERRAIN_BEACH || type == formats::TERRAIN_WATER)
                continue;
            beach.paint(t, rng, static_cast<std::int32_t>(x0 + i - 1), y);
            // Clears the low four bits of byte 2 and the low five of byte 3, keeping the upper
            // bits. The slower walk in beach_shores must clear the same ones.
            t.bytes[2] &= 0xF0;
            t.bytes[3] &= 0xE0;
        }
        // Rotates the three buffers without copying: `above` takes this row, `here` takes the next
        // one, and `below` is left with the oldest buffer, which the next pass overwrites.
        std::swap(above, here);
        std::swap(here, below);
    }
}

// The change of fill_apply on a map with whole grids, row by row: every
// taken tile of another type is repainted (the generator drawn in the same
// order), and a water fill lays the taken tiles' corners at its level.
void paint_selected_rows(Map& map, std::uint32_t& rng, const FillSelection& s, std::uint8_t type) {
    const std::size_t w = map.width, h = map.height;
    const formats::TerrainTypes& types = formats::terrain_types();
    const TexturePainter painter(std::min<std::uint8_t>(type, formats::TERRAIN_WATER));
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint8_t* taken = &s.selected[y * w];
        formats::Tile* row = &map.tiles[y * w];
        std::int16_t* top = &map.elevation[y * (w + 1)];
        std::int16_t* bottom = top + (w + 1);
        for (std::size_t x = 0; x < w; ++x) {
            if (taken[x] == 0) continue;
            // A tile that already has the type is not handed to the painter, so it costs no draw.
            // fill_apply's slower walk skips the same tiles.
            if (types.type_of_word(row[x].terrain()) != type)
                painter.paint(row[x], rng, static_cast<std::int32_t>(x),
                              static_cast<std::int32_t>(y));
            // Stands outside the type test so that taken tiles that were water already are
            // levelled too. Taken neighbours share corners, but all get the same level, so their
            // order does not matter.
            if (type == formats::TERRAIN_WATER)
                top[x] = top[x + 1] = bottom[x] = bottom[x + 1] = s.level;
        }
    }
}

}  // namespace

// The fill compares these sums and not the means, so no rounding blurs the test: corners 10, 10,
// 11, 12 give 43, which differs from 42 although both have a whole mean of 10.
std::int32_t tile_corner_sum(const Map& map, std::int32_t x, std::int32_t y) {
    return corner_elevation(map, x, y) + corner_elevation(map, x + 1, y) +
           corner_elevation(map, x, y + 1) + corner_elevation(map, x + 1, y + 1);
}

bool repick_terrain_tile(Map& map, std::uint32_t& rng, std::int32_t x, std::int32_t y,
                         std::uint8_t type) {
    // The field code's repaint is this very step; the editor refreshes its
    // own rectangles afterwards, so the shading rectangle it widens is not
    // kept.
    std::optional<TileRect> unused;
    return field_tile_set_texture(map, unused, rng, x, y,
                                  std::min<std::uint8_t>(type, formats::TERRAIN_WATER));
}

RepickResult repick_terrain_rect(Map& map, std::uint32_t& rng, std::int64_t x0, std::int64_t y0,
                                 std::int64_t width, std::int64_t height, std::uint8_t type) {
    // The clipping is done in 64 bits so that a start near the 32-bit limit plus a width does not
    // wrap. A start of -2 with width 5 covers -2..2 and is clipped to 0..2; a width of 0 ends
    // before it starts and paints nothing.
    const std::int64_t cx0 = std::max<std::int64_t>(0, x0);
    const std::int64_t cy0 = std::max<std::int64_t>(0, y0);
    const std::int64_t cx1 = std::min<std::int64_t>(std::int64_t{map.width} - 1, x0 + width - 1);
    const std::int64_t cy1 = std::min<std::int64_t>(std::int64_t{map.height} - 1, y0 + height - 1);
    // A rectangle far off the map can keep an edge beyond 32 bits, which is held at the limit here
    // instead of wrapping onto the map.
    auto narrow = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    RepickResult out{narrow(cx0), narrow(cy0), narrow(cx1), narrow(cy1), false};
    const TexturePainter painter(std::min<std::uint8_t>(type, formats::TERRAIN_WATER));
    for (std::int64_t y = cy0; y <= cy1; ++y)
        for (std::int64_t x = cx0; x <= cx1; ++x) {
            const auto tx = static_cast<std::int32_t>(x);
            const auto ty = static_cast<std::int32_t>(y);
            // The |= calls paint for each tile even once `changed` is set; a short-circuiting ||
            // would stop painting after the first change.
            if (formats::Tile* t = map_tile(map, tx, ty))
                out.changed |= painter.paint(*t, rng, tx, ty);
        }
    return out;
}

void beach_shores(Map& map, std::uint32_t& rng, std::int64_t x0, std::int64_t y0, std::int64_t x1,
                  std::int64_t y1) {
    const auto r = clamp_to_map(map, x0, y0, x1, y1);
    if (!r) return;
    if (whole_grids(map)) return beach_shores_rows(map, rng, *r);
    const std::int32_t w = r->x1 - r->x0 + 1;
    const std::int32_t h = r->y1 - r->y0 + 1;
    // Each water tile adds one to its neighbours inside the rectangle. Only zero or nonzero
    // matters later, and the count is complete before the first repaint, so new beach cannot
    // affect which tiles are shores.
    std::vector<std::uint8_t> counter(static_cast<std::size_t>(w) * h, 0);
    auto at = [&](std::int32_t x, std::int32_t y) -> std::uint8_t& {
        return counter[static_cast<std::size_t>(y - r->y0) * w + (x - r->x0)];
    };
    for (std::int32_t y = r->y0; y <= r->y1; ++y)
        for (std::int32_t x = r->x0; x <= r->x1; ++x) {
            if (tile_terrain_type(map, x, y) != formats::TERRAIN_WATER) continue;
            for (std::int32_t ny = std::max(y - 1, r->y0); ny <= std::min(y + 1, r->y1); ++ny)
                for (std::int32_t nx = std::max(x - 1, r->x0); nx <= std::min(x + 1, r->x1); ++nx)
                    if ((nx != x || ny != y) && at(nx, ny) < 8) ++at(nx, ny);
        }
    for (std::int32_t y = r->y0; y <= r->y1; ++y)
        for (std::int32_t x = r->x0; x <= r->x1; ++x) {
            if (at(x, y) == 0) continue;
            formats::Tile& t = *map_tile(map, x, y);
            const std::uint8_t type = tile_terrain_type(map, x, y);
            if (!has_texture(t) || type == TERRAIN_BEACH || type == formats::TERRAIN_WATER)
                continue;
            repick_terrain_tile(map, rng, x, y, TERRAIN_BEACH);
            t.bytes[2] &= 0xF0;
            t.bytes[3] &= 0xE0;
        }
}

TileRect scatter_mixed_terrain(Map& map, std::uint32_t& rng, std::int32_t x0, std::int32_t y0,
                               std::int32_t w, std::int32_t h, std::uint8_t mix_row) {
    // The grown rectangle is returned on the early exits too. For x0 = 5 and w = 4 the brush
    // covers 5..8 and the result spans 4..9 before clipping.
    const TileRect out{std::max(0, x0 - 1), std::max(0, y0 - 1),
                       std::min(static_cast<std::int32_t>(map.width) - 1, x0 + w),
                       std::min(static_cast<std::int32_t>(map.height) - 1, y0 + h)};
    if (w <= 0 || h <= 0) return out;
    const TerrainMix& mix = TERRAIN_MIX_TABLE[std::min<std::size_t>(mix_row, MIX_ROWS - 1)];
    struct Seed {
        std::int32_t x, y;
        std::uint8_t type;
    };
    // One seed per 12 tiles, but at least one, which the nearest-seed search relies on: 10 x 10
    // gives 8, and 3 x 3 would give 0 and is raised to 1.
    const std::int64_t n = std::max<std::int64_t>(1, std::int64_t{w} * h / 12);
    std::vector<Seed> seeds;
    seeds.reserve(static_cast<std::size_t>(n));
    for (std::int64_t k = 0; k < n; ++k) {
        // Seed positions are relative to the square's corner. The order x, y, roll is part of what
        // a generator word yields, so it must not change.
        const std::int32_t sx = rng_range(rng, 0, w - 1);
        const std::int32_t sy = rng_range(rng, 0, h - 1);
        const auto roll = static_cast<std::int32_t>(GameRng::step(rng) % 100);
        seeds.push_back({sx, sy, mix_type(mix, roll)});
    }
    // Clipped only after the seeds are drawn, so the part of the square on the map looks the same
    // however much of it hangs over the edge, and a square wholly off the map still moves the
    // generator.
    const auto square =
        clamp_to_map(map, x0, y0, std::int64_t{x0} + w - 1, std::int64_t{y0} + h - 1);
    if (!square) return out;
    for (std::int32_t y = square->y0; y <= square->y1; ++y)
        for (std::int32_t x = square->x0; x <= square->x1; ++x) {
            const formats::Tile& t = *map_tile(map, x, y);
            const std::uint8_t type = tile_terrain_type(map, x, y);
            if (!has_texture(t) || type < 1 || type > 7) continue;
            float best = 9999.0f;
            // Starting from the first seed leaves a valid choice even if no seed lies nearer than
            // the 9999 limit.
            const Seed* nearest = &seeds.front();
            for (const Seed& s : seeds) {
                const float dx = static_cast<float>(x - x0) - static_cast<float>(s.x);
                const float dy = static_cast<float>(y - y0) - static_cast<float>(s.y);
                const float d = std::sqrt(dx * dx + dy * dy);
                // The strict comparison gives a tile equally far from two seeds to the one drawn
                // first.
                if (d < best) {
                    best = d;
                    nearest = &s;
                }
            }
            repick_terrain_tile(map, rng, x, y, nearest->type);
        }
    return out;
}

std::optional<FillSelection> fill_select(const Map& map, std::int32_t x, std::int32_t y,
                                         std::uint8_t mode, bool adjacent) {
    if (map_tile(map, x, y) == nullptr) return std::nullopt;
    const auto w = static_cast<std::int32_t>(map.width);
    const auto h = static_cast<std::int32_t>(map.height);
    const std::int32_t sum = tile_corner_sum(map, x, y);
    const std::uint8_t clicked_type = tile_terrain_type(map, x, y);
    auto passes = [&](std::int32_t qx, std::int32_t qy) {
        // The mode arrives as a plain byte, and values outside the enum fall through to the Above
        // test.
        switch (static_cast<FillMode>(mode)) {
            case FillMode::Match:
                return tile_terrain_type(map, qx, qy) == clicked_type;
            case FillMode::Below:
                return tile_corner_sum(map, qx, qy) <= sum;
            case FillMode::Above:
            default:
                return tile_corner_sum(map, qx, qy) >= sum;
        }
    };
    FillSelection out;
    out.adjacent = adjacent;
    // The shift gives the mean rounded down, so 43 becomes 10 and -5 becomes -2. The clamp also
    // makes the result fit 16 bits. The level is set in every mode but used only by a water fill.
    out.level = static_cast<std::int16_t>(std::clamp(sum >> 2, -255, 510));
    const std::size_t n = static_cast<std::size_t>(w) * h;
    std::vector<std::uint8_t>& selected = out.selected;
    selected.assign(n, 0);
    if (adjacent) {
        // Kept apart from `selected` so that a tile that failed the test is not tested again from
        // its other neighbours.
        std::vector<std::uint8_t> visited(n, 0);
        std::vector<std::uint32_t> stack;
        const auto start = static_cast<std::uint32_t>(tile_index(map, x, y));
        selected[start] = visited[start] = 1;
        stack.push_back(start);
        // Only the four edge neighbours count, so areas that touch at a corner are not connected.
        static constexpr std::array<std::array<std::int32_t, 2>, 4> STEPS{
            {{-1, 0}, {0, -1}, {1, 0}, {0, 1}}};
        while (!stack.empty()) {
            const std::uint32_t i = stack.back();
            stack.pop_back();
            const auto cx = static_cast<std::int32_t>(i % map.width);
            const auto cy = static_cast<std::int32_t>(i / map.width);
            for (const auto& [dx, dy] : STEPS) {
                const std::int32_t nx = cx + dx;
                const std::int32_t ny = cy + dy;
                // Has to come before tile_index: a column of -1 would otherwise name a tile in
                // another row.
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                const std::size_t j = tile_index(map, nx, ny);
                if (visited[j]) continue;
                // Marked when first seen and not when popped, so a tile is pushed at most once and
                // the stack never outgrows the tile count.
                visited[j] = 1;
                if (!passes(nx, ny)) continue;
                selected[j] = 1;
                stack.push_back(static_cast<std::uint32_t>(j));
            }
        }
    } else if (whole_grids(map)) {
        select_everywhere(map, static_cast<FillMode>(mode), clicked_type, sum, selected);
    } else {
        for (std::int32_t qy = 0; qy < h; ++qy)
            for (std::int32_t qx = 0; qx < w; ++qx)
                if (passes(qx, qy)) selected[tile_index(map, qx, qy)] = 1;
    }
    // The clicked tile passes its own test in each mode, so the bounds hold at least that tile.
    out.bounds = selection_bounds(selected, w, h);
    return out;
}

TileRect fill_changes(const Map& map, const FillSelection& s) {
    // This fill runs the beach pass over the whole map, so shores far from the taken tiles can
    // change as well.
    if (!s.adjacent)
        return {0, 0, static_cast<std::int32_t>(map.width) - 1,
                static_cast<std::int32_t>(map.height) - 1};
    // The shores around the filled tiles may turn to beach.
    return {s.bounds.x0 - 1, s.bounds.y0 - 1, s.bounds.x1 + 1, s.bounds.y1 + 1};
}

FillResult fill_apply(Map& map, std::uint32_t& rng, const FillSelection& s, std::uint8_t type) {
    FillResult out;
    const auto w = static_cast<std::int32_t>(map.width);
    const auto h = static_cast<std::int32_t>(map.height);
    // A selection made for a map with another tile count is refused before anything is painted or
    // drawn, and `applied` stays false.
    if (s.selected.size() != std::size_t(w) * std::size_t(h)) return out;
    if (whole_grids(map)) {
        paint_selected_rows(map, rng, s, type);
    } else {
        for (std::int32_t qy = 0; qy < h; ++qy)
            for (std::int32_t qx = 0; qx < w; ++qx) {
                if (!s.selected[tile_index(map, qx, qy)]) continue;
                if (tile_terrain_type(map, qx, qy) != type)
                    repick_terrain_tile(map, rng, qx, qy, type);
                if (type == formats::TERRAIN_WATER) {
                    set_corner(map, qx, qy, s.level);
                    set_corner(map, qx + 1, qy, s.level);
                    set_corner(map, qx, qy + 1, s.level);
                    set_corner(map, qx + 1, qy + 1, s.level);
                }
            }
    }

    const auto [minx, miny, maxx, maxy] = s.bounds;
    out.applied = true;
    if (s.adjacent) {
        // One tile of margin takes in the land around new water, and also the water around new
        // land. fill_changes predicts this same margin, so the two must change together.
        beach_shores(map, rng, minx - 1, miny - 1, maxx + 1, maxy + 1);
        out.marks = {std::max(0, minx - 3), std::max(0, miny - 3), std::min(w - 1, maxx + 3),
                     std::min(h - 1, maxy + 3)};
        // Origin and size are not clipped, unlike the marks. Taken columns 10..14 give fx = 8 and
        // fw = 9, which covers 8..16, two tiles beyond either side.
        out.fx = minx - 2;
        out.fy = miny - 2;
        out.fw = maxx - minx + 5;
        out.fh = maxy - miny + 5;
    } else {
        beach_shores(map, rng, 0, 0, w - 1, h - 1);
        out.marks = {0, 0, w - 1, h - 1};
        out.fw = w;
        out.fh = h;
    }
    return out;
}

FillResult fill_terrain(Map& map, std::uint32_t& rng, std::int32_t x, std::int32_t y,
                        std::uint8_t type, std::uint8_t mode, bool adjacent) {
    // A click off the map returns the default result, with `applied` false and the generator
    // untouched.
    const auto s = fill_select(map, x, y, mode, adjacent);
    return s ? fill_apply(map, rng, *s, type) : FillResult{};
}

}  // namespace kelbo::sim
