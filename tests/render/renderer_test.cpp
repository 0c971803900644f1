#include "render/renderer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "formats/terrain/terrain.hpp"
#include "gpu/offscreen.hpp"
#include "gpu/test_context.hpp"
#include "support/classic_art_kit.hpp"
#include "support/png_image.hpp"
#include "support/scene_builder.hpp"
#include "support/terrain_map.hpp"

namespace kelbo::render {
namespace {

using gpu::GlTest;
using MapRendererTest = GlTest;
using test::RgbaImage;

RgbaImage draw_map(MapRenderer& r, const Camera& camera, std::uint32_t w, std::uint32_t h) {
    r.resize(w, h);
    auto pixels = gpu::render_offscreen(
        *gpu::test_context(), [&](const gpu::Target& t) { r.draw(t, camera); }, w, h);
    EXPECT_TRUE(pixels.has_value()) << (pixels ? "" : gpu::error_text(pixels.error()));
    return RgbaImage{w, h, pixels ? std::move(*pixels) : std::vector<std::uint8_t>(w * h * 4u)};
}

std::array<int, 3> pixel(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (std::size_t{y} * image.width + x) * 4;
    return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]};
}

void expect_near(std::array<int, 3> got, std::array<int, 3> want, const std::string& what) {
    for (std::size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], want[c], 1) << what << " channel " << c;
}

MapRenderer make_renderer(SharedScene scene, std::uint32_t w = 64, std::uint32_t h = 64,
                          bool clip_control = true) {
    auto r =
        MapRenderer::create(gpu::TextureFormat::Rgba8Srgb, w, h, std::move(scene), clip_control);
    if (!r) throw std::runtime_error(gpu::error_text(r.error()));
    return std::move(*r);
}

// A flat map of `w` x `h` tiles, every tile with the given look.
SharedScene flat_scene(std::uint64_t w, std::uint64_t h, TileLook look, TerrainSheets sheets) {
    auto scene = std::make_shared<MapScene>();
    scene->width = w;
    scene->height = h;
    scene->looks.assign(w * h, look);
    scene->heights.assign((w + 1) * (h + 1), 0);
    scene->sheets = std::make_shared<const TerrainSheets>(std::move(sheets));
    return scene;
}

TextureLayer solid_layer(std::array<std::uint8_t, 4> rgba, bool all_levels = true) {
    Bytes level0(TERRAIN_LAYER_SIZE * TERRAIN_LAYER_SIZE * 4);
    for (std::size_t i = 0; i < level0.size(); i += 4)
        std::copy(rgba.begin(), rgba.end(), level0.begin() + static_cast<std::ptrdiff_t>(i));
    TextureLayer layer{mip_chain(level0)};
    if (!all_levels)
        for (std::size_t m = 1; m < MIP_LEVELS; ++m)
            layer.levels[m].assign(4, 0);
    return layer;
}

Camera centred(float x, float y, float scale) {
    Camera c;
    c.x = x;
    c.y = y;
    c.zoom = ZOOM_UNIT * scale;
    return c;
}

TEST_F(MapRendererTest, ProbePixels) {
    TileLook ground;
    ground.ground_present = 1;
    TileLook bare;  // neither ground nor water
    TileLook water;
    water.water_present = 1;
    TerrainSheets sheets;
    sheets.ground = {solid_layer({200, 100, 50, 255})};
    sheets.ocean = {solid_layer({20, 60, 140, 255})};
    TerrainSheets blank = sheets;
    blank.ground = {blank_layer()};
    TerrainSheets near_only = sheets;
    near_only.ground = {solid_layer({200, 100, 50, 255}, false)};
    TerrainSheets none;
    TileLook track = ground;
    track.track_present = 1;
    sheets.track = {solid_layer({10, 200, 10, 255})};
    TileLook road = ground;
    road.overlays[0] = OVERLAY_ROAD + 50;  // beyond the list: its last layer
    sheets.river_and_road = {blank_layer(), solid_layer({250, 250, 0, 255})};

    // (0.05, 0.1, 0.2) encoded: 13, 26, 51 (12.75, 25.5, 51 before rounding).
    const std::array<int, 3> background{13, 26, 51};
    struct Case {
        std::string what;
        TileLook look;
        TerrainSheets sheets;
        float scale;
        std::array<int, 3> want;
    };
    const std::vector<Case> cases{
        {"a flat tile keeps its colour", ground, sheets, 1.0f, {200, 100, 50}},
        {"water", water, sheets, 1.0f, {20, 60, 140}},
        {"no ground or water", bare, sheets, 1.0f, background},
        {"a blank layer is transparent", ground, blank, 1.0f, background},
        {"a sheet without layers", ground, none, 1.0f, background},
        {"level 0 only, close", ground, near_only, 1.0f, {200, 100, 50}},
        {"track above the ground", track, sheets, 1.0f, {10, 200, 10}},
        {"a road beyond its list", road, sheets, 1.0f, {250, 250, 0}},
        {"level 0 only, far", ground, near_only, 0.03f, background},
    };
    for (const Case& c : cases) {
        for (const bool clip_control : {true, false}) {
            MapRenderer r = make_renderer(flat_scene(9, 9, c.look, c.sheets), 64, 64, clip_control);
            const RgbaImage image = draw_map(r, centred(4.5f, 4.5f, c.scale), 64, 64);
            expect_near(pixel(image, 32, 32), c.want, c.what);
            EXPECT_FALSE(r.last_frame().sprites);
        }
    }
}

