/*
 * Checks when a new frame is due and when the animation stands still. A test remembers the picture
 * with shown_frame, changes or updates the App, and asks frame_needed whether the two still match.
 * Live objects and images must have been taken from the App before that, because those still
 * waiting ask for a frame by themselves. AnimationClock is stepped by hand, with the standing flag
 * that animation_stands gives for a real App.
 */
#include "game/window/frame_pacing.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "game/app/app.hpp"
#include "install_fixture.hpp"
#include "sim/world/command.hpp"
#include "support/install/synthetic_install.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint32_t W = 800, H = 600, TICK = 7;

// An App on a synthetic game folder of the test's own, and the example game
// in progress as a file there.
struct Fixture {
    support::TempDir dir{"frame-pacing"};
    Fixture() { kelbo::test::write_install(dir.path() / "kb3"); }
    App app() const {
        LaunchSettings l;
        l.game_dir = dir.path() / "kb3";
        l.window_width = W;
        l.window_height = H;
        return App::create(std::move(l),
                           [](std::string_view) { return std::optional<std::string>(); });
    }
    // The stream closes as the function returns, so the bytes are written out before the caller
    // opens the path. A file of the same name is replaced, as the table test needs for rest.GAM.
    std::filesystem::path file(const std::string& name, const formats::Bytes& bytes) const {
        const auto p = dir.path() / name;
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return p;
    }
};

// The example game paused, with what a frame takes from the App taken, as
// after a frame drawn.
struct PausedGame : ::testing::Test {
    Fixture f;
    // Built from f, so it must stay declared after it.
    App app = f.app();

    // The game is paused and updated once before the waiting work is taken; an update after
    // drawn() could leave new work behind.
    void SetUp() override {
        ASSERT_TRUE(app.start_game(f.file("rest.GAM", support::synthetic_save())));
        app.game()->world.apply(sim::WorldCommand{sim::cmd::SetSpeed{sim::cmd::Absolute{0}}});
        app.update(16.0f);
        drawn();
    }
    void drawn() {
        (void)app.take_map_scene();
        app.live_objects.reset();
        app.image_uploads.clear();
    }
};

TEST_F(PausedGame, AGameAtRestNeedsNoFrameAndItsAnimationStands) {
    ShownFrame shown = shown_frame(app, TICK, W, H);
    EXPECT_TRUE(animation_stands(app));
    // Ten seconds of a paused game's updates, 20 a second as a window at
    // rest runs them (its timers, the status bar written again): a message
    // that runs out changes the picture once, then nothing does.
    int frames = 0, last = -1;
    for (int i = 0; i < 200; ++i) {
        app.update(50.0f);
        if (!frame_needed(app, shown, false, TICK, W, H)) continue;
        ++frames;
        last = i;
        drawn();
        // Later updates are compared with the newest picture; against the old one, a single change
        // would be counted again and again.
        shown = shown_frame(app, TICK, W, H);
    }
    EXPECT_LE(frames, 3);
    // Index 99 is the update that ends at 100 x 50 ms = 5 s; last stays -1, which passes, if no
    // frame was needed at all.
    EXPECT_LT(last, 100) << "the picture still changed after five seconds";
    AnimationClock clock;
    clock.advance(std::chrono::seconds(1), animation_stands(app));
    EXPECT_EQ(clock.tick(), 0u);
}

