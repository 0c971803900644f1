// The Reports window's three pages drawn through the interface renderer with
// the synthetic artwork over the synthetic installation's example game, run
// for two months so that its history has samples: the Charts page of the
// share price (its past years, the samples and today's price), the player's
// income by category, and the trains ranked by this year's revenue.
#include <gtest/gtest.h>

#include "ui_golden.hpp"

#include "artwork/art_fixture.hpp"
#include "game/artwork/artwork.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "support/install/synthetic_install.hpp"
#include "support/interface_art_kit.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

using ReportsGoldenTest = gpu::GlTest;

TEST_F(ReportsGoldenTest, TheThreePagesOnTheExampleGame) {
    const Artwork art = load_artwork(archives_of(support::interface_art_kit()));
    support::TempDir dir("reports-golden");
    ASSERT_TRUE(support::write_synthetic_install(dir.path() / "kb3"));
    struct Case {
        const char* golden;
        ReportsDialog record;
    };
    const Case cases[] = {
        {"reports_charts", {.chart_metric = 6}},
        {"reports_income", {.page = 1}},
        {"reports_rankings", {.page = 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        LaunchSettings l;
        l.game_dir = dir.path() / "kb3";
        l.window_width = 1280;
        l.window_height = 720;
        App app = App::create(std::move(l),
                              [](std::string_view) { return std::optional<std::string>(); });
        ASSERT_TRUE(app.start_game(dir.path() / "kb3" / "games" / "Example save game.GAM"));
        app.artwork = art;
        app.advance_days(60);
        app.game()->dialogs.clear();
        app.push_dialog(c.record);
        ASSERT_EQ(app.game()->dialogs.size(), 1u);
        ASSERT_GE(app.game()->history.samples.size(), 3u);
        const std::string failure = test::compare_ui_golden(app, 1280, 720, c.golden);
        EXPECT_TRUE(failure.empty()) << failure;
    }
}

}  // namespace
}  // namespace kelbo::game
