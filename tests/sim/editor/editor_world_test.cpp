// The World's editor operations as a whole: neutral results without a map,
// packed results and refusal codes, the pending-shading union, snapshots and
// reproducibility.
#include <gtest/gtest.h>

#include <functional>

#include "editor_fixture.hpp"
#include "formats/images/pcx.hpp"
#include "sim/editor/paint.hpp"
#include "sim/editor/places.hpp"
#include "sim/editor/refusal.hpp"

namespace kelbo::sim {
namespace {

using testing::editor_map;
using testing::editor_world;
using testing::tile_at;
using testing::type_at;

TEST(EditorWorld, WithoutAMapEveryOperationIsNeutral) {
    World w;
    // A complete 2 by 2 picture with one plane and a 768-byte palette, so that the missing map is
    // the only reason for the import to do nothing.
    const formats::PcxImage image{{formats::Bytes(4, 9)}, formats::Bytes(768, 1), 2, 2};
    w.editor_height(0, 1, 1, 5, 20);
    w.editor_paint_solid(1, 1, 1, 5);
    w.editor_paint_mixed(1, 1, 1, 3);
    w.editor_trees(1, 1, 2, 1, 1);
    w.editor_lay_river(1, 1, true);
    w.editor_lay_road(1, 1, true);
    w.editor_toggle_reserved(1, 1, 2);
    w.editor_paint_territory(1, 1, 1, 3);
    w.editor_import_image(image, 100);
    w.editor_restore_map(editor_map(4, 4));
    w.store_map_preview();
    EXPECT_FALSE(w.editor_fill(1, 1, 5, 0, true));
    // 5121 is (20 << 8) | 1: refusal code 20 in the second byte over a low byte of 1. The edit and
    // remove calls below return the bare 20 instead.
    EXPECT_EQ(w.editor_add_place(1, 1, 0, "A"), 5121);
    EXPECT_EQ(w.editor_place_building(1, 1, 3, 0), 5121);
    EXPECT_EQ(w.editor_bulldoze(1, 1, 2), 5121);
    EXPECT_EQ(w.place_edit_apply(PlaceForm{}), 20);
    EXPECT_EQ(w.place_remove(1), 20);
    EXPECT_EQ(w.territory_new("T"), std::unexpected(EditorRefusal::NoMap));
    EXPECT_EQ(w.territory_edit_apply(TerritoryForm{}), 20);
    EXPECT_FALSE(w.sim);
}

TEST(EditorWorld, PackedResultsAndRefusalCodes) {
    World w = editor_world(8, 8);
    const std::int64_t first = w.editor_add_place(2, 3, 0, "Alpha");
    ASSERT_FALSE(editor_is_refused(first));
    EXPECT_EQ(first >> 16, 1);
    // Code 22 refuses a tile that already has a place, code 21 a position off the map. On a map 8
    // wide, x = 8 is already outside.
    EXPECT_EQ(w.editor_add_place(2, 3, 0, "Beta"), (22 << 8) | 1);
    EXPECT_EQ(w.editor_add_place(-1, 3, 0, "Beta"), (21 << 8) | 1);
    EXPECT_EQ(w.editor_add_place(8, 0, 0, "Beta"), (21 << 8) | 1);
    // The three refused attempts used up no id, so the second place gets 2.
    EXPECT_EQ(w.editor_add_place(3, 3, 0, "Beta") >> 16, 2);
    PlaceForm missing;
    missing.id = 9;
    EXPECT_EQ(w.place_edit_apply(missing), 23);
    // Id 0 stands for no place, so removing it is refused like any unknown id.
    EXPECT_EQ(w.place_remove(0), 23);
    TerritoryForm no_territory;
    no_territory.id = 4;
    EXPECT_EQ(w.territory_edit_apply(no_territory), 25);
    // Building types from 122 on and rotations outside -1, 0, 1, 2, 3, 5
    // are refused before any table is read (the World has no tables).
    for (auto [type, rot] : {std::pair{122, 0}, {-1, 0}, {3, 4}, {3, -2}, {200, 5}})
        EXPECT_EQ(w.editor_place_building(1, 1, type, rot), (21 << 8) | 1) << type << " " << rot;
    EXPECT_EQ(w.editor_place_building(9, 1, 3, 0), (21 << 8) | 1);
}

TEST(EditorWorld, HeightEditsMergeIntoPendingShading) {
    World w = editor_world(20, 20);
    w.sim->shade_dirty = TileRect{2, 2, 5, 5};
    // Radius 1 around corner (1, 6): tiles 0..3 by 4..8 after clipping.
    w.editor_height(0, 1, 6, 1, 10);
    // The union of the pending 2..5 by 2..5 with the edit's 0..3 by 4..8. Replacing the pending
    // rectangle would lose tiles that still wait for shading.
    EXPECT_EQ(w.sim->shade_dirty, (TileRect{0, 2, 5, 8}));
    w.sim->shade_dirty.reset();
    w.editor_height(0, 10, 10, 2, 10);
    // With nothing pending the edit's own rectangle stands alone: radius 2 plus one tile of
    // margin, 10 - 3 = 7 to 10 + 3 = 13.
    EXPECT_EQ(w.sim->shade_dirty, (TileRect{7, 7, 13, 13}));
}

TEST(EditorWorld, RestoreDropsBothCachedGrids) {
    World w = editor_world(10, 10);
    const formats::Map before = w.sim->map;
    w.editor_paint_solid(4, 4, 1, 5);
    ASSERT_TRUE(w.sim->ground_flags.has_value());
    // Set by hand so that the restore has a second grid to drop. Both grids describe the map being
    // replaced and would be stale on the restored one.
    w.sim->junction_window = JunctionGrid{};
    w.editor_restore_map(before);
    EXPECT_EQ(w.sim->map, before);
    EXPECT_FALSE(w.sim->ground_flags.has_value());
    EXPECT_FALSE(w.sim->junction_window.has_value());
    // The next stroke must be able to build the flags again from nothing.
    w.editor_paint_solid(4, 4, 1, 5);
    EXPECT_TRUE(w.sim->ground_flags.has_value());
}

// The workers of the brushes at radius 0; the World's paint operations then
// also redraw the blends of the field textures around the tile.
TEST(EditorWorld, RadiusZeroChangesOneTile) {
    using Op = std::function<void(World&)>;
    const std::vector<std::pair<const char*, Op>> ops{
        {"paint",
         [](World& w) { repick_terrain_rect(w.sim->map, w.seed_word, 5, 5, 1, 1, 5); }},
        {"mixed",
         [](World& w) { scatter_mixed_terrain(w.sim->map, w.seed_word, 5, 5, 1, 1, 16); }},
        {"trees", [](World& w) { w.editor_trees(5, 5, 0, 20, 1); }},
        {"reserved", [](World& w) { w.editor_toggle_reserved(5, 5, 0); }},
        {"territory", [](World& w) { w.editor_paint_territory(5, 5, 0, 7); }},
    };
    // Each operation gets a fresh World, so one brush's change cannot be counted for another.
    for (const auto& [name, op] : ops) {
        World w = editor_world(10, 10);
        const formats::Map before = w.sim->map;
        op(w);
        std::size_t changed = 0;
        for (std::size_t i = 0; i < before.tiles.size(); ++i) {
            formats::Tile a = before.tiles[i];
            formats::Tile b = w.sim->map.tiles[i];
            a.bytes[6] = b.bytes[6] = 0;  // derived marks
            if (a != b) {
                ++changed;
                // Tile (5, 5) on a map 10 wide has index 5 * 10 + 5 = 55.
                EXPECT_EQ(i, 55u) << name;
            }
        }
        // This also fails for a brush that changes nothing, which the index check alone would let
        // pass.
        EXPECT_EQ(changed, 1u) << name;
    }
}

TEST(EditorWorld, ClicksOffTheMapChangeNothing) {
    World w = editor_world(6, 6);
    const formats::Map before = w.sim->map;
    // Radius 1 around x = -5 covers -6 to -4, so no part of the brush touches the map.
    w.editor_paint_solid(-5, 2, 1, 18);
    w.editor_paint_mixed(2, 40, 2, 5);
    // Adding the radius to this x, or taking it from this y, does not fit in 32 bits. A wrapped
    // sum could land the brush on the map.
    w.editor_trees(INT32_MAX, INT32_MIN, 20, 1, 1);
    w.editor_toggle_reserved(-3, -3, 1);
    w.editor_lay_river(6, 0, true);
    // The right edge is INT32_MIN + INT32_MAX = -1, one column short of the map, while the left
    // edge lies below the 32-bit range.
    w.editor_paint_territory(INT32_MIN, 0, INT32_MAX, 2);
    EXPECT_FALSE(w.editor_fill(6, 6, 18, 0, true));
    EXPECT_EQ(w.sim->map, before);
}

// The same seed and the same edits give the same map, byte for byte.
TEST(EditorWorld, OneSeedOneMap) {
    // The seed is the only input that differs between calls. The strokes mix brushes that draw
    // from the generator, so a change in the number or order of draws shows up in the bytes.
    auto edit = [](std::uint32_t seed) {
        World w = editor_world(editor_map(16, 12), seed);
        w.editor_paint_mixed(6, 5, 3, 9);
        w.editor_paint_solid(2, 2, 1, 18);
        w.editor_height(0, 8, 8, 5, 20);
        w.editor_height(2, 8, 8, 5, 45);
        w.editor_trees(10, 4, 3, 1, 5);
        w.editor_fill(12, 9, 7, 1, true);
        w.editor_lay_river(4, 9, true);
        w.editor_lay_river(5, 9, true);
        (void)w.editor_add_place(13, 2, 0, "Dorf");
        return w.sim->map.to_bytes();
    };
    EXPECT_EQ(edit(1234), edit(1234));
    // Without this, an edit that ignored the seed would pass the check above.
    EXPECT_NE(edit(1234), edit(4321));
}

}  // namespace
}  // namespace kelbo::sim
