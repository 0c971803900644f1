// Runs under a virtual X server (see tests/gpu/CMakeLists.txt): opens the
// game window's GL context for real.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "gpu/drivers_stay_loaded.hpp"
#include "gpu/gl.hpp"
#include "gpu/window_context.hpp"

namespace kelbo::gpu {
namespace {

// The GL and X drivers stay loaded until the exit, for the leak checker.
[[maybe_unused]] ::testing::Environment* const drivers_stay_loaded =
    ::testing::AddGlobalTestEnvironment(new DriversStayLoaded);

TEST(WindowContextUnderX, OpensClearsAndSwaps) {
    auto window = open_window_context(WindowOptions{"kelbo test", 320, 240, false, {}, false});
    ASSERT_TRUE(window.has_value()) << error_text(window.error());
    const Target target = (*window)->target();
    EXPECT_EQ(target.framebuffer, 0u);
    EXPECT_EQ(target.width, 320u);
    EXPECT_EQ(target.height, 240u);
    EXPECT_EQ(target.format, TextureFormat::Rgba8Srgb);

    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE((*window)->make_current().has_value());
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glViewport(0, 0, static_cast<GLsizei>(target.width), static_cast<GLsizei>(target.height));
        glClearColor(0.5f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        std::array<std::uint8_t, 4> pixel{};
        glReadBuffer(GL_BACK);
        glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        EXPECT_NEAR(pixel[0], 188, 1);
        EXPECT_EQ(pixel[1], 0);
        EXPECT_EQ(pixel[2], 255);
        (*window)->present();
        auto checked = check_gl("drawing into the window");
        EXPECT_TRUE(checked.has_value()) << error_text(checked.error());
    }
    // SDL as a whole belongs to whoever runs the event loop; here, the test.
    window->reset();
    SDL_Quit();
}

// Draws one frame into the window and reads it back: the window works.
void expect_window_draws(WindowContext& window) {
    ASSERT_TRUE(window.make_current().has_value());
    const Target target = window.target();
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, static_cast<GLsizei>(target.width), static_cast<GLsizei>(target.height));
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    std::array<std::uint8_t, 4> pixel{};
    glReadBuffer(GL_BACK);
    glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    window.present();
}

// The start-up of a first run: the display check, then the window. Video
// must stay up from one to the other (a second X connection made straight
// after the first was closed is now and then hung up), and go once the
// window is gone. Several rounds in one process, as a player who returns
// to the game-folder screen would go through them.
TEST(WindowContextUnderX, TheDisplayChecksHoldKeepsVideoUpUntilTheWindowHasOpened) {
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
        auto checked = check_display();
        ASSERT_TRUE(checked.has_value()) << error_text(checked.error());
        EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
        std::optional<VideoSubsystem> hold(std::move(*checked));
        auto window = open_window_context(WindowOptions{"kelbo check", 160, 120, false, {}, false});
        ASSERT_TRUE(window.has_value()) << error_text(window.error());
        hold.reset();
        // The window holds video on its own.
        EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
        expect_window_draws(**window);
        window->reset();
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    }
    // A hold moved on is released once, by its last owner.
    auto held = VideoSubsystem::hold();
    ASSERT_TRUE(held.has_value());
    std::optional<VideoSubsystem> first(std::move(*held));
    VideoSubsystem moved = std::move(*first);
    first.reset();
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    { VideoSubsystem gone = std::move(moved); }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    SDL_Quit();
}

}  // namespace
}  // namespace kelbo::gpu
