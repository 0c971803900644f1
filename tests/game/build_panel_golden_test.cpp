// The build panel drawn through the interface renderer in the main window's
// list area, with the synthetic interface artwork: the panel of each tool,
// and the add-station picture form over a synthetic strip.
#include <gtest/gtest.h>

#include "ui_golden.hpp"

#include "artwork/art_fixture.hpp"
#include "dispatch/input_fixture.hpp"
#include "game/artwork/artwork.hpp"
#include "gpu/test_context.hpp"
#include "support/busy_world.hpp"

namespace kelbo::game {
namespace {

using BuildPanelGoldenTest = gpu::GlTest;

constexpr std::uint32_t PANEL_SHOT_W = 800;
constexpr std::uint32_t PANEL_SHOT_H = 600;

TEST_F(BuildPanelGoldenTest, EachToolsPanelAndTheStationPictureForm) {
    const Artwork art = load_artwork(archives_of(support::interface_art_kit()));
    // The station form needs both images, so a kit that lacks either stops the test here instead
    // of showing up later as an unexplained picture difference.
    ASSERT_TRUE(art.images.buy.add_station_picture && art.images.buy.add_station_strip);
    struct Case {
        std::string golden;
        BuildTool tool;
        HoverPreview preview;
        std::optional<std::string> message;
        bool strip;
    };
    // The two station cases use the same tool and differ in the strip: the refusal is drawn with
    // it taken away, the cost of 41000 with it in place.
    const Case cases[] = {
        {"build_panel_track", TOOL_TRACK, {.tiles = {{2, 2}, {3, 2}}, .cost = 12345}, {}, true},
        {"build_panel_station",
         TOOL_STATION,
         {.refusal = "You can't put a station here!  (It must be on clear ground, next to "
                     "existing track.)"},
         {},
         false},
        {"build_panel_bulldoze", TOOL_BULLDOZE, {}, "Bulldozed for $2,000.", true},
        {"build_panel_station_form", TOOL_STATION, {.cost = 41000}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        // A new fixture and app for each case keep one panel's tool, preview or message from
        // reaching the next picture.
        Fixture f;
        App app = running(f);
        ASSERT_TRUE(app.load_data_tables());
        app.game()->world = support::busy_world({.side = 16,
                                                 .companies = 1,
                                                 .towns = 0,
                                                 .industries = 0,
                                                 .stations = 0,
                                                 .trains = 0,
                                                 .start = 1860 * formats::MINUTES_PER_YEAR});
        app.artwork = art;
        // Only this app's copy loses the strip; art keeps it for the cases that follow.
        if (!c.strip) app.artwork.images.buy.add_station_strip.reset();
        app.window_width = PANEL_SHOT_W;
        app.window_height = PANEL_SHOT_H;
        BuildToolState& b = app.game()->build;
        // The build state is written directly, with no pointer or command involved, so the panel
        // shows exactly the preview and message in the table.
        b.tool = c.tool;
        b.bulldozer_size = 2;
        b.station_size = 1;
        b.preview = c.preview;
        b.message = c.message;
        b.message_kind = BUILD_SUCCESS;
        // The interface is rebuilt only after the artwork, window size and build state are set,
        // because the comparison draws what this call produces.
        app.rebuild_ui();
        const std::string failure =
            test::compare_ui_golden(app, PANEL_SHOT_W, PANEL_SHOT_H, c.golden);
        // An empty string means the picture matched. EXPECT lets the remaining panels be compared
        // after one differs.
        EXPECT_TRUE(failure.empty()) << failure;
    }
}

}  // namespace
}  // namespace kelbo::game
