// The main view's camera as the player moves it through the App: the pan
// keys by the time they are held whatever the frame rate, a tap between two
// frames, the view kept over the map by every move, and the zoom buttons
// about the middle of the visible map.
#include "game/state/mainwin/view_moves.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app_fixture.hpp"
#include "game/app/app.hpp"
#include "game/state/mainwin/toolbar_actions.hpp"
#include "game/state/mainwin/view_camera.hpp"
#include "game/view/key_pan.hpp"
#include "game/view/overview.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint32_t SIDE = 64;

// A 64 x 64 game in an 800 x 600 window, paused, so that only the view moves.
App valley_game(const Fixture& f) {
    App app = f.app();
    EXPECT_TRUE(app.start_game(f.file("valley.GAM", test::game_image(SIDE, 3, 0))));
    EXPECT_NE(app.game(), nullptr);
    return app;
}

GameSession& session(App& app) {
    return *app.game();
}

// The key held through `frames` frames of `ms` each (repeating as a held key
// does), then let go before one more frame.
void hold(App& app, KeyCode key, int frames, float ms) {
    app.on_key(key, true, false, std::nullopt);
    for (int i = 0; i < frames; ++i) {
        if (i > 0) app.on_key(key, true, true, std::nullopt);
        app.update(ms);
    }
    app.on_key(key, false, false, std::nullopt);
    app.update(ms);
}

// Where the map point that was under the middle of the window now shows.
ScreenPoint where_the_middle_went(App& app, const render::Camera& before) {
    const GameSession& g = session(app);
    return project_tile(g.camera, app.window_width, app.window_height, g.world.sim->map, before.x,
                        before.y);
}

// The map point in the middle of the visible map: the frame's bottom band
// covers the lowest 233 pixels of the window's 600.
std::optional<MapPoint> visible_middle(App& app) {
    const GameSession& g = session(app);
    return pick_point(g.camera, 800, 600, 400.0f, (600.0f - 233.0f) / 2, g.world.sim->map);
}

bool over_the_map(const std::optional<MapPoint>& p) {
    return p && p->x >= 0 && p->y >= 0 && p->x <= SIDE && p->y <= SIDE;
}

// Nothing on the interface: every point of the window is over the map.
void bare_interface(App& app) {
    app.ui = ui::UiTree(100);
    app.drawn.main_window = MainWindowNodes{};
}

TEST(KeyPanning, AOneSecondHoldPansTheSameAtFourAndAtSixtyFrames) {
    Fixture f;
    const struct {
        KeyCode key;
        float sx, sy;  // the old middle's screen point after the hold: 900 pixels a second
    } cases[] = {
        {KeyCode::ArrowRight, 400.0f - 900.0f, 300.0f},
        {KeyCode::ArrowUp, 400.0f, 300.0f + 900.0f},
        {KeyCode::KeyA, 400.0f + 900.0f, 300.0f},
    };
    for (const auto& c : cases) {
        std::vector<render::Camera> after;
        for (const int fps : {4, 60}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(c.key)) + " at " + std::to_string(fps));
            App app = valley_game(f);
            const render::Camera start{32.0f, 32.0f, render::ZOOM_UNIT, 0};
            session(app).camera = start;
            hold(app, c.key, fps, 1000.0f / static_cast<float>(fps));
            const ScreenPoint p = where_the_middle_went(app, start);
            EXPECT_NEAR(p.sx, c.sx, 0.5f);
            EXPECT_NEAR(p.sy, c.sy, 0.5f);
            after.push_back(session(app).camera);
        }
        EXPECT_NEAR(after[0].x, after[1].x, 0.001f);
        EXPECT_NEAR(after[0].y, after[1].y, 0.001f);
    }
}

TEST(KeyPanning, ATapBetweenTwoFramesStillMovesTheViewAStep) {
    Fixture f;
    // A step is the tap's 100 ms at 900 pixels a second: 90 pixels.
    const struct {
        float frame_ms;
        int frames_held;  // frames that see the key held
        float moved;      // pixels
    } cases[] = {
        {250.0f, 0, 90.0f},        // 4 frames a second: pressed and released inside a frame
        {1000.0f / 60, 0, 90.0f},  // 60 frames a second, alike
        {1000.0f / 60, 3, 90.0f},  // a 50 ms press pans the rest of its step once let go
        {250.0f, 1, 225.0f},       // a press that a frame saw held pans that frame
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.frame_ms) + " ms, " + std::to_string(c.frames_held));
        App app = valley_game(f);
        const render::Camera start{32.0f, 32.0f, render::ZOOM_UNIT, 2};
        session(app).camera = start;
        app.on_key(KeyCode::ArrowRight, true, false, std::nullopt);
        for (int i = 0; i < c.frames_held; ++i)
            app.update(c.frame_ms);
        app.on_key(KeyCode::ArrowRight, false, false, std::nullopt);
        app.update(c.frame_ms);
        const ScreenPoint p = where_the_middle_went(app, start);
        EXPECT_NEAR(p.sx, 400.0f - c.moved, 0.5f);
        EXPECT_NEAR(p.sy, 300.0f, 0.5f);
        // The step is paid once: later frames leave the view alone.
        const render::Camera stepped = session(app).camera;
        app.update(c.frame_ms);
        EXPECT_EQ(session(app).camera, stepped);
    }
}

