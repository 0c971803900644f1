// The dialog pages of the windowless mode drawn on the synthetic
// installation's example game, and a page of no dialog refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "shot_run.hpp"
#include "support/install/synthetic_install.hpp"
#include "support/png_image.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

using test::ShotOutcome;

// Runs the program's windowless mode with these command words and returns its exit status and
// error text, both of which the test checks.
ShotOutcome shoot(const std::filesystem::path& dir, std::vector<std::string> words) {
    return test::run_shot(dir, std::move(words));
}

TEST(DialogScreenshots, EveryDrawnPageWritesItsPictureAndNoSuchPageIsRefused) {
    support::TempDir dir("dialog-shots");
    // The installation goes into a folder of its own, with the pictures written beside it.
    ASSERT_TRUE(support::write_synthetic_install(dir.path() / "kb3"));
    const std::string kb3 = (dir.path() / "kb3").string();
    for (const char* page :
         {"goals", "file", "news", "choice", "speed-record", "dialog", "tool-3", "win-gold", "lose",
          "founding", "year-end-2", "reports", "reports-1", "reports-2-3", "reports-0-6",
          "fin-trade", "fin-bond", "fin-vote", "fin-dividend"}) {
        SCOPED_TRACE(page);
        // Each page writes a picture under its own name, so a page that wrote nothing can't pass
        // by means of an earlier page's file.
        const std::string png = (dir.path() / (std::string(page) + ".png")).string();
        const ShotOutcome r = shoot(dir.path(), {"--game-dir", kb3, "--screenshot", png, "--screen",
                                                 "dialog", "--page", page, "--size", "320x240"});
        EXPECT_EQ(r.status, 0) << r.err;
        const auto image = test::read_png(png);
        ASSERT_TRUE(image.has_value()) << image.error();
        // The picture must have the size asked for with --size, not a default one.
        EXPECT_EQ(image->width, 320u);
        EXPECT_EQ(image->height, 240u);
    }
    // Names are compared exactly: a finance page in other case is refused too.
    for (const char* page : {"nosuch", "fin-Bond"}) {
        const std::string png = (dir.path() / (std::string(page) + "-refused.png")).string();
        const ShotOutcome r = shoot(dir.path(), {"--game-dir", kb3, "--screenshot", png, "--screen",
                                                 "dialog", "--page", page, "--size", "320x240"});
        EXPECT_EQ(r.status, 1);
        // The whole error output is compared, so an extra line would fail too.
        EXPECT_EQ(r.err, std::string("Error: unknown --page dialog ") + page + "\n");
        // A refused page must leave no picture behind, not even an empty one.
        EXPECT_FALSE(std::filesystem::exists(png));
    }
}

}  // namespace
}  // namespace kelbo::game
