// The main view's camera from the saved view and back, the view change that
// rebuilds for map labels, the daily rebuild and the market panel's timer.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dispatch/input_fixture.hpp"
#include "formats/bytes.hpp"
#include "formats/map/map.hpp"
#include "game/app/app.hpp"
#include "game/app/app_overlay.hpp"
#include "game/app/app_save.hpp"
#include "game/options/options_actions.hpp"
#include "game/state/build_ui/map_fingerprint.hpp"
#include "game/state/build_ui/tool_by_name.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/mainwin/frame_geometry.hpp"
#include "game/state/mainwin/main_window.hpp"
#include "game/state/mainwin/view_camera.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "game/view/place_labels.hpp"
#include "sim/newgame/newgame.hpp"
#include "sim/saves/ruleset.hpp"

namespace kelbo::game {
namespace {

// Builds a view for an 8 x 8 map. The level is written into the record again by hand, so that the
// callers' unusable levels 0, 1 and 8 reach the code under test exactly as given.
formats::MapView saved_view(float x, float y, std::int32_t level, std::uint32_t rotation) {
    formats::MapView v;
    v.from_camera(x, y, level, rotation, 8, 8);
    v.words[1] = static_cast<std::uint32_t>(level);  // kept even when not usable
    return v;
}

App windowed(const Fixture& f, std::uint32_t w, std::uint32_t h, std::uint32_t scale) {
    App app = running(f);
    app.window_width = w;
    app.window_height = h;
    app.ui_scale = scale;
    return app;
}

// The expected camera is worked out apart from the code: a zoom above 0 is a usable level centred
// where the view says, and 0 means the map is fitted into the height above the band. Each level
// doubles the zoom (22.627 at level 5, 90.510 at level 7), and so does interface scale 200 against
// 100.
TEST(CameraForViewport, SavedViewsShiftAboveTheBandAndInvalidOnesFitTheMap) {
    Fixture f;
    const struct {
        std::uint32_t w, h, scale;
        std::int32_t level;
        double band;
        float zoom;  // 0: fitted
    } cases[] = {
        {1024, 768, 100, 7, 298, 90.50967f},  {1024, 768, 200, 7, 298, 181.01934f},
        {1024, 768, 100, 5, 298, 22.627417f}, {1024, 768, 100, 1, 298, 0},
        {1024, 768, 100, 8, 298, 0},          {1024, 300, 100, 0, 116, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.h * 100 + c.level);
        App app = windowed(f, c.w, c.h, c.scale);
        EXPECT_DOUBLE_EQ(bottom_band(c.w, c.h, c.scale).pixels, c.band);
        const formats::MapView view = saved_view(4, 3, c.level, 0);
        const render::Camera cam = camera_for_viewport(app, view, {8, 8});
        render::Camera base;
        if (c.zoom > 0) {
            const auto centre = view.to_camera(8, 8);
            base = render::Camera{centre.x, centre.y, c.zoom, 0};
        } else {
            // The fit uses only the height left above the band, 768 - 298 = 470 or 300 - 116 =
            // 184. The floor of 64 keeps the conversion to unsigned away from zero and negative
            // values.
            const auto vh = static_cast<std::uint32_t>(std::max(c.h - c.band, 64.0));
            base = render::Camera::fit_map(8, 8, c.w, vh);
        }
        EXPECT_FLOAT_EQ(cam.zoom, base.zoom);
        // Rotation 0 looks along -45 degrees: the shift is (+d, +d) / sqrt 2.
        const double d = c.band / base.zoom / std::sqrt(2.0);
        EXPECT_NEAR(cam.x - base.x, d, 1e-3);
        EXPECT_NEAR(cam.y - base.y, d, 1e-3);
    }
    App app = windowed(f, 1024, 768, 100);
    const render::Camera level7 = camera_for_viewport(app, saved_view(4, 3, 7, 0), {8, 8});
    // The same shift as a fixed number, so that it does not rest on the loop's formula: 298 /
    // 90.510 / 1.4142 = 2.328 tiles.
    EXPECT_NEAR(level7.x - saved_view(4, 3, 7, 0).to_camera(8, 8).x, 2.328, 1e-3);
    // Rotations wrap at four, so 6 comes out as 2.
    EXPECT_EQ(camera_for_viewport(app, saved_view(4, 3, 7, 6), {8, 8}).rotation, 2);
}

// Replaces the session's camera and returns the view that the save would carry. The result is
// dereferenced unchecked, so the App must have a game running.
formats::MapView stored_after(App& app, render::Camera cam) {
    app.game()->camera = cam;
    return store_view_in_save(app)->view();
}

TEST(StoreViewInSave, RoundTripLevelLimitsAndANonFiniteCamera) {
    Fixture f;
    App app = windowed(f, 1024, 768, 100);
    for (std::uint32_t rotation = 0; rotation < 4; ++rotation) {
        const formats::MapView view = saved_view(5, 2, 6, rotation);
        const formats::MapView back =
            stored_after(app, camera_for_viewport(app, view, app.game()->map_size));
        EXPECT_EQ(back.level(), 6) << rotation;
        EXPECT_EQ(back.rotation(), rotation);
        const auto a = view.to_camera(8, 8), b = back.to_camera(8, 8);
        EXPECT_NEAR(a.x, b.x, 0.05) << rotation;
        EXPECT_NEAR(a.y, b.y, 0.05) << rotation;
    }
    // Zooms outside the usable range are held to its ends: 200 is above level 7's 90.5, and 0.02
    // is far below level 2.
    EXPECT_EQ(stored_after(app, {4, 4, 200, 0}).level(), 7);
    EXPECT_EQ(stored_after(app, {4, 4, 0.02f, 0}).level(), 2);
    // The view as the running world would save it without a camera.
    const formats::MapView before = app.game()->world.to_save().view();
    // One coordinate that is not finite discards the whole camera, its valid zoom and rotation
    // included, and the save keeps the view it had.
    EXPECT_EQ(stored_after(app, {NAN, 4, 30, 1}), before);
    EXPECT_EQ(stored_after(app, {4, INFINITY, 30, 1}), before);
    EXPECT_FALSE(store_view_in_save(f.app()));
}

TEST(StoreViewInSave, ASaveWrittenByNameKeepsTheView) {
    Fixture f;
    App app = windowed(f, 1024, 768, 100);
    app.game()->camera = camera_for_viewport(app, saved_view(6, 2, 5, 3), {8, 8});
    ASSERT_TRUE(save_to_path(app, "kept"));
    const formats::Bytes file = test::read_bytes(f.dir.path() / "saves" / "kept.GAM");
    // The saved file may end in a ruleset footer, which is cut off before the map is parsed. If
    // the split fails, the whole file is parsed.
    auto split = sim::split_ruleset_footer(file);
    auto map = formats::Map::parse(split ? split->body : formats::ByteView(file));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->view().level(), 5);
    EXPECT_EQ(map->view().rotation(), 3u);
    EXPECT_NEAR(map->view().to_camera(8, 8).x, 6, 0.05);
    EXPECT_NEAR(map->view().to_camera(8, 8).y, 2, 0.05);
}

// Each call compares the view with the one seen by the call before and then remembers it, so the
// order of these steps matters. A difference counts only if labels show now or showed at the last
// look; they start between 0.069 and 0.071 of the zoom unit.
TEST(ViewChanged, RebuildsWhereLabelsShowBeforeOrAfter) {
    Fixture f;
    App app = windowed(f, 1024, 768, 100);
    render::Camera& cam = app.game()->camera;
    const float unit = render::ZOOM_UNIT;
    cam.zoom = 0.069f * unit;
    EXPECT_FALSE(view_changed(app));  // first look, no labels
    EXPECT_FALSE(view_changed(app));
    cam.zoom = 0.071f * unit;
    EXPECT_TRUE(view_changed(app));
    EXPECT_FALSE(view_changed(app));
    cam.zoom = 0.05f * unit;
    EXPECT_TRUE(view_changed(app));  // labels were shown before
    cam.x += 1;
    EXPECT_FALSE(view_changed(app));  // a pan without labels
    cam.zoom = unit;
    EXPECT_TRUE(view_changed(app));
    app.ui_scale = 150;
    EXPECT_TRUE(view_changed(app));  // only the scale
    // The camera and scale stay as they were, so a changed object fingerprint is enough by itself.
    app.game()->objects_fingerprint += 1;
    EXPECT_TRUE(view_changed(app));
    cam.y = NAN;
    EXPECT_TRUE(view_changed(app));
    EXPECT_TRUE(view_changed(app));  // a NaN never matches
}

TEST(TimedRebuild, EveryHundredFortyMillisecondsWhileTheMarketShows) {
    Fixture f;
    App app = windowed(f, 1024, 768, 100);
    GameSession& g = *app.game();
    std::uint64_t before = app.rebuilds;
    // 63 frames of 16 ms make 1008 ms, time for seven rebuilds if the clock were running.
    for (int i = 0; i < 63; ++i)
        timed_rebuild(app, 16);
    EXPECT_EQ(app.rebuilds, before);  // panel closed: the clock stands
    EXPECT_EQ(app.market_rebuild_ms, 0);
    g.info_panel = 1;
    std::vector<int> frames;
    for (int i = 1; i <= 63; ++i) {
        before = app.rebuilds;
        timed_rebuild(app, 16);
        if (app.rebuilds > before) frames.push_back(i);
    }
    // A rebuild falls on the first frame to reach each multiple of 140 ms: frame 9 is at 144 ms,
    // frame 35 at exactly 560. The overshoot is carried on; restarting from zero at each rebuild
    // would give 36 instead of 35.
    EXPECT_EQ(frames, (std::vector<int>{9, 18, 27, 35, 44, 53, 62}));
    // Far into a long run the clock still advances by a frame's time.
    app.market_rebuild_ms = 1073741824.0;  // 2^30 ms
    int rebuilt = 0;
    // 2^30 is 64 past a multiple of 140, so the next is 76 ms away, reached on the fifth frame,
    // and the one after lies beyond these 160 ms. A float clock would stand still here, as its
    // steps at this size are 128.
    for (int i = 0; i < 10; ++i) {
        before = app.rebuilds;
        timed_rebuild(app, 16);
        rebuilt += app.rebuilds > before;
    }
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(app.market_rebuild_ms, 1073741824.0 + 160);
}

TEST(RebuildOnNewDay, OncePerDayAndNotUnderADialog) {
    Fixture f;
    App app = windowed(f, 1024, 768, 100);
    GameSession& g = *app.game();
    // Brings last_rebuild_day up to the current day, so that the next call has nothing to do.
    rebuild_on_new_day(app);
    std::uint64_t before = app.rebuilds;
    rebuild_on_new_day(app);
    EXPECT_EQ(app.rebuilds, before);
    // The clock counts 1440 to a day, so this moves on exactly one day whatever the time was.
    g.world.clock += 1440;
    rebuild_on_new_day(app);
    EXPECT_EQ(app.rebuilds, before + 1);
    EXPECT_EQ(g.last_rebuild_day, g.world.clock / 1440);
    app.push_dialog(EventHistoryDialog{});
    before = app.rebuilds;
    g.world.clock += 1440;
    rebuild_on_new_day(app);
    EXPECT_EQ(app.rebuilds, before);
    // The day is marked as handled even though the dialog held back its rebuild, so a later call
    // on the same day does not make up for it.
    EXPECT_EQ(g.last_rebuild_day, g.world.clock / 1440);
}

}  // namespace
}  // namespace kelbo::game