TEST_F(MapRendererTest, ResizeKeepsOrReplacesTheDepthTexture) {
    MapRenderer r = make_renderer(flat_scene(2, 2, {}, {}), 64, 48);
    const GLuint first = r.depth_texture();
    r.resize(0, 10);
    r.resize(10, 0);
    r.resize(64, 48);
    EXPECT_EQ(r.depth_texture(), first);
    EXPECT_EQ(r.width(), 64u);
    r.resize(32, 20);
    EXPECT_NE(r.depth_texture(), first);
    EXPECT_EQ(r.width(), 32u);
    EXPECT_EQ(r.height(), 20u);
    // The next frame draws at the new size.
    const RgbaImage image = draw_map(r, centred(1, 1, 0.5f), 32, 20);
    expect_near(pixel(image, 31, 19), {13, 26, 51}, "corner of the new size");
}

TEST_F(MapRendererTest, LiveSnapshotsAndBlend) {
    MapRenderer r = make_renderer(flat_scene(2, 2, {}, {}));
    EXPECT_EQ(r.blend(), 1.0f);
    EXPECT_EQ(r.live_capacity(), LIVE_INITIAL_CAPACITY);
    LiveObjects a;
    a.cars.push_back({1, 0.5f, 0.5f, 0, 0});
    LiveObjects b;
    b.cars.push_back({1, 1.5f, 0.5f, 0, 0});
    r.set_live_objects(a);
    EXPECT_EQ(r.previous(), a);
    EXPECT_EQ(r.current(), a);
    r.push_live_objects(b);
    EXPECT_EQ(r.previous(), a);
    EXPECT_EQ(r.current(), b);
    EXPECT_EQ(r.blend(), 0.0f);
    for (const auto& [given, want] : std::vector<std::pair<float, float>>{
             {-0.5f, 0.0f}, {1.7f, 1.0f}, {0.25f, 0.25f}, {NAN, 0.0f}}) {
        r.set_blend(given);
        EXPECT_EQ(r.blend(), want) << given;
    }
}

TEST_F(MapRendererTest, LargeMapDrawsOnlyTheChunksInView) {
    TileLook ground;
    ground.ground_present = 1;
    TerrainSheets sheets;
    sheets.ground = {solid_layer({90, 160, 60, 255})};
    MapRenderer r = make_renderer(flat_scene(2048, 2048, ground, sheets), 128, 128);
    // Over the corner of four chunks: those four are built and drawn.
    draw_map(r, centred(1024, 1024, 1.0f), 128, 128);
    EXPECT_EQ(r.last_frame().chunks_drawn, 4u);
    EXPECT_EQ(r.last_frame().chunks_built, 4u);
    EXPECT_EQ(r.last_frame().chunks_resident, 4u);
    // Inside one chunk, far away: one more.
    const RgbaImage image = draw_map(r, centred(1900.5f, 100.5f, 1.0f), 128, 128);
    EXPECT_EQ(r.last_frame().chunks_drawn, 1u);
    EXPECT_EQ(r.last_frame().chunks_built, 1u);
    EXPECT_EQ(r.last_frame().chunks_resident, 5u);
    expect_near(pixel(image, 64, 64), {90, 160, 60}, "ground far out");
    // Back to the first place: nothing to build.
    draw_map(r, centred(1024, 1024, 1.0f), 128, 128);
    EXPECT_EQ(r.last_frame().chunks_built, 0u);
}

