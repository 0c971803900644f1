// The windowless mode's Save/Load browser on the synthetic installation: a
// game written by --save-as is a whole save set that the Load browser lists,
// both pages draw, and an unknown page is refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "game/saves/saves.hpp"
#include "game/startup/startup.hpp"
#include "support/install/synthetic_install.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;

struct ShotRun {
    int status;
    std::string err;
};

// Runs the whole program in this process and hands back its status and error text; what it prints
// to `out` is dropped. `page` is used twice, as the --page word and as the image's file name, so
// each page leaves its own picture in `dir`. The installation must already stand in `dir`/kb3.
ShotRun run_saves_shot(const fs::path& dir, const std::string& page,
                       std::optional<std::string> save_as = std::nullopt) {
    // SDL's dummy driver needs no display. The variable stays set for the rest of the process.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const std::string config = (dir / "config.toml").string();
    const std::string saves = (dir / "saves").string();
    std::vector<std::string> words = {"kelbo",
                                      "--game-dir",
                                      (dir / "kb3").string(),
                                      "--screenshot",
                                      (dir / (page + ".png")).string(),
                                      "--screen",
                                      "saves",
                                      "--page",
                                      page,
                                      "--size",
                                      "800x600"};
    if (save_as) words.insert(words.end(), {"--save-as", *save_as});
    std::ostringstream out, err;
    // Settings and saves are looked up through this function, which answers two names with paths
    // inside `dir` and reports any other as unset, so the tester's own environment is not
    // consulted through it.
    const int status = run_main(
        words,
        [&](std::string_view name) -> std::optional<std::string> {
            if (name == "KELBO_CONFIG") return config;
            if (name == "KELBO_SAVES") return saves;
            return std::nullopt;
        },
        out, err);
    return {status, err.str()};
}

TEST(SavesScreenshots, SaveAsWritesASetTheBrowserListsAndBothPagesDraw) {
    support::TempDir dir("saves-shots");
    ASSERT_TRUE(support::write_synthetic_install(dir.path() / "kb3"));
    // One run does two jobs: it writes the set and draws the Load page. The slash in the name
    // could not stand in a file name.
    const ShotRun load = run_saves_shot(dir.path(), "load", "Mine / 1");
    ASSERT_EQ(load.status, 0) << load.err;
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "load.png"));
    // The typed name went through the save-name rules.
    const auto listed = list_saves(dir.path() / "saves");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, "Mine _ 1");
    ASSERT_TRUE(listed[0].meta);
    EXPECT_EQ(listed[0].meta->kind, SaveKind::Manual);
    EXPECT_EQ(listed[0].meta->scenario, "Example save game");
    EXPECT_TRUE(read_thumbnail(listed[0].path));

    // No name is given this time, so the run only draws; it uses the same folder and so the same
    // saves.
    const ShotRun save = run_saves_shot(dir.path(), "save");
    ASSERT_EQ(save.status, 0) << save.err;
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "save.png"));

    const ShotRun nosuch = run_saves_shot(dir.path(), "nosuch");
    EXPECT_NE(nosuch.status, 0);
    EXPECT_NE(nosuch.err.find("unknown --page saves nosuch"), std::string::npos) << nosuch.err;
    // Nothing was written inside the installation.
    EXPECT_FALSE(fs::exists(dir.path() / "kb3" / "saves"));
}

}  // namespace
}  // namespace kelbo::game
