#pragma once
// A running game of a synthetic 8 x 8 save for the input tests, with the
// calls that reached the screens not built yet read back in order.

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "game/app/app.hpp"
#include "game/view/overview.hpp"

#include "app_fixture.hpp"

namespace kelbo::game {

inline ui::UiEvent click(std::uint32_t id) {
    return {ui::UiEventKind::Activated, id, 0};
}

inline ui::UiEvent picture(std::uint32_t id, float fx, float fy) {
    return {ui::UiEventKind::PicturePoint, id,
            std::uint64_t{std::bit_cast<std::uint32_t>(fx)} |
                std::uint64_t{std::bit_cast<std::uint32_t>(fy)} << 32};
}

inline std::size_t cues(const App& app, std::uint8_t cue) {
    return static_cast<std::size_t>(std::count(app.audio_requests.begin(), app.audio_requests.end(),
                                               AudioRequest::play_cue(cue)));
}

// The calls noted since the last look, which forgets them.
inline std::vector<std::string> calls(App& app) {
    return std::exchange(app.unbuilt_calls, {});
}

inline App running(const Fixture& f, Config config = {}) {
    App app = f.app(std::move(config));
    EXPECT_TRUE(app.start_game(f.file("run.GAM", test::game_image())));
    // Nothing on the interface: every point is over the map.
    app.ui = ui::UiTree(100);
    // The main window's record named nodes of the tree just dropped.
    app.drawn.main_window = MainWindowNodes{};
    app.game()->camera = render::Camera{4.0f, 4.0f, 32.0f, 0};
    app.unbuilt_calls.clear();
    return app;
}

// The window point over the centre of a tile of the running game.
inline std::pair<float, float> tile_point(const App& app, std::int32_t x, std::int32_t y) {
    const GameSession& g = *app.game();
    const ScreenPoint p = project_tile(g.camera, app.window_width, app.window_height,
                                       g.world.sim->map, x + 0.5f, y + 0.5f);
    return {p.sx, p.sy};
}

}  // namespace kelbo::game
