// The ground redraw on a window of the map around what it redraws must give
// exactly what the redraw on a whole-map grid gives: the same tiles, ground
// flags, dirty rectangle and generator draws, also where the rectangle meets
// or passes the map's edges and corners. Likewise the ground flags built
// block by block on first need equal those of the whole-map build.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editor_fixture.hpp"
#include "formats/terrain/terrain.hpp"
#include "formats/terrain/terrain_overlays.hpp"
#include "sim/core/pool.hpp"
#include "sim/editor/strokes.hpp"
#include "sim/map/fields.hpp"
#include "sim/map/ground_blocks.hpp"
#include "sim/map/tilemark.hpp"
#include "sim/towns/growth.hpp"

namespace kelbo::sim {
namespace {

using formats::Map;
using formats::MapPool;
using testing::editor_map;
using testing::editor_world;

constexpr std::uint32_t MAP_W = 40;
constexpr std::uint32_t MAP_H = 30;

// A small generator of the test's own, so the map does not depend on the
// game's draws.
struct Dice {
    std::uint32_t state;
    std::uint32_t roll(std::uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    }
};

// A map with every kind of ground the redraw looks at: patches of many
// terrain types (blend-dominant ones and water among them), rivers, roads,
// pair orientation bits, ground covers and three territories, two of which
// draw borders.
Map varied_map(std::uint32_t seed, std::uint32_t map_w = MAP_W, std::uint32_t map_h = MAP_H) {
    Map m = editor_map(map_w, map_h);
    Dice d{seed};
    constexpr std::uint8_t TYPES[] = {0, 1, 3, 4, 5, 6, 7, 9, 10, 12, 17, 18};
    const auto& t = formats::terrain_types();
    for (std::uint32_t y = 0; y < map_h; y += 3)
        for (std::uint32_t x = 0; x < map_w; x += 4) {
            const std::uint8_t type = TYPES[d.roll(std::size(TYPES))];
            for (std::uint32_t yy = y; yy < std::min(y + 3, map_h); ++yy)
                for (std::uint32_t xx = x; xx < std::min(x + 4, map_w); ++xx) {
                    formats::Tile& tile = m.tiles[std::size_t{yy} * map_w + xx];
                    const auto slot = static_cast<std::uint32_t>(t.r0(type));
                    tile.set_terrain(static_cast<std::uint16_t>(slot * 64 + d.roll(64)));
                    tile.bytes[2] = static_cast<std::uint8_t>(d.roll(256));
                    tile.bytes[6] = static_cast<std::uint8_t>(d.roll(256));
                    if (d.roll(6) == 0) tile.bytes[0] |= TILE_RIVER_BIT;
                    if (d.roll(5) == 0) tile.bytes[3] |= TILE_ROAD_BIT;
                }
        }
    for (std::uint8_t k = 0; k < 3; ++k) {
        formats::Bytes rec(m.pool(MapPool::Territories).record_size, 0);
        rec[formats::TERRITORY_BORDER_FLAG_OFFSET] = k == 1 ? 0 : 1;
        const auto id = pool_alloc(m, MapPool::Territories, rec);
        EXPECT_TRUE(id.has_value());
    }
    for (auto& tile : m.tiles)
        tile.bytes[9] = static_cast<std::uint8_t>(d.roll(4));
    for (auto& e : m.elevation)
        e = static_cast<std::int16_t>(d.roll(40));
    return m;
}

struct RedrawState {
    Map map;
    std::optional<TileRect> dirty;
    std::vector<std::uint8_t> flags;
    std::uint32_t rng = 0;
    friend bool operator==(const RedrawState&, const RedrawState&) = default;
};

struct RedrawCase {
    const char* what;
    std::int32_t x, y, w, h;
    bool with_mask;
};

TEST(RedrawWindow, SameGroundAsTheWholeMapGrid) {
    constexpr auto w = static_cast<std::int32_t>(MAP_W);
    constexpr auto h = static_cast<std::int32_t>(MAP_H);
    const RedrawCase cases[] = {
        {"top-left corner", 0, 0, 3, 3, false},
        {"bottom-right corner", w - 3, h - 3, 3, 3, false},
        {"top-right, past the edge", w - 2, -1, 5, 4, false},
        {"bottom-left, past the edge", -2, h - 2, 4, 5, false},
        {"before both edges", -3, -3, 5, 5, false},
        {"inside", 10, 8, 6, 5, false},
        {"one tile on the top edge", 15, 0, 1, 1, false},
        {"one tile on the left edge", 0, 17, 1, 1, false},
        {"the whole map and more", -1, -1, w + 2, h + 2, false},
        {"inside, with a field mask", 5, 5, 3, 3, true},
        {"bottom-right tile, with a field mask", w - 1, h - 1, 1, 1, true},
        {"right edge, with a field mask", w - 4, 9, 6, 7, true},
    };
    for (const std::uint32_t seed : {1u, 77u, 2024u}) {
        RedrawState base{varied_map(seed), std::nullopt, {}, seed * 31};
        Dice d{seed + 5};
        base.flags.resize(base.map.tiles.size());
        for (auto& f : base.flags)
            f = d.roll(3) == 0 ? 1 : 0;
        std::vector<std::uint8_t> mask(base.map.tiles.size());
        for (auto& b : mask)
            b = d.roll(4) == 0 ? 1 : 0;
        // Junction marks over a window that passes the map's top-left.
        JunctionGrid junctions{{}, -2, -2, w / 2, h / 2};
        junctions.cells.resize(std::size_t(w / 2) * std::size_t(h / 2));
        for (auto& c : junctions.cells)
            c = d.roll(5) == 0 ? 1 : 0;

        for (const RedrawCase& c : cases) {
            auto run = [&](RedrawGrid reach) {
                RedrawState s = base;
                RedrawContext ctx{s.dirty, s.flags, &junctions};
                ground_redraw_rect(s.map, ctx, s.rng, c.x, c.y, c.w, c.h,
                                   c.with_mask ? &mask : nullptr, reach);
                return s;
            };
            const RedrawState whole = run(RedrawGrid::WholeMap);
            const RedrawState window = run(RedrawGrid::Window);
            EXPECT_NE(whole.map, base.map) << c.what << ", seed " << seed;
            EXPECT_TRUE(window == whole) << c.what << ", seed " << seed;
        }
    }
}

// What the World keeps of the map and its field redraw.
struct EditorState {
    Map map;
    std::optional<formats::Bytes> ground_flags;
    std::optional<TileRect> shade_dirty;
    std::uint32_t seed_word = 0;
    friend bool operator==(const EditorState&, const EditorState&) = default;
};

EditorState editor_state(const World& w) {
    return {w.sim->map, w.sim->ground_flags, w.sim->shade_dirty, w.seed_word};
}

// An editor tool use, made on a World through its editor call and on a
// reference World with the field redraw on the whole-map grid.
enum class Op { Solid, Mixed, Fill, River, Road };
struct Stroke {
    Op op;
    std::int32_t x, y, radius;
    std::uint8_t what;  // terrain type, mix row, or whether to set
};

void stroke_both(World& editor, World& reference, const Stroke& s) {
    Sim& ref = *reference.sim;
    switch (s.op) {
        case Op::Solid:
            editor.editor_paint_solid(s.x, s.y, s.radius, s.what);
            paint_solid_stroke(ref, reference.seed_word, s.x, s.y, s.radius, s.what,
                               RedrawGrid::WholeMap);
            break;
        case Op::Mixed:
            editor.editor_paint_mixed(s.x, s.y, s.radius, s.what);
            paint_mixed_stroke(ref, reference.seed_word, s.x, s.y, s.radius, s.what,
                               RedrawGrid::WholeMap);
            break;
        case Op::Fill:
            EXPECT_EQ(editor.editor_fill(s.x, s.y, s.what, 2, true),
                      fill_stroke(ref, reference.seed_word, s.x, s.y, s.what, 2, true,
                                  RedrawGrid::WholeMap));
            break;
        case Op::River:
            editor.editor_lay_river(s.x, s.y, s.what != 0);
            reference.editor_lay_river(s.x, s.y, s.what != 0);
            break;
        case Op::Road:
            editor.editor_lay_road(s.x, s.y, s.what != 0);
            reference.editor_lay_road(s.x, s.y, s.what != 0);
            break;
    }
}

TEST(RedrawWindow, StrokesAtTheEdgesMatchTheWholeMapRefresh) {
    constexpr auto w = static_cast<std::int32_t>(MAP_W);
    constexpr auto h = static_cast<std::int32_t>(MAP_H);
    const Stroke strokes[] = {
        {Op::Solid, 0, 0, 2, 18},         {Op::Solid, w - 1, h - 1, 3, 5},
        {Op::Solid, w - 1, 0, 1, 9},      {Op::Solid, 0, h - 1, 4, 10},
        {Op::Solid, w / 2, 0, 2, 11},     {Op::Solid, 0, h / 2, 0, 7},
        {Op::Solid, w + 1, h / 2, 2, 3},  {Op::Solid, 12, 9, 3, 18},
        {Op::Mixed, w - 1, h / 2, 2, 4},  {Op::Mixed, 0, 0, 3, 9},
        {Op::Mixed, w / 2, h - 1, 5, 16}, {Op::Fill, 3, 3, 0, 7},
        {Op::Solid, w / 2, h / 2, 60, 6}, {Op::Solid, 1, 1, 1, 18},
        {Op::Fill, w - 1, h - 1, 0, 12},
    };
    World windowed = editor_world(varied_map(9), 4321);
    World whole = editor_world(varied_map(9), 4321);
    for (const Stroke& s : strokes) {
        const EditorState before = editor_state(windowed);
        stroke_both(windowed, whole, s);
        const EditorState after = editor_state(windowed);
        if (s.x < w) {
            EXPECT_NE(after.map, before.map) << s.x << "," << s.y;
        }
        EXPECT_TRUE(after == editor_state(whole)) << "stroke at " << s.x << "," << s.y;
        EXPECT_EQ(windowed.sim->junction_window, whole.sim->junction_window);
    }
}

TEST(GroundBlocks, RectangleFlagsEqualTheWholeMapBuild) {
    constexpr std::int32_t w = 150;
    constexpr std::int32_t h = 140;
    const Map m = varied_map(31, w, h);
    // Junction marks over a rectangle that passes the map's bottom-right.
    JunctionGrid junctions{{}, 50, 40, 120, 120};
    Dice d{8};
    junctions.cells.resize(std::size_t{120} * 120);
    for (auto& c : junctions.cells)
        c = d.roll(4) == 0 ? 1 : 0;
    const std::vector<std::uint8_t> whole = ground_base_flags(m, junctions, 0);
    ASSERT_EQ(whole.size(), m.tiles.size());
    EXPECT_NE(std::count(whole.begin(), whole.end(), 1), 0);
    const TileRect rects[] = {
        {0, 0, 0, 0},
        {w - 1, h - 1, w - 1, h - 1},
        {0, h - 1, w - 1, h - 1},
        {w - 1, 0, w - 1, h - 1},
        {0, 0, 63, 63},
        {64, 64, 127, 127},
        {128, 128, w - 1, h - 1},
        {60, 30, 70, 100},
        {0, 0, w - 1, h - 1},
    };
    for (const TileRect& r : rects) {
        const std::vector<std::uint8_t> part = ground_base_flags_rect(m, junctions, 0, r);
        std::vector<std::uint8_t> expected;
        for (std::int32_t y = r.y0; y <= r.y1; ++y)
            for (std::int32_t x = r.x0; x <= r.x1; ++x)
                expected.push_back(whole[tile_index(m, x, y)]);
        EXPECT_EQ(part, expected) << r.x0 << "," << r.y0 << " .. " << r.x1 << "," << r.y1;
    }
}

// The flags `source` holds for the tiles of the blocks `built` has built, in
// row order.
std::vector<std::uint8_t> flags_in_built_blocks(const Sim& built, const Sim& source) {
    std::vector<std::uint8_t> out;
    const std::uint32_t across = (built.map.width + GROUND_BLOCK_SIDE - 1) / GROUND_BLOCK_SIDE;
    for (std::uint32_t y = 0; y < built.map.height; ++y)
        for (std::uint32_t x = 0; x < built.map.width; ++x) {
            const std::size_t b =
                std::size_t{y / GROUND_BLOCK_SIDE} * across + x / GROUND_BLOCK_SIDE;
            if (!built.ground_blocks || (*built.ground_blocks)[b] != 0)
                out.push_back((*source.ground_flags)[std::size_t{y} * source.map.width + x]);
        }
    return out;
}

TEST(GroundBlocks, StrokesOnAFreshWorldMatchTheWholeMapBuild) {
    // Three by three blocks, the last row and column cut by the edge; the
    // strokes leave the block right of the middle one unbuilt.
    constexpr std::int32_t w = 150;
    constexpr std::int32_t h = 140;
    const Stroke strokes[] = {
        {Op::Solid, 64, 64, 3, 18},        // first stroke, over four blocks' corner
        {Op::Solid, 0, 0, 2, 9},           // top-left corner
        {Op::Mixed, w - 1, 0, 3, 4},       // top-right corner
        {Op::Solid, w - 1, h - 1, 4, 10},  // bottom-right corner
        {Op::Mixed, 0, h - 1, 2, 16},      // bottom-left corner
        {Op::Solid, 63, 100, 1, 12},       // across a block's left edge
        {Op::Solid, 100, 128, 2, 0},       // across a cut block's top edge
        {Op::River, 127, 20, 0, 1},        // the last column of a block
        {Op::Road, 128, 21, 0, 1},         // the first column of the next
        {Op::Solid, 128, 20, 1, 5},        // over both
        {Op::Mixed, 66, 62, 2, 9},         // beside the first stroke
        {Op::Solid, 130, 40, 0, 18},       // inside a cut block
        {Op::Fill, 130, 40, 0, 7},         // the tile just painted
    };
    World lazy = editor_world(varied_map(12, w, h), 777);
    World whole = editor_world(varied_map(12, w, h), 777);
    for (const Stroke& s : strokes) {
        stroke_both(lazy, whole, s);
        const std::string where = std::to_string(s.x) + "," + std::to_string(s.y);
        // The strokes build the blocks around them only.
        EXPECT_TRUE(ground_flags_partial(*lazy.sim)) << where;
        EXPECT_TRUE(lazy.sim->map == whole.sim->map) << "stroke at " << where;
        EXPECT_EQ(lazy.sim->shade_dirty, whole.sim->shade_dirty) << where;
        EXPECT_EQ(lazy.seed_word, whole.seed_word) << where;
        ASSERT_TRUE(lazy.sim->ground_flags && whole.sim->ground_flags);
        EXPECT_EQ(flags_in_built_blocks(*lazy.sim, *lazy.sim),
                  flags_in_built_blocks(*lazy.sim, *whole.sim))
            << where;
    }
    // A reader of the whole map gets every block built.
    lazy.sim->ground_flags = junction_grid_full(*lazy.sim);
    EXPECT_FALSE(ground_flags_partial(*lazy.sim));
    EXPECT_EQ(lazy.sim->ground_flags, whole.sim->ground_flags);
}

TEST(GroundBlocks, AChangeBeforeAnyStrokeIsSeenByTheFirstBuild) {
    World lazy = editor_world(varied_map(5, 130, 70), 3);
    World whole = editor_world(varied_map(5, 130, 70), 3);
    for (World* w : {&lazy, &whole}) {
        w->editor_lay_road(90, 10, true);
        w->editor_lay_river(91, 10, true);
        EXPECT_FALSE(w->sim->ground_flags.has_value());
    }
    lazy.editor_paint_solid(89, 11, 1, 3);
    paint_solid_stroke(*whole.sim, whole.seed_word, 89, 11, 1, 3, RedrawGrid::WholeMap);
    EXPECT_TRUE(lazy.sim->map == whole.sim->map);
    EXPECT_EQ(junction_grid_full(*lazy.sim), junction_grid_full(*whole.sim));
}

}  // namespace
}  // namespace kelbo::sim
