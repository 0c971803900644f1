// The construction screens of the windowless mode on the synthetic
// installation's example game: the tools by name with their previews and
// one application, the train window, engine purchase and car list pages
// at two window sizes, and the fleet, station and rights pages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "app_fixture.hpp"
#include "game/app/app.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/state/build_ui/tool_by_name.hpp"
#include "shot_run.hpp"
#include "sim/map/tile_objects.hpp"
#include "support/install/synthetic_install.hpp"
#include "support/png_image.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

using BuildShot = test::ShotOutcome;

BuildShot build_shoot(const std::filesystem::path& dir, std::vector<std::string> words) {
    return test::run_shot(dir, std::move(words));
}

class BuildScreenshots : public ::testing::Test {
  protected:
    // Runs once before the first test, so the tests share one installation and must not change it
    // in ways another would notice. Pictures go beside kb3 under differing names.
    static void SetUpTestSuite() {
        dir = new support::TempDir("build-shots");
        ASSERT_TRUE(support::write_synthetic_install(dir->path() / "kb3"));
    }
    static void TearDownTestSuite() {
        // The directory is released here, while the test program is still running, and not during
        // static destruction. The null pointer marks that no installation is left.
        delete dir;
        dir = nullptr;
    }
    static std::string kb3() { return (dir->path() / "kb3").string(); }
    static support::TempDir* dir;
};
support::TempDir* BuildScreenshots::dir = nullptr;

TEST_F(BuildScreenshots, ToolsByNameAndAnUnknownOneRefused) {
    // The first list spells out its type so that the loop can deduce the element type from it; the
    // later braces convert to the same type. In each list element 1 is the tool's name, which also
    // serves as trace text and picture name.
    for (const std::vector<std::string>& tool :
         {std::vector<std::string>{"--tool", "track", "--drag-from", "2,2", "--hover", "6,2"},
          {"--tool", "station:large", "--hover", "4,4"},
          {"--tool", "bulldoze:medium", "--hover", "9,9", "--apply"}}) {
        SCOPED_TRACE(tool[1]);
        const std::string png = (dir->path() / (tool[1] + ".png")).string();
        std::vector<std::string> words{"--game-dir", kb3(),  "--screenshot", png,
                                       "--screen",   "game", "--size",       "640x480"};
        // The tool's own words follow the shared ones, so the three runs differ only in the
        // picture's path and in these options.
        words.insert(words.end(), tool.begin(), tool.end());
        const BuildShot r = build_shoot(dir->path(), words);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(test::read_png(png).has_value());
    }
    const std::string png = (dir->path() / "Track.png").string();
    // Tool names are matched with their case: track is accepted above, while Track, one letter
    // different, ends with status 1.
    const BuildShot r = build_shoot(dir->path(), {"--game-dir", kb3(), "--screenshot", png,
                                                  "--screen", "game", "--tool", "Track"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: cannot select the tool Track (unknown, or no playable save)\n");
    // The refusal has to come before the picture is written, so a failed run leaves no file that
    // could pass for a result.
    EXPECT_FALSE(std::filesystem::exists(png));
}

TEST_F(BuildScreenshots, TheExampleGameLaysTheTrackItPreviews) {
    // What --tool track --drag-from 2,2 --hover 6,2 --apply does, on the
    // installation's own save.
    LaunchSettings launch;
    launch.game_dir = dir->path() / "kb3";
    launch.window_width = 800;
    launch.window_height = 600;
    // The callback answers with no value whatever name it is asked for, so nothing it could supply
    // from the surroundings affects the game.
    App app = App::create(std::move(launch),
                          [](std::string_view) -> std::optional<std::string> { return {}; });
    ASSERT_TRUE(app.start_game(dir->path() / "kb3" / "games" / "Example save game.GAM"));
    ASSERT_TRUE(app.load_data_tables());
    ASSERT_TRUE(select_tool_by_name(app, "track", std::pair{2, 2}, std::pair{6, 2}));
    // This is a reference into the app, not a copy, so the message read after the tool is applied
    // is the new one.
    const GameSession& g = *app.game();
    ASSERT_TRUE(g.build.preview);
    // The streamed text is evaluated only when the expectation fails, which is just when a refusal
    // is present to be dereferenced.
    EXPECT_FALSE(g.build.preview->refusal) << *g.build.preview->refusal;
    EXPECT_FALSE(g.build.preview->tiles.empty());
    preview_apply_tool(app);
    ASSERT_TRUE(g.build.message);
    // Only the start of the message is compared, because the amount depends on the terrain and
    // costs of the saved game.
    EXPECT_TRUE(g.build.message->starts_with("Track laid for $")) << *g.build.message;
    // Tile 4,2 lies midway between the drag's ends at 2,2 and 6,2, so this shows that the line
    // between them was laid. The field holds a track record's id, and 0 means no track.
    EXPECT_NE(sim::map_tile(g.world.sim->map, 4, 2)->get(formats::TileFields::track), 0);
}

TEST_F(BuildScreenshots, TheTrainPagesAtTwoSizes) {
    for (const char* page : {"train-edit", "train-buy", "car-list"})
        for (const auto& [w, h] : {std::pair{1280u, 720u}, std::pair{640u, 480u}}) {
            SCOPED_TRACE(std::string(page) + " " + std::to_string(w));
            // The width is part of the name, so train-buy gives train-buy1280.png and
            // train-buy640.png and neither run can read the other's picture.
            const std::string png =
                (dir->path() / (std::string(page) + std::to_string(w) + ".png")).string();
            const BuildShot r =
                build_shoot(dir->path(), {"--game-dir", kb3(), "--screenshot", png, "--screen",
                                          "dialog", "--page", page, "--size",
                                          std::to_string(w) + "x" + std::to_string(h)});
            EXPECT_EQ(r.status, 0) << r.err;
            const auto image = test::read_png(png);
            ASSERT_TRUE(image.has_value()) << image.error();
            // A page that is laid out smaller than the window must still give a picture of the
            // full window, 1280 by 720 or 640 by 480.
            EXPECT_EQ(std::pair(image->width, image->height), std::pair(w, h));
        }
}

// The fleet, station and rights pages on the example game, whose stations
// are the player's: each opens its dialog and writes its picture.
TEST_F(BuildScreenshots, TheFleetStationAndRightsPagesOfTheExampleGame) {
    for (const char* page : {"fleet", "fleet-templates", "station", "station-buy",
                             "station-buy-sel", "rights", "brand", "industry"}) {
        SCOPED_TRACE(page);
        const std::string png = (dir->path() / (std::string(page) + ".png")).string();
        const BuildShot r =
            build_shoot(dir->path(), {"--game-dir", kb3(), "--screenshot", png, "--screen",
                                      "dialog", "--page", page, "--size", "640x480"});
        EXPECT_EQ(r.status, 0) << r.err;
        const auto image = test::read_png(png);
        // Reading the size needs a decoded image, hence ASSERT. The error is streamed only when
        // there is no image, the one case in which it exists.
        ASSERT_TRUE(image.has_value()) << image.error();
        EXPECT_EQ(std::pair(image->width, image->height), std::pair(640u, 480u));
    }
}

}  // namespace
}  // namespace kelbo::game
