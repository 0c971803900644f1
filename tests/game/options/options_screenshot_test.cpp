// The Options window's tabs drawn by the windowless mode over the menu of
// the synthetic installation, and a tab of no name refused.
#include <gtest/gtest.h>

#include "shot_run.hpp"
#include "support/install/synthetic_install.hpp"
#include "support/png_image.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

// Runs the windowless mode once per Options tab name against one synthetic installation, reads
// each PNG back and checks its width. A last run asks for a tab that does not exist and expects
// exit status 1, the exact error text and no picture. The installation is written once and shared,
// while each run has a PNG path of its own.
TEST(OptionsScreenshots, EveryTabWritesItsPictureAndNoSuchTabIsRefused) {
    support::TempDir dir("options-shots");
    ASSERT_TRUE(support::write_synthetic_install(dir.path() / "kb3"));
    const std::string kb3 = (dir.path() / "kb3").string();
    for (const char* page : {"display", "audio", "language", "keys", "gameplay", "notices", "fixes",
                             "accessibility", "keys-conflict"}) {
        SCOPED_TRACE(page);
        const std::string png = (dir.path() / (std::string(page) + ".png")).string();
        const test::ShotOutcome r =
            test::run_shot(dir.path(), {"--game-dir", kb3, "--screenshot", png, "--screen",
                                        "options", "--page", page, "--size", "320x240"});
        EXPECT_EQ(r.status, 0) << r.err;
        const auto image = test::read_png(png);
        // An assertion, not an expectation: the next line dereferences the image.
        ASSERT_TRUE(image.has_value()) << image.error();
        EXPECT_EQ(image->width, 320u);
    }
    const std::string png = (dir.path() / "nosuch.png").string();
    const test::ShotOutcome r =
        test::run_shot(dir.path(), {"--game-dir", kb3, "--screenshot", png, "--screen", "options",
                                    "--page", "nosuch", "--size", "320x240"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: unknown options tab nosuch\n");
    // No other run uses this name, so a file here could only come from the refused run.
    EXPECT_FALSE(std::filesystem::exists(png));
}

}  // namespace
}  // namespace kelbo::game