TEST_F(MapRendererTest, ChunksOverTheBudgetAreDrawnAndNotKept) {
    TileLook ground;
    ground.ground_present = 1;
    TerrainSheets sheets;
    sheets.ground = {solid_layer({90, 160, 60, 255}), solid_layer({200, 40, 30, 255})};
    auto striped = std::const_pointer_cast<MapScene>(flat_scene(256, 256, ground, sheets));
    for (std::size_t i = 0; i < striped->looks.size(); ++i)
        striped->looks[i].ground_layer =
            static_cast<std::uint16_t>((i % 256 / 3 + i / 256 / 5) % 2);
    const SharedScene scene = striped;
    const Camera fit = Camera::fit_map(256, 256, 160, 120);
    MapRenderer all = make_renderer(scene, 160, 120);
    const RgbaImage want = draw_map(all, fit, 160, 120);
    EXPECT_EQ(all.last_frame().chunks_resident, 16u);
    MapRenderer few = make_renderer(scene, 160, 120);
    few.set_chunk_budget(4);
    EXPECT_EQ(draw_map(few, fit, 160, 120).pixels, want.pixels);
    EXPECT_EQ(few.last_frame().chunks_drawn, 16u);
    EXPECT_EQ(few.last_frame().chunks_streamed, 12u);
    EXPECT_EQ(few.last_frame().chunks_resident, 4u);
    // Closer in, the chunks in view replace the ones not drawn.
    draw_map(few, centred(32, 32, 1.0f), 160, 120);
    EXPECT_EQ(few.last_frame().chunks_drawn, 1u);
    EXPECT_EQ(few.last_frame().chunks_streamed, 0u);
    EXPECT_EQ(few.last_frame().chunks_resident, 4u);
}

TEST_F(MapRendererTest, KeptGroundGivesTheSamePixels) {
    TileLook ground;
    ground.ground_present = 1;
    TerrainSheets sheets;
    sheets.ground = {solid_layer({90, 160, 60, 255})};
    MapRenderer r = make_renderer(flat_scene(8, 8, ground, sheets), 96, 64);
    const Camera cam = centred(4, 4, 0.3f);
    const RgbaImage first = draw_map(r, cam, 96, 64);
    EXPECT_TRUE(r.last_frame().ground_redrawn);
    const RgbaImage again = draw_map(r, cam, 96, 64);
    EXPECT_FALSE(r.last_frame().ground_redrawn);
    EXPECT_EQ(again.pixels, first.pixels);
    // Ground without water, rivers or shores does not animate: a step of
    // the counters draws nothing again.
    r.anim = 1;
    r.water_frame = 1;
    const RgbaImage stepped = draw_map(r, cam, 96, 64);
    EXPECT_FALSE(r.last_frame().ground_redrawn);
    EXPECT_TRUE(r.last_frame().animation_step);
    EXPECT_TRUE(r.last_frame().animated_boxes.empty());
    EXPECT_EQ(stepped.pixels, first.pixels);
}

// The 4 x 4 golden map: ground, water with a shore, a river, a road, both
// track styles, a slope, trees with shadows, a building, a station, two
// cars and smoke.
struct GoldenScene {
    SharedScene scene;
    LiveObjects live;
};

GoldenScene golden_scene() {
    support::SceneBuilder b(4, 4);
    b.height(4, 0, 40).height(4, 1, 30).height(3, 0, 20);  // a slope in the east
    b.ground(3, 3, support::base_word(formats::TERRAIN_WATER));
    b.ground(2, 3, support::base_word(formats::TERRAIN_WATER));
    b.track(0, 1, 5, 17).track(1, 1, 6, 17, true);
    b.trees(0, 0, 2, 3).trees(1, 0, 1, 2);
    b.building(1, 54, 2, 1);    // cemnt
    b.building(2, 0, 1, 2, 3);  // station stT10
    const sim::Sim sim = b.sim();
    std::array<Bytes, ARCHIVE_COUNT> files;
    files[3] = support::classic_art_kit().archive();
    auto archives = std::make_shared<const ArchiveSet>(*ArchiveSet::from_files(std::move(files)));
    const auto codes = std::make_shared<const std::vector<std::string>>(
        std::vector<std::string>{"BOXCR", "COALC"});
    MapScene scene = MapScene::build(archives, sim.map, &sim, true, codes);
    scene.looks[3 * 4 + 0].overlays[0] = OVERLAY_RIVER + 2;                // river
    scene.looks[3 * 4 + 1].overlays[0] = OVERLAY_ROAD + 1 + OVERLAY_TURN;  // road
    scene.looks[2 * 4 + 3].overlays[0] = OVERLAY_SHORE + 0;                // shore
    GoldenScene g;
    g.scene = std::make_shared<const MapScene>(std::move(scene));
    g.live.cars = {{1, 0.5f, 1.5f, 0, 2}, {2, 1.6f, 1.5f, 1, 4}};
    g.live.anims = {{3, 2.5f, 1.4f, 12, 0, 3}};
    return g;
}

