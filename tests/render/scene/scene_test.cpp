/*
 * Map scenery is collected into sources and placements, and then turned into the sprites of one
 * view rotation. Collecting reads trees from the map, and buildings, stations and smoke only when
 * a simulation state is given; placements refer to shared sources by index. Building a rotation
 * loads the frames of those sources from the archives, packs them into an atlas and makes an
 * instance for each placement whose frame is available, with a shadow for trees. The tests use a
 * small art kit, so that files can be removed or enlarged to reach the failure paths.
 */
#include "render/scene/scene.hpp"

#include <gtest/gtest.h>

#include <set>

#include "render/scene/mesh.hpp"
#include "support/classic_art_kit.hpp"
#include "support/scene_builder.hpp"

namespace kelbo::render {
namespace {

using support::SceneBuilder;

ArchiveSet archives_of(const support::ClassicArtKit& kit) {
    std::array<Bytes, ARCHIVE_COUNT> files;
    // The kit fills slot 3 alone and the other archives stay empty, so any art the tests find
    // comes from the kit. The result is dereferenced at once, which needs from_files to succeed.
    files[3] = kit.archive();
    return *ArchiveSet::from_files(std::move(files));
}

MapScenery scenery_of(const SceneBuilder& b, bool with_sim = true,
                      std::vector<std::uint8_t> water = {}, std::vector<std::string> codes = {}) {
    const sim::Sim s = b.sim();
    // The map is handed over in both cases; with_sim = false withholds only the simulation state,
    // which leaves the trees as the sole scenery.
    return collect_scenery(s.map, with_sim ? &s : nullptr, water, codes);
}

TEST(TileHash, KnownValues) {
    // mix(0x7EE5) by hand for the origin; salts change the value.
    std::uint32_t v = 0x7EE5;
    v ^= v >> 15;
    // Unsigned 32-bit multiplication wraps, and the expected value relies on that just as the hash
    // does.
    v *= 0x2C1B3C6Du;
    v ^= v >> 12;
    v *= 0x297A2D39u;
    v ^= v >> 15;
    EXPECT_EQ(tile_hash(0, 0, 0), v);
    EXPECT_NE(tile_hash(0, 0, 1), tile_hash(0, 0, 2));
    // Swapping x and y must change the value, or tiles mirrored across the diagonal would get the
    // same trees.
    EXPECT_NE(tile_hash(1, 0, 0), tile_hash(0, 1, 0));
}

TEST(CollectScenery, TreeCounts) {
    struct Case {
        std::uint8_t kind;
        std::uint8_t count;
        bool water;
        std::size_t trees;
    };
    // Counts 1, 5, 7 and 22 give 1, 2, 3 and 8 trees, which matches a third of the count rounded
    // up. A count of 32 leaves that pattern and gives one tree. Kinds 0 and 10 give none whatever
    // the count, and water suppresses trees altogether.
    const std::vector<Case> cases{
        {1, 1, false, 1}, {1, 22, false, 8}, {1, 32, false, 1}, {1, 0, false, 0}, {1, 7, false, 3},
        {0, 5, false, 0}, {10, 5, false, 0}, {9, 5, false, 2},  {2, 22, true, 0},
    };
    for (const Case& c : cases) {
        SceneBuilder b(3, 2);
        // Tile (1, 1) on a map 3 wide has index 1 x 3 + 1 = 4, which is where the water flag is
        // set below.
        b.trees(1, 1, c.kind, c.count);
        const MapScenery s =
            scenery_of(b, false, {0, 0, 0, 0, static_cast<std::uint8_t>(c.water ? 1 : 0), 0});
        EXPECT_EQ(s.placements.size(), c.trees) << int{c.kind} << " " << int{c.count};
        for (const SpritePlacement& p : s.placements) {
            // Trees keep 0.12 of a tile away from the edges, which also means that cutting off the
            // fraction of a position gives back its tile.
            EXPECT_GE(p.x, 1.12f);
            EXPECT_LE(p.x, 1.88f);
            EXPECT_GE(p.y, 1.12f);
            EXPECT_LE(p.y, 1.88f);
        }
    }
}

TEST(CollectScenery, TreesOfOneTile) {
    SceneBuilder b(4, 4);
    b.heights(
        [](std::uint32_t x, std::uint32_t y) { return static_cast<std::int16_t>(4 * x + y); });
    b.trees(2, 1, 1, 22).trees(0, 3, 1, 1);
    const MapScenery s = scenery_of(b, false);
    ASSERT_EQ(s.sources.size(), 1u);  // one shared source
    // The 22 here is not the tree count of the first tile: the single tree at (0, 3) shares this
    // source.
    EXPECT_EQ(s.sources[0], (SpriteSource{"treoak_", 22, SpriteSourceKind::Tree}));
    ASSERT_EQ(s.placements.size(), 9u);
    std::set<std::pair<float, float>> spots;
    for (std::uint32_t j = 0; j < 8; ++j) {
        const SpritePlacement& p = s.placements[j];
        spots.insert({p.x, p.y});
        // One hash is taken per tile, and its trees step on from it by 7, so neighbours on a tile
        // can show different frames while the result stays the same on each run.
        EXPECT_EQ(p.variant, tile_hash(2, 1, 0) + 7 * j);
        // The heights are a plane, so the bilinear height is the plane's.
        EXPECT_NEAR(p.elevation, 4 * p.x + p.y, 1e-3);
    }
    EXPECT_EQ(spots.size(), 8u);
    // Rows first, then columns.
    EXPECT_EQ(static_cast<int>(s.placements[8].y), 3);
    // Tree kind 3 picks by bit 2 of the tile hash.
    SceneBuilder mixed(16, 1);
    for (std::uint32_t x = 0; x < 16; ++x)
        mixed.trees(x, 0, 3, 1);
    const MapScenery m = scenery_of(mixed, false);
    for (const SpritePlacement& p : m.placements) {
        const auto x = static_cast<std::uint32_t>(p.x);
        EXPECT_EQ(m.sources[p.source].name, (tile_hash(x, 0, 0) & 4) != 0 ? "trepine" : "treoak_");
    }
}

TEST(CollectScenery, BuildingsAndStations) {
    SceneBuilder b(8, 8);
    b.heights([](std::uint32_t x, std::uint32_t) { return static_cast<std::int16_t>(2 * x); });
    // Two record lengths matter. Record 8 is too short to be used at all and is dropped, while
    // record 4 is long enough to be a station but not to hold its style, so it falls back to the
    // "V" picture. Record 7 lies just past the edge, as x = 8 on a map of 8 tiles has no tile.
    b.building(1, 54, 3, 4)                                            // cemnt
        .building(2, 0, 5, 5, 3)                                       // station stT10
        .building(3, 0, 6, 6, 4)                                       // style 4 shows "V"
        .building(4, 0, 1, 1, 3, 82)                                   // too short for a style
        .building(5, 54, static_cast<std::int16_t>(40000 - 65536), 2)  // bit 15 set
        .building(6, 122, 2, 2)                                        // no such type
        .building(7, 54, 8, 2)                                         // off the map
        .building(8, 54, 2, 2, 0, 37)                                  // too short
        .building(9, 54, 7, 7)
        .building(10, 54, 4, 4)  // destroyed: not drawn
        .destroyed(10);
    const MapScenery s = scenery_of(b, true, {}, {});
    std::vector<std::string> names;
    for (const SpritePlacement& p : s.placements)
        names.push_back(s.sources[p.source].name);
    // Placements follow record order and not map order: record 4 stands at (1, 1), yet comes after
    // the stations at (5, 5) and (6, 6).
    EXPECT_EQ(names, (std::vector<std::string>{"cemnt", "stT10", "stV10", "stV10", "cemnt"}));
    EXPECT_EQ(s.sources[s.placements[1].source].kind, SpriteSourceKind::Station);
    // Two buildings of one type share a source, so its frames are loaded once.
    EXPECT_EQ(s.placements[0].source, s.placements[4].source);
    EXPECT_EQ(s.placements[0].variant, 0u);
    // Buildings stand at the centre of their tile, half a tile beyond its corner.
    EXPECT_FLOAT_EQ(s.placements[0].x, 3.5f);
    EXPECT_FLOAT_EQ(s.placements[0].y, 4.5f);
    EXPECT_FLOAT_EQ(s.placements[0].elevation, 7.0f);  // mean of 6, 8, 6, 8
    // Without a simulation state there are no buildings.
    EXPECT_TRUE(scenery_of(b, false).placements.empty());
}

TEST(CollectScenery, CarAndSmokeSources) {
    SceneBuilder b(2, 2);
    const MapScenery s = scenery_of(b, true, {}, {"BOXCR", "COAL", "BOXCR", "TANKR"});
    ASSERT_EQ(s.car_sources.size(), 4u);
    // Entries run parallel to the list of codes. The repeated BOXCR points to the same source, and
    // COAL keeps its place in the list as absent without using up a source, which is why TANKR
    // gets number 1.
    EXPECT_EQ(s.car_sources[0], (SourceRef{1, 0}));
    EXPECT_EQ(s.car_sources[1].present, 0u);
    EXPECT_EQ(s.car_sources[2], (SourceRef{1, 0}));
    EXPECT_EQ(s.car_sources[3], (SourceRef{1, 1}));
    EXPECT_EQ(s.smoke, (SourceRef{1, 2}));
    EXPECT_EQ(s.sources[2], (SpriteSource{"SMOKE", 22, SpriteSourceKind::Smoke}));
    // Smoke depends on the simulation state: car codes alone do not bring it in.
    EXPECT_EQ(scenery_of(b, false, {}, {"BOXCR"}).smoke.present, 0u);
}

MapScenery one_tree(std::uint32_t variant, std::string name = "treoak_") {
    MapScenery s;
    s.add_source({std::move(name), 22, SpriteSourceKind::Tree});
    // The values are source, variant, x, elevation and y, with the elevation in the middle as in
    // the drawn position.
    s.placements.push_back({0, variant, 1.5f, 10.0f, 2.5f});
    return s;
}

TEST(RotationScene, TreesWithShadows) {
    const ArchiveSet archives = archives_of(support::classic_art_kit());
    const RotationScene r = build_rotation_scene(one_tree(7), archives, 0, 0.5f);
    ASSERT_EQ(r.frames.size(), 1u);
    ASSERT_EQ(r.frames[0].size(), support::KIT_TREE_GROUPS);
    ASSERT_EQ(r.instances.size(), 1u);
    ASSERT_EQ(r.shadows.size(), 1u);
    // Variant 7 of 3 frames shows frame 1.
    EXPECT_EQ(r.instances[0].uv, r.frames[0][1]->uv);
    EXPECT_EQ(r.instances[0].rect, (std::array<float, 4>{-6, -20, 12, 22}));
    // The elevation of 10 is multiplied by the scale of 0.5 passed above, giving a height of 5; x
    // and y go through unchanged.
    EXPECT_EQ(r.instances[0].pos, (std::array<float, 3>{1.5f, 5.0f, 2.5f}));
    EXPECT_EQ(r.instances[0].shade, 1.0f);
    EXPECT_EQ(r.shadows[0].pos, r.instances[0].pos);
    EXPECT_EQ(r.shadows[0].rect, (std::array<float, 4>{-54, -8, 72, 26}));
    // The extra sprite is the shadow picture, held once for all trees.
    EXPECT_EQ(r.atlas.sprites.size(), support::KIT_TREE_GROUPS + 1);
}

TEST(RotationScene, SourcesPerRotationAndMissingFiles) {
    support::ClassicArtKit kit = support::classic_art_kit();
    // Files are numbered from 1 and rotations from 0, so this removes the tree picture of rotation
    // 2 only.
    kit.remove("treoak_3.imb");
    const ArchiveSet archives = archives_of(kit);
    MapScenery s = one_tree(0);
    s.add_source({"SMOKE", 22, SpriteSourceKind::Smoke});
    s.add_source({"cemnt", 0, SpriteSourceKind::Building});
    s.add_source({"grain", 0, SpriteSourceKind::Building});  // only the "bl" file
    s.placements.push_back({2, 0, 0, 0, 0});
    s.placements.push_back({3, 0, 0, 0, 0});
    const RotationScene r1 = build_rotation_scene(s, archives, 1, ELEVATION_SCALE);
    // Smoke has no placement here, but its frames are loaded all the same, sixteen for each group.
    EXPECT_EQ(r1.frames[1].size(), support::KIT_SMOKE_GROUPS * 16);
    EXPECT_EQ(r1.frames[2].size(), 1u);
    EXPECT_EQ(r1.frames[3].size(), 1u);
    EXPECT_EQ(r1.instances.size(), 3u);
    // At rotation 2 the tree file is missing: no frames, no atlas space,
    // neither the tree nor its shadow.
    const RotationScene r2 = build_rotation_scene(s, archives, 2, ELEVATION_SCALE);
    EXPECT_TRUE(r2.frames[0].empty());
    EXPECT_EQ(r2.instances.size(), 2u);
    EXPECT_TRUE(r2.shadows.empty());
    // Only the tree frames are gone from the atlas. The shared shadow picture keeps its place
    // although nothing uses it.
    EXPECT_EQ(r2.atlas.sprites.size(), r1.atlas.sprites.size() - support::KIT_TREE_GROUPS);
}

TEST(RotationScene, FullAtlasDropsShadowsFirst) {
    struct Case {
        std::int32_t filler_height;
        std::size_t trees;
        std::size_t shadows;
    };
    // The filler's shelf ends at 2 x h + 8; the wide tree frame needs 68 rows
    // more, the shadow a further 60.
    for (const Case c : {Case{4030, 1, 0}, Case{4090, 0, 0}}) {
        support::ClassicArtKit kit = support::classic_art_kit();
        kit.add("bn1cemnt.imb",
                support::kit_sprite_file({.width = 2044, .height = c.filler_height}));
        kit.add("treoak_1.imb",
                support::kit_sprite_file({.width = 2000, .height = 30, .palette = 22}));
        MapScenery s = one_tree(0);
        s.add_source({"cemnt", 0, SpriteSourceKind::Building});
        s.placements.push_back({1, 0, 0, 0, 0});
        const RotationScene r = build_rotation_scene(s, archives_of(kit), 0, ELEVATION_SCALE);
        EXPECT_EQ(r.shadows.size(), c.shadows) << c.filler_height;
        // The filler building is drawn in both cases, hence the 1.
        EXPECT_EQ(r.instances.size(), 1 + c.trees) << c.filler_height;
    }
}

TEST(TreeShadow, SoftEllipse) {
    const SpriteImage img = tree_shadow_image();
    ASSERT_EQ(img.pixels.size(), 72u * 26 * 4);
    const auto alpha = [&](std::uint64_t x, std::uint64_t y) {
        // Pixels are stored row by row with four bytes each, and alpha is the fourth.
        return img.pixels[(y * 72 + x) * 4 + 3];
    };
    // The centre is the darkest point checked, at 0.6 x 255 = 153, and the opposite corners fade
    // to nothing.
    EXPECT_EQ(alpha(36, 13), 153);
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(71, 25), 0);
    EXPECT_EQ(img.pixels[(13 * 72 + 36) * 4], 0);
    // The picture reaches 54 pixels to the left of the tree's foot and 72 - 54 = 18 to the right,
    // so the shadow falls to one side.
    EXPECT_EQ(img.offset_x, -54);
    EXPECT_EQ(img.offset_y, -8);
}

}  // namespace
}  // namespace kelbo::render
