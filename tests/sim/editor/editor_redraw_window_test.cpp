// The ground redraw on a window of the map around what it redraws must give
// exactly what the redraw on a whole-map grid gives: the same tiles, ground
// flags, dirty rectangle and generator draws, also where the rectangle meets
// or passes the map's edges and corners.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "editor_fixture.hpp"
#include "formats/terrain.hpp"
#include "formats/terrain_overlays.hpp"
#include "sim/core/pool.hpp"
#include "sim/editor/strokes.hpp"
#include "sim/map/fields.hpp"
#include "sim/map/tilemark.hpp"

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
Map varied_map(std::uint32_t seed) {
    Map m = editor_map(MAP_W, MAP_H);
    Dice d{seed};
    constexpr std::uint8_t TYPES[] = {0, 1, 3, 4, 5, 6, 7, 9, 10, 12, 17, 18};
    const auto& t = formats::terrain_types();
    for (std::uint32_t y = 0; y < MAP_H; y += 3)
        for (std::uint32_t x = 0; x < MAP_W; x += 4) {
            const std::uint8_t type = TYPES[d.roll(std::size(TYPES))];
            for (std::uint32_t yy = y; yy < std::min(y + 3, MAP_H); ++yy)
                for (std::uint32_t xx = x; xx < std::min(x + 4, MAP_W); ++xx) {
                    formats::Tile& tile = m.tiles[std::size_t{yy} * MAP_W + xx];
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

TEST(RedrawWindow, StrokesAtTheEdgesMatchTheWholeMapRefresh) {
    constexpr auto w = static_cast<std::int32_t>(MAP_W);
    constexpr auto h = static_cast<std::int32_t>(MAP_H);
    enum class Op { Solid, Mixed, Fill };
    struct Stroke {
        Op op;
        std::int32_t x, y, radius;
        std::uint8_t what;  // terrain type or mix row
    };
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
        switch (s.op) {
            case Op::Solid:
                windowed.editor_paint_solid(s.x, s.y, s.radius, s.what);
                paint_solid_stroke(*whole.sim, whole.seed_word, s.x, s.y, s.radius, s.what,
                                   RedrawGrid::WholeMap);
                break;
            case Op::Mixed:
                windowed.editor_paint_mixed(s.x, s.y, s.radius, s.what);
                paint_mixed_stroke(*whole.sim, whole.seed_word, s.x, s.y, s.radius, s.what,
                                   RedrawGrid::WholeMap);
                break;
            case Op::Fill:
                EXPECT_EQ(windowed.editor_fill(s.x, s.y, s.what, 2, true),
                          fill_stroke(*whole.sim, whole.seed_word, s.x, s.y, s.what, 2, true,
                                      RedrawGrid::WholeMap));
                break;
        }
        const EditorState after = editor_state(windowed);
        if (s.x < w) {
            EXPECT_NE(after.map, before.map) << s.x << "," << s.y;
        }
        EXPECT_TRUE(after == editor_state(whole)) << "stroke at " << s.x << "," << s.y;
        EXPECT_EQ(windowed.sim->junction_window, whole.sim->junction_window);
    }
}

}  // namespace
}  // namespace kelbo::sim