TEST_F(MapRendererTest, GoldenMaps) {
    const GoldenScene g = golden_scene();
    MapRenderer r = make_renderer(g.scene);
    r.set_live_objects(g.live);
    r.anim = 3;
    r.water_frame = 1;
    struct View {
        std::string name;
        float scale;
        std::uint32_t w, h;
    };
    const std::vector<View> views{
        {"scale1", 1.0f, 480, 320}, {"scale4", 4.0f, 320, 240}, {"terrain_only", 0.09f, 64, 48}};
    for (std::uint8_t rotation = 0; rotation < 4; ++rotation) {
        for (const View& v : views) {
            Camera cam = centred(2, 2, v.scale);
            cam.rotation = rotation;
            const RgbaImage image = draw_map(r, cam, v.w, v.h);
            EXPECT_EQ(r.last_frame().sprites, v.scale >= SPRITE_MIN_SCALE) << v.name;
            const std::string name = "map_" + v.name + "_r" + std::to_string(rotation);
            const std::string failure = test::compare_golden(name, image);
            EXPECT_TRUE(failure.empty()) << failure;
        }
        EXPECT_TRUE(r.rotation_cached(rotation));
    }
    // Zoomed out below the sprite scale, no rotation cache is built.
    MapRenderer far = make_renderer(g.scene);
    far.set_live_objects(g.live);
    draw_map(far, centred(2, 2, 0.09f), 64, 48);
    EXPECT_FALSE(far.rotation_cached(0));
    EXPECT_EQ(far.last_frame().sprite_draws.size(), 0u);
}

// One tree on the golden scene's archives.
SharedScene sparse_scene(const GoldenScene& g) {
    support::SceneBuilder b(4, 4);
    b.trees(2, 2, 1, 5);
    const sim::Sim sim = b.sim();
    return std::make_shared<const MapScene>(
        MapScene::build(g.scene->archives, sim.map, &sim, true, g.scene->car_codes));
}

// What a new renderer of the scene draws at 480 x 320 with the live objects.
std::vector<std::uint8_t> fresh_pixels(const SharedScene& scene, const LiveObjects& live,
                                       const Camera& cam) {
    MapRenderer fresh = make_renderer(scene);
    fresh.set_live_objects(live);
    return draw_map(fresh, cam, 480, 320).pixels;
}

// Each rotation's sprites are built when the view first turns to it, and a
// new scene builds them again into the storage of the old: a renderer that
// turned round, away and back, and took other scenes between, draws what a
// new renderer draws at that rotation.
TEST_F(MapRendererTest, RotatedViewsMatchAFreshRenderer) {
    const GoldenScene g = golden_scene();
    const SharedScene sparse = sparse_scene(g);
    struct Step {
        SharedScene scene;
        std::uint8_t rotation;
    };
    const std::vector<Step> steps{{g.scene, 0}, {g.scene, 1}, {g.scene, 2}, {g.scene, 3},
                                  {g.scene, 0}, {g.scene, 2}, {sparse, 2},  {sparse, 1},
                                  {g.scene, 1}, {g.scene, 3}, {g.scene, 1}};
    MapRenderer turning = make_renderer(g.scene);
    turning.set_live_objects(g.live);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        if (turning.scene() != step.scene) turning.upload_terrain(step.scene);
        Camera cam = centred(2, 2, 1.0f);
        cam.rotation = step.rotation;
        const RgbaImage turned = draw_map(turning, cam, 480, 320);
        EXPECT_TRUE(turning.last_frame().sprites);
        MapRenderer fresh = make_renderer(step.scene);
        fresh.set_live_objects(g.live);
        const RgbaImage drawn = draw_map(fresh, cam, 480, 320);
        EXPECT_EQ(turned.pixels, drawn.pixels) << "step " << i;
        EXPECT_EQ(turning.last_frame().statics_drawn, fresh.last_frame().statics_drawn) << i;
        EXPECT_EQ(turning.last_frame().shadows_drawn, fresh.last_frame().shadows_drawn) << i;
    }
}

