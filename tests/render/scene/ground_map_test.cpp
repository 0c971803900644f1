/*
 * Checks how map tiles become drawable ground, from single tile looks up to a whole scene. The
 * tile tests feed one terrain word, a list of overlay layers or a track record through tile_looks
 * and compare the resulting layers and turns. The scene test builds a small map, follows its tiles
 * into mesh vertices, then edits a tile and rebuilds while sharing loaded resources. The last test
 * builds the terrain grid twice from one map and expects equal cells.
 */
#include "render/scene/ground_map.hpp"

#include <gtest/gtest.h>

#include "formats/terrain/terrain.hpp"
#include "sim/core/pool.hpp"
#include "support/classic_art_kit.hpp"
#include "support/scene_builder.hpp"
#include "support/terrain_map.hpp"

namespace kelbo::render {
namespace {

using formats::layer_word;
using support::SceneBuilder;

// The ground word of the first slot drawn with texture layer `layer`.
std::uint16_t word_of_layer(std::uint16_t layer) {
    const auto& t = formats::terrain_types();
    // The slot number sits above the low six bits of a ground word, so callers can OR turn bits
    // into the result. ADD_FAILURE does not stop the test: a missing layer is reported and the
    // caller goes on with word 0.
    for (std::size_t s = 0; s < formats::TERRAIN_SLOT_COUNT; ++s)
        if (t.slot_layer[s] == layer) return static_cast<std::uint16_t>(s << 6);
    ADD_FAILURE() << "no slot of layer " << layer;
    return 0;
}

SharedArchives kit_archives() {
    std::array<Bytes, ARCHIVE_COUNT> files;
    // The kit goes in at index 3 and the other entries stay empty. The result of from_files is
    // dereferenced unchecked below, so this set has to be one it accepts.
    files[3] = support::classic_art_kit().archive();
    return std::make_shared<const ArchiveSet>(*ArchiveSet::from_files(std::move(files)));
}

TEST(TileLooks, LandAndWaterByLayer) {
    struct Case {
        std::uint16_t word;
        TileLook want;
    };
    TerrainSheets sheets;
    // 300 layers leave room for 220 to pass unclamped; the shorter sheet further down tests the
    // clamp.
    sheets.ground.resize(300);
    TileLook land220;
    land220.ground_present = 1;
    land220.ground_layer = 220;
    land220.turns = 3;
    // Layer 221 is expected as water layer 0 with no ground. Its turns stay at the default even
    // though the word carries 0x30, unlike the land case, where the same bits give 3 turns.
    TileLook water221;
    water221.water_present = 1;
    water221.water_layer = 0;
    TileLook beyond;  // above 39231: layer 0 on land
    beyond.ground_present = 1;
    beyond.turns = 3;
    const std::vector<Case> cases{
        {static_cast<std::uint16_t>(word_of_layer(220) | 0x30), land220},
        {static_cast<std::uint16_t>(word_of_layer(221) | 0x30), water221},
        {0xFFFF, beyond},
    };
    for (const Case& c : cases) {
        formats::TerrainGrid grid;
        grid.width = grid.height = 1;
        grid.cells.resize(1);
        grid.cells[0].texture = c.word;
        formats::Map map;
        map.width = map.height = 1;
        map.tiles.resize(1);
        EXPECT_EQ(tile_looks(grid, sheets, map, nullptr)[0], c.want) << c.word;
    }
    // The ground layer is clamped to the sheet, and to 0 without one.
    formats::TerrainGrid grid;
    grid.width = grid.height = 1;
    grid.cells.resize(1);
    grid.cells[0].texture = word_of_layer(220);
    formats::Map map;
    map.width = map.height = 1;
    map.tiles.resize(1);
    // With 12 layers the last valid index is 11, so layer 220 must come out as 11.
    sheets.ground.resize(12);
    EXPECT_EQ(tile_looks(grid, sheets, map, nullptr)[0].ground_layer, 11);
    EXPECT_EQ(tile_looks(grid, TerrainSheets{}, map, nullptr)[0].ground_layer, 0);
}

TEST(TileLooks, OverlayCodes) {
    struct Case {
        std::vector<std::uint32_t> layers;
        std::array<std::uint32_t, 4> want;
    };
    const std::uint32_t N = NO_LAYER;
    // An expected code is a base plus the shape plus 0x1000 for each quarter turn. Rivers start at
    // 0x4000, roads at 0x8000 and shore pieces at 0xC000, counted from shape 5: shape 7 with one
    // turn gives 0xC000 + 2 + 0x1000. Other blends keep the bare shape, as 13 does, and unused
    // slots hold NO_LAYER.
    const std::vector<Case> cases{
        // Shore, ground blend, river and road, with quarter turns.
        {{layer_word(formats::LAYER_BLEND, 7, 1), layer_word(formats::LAYER_BLEND, 13, 0),
          layer_word(formats::LAYER_RIVER, 4, 2), layer_word(formats::LAYER_ROAD, 9, 3)},
         {0xC002 + 0x1000, 13, 0x4004 + 0x2000, 0x8009 + 0x3000}},
        // A border (kind 1) takes no slot; only the first four codes are kept.
        {{layer_word(formats::LAYER_BORDER, 2, 0), layer_word(formats::LAYER_BLEND, 1, 0),
          layer_word(formats::LAYER_BLEND, 2, 0), layer_word(formats::LAYER_BLEND, 3, 0),
          layer_word(formats::LAYER_BLEND, 4, 0), layer_word(formats::LAYER_BLEND, 14, 0),
          layer_word(formats::LAYER_BLEND, 15, 0)},
         {1, 2, 3, 4}},
        // Shapes 5 and 12 bound the shore pieces; rotation 5 keeps 5 & 3.
        {{layer_word(formats::LAYER_BLEND, 5, 5), layer_word(formats::LAYER_BLEND, 12, 0)},
         {0xC000 + 0x1000, 0xC007, N, N}},
    };
    for (const Case& c : cases) {
        formats::TerrainGrid grid;
        grid.width = grid.height = 1;
        grid.cells.resize(1);
        grid.cells[0].layers = c.layers;
        formats::Map map;
        map.width = map.height = 1;
        map.tiles.resize(1);
        EXPECT_EQ(tile_looks(grid, TerrainSheets{}, map, nullptr)[0].overlays, c.want);
    }
}

TEST(TileLooks, TrackPieces) {
    struct Case {
        std::uint8_t shape;
        bool second_style;
        std::uint16_t present;
        std::uint16_t layer;
    };
    // Shape 17 maps to layer 1, or to 66 in the second style, an offset of 65. Shape 3 has no
    // piece, so both presence and layer stay 0.
    const std::vector<Case> cases{
        {17, false, 1, 1}, {17, true, 1, 66}, {3, false, 0, 0}, {204, false, 1, 27}};
    for (const Case& c : cases) {
        SceneBuilder b(2, 1);
        // 300 does not fit in one byte: reading just the low byte would look up record 44 and lose
        // the track.
        b.track(1, 0, 300, c.shape, c.second_style);  // the id is the whole u16
        const sim::Sim s = b.sim();
        const formats::TerrainGrid grid = terrain_grid_of(s.map);
        const auto looks = tile_looks(grid, TerrainSheets{}, s.map, &s);
        EXPECT_EQ(looks[1].track_present, c.present) << int{c.shape};
        EXPECT_EQ(looks[1].track_layer, c.layer) << int{c.shape};
        EXPECT_EQ(looks[0].track_present, 0);
        // Without a simulation state there is no track.
        EXPECT_EQ(tile_looks(grid, TerrainSheets{}, s.map, nullptr)[1].track_present, 0);
    }
    // A tile naming a record that does not exist shows no track.
    SceneBuilder b(1, 1);
    b.track(0, 0, 300, 17);
    sim::Sim s = b.sim();
    // The tile still carries id 300 while the pool is now empty, so the lookup has to check its
    // bounds before reading a record.
    sim::kind_pool(s.map, sim::PoolKind::Track).records.clear();
    EXPECT_EQ(tile_looks(terrain_grid_of(s.map), TerrainSheets{}, s.map, &s)[0].track_present, 0);
}

TEST(MapScene, BuildAndRebuild) {
    SceneBuilder b(4, 3);
    // Heights are set at tile corners, which reach one past the last tile: corner (4, 3) of this 4
    // by 3 map has height 7, the maximum checked on the mesh below.
    b.heights([](std::uint32_t x, std::uint32_t y) { return static_cast<std::int16_t>(x + y); });
    b.ground(2, 1, support::base_word(formats::TERRAIN_WATER)).trees(0, 0, 2, 1).track(1, 2, 5, 17);
    b.image().name("Valley").title("The Valley");
    sim::Sim s = b.sim();
    const auto codes =
        std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"BOXCR"});
    const MapScene scene = MapScene::build(kit_archives(), s.map, &s, true, codes);
    EXPECT_EQ(scene.width, 4u);
    EXPECT_EQ(scene.height, 3u);
    EXPECT_EQ(scene.name, "Valley");
    EXPECT_EQ(scene.title, "The Valley");
    EXPECT_EQ(scene.version, formats::MAP_VERSION_2348);
    EXPECT_EQ(scene.heights, s.map.elevation);
    // Must be checked before the tile edit further down, since the scene is compared with the live
    // map.
    EXPECT_EQ(scene.tiles, s.map.tiles);
    const GroundMesh mesh = scene.ground_mesh();
    // Four vertices for each of the 12 tiles, stored row by row, so tile (x, y) starts at vertex
    // (y * 4 + x) * 4. Water tile (2, 1) therefore starts at 24 and track tile (1, 2) at 36.
    ASSERT_EQ(mesh.vertices.size(), 48u);
    EXPECT_FLOAT_EQ(mesh.max_y, 7 * ELEVATION_SCALE);
    EXPECT_EQ(scene.sheets->ground.size(), support::KIT_GROUND_LAYERS);
    const TerrainVertex& water = mesh.vertices[(1 * 4 + 2) * 4];
    // Within a vertex, layers[0] is ground, layers[1] water and layers[2] track. NO_LAYER marks an
    // absent one, because 0 is a real layer, as the water here shows.
    EXPECT_EQ(water.layers[0], NO_LAYER);
    EXPECT_EQ(water.layers[1], 0u);
    EXPECT_EQ(mesh.vertices[(2 * 4 + 1) * 4].layers[2], 1u);
    EXPECT_EQ(scene.scenery.placements.size(), 1u);  // the tree
    EXPECT_EQ(scene.scenery.car_sources.size(), 1u);

