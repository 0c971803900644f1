// Runs under a virtual X server (see tests/gpu/CMakeLists.txt): opens the
// game window's GL context for real.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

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

}  // namespace
}  // namespace kelbo::gpu
