// What a construction changes reaches the renderer's scene: a bulldozed
// tile's trees are gone from the scene drawn after the command, and the
// trees beside it stay.
#include <gtest/gtest.h>

#include <cmath>

#include "game/buildtools/company_queries.hpp"
#include "game/state/build_ui/apply_tool.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/build_ui/hover_preview.hpp"
#include "game/state/build_ui/map_fingerprint.hpp"
#include "render/scene/ground_map.hpp"
#include "sim/map/tile_objects.hpp"
#include "support/busy_world.hpp"
#include "support/terrain_map.hpp"

#include "dispatch/input_fixture.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint8_t GRASS = 5;        // the terrain type of grassland
constexpr std::uint8_t OAK_WOOD = 1;     // the tile cover kind of oak trees
constexpr std::uint8_t THICK_WOOD = 22;  // the tree count of a dense wood
constexpr BuildTile WOODED{6, 6};
constexpr BuildTile WOODED_BESIDE{7, 6};

// Trees of the kind and count on grassland.
void plant(formats::Map& map, BuildTile t, std::uint8_t kind, std::uint8_t count) {
    formats::Tile& tile = *sim::map_tile(map, t.first, t.second);
    tile.set_terrain(support::base_word(GRASS));
    tile.bytes[2] = static_cast<std::uint8_t>((tile.bytes[2] & 0xF0) | kind);
    tile.bytes[3] = static_cast<std::uint8_t>((tile.bytes[3] & 0xE0) | count);
}

// The trees the scene stands on the tile.
std::size_t trees_on(const render::MapScene& scene, BuildTile t) {
    std::size_t n = 0;
    for (const render::SpritePlacement& p : scene.scenery.placements)
        if (render::casts_shadow(scene.scenery, p) &&
            static_cast<std::int32_t>(std::floor(p.x)) == t.first &&
            static_cast<std::int32_t>(std::floor(p.y)) == t.second)
            ++n;
    return n;
}

// A running game whose player chairs a company, on a flat map with two
// wooded tiles side by side; the renderer holds the scene of that map.
App wooded_game(const Fixture& f) {
    App app = running(f);
    EXPECT_TRUE(app.load_data_tables());
    sim::World w = support::busy_world(
        {.side = 16, .companies = 2, .towns = 0, .industries = 0, .stations = 0, .trains = 0});
    plant(w.sim->map, WOODED, OAK_WOOD, THICK_WOOD);
    plant(w.sim->map, WOODED_BESIDE, OAK_WOOD, THICK_WOOD);
    GameSession& g = *app.game();
    g.world = std::move(w);
    g.objects_fingerprint = object_pool_fingerprint(*g.world.sim);
    app.scene_dirty = true;
    EXPECT_TRUE(app.take_map_scene());
    return app;
}

TEST(SceneRefresh, ABulldozedTilesTreesLeaveTheScene) {
    Fixture f;
    App app = wooded_game(f);
    ASSERT_TRUE(app.render_scene);
    ASSERT_GT(trees_on(*app.render_scene, WOODED), 0u);
    const std::size_t beside = trees_on(*app.render_scene, WOODED_BESIDE);
    ASSERT_GT(beside, 0u);
    EXPECT_FALSE(app.take_map_scene());  // nothing changed yet

    GameSession& g = *app.game();
    toggle_build_tool(app, TOOL_BULLDOZE);
    g.build.bulldozer_size = 0;
    g.build.hover = WOODED;
    update_build_hover(app);
    ASSERT_TRUE(g.build.preview);
    ASSERT_FALSE(g.build.preview->refusal) << *g.build.preview->refusal;
    apply_build_tool(app);
    ASSERT_EQ(g.build.message_kind, BUILD_SUCCESS) << g.build.message.value_or("");
    EXPECT_EQ(g.build.message, "Bulldozed for $22,000.");

    // The next frame takes a new scene, without the cleared tile's trees.
    const auto scene = app.take_map_scene();
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene, app.render_scene);
    EXPECT_EQ(trees_on(*scene, WOODED), 0u);
    EXPECT_EQ(trees_on(*scene, WOODED_BESIDE), beside);
    // Once taken, the scene is not built again until the map changes.
    EXPECT_FALSE(app.take_map_scene());
}

TEST(SceneRefresh, TheFingerprintFollowsTheTilesCoverAndTrees) {
    sim::World w = support::busy_world(
        {.side = 16, .companies = 1, .towns = 0, .industries = 0, .stations = 0, .trains = 0});
    formats::Map& m = w.sim->map;
    const std::uint64_t bare = object_pool_fingerprint(*w.sim);
    plant(m, WOODED, OAK_WOOD, THICK_WOOD);
    const std::uint64_t wooded = object_pool_fingerprint(*w.sim);
    EXPECT_NE(wooded, bare);
    // Fewer trees, another kind of cover, a road: each is drawn differently.
    plant(m, WOODED, OAK_WOOD, 4);
    EXPECT_NE(object_pool_fingerprint(*w.sim), wooded);
    plant(m, WOODED, 2, THICK_WOOD);
    EXPECT_NE(object_pool_fingerprint(*w.sim), wooded);
    plant(m, WOODED, OAK_WOOD, THICK_WOOD);
    EXPECT_EQ(object_pool_fingerprint(*w.sim), wooded);
    sim::map_tile(m, WOODED.first, WOODED.second)->bytes[3] |= 0x20;
    EXPECT_NE(object_pool_fingerprint(*w.sim), wooded);
}

}  // namespace
}  // namespace kelbo::game
