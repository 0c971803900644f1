/*
 * Draws an App offscreen through render_app_offscreen and checks the pixels that come back and
 * what the frame leaves behind. The App holds the waiting work (pictures, a new map scene, moving
 * objects), and drawing a frame takes it. The RenderState is kept from one call to the next, and
 * its size follows the last frame drawn.
 */
#include "game/window/render_state.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "game/app/app.hpp"
#include "gpu/test_context.hpp"
#include "install_fixture.hpp"
#include "render/textures.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

using Rgba = std::array<int, 4>;

// Rows follow one another without padding, four bytes to a pixel: in a 64 x 48 picture (63, 47)
// starts at (47 x 64 + 63) x 4 = 12284, the last four of 12288 bytes.
Rgba pixel(const std::vector<std::uint8_t>& p, std::uint32_t width, std::uint32_t x,
           std::uint32_t y) {
    const std::size_t at = (std::size_t{y} * width + x) * 4;
    return {p[at], p[at + 1], p[at + 2], p[at + 3]};
}

class Frame : public gpu::GlTest {
  protected:
    support::TempDir dir{"frame"};

    App app() {
        kelbo::test::write_install(dir.path() / "kb3");
        LaunchSettings l;
        l.game_dir = dir.path() / "kb3";
        l.window_width = 64;
        l.window_height = 48;
        return App::create(std::move(l),
                           [](std::string_view) { return std::optional<std::string>(); });
    }
    RenderState state(std::uint32_t w, std::uint32_t h) {
        // The empty deleter keeps the shared_ptr from destroying the test context, which this
        // state only borrows.
        auto s = RenderState::create(
            std::shared_ptr<gpu::Context>(gpu::test_context(), [](gpu::Context*) {}),
            gpu::TextureFormat::Rgba8Srgb, w, h, ui::Skin::fallback());
        EXPECT_TRUE(s.has_value());
        return std::move(*s);
    }
};

TEST_F(Frame, TheMainMenuClearsToTheFrontEndColour) {
    App a = app();
    // Only the clear colour: the front end's own widgets cover a window this small.
    a.ui = ui::UiTree(100);
    RenderState s = state(64, 48);
    auto pixels = render_app_offscreen(s, a, 64, 48);
    ASSERT_TRUE(pixels.has_value()) << gpu::error_text(pixels.error());
    ASSERT_EQ(pixels->size(), 64u * 48 * 4);
    // (0.008, 0.01, 0.008) in linear light, sRGB-encoded.
    for (const auto& [x, y] : {std::pair{0u, 0u}, std::pair{63u, 47u}}) {
        const Rgba p = pixel(*pixels, 64, x, y);
        // For 0.008 the sRGB curve gives 1.055 x 0.008^(1/2.4) - 0.055 = 0.086, times 255 about
        // 22; 0.01 gives 25 the same way.
        EXPECT_NEAR(p[0], 22, 1);
        EXPECT_NEAR(p[1], 25, 1);
        EXPECT_NEAR(p[2], 22, 1);
        EXPECT_EQ(p[3], 255);
    }
}

TEST_F(Frame, SizesFollowEachCallAndTooLargeIsRefusedBeforeAnyChange) {
    App a = app();
    RenderState s = state(64, 48);
    auto big = render_app_offscreen(s, a, 1920, 1080);
    ASSERT_TRUE(big.has_value());
    EXPECT_EQ(big->size(), 8294400u);
    // Smaller than the frame before it: 1000 x 3 x 4 = 12000 bytes, so the size is that of the
    // current call and not the largest so far.
    auto narrow = render_app_offscreen(s, a, 1000, 3);
    ASSERT_TRUE(narrow.has_value());
    EXPECT_EQ(narrow->size(), 12000u);
    EXPECT_EQ(s.width, 1000u);
    EXPECT_EQ(s.height, 3u);
    auto huge = render_app_offscreen(s, a, 8193, 10);
    ASSERT_FALSE(huge.has_value());
    // Still the width of the last good frame, so the refusal came before the state was resized.
    EXPECT_EQ(s.width, 1000u);
}

TEST_F(Frame, WaitingPicturesAndTheNewSceneAreTakenByTheFrame) {
    App a = app();
    RenderState s = state(64, 48);
    a.image_uploads.push_back(ImageUpdate{0, formats::Bytes(16, 255)});
    // No game is started here, yet the map renderer is made once a scene is waiting.
    a.new_scene = std::make_shared<const render::MapScene>();
    a.live_objects.emplace();
    ASSERT_TRUE(render_app_offscreen(s, a, 32, 32).has_value());
    EXPECT_TRUE(a.image_uploads.empty());
    EXPECT_FALSE(a.new_scene);
    EXPECT_TRUE(s.map_renderer.has_value());
    EXPECT_FALSE(a.live_objects.has_value());
}

TEST_F(Frame, ARunningGameDrawsItsMapUnderTheInterface) {
    App a = app();
    RenderState s = state(64, 48);
    // A flat 9 x 9 map of one solid ground colour, the camera on its middle.
    auto scene = std::make_shared<render::MapScene>();
    scene->width = 9;
    scene->height = 9;
    render::TileLook ground;
    ground.ground_present = 1;
    scene->looks.assign(81, ground);
    // 100 heights are 10 x 10, one more each way than the 9 x 9 looks.
    scene->heights.assign(100, 0);
    formats::Bytes level0(render::TERRAIN_LAYER_SIZE * render::TERRAIN_LAYER_SIZE * 4);
    for (std::size_t i = 0; i < level0.size(); i += 4) {
        level0[i] = 200;
        level0[i + 1] = 100;
        level0[i + 2] = 50;
        level0[i + 3] = 255;
    }
    render::TerrainSheets sheets;
    sheets.ground = {render::TextureLayer{render::mip_chain(level0)}};
    scene->sheets = std::make_shared<const render::TerrainSheets>(std::move(sheets));
    auto game = std::make_unique<GameSession>();
    game->camera.x = 4.5f;
    game->camera.y = 4.5f;
    game->camera.zoom = render::ZOOM_UNIT;
    a.screen = std::move(game);
    a.new_scene = std::move(scene);
    // An empty interface leaves the middle pixel showing the map.
    a.ui = ui::UiTree{100};

    auto pixels = render_app_offscreen(s, a, 64, 48);
    ASSERT_TRUE(pixels.has_value()) << gpu::error_text(pixels.error());
    ASSERT_TRUE(s.map_renderer.has_value());
    const Rgba p = pixel(*pixels, 64, 32, 24);
    // These are the bytes written into level0, back unchanged but for rounding.
    EXPECT_NEAR(p[0], 200, 1);
    EXPECT_NEAR(p[1], 100, 1);
    EXPECT_NEAR(p[2], 50, 1);
}

}  // namespace
}  // namespace kelbo::game
