/*
 * Two ways of preparing the static sprites of a rotation must agree exactly. The reference builds
 * a whole rotation scene and sorts its instances and shadows by depth; the other loads the sprites
 * once and writes ordered lists into storage supplied by the caller. That storage is deliberately
 * carried from one rotation to the next and then to a smaller map, so anything left from an
 * earlier call would show up as a difference.
 */
#include "render/scene/static_sprites.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "render/renderer_plan.hpp"
#include "support/classic_art_kit.hpp"
#include "support/scene_builder.hpp"

namespace kelbo::render {
namespace {

ArchiveSet kit_archives(const support::ClassicArtKit& kit) {
    std::array<Bytes, ARCHIVE_COUNT> files;
    files[3] = kit.archive();
    return *ArchiveSet::from_files(std::move(files));
}

// Trees of both kinds on most tiles of a sloped map, several to a tile,
// buildings and a station among them.
MapScenery wooded_scenery(std::uint32_t side) {
    support::SceneBuilder b(side, side);
    b.heights([](std::uint32_t x, std::uint32_t y) {
        return static_cast<std::int16_t>((x * 3 + y * 5) % 17);
    });
    // One tile in five of a row is left bare, and the kind alternates between 1 and 2 like a
    // chessboard. The counts run from 0 to 23, so some of the chosen tiles stay empty too.
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x)
            if ((x + 2 * y) % 5 != 0)
                b.trees(x, y, static_cast<std::uint8_t>(1 + (x + y) % 2),
                        static_cast<std::uint8_t>((x * 7 + y) % 24));
    b.building(1, 54, 2, 1);
    // On a map of side 3, this station and the building after it lie outside and are dropped,
    // leaving one building; side 12 holds all three.
    b.building(2, 0, 3, 4, 3);
    b.building(3, 54, 5, 5);
    const sim::Sim sim = b.sim();
    return collect_scenery(sim.map, &sim, {}, {});
}

TEST(StaticSprites, SameAsTheRotationSceneSortedByDepth) {
    support::ClassicArtKit kit = support::classic_art_kit();
    kit.remove("treoak_3.imb");  // rotation 2 shows no oaks
    const ArchiveSet archives = kit_archives(kit);
    const MapScenery scenery = wooded_scenery(12);
    StaticSprites out;
    DepthItems order;
    for (std::uint8_t rotation = 0; rotation < 4; ++rotation) {
        RotationScene scene = build_rotation_scene(scenery, archives, rotation, ELEVATION_SCALE);
        // Sorting rearranges the scene's list in place and returns the matching keys, so it has to
        // happen before the comparisons below. Whole lists are compared, which means sprites of
        // equal depth must also come out in the same order.
        const std::vector<float> keys = sort_by_depth(scene.instances, rotation);
        const std::vector<float> shadow_keys = sort_by_depth(scene.shadows, rotation);
        const RotationSprites sprites = rotation_sprites(scenery, archives, rotation);
        // Into the storage of the rotation before, as a new scene's build.
        order_static_sprites(scenery, sprites, rotation, ELEVATION_SCALE, out, order);
        EXPECT_EQ(out.instances, scene.instances) << int{rotation};
        EXPECT_EQ(out.keys, keys) << int{rotation};
        EXPECT_EQ(out.shadows, scene.shadows) << int{rotation};
        EXPECT_EQ(out.shadow_keys, shadow_keys) << int{rotation};
        // Holds at rotation 2 as well, where the oaks are missing but the other trees still cast
        // shadows.
        EXPECT_GT(out.shadows.size(), 0u);
        // The extent is the furthest any sprite reaches above or below its anchor, width not
        // counted. A sprite with its top at -20 and height 22 ends at 2 and counts as 20; a shadow
        // from -8 with height 26 ends at 18.
        float extent = 0.0f;
        for (const auto* list : {&scene.instances, &scene.shadows})
            for (const SpriteInstance& i : *list)
                extent = std::fmax(
                    extent, std::fmax(std::fabs(i.rect[1]), std::fabs(i.rect[1] + i.rect[3])));
        EXPECT_EQ(out.extent_px, extent) << int{rotation};
    }
    // A smaller scenery into the same storage leaves nothing of the larger.
    const MapScenery small = wooded_scenery(3);
    order_static_sprites(small, rotation_sprites(small, archives, 0), 0, ELEVATION_SCALE, out,
                         order);
    RotationScene scene = build_rotation_scene(small, archives, 0, ELEVATION_SCALE);
    // The returned keys are not needed here. Shadows are left unsorted in this scene, which is why
    // only their number is compared below.
    sort_by_depth(scene.instances, 0);
    EXPECT_EQ(out.instances, scene.instances);
    EXPECT_EQ(out.shadows.size(), scene.shadows.size());
}

}  // namespace
}  // namespace kelbo::render