// A scene built again after a change elsewhere in the game keeps the
// sprites of every rotation built so far and the uploaded ground; a new look
// of one tile builds again only the ground chunk that holds it; fewer trees
// build the sprites again. Each time the picture is what a new renderer
// draws.
TEST_F(MapRendererTest, ARebuiltSceneKeepsWhatDidNotChange) {
    const GoldenScene g = golden_scene();
    MapRenderer r = make_renderer(g.scene);
    r.set_live_objects(g.live);
    Camera cam = centred(2, 2, 1.0f);
    draw_map(r, cam, 480, 320);
    cam.rotation = 1;
    draw_map(r, cam, 480, 320);
    ASSERT_TRUE(r.rotation_cached(0));
    ASSERT_TRUE(r.rotation_cached(1));

    const SharedScene same = std::make_shared<const MapScene>(*g.scene);
    r.upload_terrain(same);
    EXPECT_TRUE(r.rotation_cached(0));
    EXPECT_TRUE(r.rotation_cached(1));
    EXPECT_EQ(draw_map(r, cam, 480, 320).pixels, fresh_pixels(same, g.live, cam));
    EXPECT_FALSE(r.last_frame().sprites_built);
    EXPECT_FALSE(r.last_frame().ground_redrawn);
    EXPECT_EQ(r.last_frame().chunks_built, 0u);

    auto road = std::make_shared<MapScene>(*g.scene);
    road->looks[2 * 4 + 0].overlays[0] = OVERLAY_ROAD + 2;
    const SharedScene roaded = road;
    r.upload_terrain(roaded);
    EXPECT_TRUE(r.rotation_cached(1));
    EXPECT_EQ(draw_map(r, cam, 480, 320).pixels, fresh_pixels(roaded, g.live, cam));
    EXPECT_FALSE(r.last_frame().sprites_built);
    EXPECT_TRUE(r.last_frame().ground_redrawn);
    EXPECT_EQ(r.last_frame().chunks_built, 1u);

    auto felled = std::make_shared<MapScene>(*roaded);
    felled->scenery.placements.pop_back();
    const SharedScene fewer = felled;
    r.upload_terrain(fewer);
    EXPECT_FALSE(r.rotation_cached(0));
    EXPECT_EQ(draw_map(r, cam, 480, 320).pixels, fresh_pixels(fewer, g.live, cam));
    EXPECT_TRUE(r.last_frame().sprites_built);
    EXPECT_EQ(r.last_frame().chunks_built, 0u);
}

// A scene shown for a frame or two prepares its other rotations on a thread
// of its own, and the frames after take them: turning to them draws what a
// new renderer draws there. A new scene while they are prepared stops that first.
TEST_F(MapRendererTest, PreparedRotationsDrawWhatAFreshRendererDraws) {
    const GoldenScene g = golden_scene();
    const SharedScene sparse = sparse_scene(g);
    MapRenderer turning = make_renderer(g.scene);
    turning.set_live_objects(g.live);
    Camera cam = centred(2, 2, 1.0f);
    draw_map(turning, cam, 480, 320);
    EXPECT_TRUE(turning.last_frame().sprites_built);
    draw_map(turning, cam, 480, 320);
    turning.wait_for_rotations();
    EXPECT_TRUE(turning.rotations_prepared());
    // The frames that follow take them one each, the nearest turns first.
    for (const std::uint8_t rotation : {1, 3, 2}) {
        draw_map(turning, cam, 480, 320);
        EXPECT_EQ(turning.last_frame().rotation_adopted, rotation);
        EXPECT_TRUE(turning.rotation_cached(rotation));
    }
    for (const std::uint8_t rotation : {1, 3, 2}) {
        cam.rotation = rotation;
        const RgbaImage turned = draw_map(turning, cam, 480, 320);
        EXPECT_FALSE(turning.last_frame().sprites_built) << int{rotation};
        EXPECT_EQ(turned.pixels, fresh_pixels(g.scene, g.live, cam)) << int{rotation};
    }
    // Preparing the sparse scene's other rotations when the first comes back.
    turning.upload_terrain(sparse);
    draw_map(turning, cam, 480, 320);
    draw_map(turning, cam, 480, 320);
    turning.upload_terrain(g.scene);
    cam.rotation = 0;
    const RgbaImage back = draw_map(turning, cam, 480, 320);
    EXPECT_TRUE(turning.last_frame().sprites_built);
    EXPECT_EQ(back.pixels, fresh_pixels(g.scene, g.live, cam));
}