TEST(KeyPanning, AHeldKeyNeverTakesTheViewOffTheMap) {
    Fixture f;
    const std::vector<KeyCode> keys[] = {
        {KeyCode::ArrowUp},
        {KeyCode::ArrowDown},
        {KeyCode::ArrowLeft},
        {KeyCode::ArrowRight},
        {KeyCode::ArrowUp, KeyCode::ArrowLeft},
    };
    for (const auto& held : keys)
        for (const int seconds : {1, 60}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(held[0])) + " for " +
                         std::to_string(seconds) + " s");
            App app = valley_game(f);  // the whole map fitted above the frame
            for (const KeyCode k : held)
                app.on_key(k, true, false, std::nullopt);
            for (int frame = 0; frame < 4 * seconds; ++frame) {
                app.update(250.0f);
                ASSERT_TRUE(over_the_map(visible_middle(app)))
                    << session(app).camera.x << "," << session(app).camera.y;
            }
            // A tile of the map shows in the middle of the visible map.
            const GameSession& g = session(app);
            EXPECT_TRUE(
                pick_tile(g.camera, 800, 600, 400.0f, (600.0f - 233.0f) / 2, g.world.sim->map));
        }
}

TEST(ViewMoves, EveryMoveLeavesTheVisibleMiddleOverTheMap) {
    Fixture f;
    const struct {
        std::string name;
        render::Camera start;
        void (*move)(App&);
    } cases[] = {
        {"drag far to the lower right",
         {60.0f, 60.0f, 20.0f, 0},
         [](App& app) {
             bare_interface(app);
             app.on_cursor_moved(400, 300);
             app.on_mouse_button(true, true);
             for (int i = 1; i <= 20; ++i)
                 app.on_cursor_moved(400.0f - 300.0f * i, 300.0f - 200.0f * i);
             app.on_mouse_button(true, false);
         }},
        {"zoom out by the button at the edge",
         {1.0f, 63.0f, 40.0f, 1},
         [](App& app) {
             for (int i = 0; i < 12; ++i)
                 toolbar_action(app, 312);
         }},
        {"turn by the key beside a border",
         {63.0f, 1.0f, 20.0f, 3},
         [](App& app) { app.on_key(KeyCode::KeyQ, true, false, std::nullopt); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        App app = valley_game(f);
        session(app).camera = c.start;
        c.move(app);
        const render::Camera& cam = session(app).camera;
        EXPECT_TRUE(over_the_map(visible_middle(app))) << cam.x << "," << cam.y;
    }
}

TEST(ViewMoves, AViewLeftOffTheMapComesBackButNoFurtherOff) {
    // Centred on an object in the map's top corner, the middle of the
    // visible map lies past both borders there: a pan up, away from the map,
    // holds the view, a pan down, towards it, is taken whole, with no jump.
    Fixture f;
    const struct {
        KeyCode key;
        bool moves;
    } cases[] = {{KeyCode::ArrowUp, false}, {KeyCode::ArrowDown, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        App app = valley_game(f);
        const render::Camera start{0.5f, 0.5f, 20.0f, 0};
        session(app).camera = start;
        ASSERT_FALSE(over_the_map(visible_middle(app)));
        app.on_key(c.key, true, false, std::nullopt);
        app.update(50.0f);
        const ScreenPoint p = where_the_middle_went(app, start);
        // 50 ms: 45 pixels.
        const float moved = std::hypot(p.sx - 400.0f, p.sy - 300.0f);
        if (c.moves) {
            EXPECT_NEAR(moved, 45.0f, 0.5f);
        } else {
            EXPECT_NEAR(moved, 0.0f, 0.5f);
        }
    }
}

TEST(ViewMoves, TheWheelKeepsTheCentreOfTheWindow) {
    Fixture f;
    App app = valley_game(f);
    bare_interface(app);
    app.pointer = std::pair{400.0f, 300.0f};
    session(app).camera = render::Camera{20.0f, 44.0f, 30.0f, 1};
    app.on_wheel(3.0f);
    EXPECT_NEAR(session(app).camera.zoom, 30.0f * std::pow(1.15f, 3.0f), 1e-3f);
    EXPECT_EQ(session(app).camera.x, 20.0f);
    EXPECT_EQ(session(app).camera.y, 44.0f);
}

TEST(ViewMoves, TheZoomButtonsKeepTheMiddleOfTheVisibleMap) {
    Fixture f;
    for (std::uint8_t rotation = 0; rotation < 4; ++rotation) {
        SCOPED_TRACE(static_cast<int>(rotation));
        App app = valley_game(f);
        GameSession& g = session(app);
        const formats::Map& map = g.world.sim->map;
        // The frame's bottom band covers the lowest 233 pixels of the 600.
        const float band = static_cast<float>(bottom_band(800, 600, 100).pixels);
        ASSERT_EQ(band, 233.0f);
        const float middle_y = (600.0f - band) / 2;
        g.camera = render::Camera{26.0f, 37.0f, 24.0f, rotation};
        const auto looked_at = pick_point(g.camera, 800, 600, 400.0f, middle_y, map);
        ASSERT_TRUE(looked_at);
        for (const auto& [id, zoom] :
             {std::pair{313u, 24.0f * 1.4f}, std::pair{313u, 24.0f * 1.4f * 1.4f},
              std::pair{312u, 24.0f * 1.4f}, std::pair{312u, 24.0f}}) {
            ASSERT_TRUE(toolbar_action(app, id));
            EXPECT_NEAR(g.camera.zoom, zoom, 1e-3f) << id;
            const auto now = pick_point(g.camera, 800, 600, 400.0f, middle_y, map);
            ASSERT_TRUE(now);
            EXPECT_NEAR(now->x, looked_at->x, 0.01f) << id;
            EXPECT_NEAR(now->y, looked_at->y, 0.01f) << id;
        }
        EXPECT_NEAR(g.camera.x, 26.0f, 0.01f);
        EXPECT_NEAR(g.camera.y, 37.0f, 0.01f);
    }
}

}  // namespace
}  // namespace kelbo::game
