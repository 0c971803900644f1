// The main window in play drawn through the interface renderer with the
// synthetic artwork: a building's box with its Buy button, a tile's terrain
// box, and the status bar's texts (date, speed, cash, status line).
#include <gtest/gtest.h>

#include "ui_golden.hpp"

#include "artwork/art_fixture.hpp"
#include "dispatch/input_fixture.hpp"
#include "game/artwork/artwork.hpp"
#include "game/state/info_ui/building_info.hpp"
#include "gpu/offscreen.hpp"
#include "gpu/test_context.hpp"
#include "notice_fixture.hpp"
#include "sim/industries/industry_record.hpp"
#include "support/data_image_builder.hpp"
#include "support/png_image.hpp"
#include "ui/ui_renderer.hpp"

namespace kelbo::game {
namespace {

using PlayGoldenTest = gpu::GlTest;

// Returns the comparison's failure text, which the test expects to be empty. The size passed here
// repeats the one given to play_app, so change both together.
std::string draw_and_compare(App& app, std::uint32_t w, std::uint32_t h,
                             const std::string& golden) {
    return test::compare_ui_golden(app, w, h, golden);
}

// Sets the artwork and window size before adding the notice world. Each case below builds its own
// App this way, so a dialog opened in one does not appear in the next picture.
App play_app(const Fixture& f, const Artwork& art, std::uint32_t w, std::uint32_t h) {
    App app = running(f);
    app.artwork = art;
    app.window_width = w;
    app.window_height = h;
    add_notice_world(app);
    return app;
}

TEST_F(PlayGoldenTest, BuildingBoxTerrainBoxAndStatusTexts) {
    const Artwork art = load_artwork(archives_of(support::interface_art_kit()));
    Fixture f;
    {
        App app = play_app(f, art, 800, 600);
        formats::Map& map = app.game()->world.sim->map;
        sim::state_block(map).set(formats::StateBlock::industry_trade_mode, 2);
        sim::state_block(map).set(formats::StateBlock::industry_trade, 1);
        // Type 4 is also the industry_type written to the record below; the two have to stay equal
        // for this permission to apply to that building.
        allow_trade_of_type(app, 4);
        sim::Sim& s = *app.game()->world.sim;
        const std::int32_t id = add_record<sim::IndustryRecord>(s);
        // The handle writes through to the map's record, so the sets below are in place before the
        // box is opened by id.
        auto r = *sim::find_record_mut<sim::IndustryRecord>(s.map, id);
        // A coal mine: its kind and the installation's building for it.
        r.set(sim::IndustryRecord::industry_type, 4);
        r.set(sim::IndustryRecord::building_type, 52);
        r.set(sim::IndustryRecord::profitability, 130);
        building_info_dialog(app, id, true);
        const std::string failure = draw_and_compare(app, 800, 600, "play_building_box");
        // EXPECT rather than ASSERT, so a mismatch here still lets the remaining pictures be
        // compared.
        EXPECT_TRUE(failure.empty()) << failure;
    }
    {
        App app = play_app(f, art, 800, 600);
        terrain_info_dialog(app, 3, 2);
        const std::string failure = draw_and_compare(app, 800, 600, "play_terrain_box");
        EXPECT_TRUE(failure.empty()) << failure;
    }
    {
        App app = play_app(f, art, 1024, 768);
        GameSession& g = *app.game();
        g.world.speed = 3;
        g.status_figures = 1234567.0;
        g.status_text = "Track laid for $12,000.";
        // The speed, figures and text were assigned straight to the session, so the widgets are
        // rebuilt from them before drawing.
        app.rebuild_ui();
        const std::string failure = draw_and_compare(app, 1024, 768, "play_status_texts");
        EXPECT_TRUE(failure.empty()) << failure;
    }
}

}  // namespace
}  // namespace kelbo::game
