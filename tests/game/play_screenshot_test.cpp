// The windowless mode on the synthetic installation's example game: a game
// saved by --save-as after --focus keeps the view, so that loading it puts
// the camera back where it stood.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "app_fixture.hpp"
#include "game/startup/startup.hpp"
#include "game/state/mainwin/view_camera.hpp"
#include "game/window/screenshot.hpp"
#include "sim/saves/ruleset.hpp"
#include "support/install/synthetic_install.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

TEST(PlayScreenshots, ASaveWrittenBySaveAsKeepsTheFocusedView) {
    support::TempDir dir("play-shots");
    ASSERT_TRUE(support::write_synthetic_install(dir.path() / "kb3"));
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const std::string config = (dir.path() / "config.toml").string();
    const std::string saves = (dir.path() / "saves").string();
    std::ostringstream out, err;
    const int status = run_main(
        {"kelbo", "--game-dir", (dir.path() / "kb3").string(), "--screenshot",
         (dir.path() / "shot.png").string(), "--screen", "game", "--size", "1024x768", "--focus",
         "6,5", "--zoom", "0.5", "--rotation", "1", "--save-as", "kept"},
        [&](std::string_view name) -> std::optional<std::string> {
            if (name == "KELBO_CONFIG") return config;
            if (name == "KELBO_SAVES") return saves;
            return std::nullopt;
        },
        out, err);
    ASSERT_EQ(status, 0) << err.str();
    const formats::Bytes file = test::read_bytes(dir.path() / "saves" / "kept.GAM");
    const auto split = sim::split_ruleset_footer(file);
    const auto map = formats::Map::parse(split ? split->body : formats::ByteView(file));
    ASSERT_TRUE(map) << err.str();
    const formats::MapView view = map->view();
    EXPECT_EQ(view.level(), 6);
    EXPECT_EQ(view.rotation(), 1u);
    // The saved view, opened in the same window, gives the focused camera back.
    render::Camera focused;
    focus_camera(focused, {6, 5}, 0.5f, 1, &*map);
    Fixture f;
    App app = f.app();
    app.window_width = 1024;
    app.window_height = 768;
    const render::Camera back = camera_for_viewport(app, view, {map->width, map->height});
    EXPECT_EQ(back.rotation, 1);
    EXPECT_FLOAT_EQ(back.zoom, focused.zoom);
    EXPECT_NEAR(back.x, focused.x, 0.1);
    EXPECT_NEAR(back.y, focused.y, 0.1);
}

}  // namespace
}  // namespace kelbo::game
