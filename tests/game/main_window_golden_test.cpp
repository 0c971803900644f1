// The main window drawn through the interface renderer around the empty map:
// at 1024 x 768 with and without the synthetic main-window art, at
// 1920 x 1080, and with the overview selector on Traffic Density under
// tritanopia.
#include <gtest/gtest.h>

#include "ui_golden.hpp"

#include "artwork/art_fixture.hpp"
#include "dispatch/input_fixture.hpp"
#include "game/artwork/artwork.hpp"
#include "gpu/offscreen.hpp"
#include "gpu/test_context.hpp"
#include "support/png_image.hpp"
#include "ui/ui_renderer.hpp"

namespace kelbo::game {
namespace {

using MainWindowGoldenTest = gpu::GlTest;

// The interface is rebuilt after the resize, so that the comparison sees a layout made for the new
// size. Returns an empty string on a match and a description of the failure otherwise.
std::string draw_window(App& app, std::uint32_t w, std::uint32_t h, const std::string& golden) {
    app.on_resize(w, h);
    app.rebuild_ui();
    return test::compare_ui_golden(app, w, h, golden);
}

TEST_F(MainWindowGoldenTest, FrameListBoxMessagesAndOverview) {
    // Loaded once for all cases. Each app gets a copy, so clearing the art in the plain cases
    // leaves this one whole.
    const Artwork art = load_artwork(archives_of(support::interface_art_kit()));
    ASSERT_TRUE(art.images.main_window.frames.has_value());
    struct Case {
        std::string golden;
        std::uint32_t w, h;
        bool art;
        bool overview;
    };
    const Case cases[] = {
        {"main_window_1024", 1024, 768, true, false},
        {"main_window_1024_plain", 1024, 768, false, false},
        {"main_window_1920", 1920, 1080, true, false},
        {"main_window_traffic_tritanopia", 1024, 768, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        Fixture f;
        Config config;
        // Set for every case, not just the one whose golden is named after it.
        config.accessibility.colorblind = ColorblindMode::Tritanopia;
        App app = running(f, config);
        app.artwork = art;
        if (!c.art) {
            // Only the main window's frames and buttons are dropped; the rest of the art stays
            // loaded.
            app.artwork.images.main_window = {};
            app.artwork.main_buttons.clear();
        }
        GameSession& g = *app.game();
        // Inserted at the front because the history keeps its newest entry first.
        g.event_history.insert(g.event_history.begin(),
                               EventHistoryEntry{"May 2, 1901", "The line reaches the river.", "",
                                                 std::nullopt, true, 0});
        app.overview.on = c.overview;
        app.overview.mode = 3;
        const std::string failure = draw_window(app, c.w, c.h, c.golden);
        EXPECT_TRUE(failure.empty()) << failure;
    }
}

}  // namespace
}  // namespace kelbo::game
