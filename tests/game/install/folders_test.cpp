/*
 * Checks how a game folder is picked and judged, and what the user is told when there is none.
 * check_install judges a single folder, while resolve_game_dir first picks between the option and
 * the configured folder, then reports failure with the same error type. That error carries the
 * refused folder and its missing files, and its message is worded from these two.
 */
#include "game/install/folders.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;
using support::TempDir;

TEST(InstallFolders, AFolderMissingFilesNamesItselfAndEachFile) {
    TempDir t("install-folders");
    t.write("KB3_AUREX.EXE", "exe");
    const auto checked = check_install(t.path());
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().folder, t.path());
    // One of the three needed files is present, so the other two are named, relative to the folder
    // and in a fixed order that the message repeats.
    EXPECT_EQ(checked.error().missing, (std::vector<std::string>{"data/KB3.PK2", "default2.lng"}));
    EXPECT_EQ(
        checked.error().message(),
        t.path().string() +
            ": does not look like a Zembrook II install (missing data/KB3.PK2, default2.lng)");
}

TEST(InstallFolders, TheOptionFolderWinsOverTheSettingsAndIsChecked) {
    TempDir t("install-folders");
    t.write("game/KB3_AUREX.EXE", "exe");
    t.write("game/default2.lng", "lng");
    t.write("game/data/KB3.PK2", "pk2");
    const fs::path game = t / "game";
    const fs::path empty = t / "empty";
    fs::create_directories(empty);
    struct Case {
        std::optional<fs::path> option, configured;
        std::optional<fs::path> chosen;  // none: refused for `refused`
        std::optional<fs::path> refused;
    };
    // The third case is the telling one: an empty option folder is refused although the configured
    // one is complete, so a mistaken option is reported and not silently replaced.
    const Case cases[] = {
        {game, empty, game, std::nullopt},
        {std::nullopt, game, game, std::nullopt},
        {empty, game, std::nullopt, empty},
        {std::nullopt, empty, std::nullopt, empty},
    };
    for (const Case& c : cases) {
        const auto folder = resolve_game_dir(c.option, c.configured);
        if (c.chosen) {
            ASSERT_TRUE(folder) << folder.error().message();
            EXPECT_EQ(*folder, *c.chosen);
        } else {
            ASSERT_FALSE(folder);
            EXPECT_EQ(folder.error().folder, c.refused);
            EXPECT_EQ(folder.error().missing.size(), 3u);
        }
    }
}

TEST(InstallFolders, NoFolderAnywhereSaysHowToNameOne) {
    const auto folder = resolve_game_dir(std::nullopt, std::nullopt);
    ASSERT_FALSE(folder);
    // With nothing to check, the error equals a default-made one, and its message turns into
    // advice.
    EXPECT_EQ(folder.error(), InstallError{});
    EXPECT_EQ(folder.error().message(),
              "no Zembrook II install configured.\nRun `kelbo set-path <folder>` once, or pass "
              "--game-dir <folder>, or set KB3_DIR.");
}

}  // namespace
}  // namespace kelbo::game
