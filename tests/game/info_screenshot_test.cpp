// The information panel and the overview layers of the windowless mode on
// the synthetic installation's example game: every page name draws a
// picture, the wrong case of a name is refused.
#include <gtest/gtest.h>

#include <set>

#include "game/startup/screen_pages.hpp"
#include "shot_run.hpp"
#include "support/install/synthetic_install.hpp"
#include "support/png_image.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

TEST(InfoScreenshots, EveryPageNameAndTheOverviewByName) {
    support::TempDir dir("info-shots");
    ASSERT_TRUE(support::write_synthetic_install(dir.path() / "kb3"));
    const std::string kb3 = (dir.path() / "kb3").string();
    // Each name serves both as the argument and as the picture's file name, so no run can be
    // judged by the picture of another. A failed ASSERT ends the whole test, and the trace tells
    // which page it was.
    for (const std::string_view name : INFO_SCREENS) {
        SCOPED_TRACE(name);
        const std::string png = (dir.path() / (std::string(name) + ".png")).string();
        const test::ShotOutcome r =
            test::run_shot(dir.path(), {"--game-dir", kb3, "--screenshot", png, "--screen", "info",
                                        "--info", std::string(name), "--size", "800x600"});
        ASSERT_EQ(r.status, 0) << r.err;
        const auto image = test::read_png(png);
        ASSERT_TRUE(image.has_value());
        // The panel covers the map: many colours, not one flat fill.
        std::set<std::uint32_t> colours;
        // Looks at every 97th pixel, 4 bytes each, which is about 4900 samples of an 800x600
        // picture. The fourth byte of a pixel is left out, so colours differ by their first three
        // alone.
        for (std::size_t i = 0; i + 3 < image->pixels.size(); i += 4 * 97)
            colours.insert(static_cast<std::uint32_t>(image->pixels[i]) |
                           static_cast<std::uint32_t>(image->pixels[i + 1]) << 8 |
                           static_cast<std::uint32_t>(image->pixels[i + 2]) << 16);
        EXPECT_GT(colours.size(), 8u);
    }
    const std::string png = (dir.path() / "refused.png").string();
    test::ShotOutcome r = test::run_shot(dir.path(), {"--game-dir", kb3, "--screenshot", png,
                                                      "--screen", "info", "--info", "Trains"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: unknown --info screen Trains\n");
    // A refused name must leave no file behind, so a script cannot take an old or empty picture
    // for a result.
    EXPECT_FALSE(std::filesystem::exists(png));

    const std::string overview = (dir.path() / "overview.png").string();
    // The part after the colon is accepted along with the layer's name. Here it is enough that the
    // picture can be read; its colours are not looked at.
    r = test::run_shot(dir.path(), {"--game-dir", kb3, "--screenshot", overview, "--screen", "game",
                                    "--overview", "resource:all", "--size", "800x600"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(test::read_png(overview).has_value());
    // Layer names are matched by case as well, so the capital letter makes this one unknown and
    // the run ends with status 1.
    r = test::run_shot(dir.path(), {"--game-dir", kb3, "--screenshot", png, "--screen", "game",
                                    "--overview", "Resource"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: cannot open the overview Resource (unknown layer, or no game)\n");
}

}  // namespace
}  // namespace kelbo::game