    // A rebuild after a change shares what was loaded.
    s.map.tiles[2 * 4 + 1].bytes[7] = 0;
    const MapScene next = scene.rebuild_mesh(s);
    // Shared pointers compare by address, so a second load with equal contents would fail here.
    EXPECT_EQ(next.sheets, scene.sheets);
    EXPECT_EQ(next.archives, scene.archives);
    EXPECT_EQ(next.car_codes, scene.car_codes);
    EXPECT_EQ(next.ground_mesh().vertices[(2 * 4 + 1) * 4].layers[2], NO_LAYER);
    EXPECT_EQ(next.scenery.placements.size(), 1u);
    // Without scenery the scene has none.
    EXPECT_TRUE(MapScene::build(kit_archives(), s.map, &s, false, codes).scenery.sources.empty());
}

TEST(TerrainGridOf, SameVariantsOnEveryBuild) {
    // Both map versions are covered, as each has to give repeatable cells.
    for (std::uint32_t version : {formats::MAP_VERSION_2348, formats::MAP_VERSION_233C}) {
        SceneBuilder b(6, 6, version);
        // Fills the 6 by 6 map row by row with slots 0 to 4 in turn, so each slot lands on at
        // least seven tiles at different positions. A variant choice that depended on state kept
        // between calls could then differ in the second grid.
        for (std::uint32_t i = 0; i < 36; ++i)
            b.ground(i % 6, i / 6, static_cast<std::uint16_t>((i % 5) << 6));
        const formats::Map map = b.map();
        const formats::TerrainGrid first = terrain_grid_of(map);
        EXPECT_EQ(first.cells.size(), 36u);
        const formats::TerrainGrid again = terrain_grid_of(map);
        EXPECT_EQ(again.cells, first.cells) << version;
    }
}

}  // namespace
}  // namespace kelbo::render