// A prepared rotation's atlas goes to the GL a band a frame, so that taking
// it adds little to any one frame: the rotation counts as built once all of
// it is there, and turning to it while it is on its way sends the rest at
// once. Either way the view draws what a new renderer draws.
TEST_F(MapRendererTest, PreparedAtlasGoesUpInBands) {
    const GoldenScene g = golden_scene();
    for (const bool turn_early : {false, true}) {
        SCOPED_TRACE(turn_early ? "turned to mid-way" : "sent whole");
        MapRenderer r = make_renderer(g.scene);
        r.set_live_objects(g.live);
        r.set_atlas_upload_budget(4096 * 4 * 8);  // eight rows of the first level
        Camera cam = centred(2, 2, 1.0f);
        draw_map(r, cam, 480, 320);
        draw_map(r, cam, 480, 320);
        r.wait_for_rotations();
        draw_map(r, cam, 480, 320);
        ASSERT_EQ(r.last_frame().atlas_uploading, std::uint8_t{1});
        EXPECT_FALSE(r.last_frame().rotation_adopted);
        EXPECT_FALSE(r.rotation_cached(1));
        if (turn_early) {
            cam.rotation = 1;
            EXPECT_EQ(draw_map(r, cam, 480, 320).pixels, fresh_pixels(g.scene, g.live, cam));
            EXPECT_TRUE(r.last_frame().sprites_prepared);
            EXPECT_FALSE(r.last_frame().sprites_built);
            EXPECT_TRUE(r.rotation_cached(1));
            continue;
        }
        int frames = 1;
        while (!r.rotation_cached(1) && frames < 1000) {
            draw_map(r, cam, 480, 320);
            ++frames;
        }
        EXPECT_GT(frames, 2);
        EXPECT_EQ(r.last_frame().rotation_adopted, std::uint8_t{1});
        cam.rotation = 1;
        EXPECT_EQ(draw_map(r, cam, 480, 320).pixels, fresh_pixels(g.scene, g.live, cam));
        EXPECT_FALSE(r.last_frame().sprites_built);
    }
}

TEST_F(MapRendererTest, KeptGroundAndSpritesGiveTheSamePixels) {
    const GoldenScene g = golden_scene();
    Camera cam = centred(2, 2, 1.0f);
    cam.rotation = 1;
    MapRenderer kept = make_renderer(g.scene);
    kept.set_live_objects(g.live);
    const RgbaImage first = draw_map(kept, cam, 480, 320);
    EXPECT_TRUE(kept.last_frame().ground_redrawn);
    EXPECT_TRUE(kept.last_frame().sprites_chosen);
    // The cars move on: the ground and the chosen static sprites are kept.
    LiveObjects moved = g.live;
    moved.cars[0].x += 0.25f;
    kept.set_live_objects(moved);
    const RgbaImage again = draw_map(kept, cam, 480, 320);
    EXPECT_FALSE(kept.last_frame().ground_redrawn);
    EXPECT_FALSE(kept.last_frame().sprites_chosen);
    EXPECT_FALSE(kept.last_frame().statics_redrawn);
    EXPECT_GT(kept.last_frame().statics_drawn, 0u);
    // Only round the moving sprites is anything drawn again.
    const auto box = kept.last_frame().moving_box;
    ASSERT_TRUE(box.has_value());
    EXPECT_LT(std::uint64_t{box->width} * box->height, 480u * 320u / 2);
    // A renderer that draws every frame whole gives the same pixels.
    MapRenderer fresh = make_renderer(g.scene);
    fresh.keep_unchanged_layers(false);
    fresh.set_live_objects(moved);
    const RgbaImage drawn = draw_map(fresh, cam, 480, 320);
    EXPECT_TRUE(fresh.last_frame().ground_redrawn);
    EXPECT_EQ(again.pixels, drawn.pixels);
    EXPECT_NE(again.pixels, first.pixels);
}

// Cars and smoke among the trees and buildings, moving on over kept layers:
// only the cells they can touch are drawn again, from the ground up, with
// only the static sprites that meet those cells, and the frame is that of a
// renderer that draws everything.
TEST_F(MapRendererTest, MovingSpritesAreRedrawnOnlyInTheirCells) {
    const GoldenScene g = golden_scene();
    LiveObjects live;
    // In the south half, away from most of the trees and buildings.
    for (std::uint32_t k = 0; k < 8; ++k) {
        const float x = 0.3f + static_cast<float>(k % 4) * 0.95f;
        const float y = 2.5f + static_cast<float>(k / 4);
        live.cars.push_back(
            {k + 1, x, y, static_cast<std::uint8_t>(k % 2), static_cast<std::uint8_t>(k % 8)});
        if (k % 3 == 0) live.anims.push_back({k + 1, x, y, 8, 0, static_cast<std::uint8_t>(k)});
    }
    for (std::uint8_t rotation = 0; rotation < 4; ++rotation) {
        Camera cam = centred(2, 2, 1.0f);
        cam.rotation = rotation;
        MapRenderer kept = make_renderer(g.scene);
        kept.set_live_objects(live);
        draw_map(kept, cam, 480, 320);
        LiveObjects moved = live;
        for (LiveCar& car : moved.cars)
            car.x += 0.07f;
        for (LiveAnim& a : moved.anims)
            a.y -= 0.05f;
        kept.set_live_objects(moved);
        const RgbaImage again = draw_map(kept, cam, 480, 320);
        const MapFrameStats& stats = kept.last_frame();
        EXPECT_FALSE(stats.statics_redrawn);
        ASSERT_TRUE(stats.moving_box.has_value());
        std::uint64_t cells = 0;
        for (const PixelBox& c : stats.moving_cells)
            cells += std::uint64_t{c.width} * c.height;
        EXPECT_GT(cells, 0u);
        EXPECT_LT(cells, std::uint64_t{stats.moving_box->width} * stats.moving_box->height);
        const auto live_count = moved.cars.size() + moved.anims.size();
        EXPECT_GT(stats.box_sprites, live_count);
        EXPECT_LT(stats.box_sprites, stats.statics_drawn + live_count);

        MapRenderer fresh = make_renderer(g.scene);
        fresh.keep_unchanged_layers(false);
        fresh.set_live_objects(moved);
        const RgbaImage drawn = draw_map(fresh, cam, 480, 320);
        EXPECT_EQ(again.pixels, drawn.pixels) << int{rotation};
    }
}

