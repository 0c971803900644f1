// The front end drawn through the interface renderer at 1280 x 720 with the
// synthetic interface art: the main menu, a saved-game list, the high scores
// and the credits.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "ui_golden.hpp"

#include "app_fixture.hpp"
#include "artwork/art_fixture.hpp"
#include "game/artwork/artwork.hpp"
#include "gpu/offscreen.hpp"
#include "gpu/test_context.hpp"
#include "support/png_image.hpp"
#include "ui/ui_renderer.hpp"

namespace kelbo::game {
namespace {

using FrontEndGoldenTest = gpu::GlTest;

std::string draw_front_end_golden(App& app, const std::string& golden) {
    constexpr std::uint32_t w = 1280, h = 720;
    return test::compare_ui_golden(app, w, h, golden);
}

TEST_F(FrontEndGoldenTest, MainMenuSavedGamesScoresAndCredits) {
    const Artwork art = load_artwork(archives_of(support::interface_art_kit()));
    Fixture f;
    // The load list shows when a save without metadata was written: a fixed
    // time, read in UTC, keeps the picture the same from run to run.
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    constexpr std::chrono::seconds MAY_2_2024_0900_UTC{1714640400};
    std::filesystem::last_write_time(
        f.file("saves/Spring.GAM", test::game_image()),
        std::chrono::file_clock::from_sys(std::chrono::sys_seconds{MAY_2_2024_0900_UTC}));
    f.file("kb3/games/Winter.GAM", test::game_image());
    f.dir.write("kb3/credits2.lng",
                "Zembrook II\n{[u1]Design}\nA. Planner\nB. Surveyor\n\n{Programming}\nC. Coder\n");
    App app = f.app();
    app.artwork = art;
    app.front_end_backdrop = art.setup_background;
    app.hiscores.file = f.dir / "hiscore.dat";
    ASSERT_TRUE(
        save_hiscores(*app.hiscores.file, {{"Great Western", "Twin Rivers", 1250000, 1875, 3, 4},
                                           {"Coastal Line", "Far Coast", -4200, 1861, 1, 11}}));
    app.hiscores.placed = std::pair{true, std::uint64_t{0}};
    app.on_resize(1280, 720);
    struct Case {
        std::string golden;
        MenuScreen screen;
        float credits_scroll;
    };
    const Case cases[] = {
        {"front_end_main_menu", MENU_MAIN, 0},
        {"front_end_saved_games", 6, 0},
        {"front_end_scores", 7, 0},
        {"front_end_credits", MENU_CREDITS, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        app.open_front_end_screen(c.screen);
        if (c.screen == MENU_CREDITS) {
            app.credits.scroll = c.credits_scroll;
            app.rebuild_ui();
        }
        test::hide_version_line(app, 1280, 720);
        const std::string failure = draw_front_end_golden(app, c.golden);
        EXPECT_TRUE(failure.empty()) << failure;
    }
}

}  // namespace
}  // namespace kelbo::game
