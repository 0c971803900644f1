/*
 * Runs the program's entry function inside the test process and checks its exit status and what it
 * wrote to its two streams. Each test builds an install folder and a settings path in its own temp
 * folder, hands both over as words and as KELBO_CONFIG, and then looks at the settings file on
 * disk. Between them the tests cover a folder that is stored, runs that end in an error report,
 * and a settings file that does not parse.
 */
#include "game/startup.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "game/config.hpp"
#include "install_fixture.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// The program over an environment that names only the temp folder's files
// (no HOME, no XDG folders).
Outcome run(std::vector<std::string> words, const std::map<std::string, std::string>& env) {
    // No test opens a real window: SDL is told there is no display to show it on.
#ifdef _WIN32
    _putenv_s("SDL_VIDEODRIVER", "dummy");
#else
    // SDL reads the process environment, not the lookup handed to run_main below, so the driver
    // has to be set here. The 1 overwrites a value the shell already exported.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
#endif
    // The program's own name comes first, as in argv, so the tests pass only what follows it.
    words.insert(words.begin(), "kelbo");
    std::ostringstream out, err;
    const int status = run_main(
        words,
        [env](std::string_view name) -> std::optional<std::string> {
            auto it = env.find(std::string(name));
            // A name outside the map reads as unset, which is different from set but empty.
            if (it == env.end()) return std::nullopt;
            return it->second;
        },
        out, err);
    return {status, out.str(), err.str()};
}

TEST(Startup, SetPathStoresTheCanonicalFolder) {
    support::TempDir dir("startup");
    test::write_install(dir.path() / "kb3");
    const auto cfg = dir.path() / "cfg" / "config.toml";
    const auto canonical = fs::canonical(dir.path() / "kb3");
    // The trailing "/." makes the typed path differ from the canonical one, so storing the words
    // as given would fail the checks below.
    Outcome r =
        run({"set-path", (dir.path() / "kb3" / ".").string()}, {{"KELBO_CONFIG", cfg.string()}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "game folder set to " + canonical.string() + "\n\tsaved in " + cfg.string() + "\n");
    auto loaded = Config::load(cfg);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->game_dir, canonical);
}

TEST(Startup, ErrorsEndInOneReport) {
    support::TempDir dir("startup-errors");
    test::write_install(dir.path() / "kb3");
    // The folder still exists but lacks one file, so the refusal has to come from looking inside
    // it.
    fs::remove(dir.path() / "kb3" / "KB3_AUREX.EXE");
    const auto cfg = dir.path() / "config.toml";
    const std::map<std::string, std::string> env{{"KELBO_CONFIG", cfg.string()}};
    const auto broken = fs::canonical(dir.path() / "kb3").string();
    struct Case {
        std::vector<std::string> words;
        std::map<std::string, std::string> env;
        int status;
        std::string err;  // the report's beginning
    };
    // The third case has no KELBO_CONFIG either, and the report is still about the folder, not
    // about where to save.
    const Case cases[] = {
        {{"set-path", broken},
         env,
         1,
         "Error: " + broken +
             ": does not look like a Zembrook II install (missing KB3_AUREX.EXE)\n"},
        {{"set-path", "no-such-folder"},
         env,
         1,
         "Error: no-such-folder does not exist\n\nCaused by:\n    "},
        {{"set-path", broken}, {}, 1, "Error: " + broken + ": does not look"},
        // A first run without a display refuses at once, with how to name a folder.
        {{},
         env,
         1,
         "Error: cannot open the game window: no display\n\nCaused by:\n    no Zembrook II "
         "install configured.\nRun `kelbo set-path <folder>` once, or pass --game-dir <folder>, "
         "or set KB3_DIR.\n"},
        {{"--game-dir", broken}, env, 1, "Error: " + broken + ": does not look"},
        {{"--screenshot", "x.png", "--screen", "game"}, env, 1, "Error: no Zembrook II install"},
        {{"--rotation", "256"}, env, 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        Outcome r = run(c.words, c.env);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.out.empty());
        // Only the beginning is compared: for the folder that does not exist, the text under
        // "Caused by" is left open.
        EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
    }
    // Checked once after all cases: no failing run, set-path included, may leave a settings file
    // behind.
    EXPECT_FALSE(fs::exists(cfg));
}

TEST(Startup, ADamagedSettingsFileWarnsAndIsKept) {
    support::TempDir dir("startup-damaged");
    test::write_install(dir.path() / "kb3");
    const auto cfg = dir.path() / "config.toml";
    // The table header is not closed, so this is not valid TOML.
    const std::string damaged = "[gameplay\nbroken";
    test::write_bytes(cfg, formats::Bytes(damaged.begin(), damaged.end()));
    const std::map<std::string, std::string> env{{"KELBO_CONFIG", cfg.string()}};
    // set-path refuses and writes nothing.
    Outcome set = run({"set-path", (dir.path() / "kb3").string()}, env);
    EXPECT_EQ(set.status, 1);
    EXPECT_NE(set.err.find("invalid config.toml"), std::string::npos) << set.err;
    // A start warns once and goes on with the defaults to the window.
    Outcome start = run({"--game-dir", (dir.path() / "kb3").string()}, env);
    // The status comes from the missing display; the warning alone does not end the run.
    EXPECT_EQ(start.status, 1);
    EXPECT_TRUE(start.err.starts_with("warning: " + cfg.string())) << start.err;
    EXPECT_NE(start.err.find("Error: cannot open the game window: no display"), std::string::npos)
        << start.err;
    // Read after both runs and compared byte for byte, so the defaults used by the start must not
    // have been saved over the user's file.
    const auto kept = test::read_bytes(cfg);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), damaged);
}

}  // namespace
}  // namespace kelbo::game