// A frame drawn into a framebuffer of the given colour attachment, read back
// as stored.
std::vector<std::uint8_t> draw_into(MapRenderer& r, const Camera& camera, bool renderbuffer,
                                    std::uint32_t w, std::uint32_t h) {
    GLuint colour = 0, fb = 0;
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    if (renderbuffer) {
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_SRGB8_ALPHA8, static_cast<GLsizei>(w),
                              static_cast<GLsizei>(h));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    } else {
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, static_cast<GLsizei>(w),
                     static_cast<GLsizei>(h), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    }
    r.draw(gpu::Target{fb, w, h, gpu::TextureFormat::Rgba8Srgb}, camera);
    std::vector<std::uint8_t> pixels(std::size_t{w} * h * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fb);
    EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
    if (renderbuffer)
        glDeleteRenderbuffers(1, &colour);
    else
        glDeleteTextures(1, &colour);
    return pixels;
}

// A target that takes no plain copy (a window's own framebuffer) receives
// the frame with its moving cells put together in one texture and blitted
// once: the same bytes as a target the layers are copied into.
TEST_F(MapRendererTest, MovingCellsReachATargetThatTakesOnlyABlit) {
    const GoldenScene g = golden_scene();
    LiveObjects live;
    for (std::uint32_t k = 0; k < 6; ++k)
        live.cars.push_back({k + 1, 0.4f + static_cast<float>(k % 3) * 1.1f,
                             2.4f + static_cast<float>(k / 3), static_cast<std::uint8_t>(k % 2),
                             static_cast<std::uint8_t>(k % 8)});
    LiveObjects moved = live;
    for (LiveCar& car : moved.cars)
        car.x += 0.07f;
    for (const std::uint8_t rotation : {0, 3}) {
        Camera cam = centred(2, 2, 1.0f);
        cam.rotation = rotation;
        std::array<std::vector<std::uint8_t>, 2> frames;
        for (const bool renderbuffer : {false, true}) {
            MapRenderer r = make_renderer(g.scene, 480, 320);
            r.set_live_objects(live);
            draw_into(r, cam, renderbuffer, 480, 320);
            r.set_live_objects(moved);
            frames[renderbuffer] = draw_into(r, cam, renderbuffer, 480, 320);
            EXPECT_FALSE(r.last_frame().moving_cells.empty());
        }
        EXPECT_EQ(frames[0], frames[1]) << int{rotation};
    }
}

TEST_F(MapRendererTest, ShiftedGroundGivesTheSamePixelsAsARedrawnOne) {
    // Close enough that the map fills the view to its edges.
    const GoldenScene g = golden_scene();
    Camera cam = centred(2, 2, 2.5f);
    cam.rotation = 3;
    MapRenderer kept = make_renderer(g.scene);
    kept.set_live_objects(g.live);
    kept.anim = 3;
    draw_map(kept, cam, 480, 320);
    // Pans by whole pixels, the cars moving on meanwhile: each frame moves
    // the kept layers and draws only the uncovered strips.
    LiveObjects moved = g.live;
    const std::vector<std::array<float, 2>> pans{{5, 3}, {-2, 4}, {7, -1}, {0, -6}, {-30, 0}};
    for (const auto& [px, py] : pans) {
        cam.pan_pixels(px, py);
        moved.cars[0].x += 0.05f;
        kept.set_live_objects(moved);
        const RgbaImage shifted = draw_map(kept, cam, 480, 320);
        const MapFrameStats& stats = kept.last_frame();
        ASSERT_TRUE(stats.ground_shift.has_value()) << px << " " << py;
        EXPECT_EQ(stats.ground_shift->dx, static_cast<std::int32_t>(-px));
        EXPECT_EQ(stats.ground_shift->dy, static_cast<std::int32_t>(-py));
        EXPECT_FALSE(stats.ground_redrawn);
        EXPECT_EQ(stats.strips_drawn,
                  uncovered_strips(stats.ground_shift->dx, stats.ground_shift->dy, 480, 320));
        // A renderer that draws every frame whole.
        MapRenderer fresh = make_renderer(g.scene);
        fresh.keep_unchanged_layers(false);
        fresh.set_live_objects(moved);
        fresh.anim = 3;
        const RgbaImage drawn = draw_map(fresh, cam, 480, 320);
        const std::string failure = test::compare_images(shifted, drawn);
        EXPECT_TRUE(failure.empty()) << px << " " << py << ": " << failure;
    }
    // A move of part of a pixel draws the ground again.
    cam.pan_pixels(0.5f, 0);
    draw_map(kept, cam, 480, 320);
    EXPECT_TRUE(kept.last_frame().ground_redrawn);
    EXPECT_FALSE(kept.last_frame().ground_shift.has_value());
}

