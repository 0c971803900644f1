#include "gpu/window_context.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

namespace kelbo::gpu {
namespace {

// With no display SDL falls back to drivers that show nothing; a window there
// would never be seen, so opening one fails at once.
TEST(WindowContext, DriversWithoutADisplayAreRefused) {
    for (const char* driver : {"offscreen", "dummy"}) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        auto window = open_window_context(WindowOptions{"kelbo test", 320, 240, false, {}, true});
        SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
        ASSERT_FALSE(window.has_value()) << driver;
        EXPECT_EQ(error_text(window.error()), "cannot open the game window: no display") << driver;
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << driver;
    }
}

}  // namespace
}  // namespace kelbo::gpu
