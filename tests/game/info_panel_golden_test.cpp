// The information panel drawn through the interface renderer with the
// synthetic artwork over the synthetic installation's example game: the
// trains list, the player company's finance page, the market with its ticker
// stopped at a fixed clock, a player's page with the portrait, and the
// territories page in each of its three views.
#include <gtest/gtest.h>

#include "ui_golden.hpp"

#include "artwork/art_fixture.hpp"
#include "game/artwork/artwork.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "support/install/synthetic_install.hpp"
#include "support/interface_art_kit.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

using InfoPanelGoldenTest = gpu::GlTest;

TEST_F(InfoPanelGoldenTest, ListsPagesMarketPortraitAndTerritoryViews) {
    const Artwork art = load_artwork(archives_of(support::interface_art_kit()));
    support::TempDir dir("info-golden");
    ASSERT_TRUE(support::write_synthetic_install(dir.path() / "kb3"));
    LaunchSettings l;
    l.game_dir = dir.path() / "kb3";
    l.window_width = 1280;
    l.window_height = 720;
    App app =
        App::create(std::move(l), [](std::string_view) { return std::optional<std::string>(); });
    ASSERT_TRUE(app.start_game(dir.path() / "kb3" / "games" / "Example save game.GAM"));
    app.artwork = art;
    app.game()->dialogs.clear();
    // The ticker's text comes from its clock alone: 2.5 s in, 17 characters on.
    app.market_rebuild_ms = 2500;
    struct Case {
        const char* golden;
        const char* page;
    };
    const Case cases[] = {
        {"info_trains", "trains"},
        {"info_finance", "finance"},
        {"info_market", "stock"},
        {"info_player_portrait", "player"},
        {"info_territories_political", "territories"},
        {"info_territories_access", "territories-access"},
        {"info_territories_goodwill", "territories-goodwill"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        ASSERT_TRUE(open_info_panel_named(app, c.page));
        const std::string failure = test::compare_ui_golden(app, 1280, 720, c.golden);
        EXPECT_TRUE(failure.empty()) << failure;
    }
}

}  // namespace
}  // namespace kelbo::game