TEST_F(MapRendererTest, AnimatedGroundIsDrawnAgainOnlyWhereItShows) {
    const GoldenScene g = golden_scene();
    for (const std::uint8_t rotation : {0, 1}) {
        Camera cam = centred(2, 2, 1.0f);
        cam.rotation = rotation;
        MapRenderer kept = make_renderer(g.scene);
        kept.set_live_objects(g.live);
        kept.anim = 3;
        kept.water_frame = 3;
        const RgbaImage first = draw_map(kept, cam, 480, 320);
        EXPECT_TRUE(kept.last_frame().shadows_redrawn);
        // The animation moves on, and then the cars: only the boxes of the
        // water, the river and the shore are drawn again, the shadows laid
        // there from the kept layer and the static sprites over them, and
        // each frame is that of a renderer that draws everything.
        LiveObjects moved = g.live;
        for (int step = 0; step < 3; ++step) {
            kept.anim = 4 + step;
            kept.water_frame = (4 + step) & 15;
            if (step == 2) {
                moved.cars[0].x += 0.25f;
                kept.set_live_objects(moved);
            }
            const RgbaImage animated = draw_map(kept, cam, 480, 320);
            const MapFrameStats& stats = kept.last_frame();
            EXPECT_TRUE(stats.animation_step);
            EXPECT_FALSE(stats.ground_redrawn);
            EXPECT_FALSE(stats.shadows_redrawn);
            ASSERT_FALSE(stats.animated_boxes.empty());
            EXPECT_LE(stats.animated_boxes.size(), MAX_ANIMATED_BOXES);
            std::uint64_t area = 0;
            for (const PixelBox& b : stats.animated_boxes)
                area += std::uint64_t{b.width} * b.height;
            EXPECT_LT(area, 480u * 320u * 3 / 4);
            MapRenderer fresh = make_renderer(g.scene);
            fresh.keep_unchanged_layers(false);
            fresh.set_live_objects(moved);
            fresh.anim = kept.anim;
            fresh.water_frame = kept.water_frame;
            const RgbaImage drawn = draw_map(fresh, cam, 480, 320);
            EXPECT_EQ(animated.pixels, drawn.pixels) << "rotation " << int{rotation};
            if (step == 0) {
                EXPECT_NE(animated.pixels, first.pixels);
            }
        }
        // A new view draws the shadow layer again.
        draw_map(kept, centred(2.5f, 2, 1.0f), 480, 320);
        EXPECT_TRUE(kept.last_frame().shadows_redrawn);
    }
}

// A pan by whole pixels in the same frame as a step of the animation: the
// kept layers move, the strips are drawn, and the animated ground is drawn
// again wherever it shows.
TEST_F(MapRendererTest, APanAndAnAnimationStepTogetherGiveTheSamePixels) {
    const GoldenScene g = golden_scene();
    MapRenderer kept = make_renderer(g.scene);
    kept.set_live_objects(g.live);
    // Close enough that the map fills the view to its edges.
    Camera cam = centred(2, 2, 2.5f);
    cam.rotation = 3;
    draw_map(kept, cam, 480, 320);
    cam.pan_pixels(5.0f, 3.0f);
    kept.anim = 1;
    kept.water_frame = 1;
    const RgbaImage moved = draw_map(kept, cam, 480, 320);
    EXPECT_TRUE(kept.last_frame().ground_shift.has_value());
    EXPECT_TRUE(kept.last_frame().animation_step);
    MapRenderer fresh = make_renderer(g.scene);
    fresh.keep_unchanged_layers(false);
    fresh.set_live_objects(g.live);
    fresh.anim = 1;
    fresh.water_frame = 1;
    // As for a pan alone, the strips' background may round one level apart
    // from a whole clear.
    const std::string failure = test::compare_images(moved, draw_map(fresh, cam, 480, 320));
    EXPECT_TRUE(failure.empty()) << failure;
}

}  // namespace
}  // namespace kelbo::render