TEST_F(PausedGame, InputOrAnyChangeOfThePictureNeedsAFrameAtOnce) {
    const ShownFrame shown = shown_frame(app, TICK, W, H);
    // A row gives only what differs from the remembered frame; members left out keep these
    // defaults, so their order matters to the rows below.
    struct Case {
        std::string what;
        std::function<void(App&)> change;
        bool events = false;
        std::uint32_t tick = TICK, width = W, height = H;
    };
    const std::vector<Case> cases{
        {"window events (the pointer moved)", [](App&) {}, true},
        {"a new animation step", [](App&) {}, false, TICK + 1},
        {"a new window size", [](App&) {}, false, TICK, W, H + 1},
        {"the view moved", [](App& a) { a.game()->camera.x += 0.5f; }},
        {"the view turned", [](App& a) { a.game()->camera.rotation ^= 1; }},
        {"moving objects waiting", [](App& a) { a.live_objects = render::LiveObjects{}; }},
        {"a new map scene wanted", [](App& a) { a.scene_dirty = true; }},
        {"an interface image waiting", [](App& a) { a.image_uploads.push_back({}); }},
        {"a text of the interface changed",
         [](App& a) {
             for (std::size_t n = 0; n < a.ui.nodes.size(); ++n)
                 if (auto* label = std::get_if<ui::Label>(&a.ui.nodes[n].widget)) {
                     label->text += " (changed)";
                     return;
                 }
         }},
        {"the interface rebuilt with a dialog",
         [](App& a) {
             a.game()->status_text = "A notice arrived";
             a.game()->status_timer = 5.0f;
             a.rebuild_ui();
         }},
        {"the pointer over another widget",
         [](App& a) {
             a.ui.hovered = a.ui.hovered ? std::nullopt : std::optional<ui::NodeIndex>(0);
         }},
        {"the game running again",
         [](App& a) {
             a.game()->world.apply(sim::WorldCommand{sim::cmd::SetSpeed{sim::cmd::Absolute{2}}});
             a.update(150.0f);
         }},
    };
    for (const Case& c : cases) {
        // A fresh App for each row keeps one change from hiding behind another; it is brought to
        // rest as SetUp does for the member app.
        App changed = f.app();
        ASSERT_TRUE(changed.start_game(f.file("rest.GAM", support::synthetic_save())));
        changed.game()->world.apply(sim::WorldCommand{sim::cmd::SetSpeed{sim::cmd::Absolute{0}}});
        changed.update(16.0f);
        (void)changed.take_map_scene();
        changed.live_objects.reset();
        changed.image_uploads.clear();
        const ShownFrame before = shown_frame(changed, TICK, W, H);
        // Nothing is due before the change, so the expectation after it can only be met by the
        // change itself.
        ASSERT_FALSE(frame_needed(changed, before, false, TICK, W, H)) << c.what;
        c.change(changed);
        EXPECT_TRUE(frame_needed(changed, before, c.events, c.tick, c.width, c.height)) << c.what;
    }
    EXPECT_TRUE(frame_needed(app, std::nullopt, false, TICK, W, H)) << "no frame drawn yet";
    (void)shown;
}

TEST(AnimationClock, RunsWithTheGameAndStandsWithIt) {
    AnimationClock clock;
    using std::chrono::milliseconds;
    clock.advance(milliseconds(124), false);
    EXPECT_EQ(clock.tick(), 0u);
    // 124 + 1 = 125 ms makes the first step, so the remainder of a short advance is carried over.
    clock.advance(milliseconds(1), false);
    EXPECT_EQ(clock.tick(), 1u);
    // Standing time is dropped, not saved up: 5000 ms would otherwise be 40 steps.
    clock.advance(milliseconds(5000), true);
    EXPECT_EQ(clock.tick(), 1u);
    clock.advance(milliseconds(250), false);
    EXPECT_EQ(clock.tick(), 3u);
    // A negative time leaves the tick alone; taken off the 375 ms counted so far it would leave
    // 335, only two whole steps.
    clock.advance(milliseconds(-40), false);
    EXPECT_EQ(clock.tick(), 3u);
}

TEST(AnimationStands, OnlyInAPausedGame) {
    Fixture f;
    App app = f.app();
    EXPECT_FALSE(animation_stands(app)) << "the menus";
    ASSERT_TRUE(app.start_game(f.file("run.GAM", support::synthetic_save())));
    // Set outright, so the result does not depend on the saved speed.
    app.game()->world.apply(sim::WorldCommand{sim::cmd::SetSpeed{sim::cmd::Absolute{2}}});
    EXPECT_FALSE(animation_stands(app));
    app.game()->world.apply(sim::WorldCommand{sim::cmd::SetSpeed{sim::cmd::Absolute{0}}});
    EXPECT_TRUE(animation_stands(app));
}

}  // namespace
}  // namespace kelbo::game
