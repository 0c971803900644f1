// The scenario setup with each side panel and the campaign chooser with a
// preview and its refusal drawn through the interface renderer at 1280 x
// 720 with the synthetic interface art.
#include <gtest/gtest.h>

#include "ui_golden.hpp"

#include "app_fixture.hpp"
#include "artwork/art_fixture.hpp"
#include "dispatch/input_fixture.hpp"
#include "game/artwork/artwork.hpp"
#include "game/state/menus/game_start.hpp"
#include "support/install/synthetic_install.hpp"

namespace kelbo::game {
namespace {

using GameStartGoldenTest = gpu::GlTest;

TEST_F(GameStartGoldenTest, SetupPanelsAndTheCampaignChooser) {
    const Artwork art = load_artwork(archives_of(support::interface_art_kit()));
    Fixture f;
    f.file("kb3/maps/Local Industry.MP2", support::local_industry_map());
    f.file("kb3/maps/Plain.MP2", test::game_image(24));
    f.file("kb3/maps/#01 First Line.MP2", support::local_industry_map());
    f.file("kb3/maps/#02 Second Line.MP2", test::game_image(24));
    f.file("kb3/maps/#03 Third Line.MP2", support::local_industry_map());
    App app = f.app();
    app.artwork = art;
    app.front_end_backdrop = art.setup_background;
    app.on_resize(1280, 720);
    ASSERT_TRUE(save_campaign_medals({{{0, 0}, 2}}, *app.saves_dir).has_value());
    struct Case {
        std::string golden;
        std::string page;
    };
    const Case cases[] = {
        {"setup_map_chooser", "map"},
        {"setup_game_options", "options"},
        {"campaign_chooser_refusal", "campaign"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        ASSERT_TRUE(app.open_menu_page(c.page));
        if (c.page == "campaign") {
            // The third scenario before the second has a medal: refused.
            app.dispatch_ui_events({{ui::UiEventKind::Changed, 490, 2}});
            app.front_end()->campaign_level = 1;
            start_campaign_scenario(app);
            ASSERT_TRUE(app.front_end()->pending_message);
        }
        app.ui.layout(1280, 720);
        const std::string failure = test::compare_ui_golden(app, 1280, 720, c.golden);
        EXPECT_TRUE(failure.empty()) << failure;
    }
}

}  // namespace
}  // namespace kelbo::game
