/*
 * Runs the whole program in this process through run_main and judges it by its exit status, its
 * two output texts and the files it leaves. Each test that needs files builds a temp folder, often
 * with a made-up installation, and names its settings file through KELBO_CONFIG in the map given
 * to run. The screenshot test also reads the written PNG's header back to check its size and
 * format. The last test leaves run aside and calls focus_camera and whole_tile directly.
 */
#include "game/startup/startup.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include <limits>
#include "game/saves/write_atomic.hpp"
#include "game/settings/config.hpp"
#include "game/window/screenshot.hpp"
#include "install_fixture.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;

// run fills this by position from a braced list, so the order of the fields matters: swapping the
// two strings would still compile.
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
    // The final 1 replaces a value that is already set, so a driver chosen in the tester's shell
    // does not win. The setting stays in this process after the call.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
#endif
    words.insert(words.begin(), "kelbo");
    std::ostringstream out, err;
    const int status = run_main(
        words,
        [env](std::string_view name) -> std::optional<std::string> {
            // A variable missing from the map counts as unset, even if the real environment has
            // it.
            auto it = env.find(std::string(name));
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
    // What a save killed before its rename left goes at the start.
    fs::create_directories(cfg.parent_path());
    test::write_bytes(atomic_temp_path(cfg), formats::Bytes{'x'});
    // Resolves links as well as dots, since the temp folder may itself be reached through a link.
    // The run below is given the folder with a trailing dot, so storing the words as typed would
    // fail the comparison.
    const auto canonical = fs::canonical(dir.path() / "kb3");
    Outcome r =
        run({"set-path", (dir.path() / "kb3" / ".").string()}, {{"KELBO_CONFIG", cfg.string()}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "game folder set to " + canonical.string() + "\n\tsaved in " + cfg.string() + "\n");
    auto loaded = Config::load(cfg);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->game_dir, canonical);
    // Covers the file planted above and any temporary of that name from this run's own write.
    EXPECT_FALSE(fs::exists(atomic_temp_path(cfg)));
}

TEST(Startup, ErrorsEndInOneReport) {
    support::TempDir dir("startup-errors");
    test::write_install(dir.path() / "kb3");
    // The folder stays in place but lacks one file, which separates "does not look like an
    // install" from "does not exist".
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
    // The row with an empty environment still gets the report about the folder, so that check does
    // not depend on a known settings file. After "Caused by:" the system's own wording may follow,
    // which is why that row ends there. The last row's empty beginning matches any text, so it
    // tests the status and the empty output.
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
        EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
    }
    // None of the runs above may have created the settings file, the failed set-path ones
    // included.
    EXPECT_FALSE(fs::exists(cfg));
}

TEST(Startup, TheHelpCommandPrintsWhatTheHelpOptionPrints) {
    // The empty environment shows that the help needs neither a settings file nor an installation.
    const Outcome option = run({"--help"}, {});
    const Outcome command = run({"help"}, {});
    EXPECT_EQ(command.status, option.status);
    // Equal statuses could also be two equal failures, so the value itself is pinned; the search
    // for --game-dir does the same for the text.
    EXPECT_EQ(command.status, 0);
    EXPECT_EQ(command.out, option.out);
    EXPECT_EQ(command.err, option.err);
    EXPECT_NE(command.out.find("--game-dir"), std::string::npos) << command.out;
}

TEST(Startup, ADamagedSettingsFileWarnsAndIsKept) {
    support::TempDir dir("startup-damaged");
    test::write_install(dir.path() / "kb3");
    const auto cfg = dir.path() / "config.toml";
    // The table header is never closed, so this is not valid TOML.
    const std::string damaged = "[gameplay\nbroken";
    test::write_bytes(cfg, formats::Bytes(damaged.begin(), damaged.end()));
    const std::map<std::string, std::string> env{{"KELBO_CONFIG", cfg.string()}};
    // set-path refuses and writes nothing.
    Outcome set = run({"set-path", (dir.path() / "kb3").string()}, env);
    EXPECT_EQ(set.status, 1);
    EXPECT_NE(set.err.find("invalid config.toml"), std::string::npos) << set.err;
    // A start warns once and goes on with the defaults to the window.
    Outcome start = run({"--game-dir", (dir.path() / "kb3").string()}, env);
    // The status comes from the missing display, not from the damaged file: the warning is printed
    // first and the window's error follows it.
    EXPECT_EQ(start.status, 1);
    EXPECT_TRUE(start.err.starts_with("warning: " + cfg.string())) << start.err;
    EXPECT_NE(start.err.find("Error: cannot open the game window: no display"), std::string::npos)
        << start.err;
    // Compares the bytes after both runs, so neither the refused set-path nor the start on
    // defaults may have rewritten the file.
    const auto kept = test::read_bytes(cfg);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), damaged);
}

}  // namespace
}  // namespace kelbo::game

namespace kelbo::game {
namespace {

// Reads the size and the colour type of a PNG file's header.
struct PngHeader {
    std::uint32_t width = 0, height = 0;
    int depth = 0, colour = 0;
};
// Reads fixed offsets without checking the signature. A PNG starts with 8 signature bytes, then
// the header chunk's length and type of 4 bytes each and its 13 data bytes, which makes the 29
// required here. Width is therefore at 16, height at 20, depth at 24 and colour type at 25.
std::optional<PngHeader> png_header(const fs::path& path) {
    const auto bytes = test::read_bytes(path);
    if (bytes.size() < 29) return std::nullopt;
    // PNG stores numbers with the high byte first: 00 00 01 40 is 256 + 64 = 320. Each byte is
    // widened before its shift, as a large byte moved up by 24 bits would not fit a signed int.
    auto be = [&](std::size_t at) {
        return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
               (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
    };
    return PngHeader{be(16), be(20), bytes[24], bytes[25]};
}

TEST(Startup, ScreenshotsOfTheSetupAndTheMenu) {
    support::TempDir dir("startup-shots");
    test::write_install(dir.path() / "kb3");
    const std::map<std::string, std::string> env{
        {"KELBO_CONFIG", (dir.path() / "config.toml").string()}};
    const auto kb3 = (dir.path() / "kb3").string();
    struct Case {
        std::vector<std::string> words;
        int status;
        std::string err;  // its beginning
    };
    // The folders a and b do not exist yet, so the run has to make them.
    const auto nested = (dir.path() / "a" / "b" / "setup.png").string();
    const auto menu = (dir.path() / "menu.png").string();
    // The order of the rows matters: three of them name the same menu file, and the header check
    // below expects the size from the credits row. The bench row has no beginning to compare,
    // because its timing line comes before "wrote".
    const Case cases[] = {
        // No installation at all, and a bad --game-dir is not even looked at.
        {{"--screenshot", nested, "--screen", "setup", "--size", "320x200", "--game-dir",
          "nowhere"},
         0,
         "wrote " + nested + "\n"},
        {{"--screenshot", menu, "--game-dir", kb3, "--size", "400x300", "--bench", "3"}, 0, ""},
        {{"--screenshot", menu, "--game-dir", kb3, "--page", "credits@300", "--size", "64x48"},
         0,
         "wrote " + menu},
        {{"--screenshot", menu, "--game-dir", kb3, "--page", "Main"},
         1,
         "Error: unknown --page Main\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        Outcome r = run(c.words, env);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
    }
    auto setup = png_header(nested);
    ASSERT_TRUE(setup.has_value());
    EXPECT_EQ(setup->width, 320u);
    EXPECT_EQ(setup->height, 200u);
    EXPECT_EQ(setup->depth, 8);
    EXPECT_EQ(setup->colour, 6);  // RGBA
    auto shot = png_header(menu);
    ASSERT_TRUE(shot.has_value());
    // 64 is the credits row's width, so this also shows that the refused --page run after it left
    // the picture alone.
    EXPECT_EQ(shot->width, 64u);
    // The bench line: mean milliseconds with two decimals over the frames.
    Outcome bench =
        run({"--screenshot", menu, "--game-dir", kb3, "--bench", "3", "--size", "32x32"}, env);
    // The search starts after the number, because the mean time differs from run to run.
    EXPECT_NE(bench.err.find(" ms/frame (incl. readback) over 3 frames\nwrote "), std::string::npos)
        << bench.err;
}

TEST(Startup, SaveAsOnAScreenWithoutAGameSaysWhyNothingWasSaved) {
    support::TempDir dir("startup-save-as");
    test::write_install(dir.path() / "kb3");
    const std::map<std::string, std::string> env{
        {"KELBO_CONFIG", (dir.path() / "config.toml").string()},
        {"KELBO_SAVES", (dir.path() / "saves").string()}};
    const auto kb3 = (dir.path() / "kb3").string();
    const auto shot = (dir.path() / "shot.png").string();
    // The name is the screen's word in the expected message. The first row passes no --screen and
    // so covers the default, the menu.
    const struct {
        std::vector<std::string> screen;
        std::string name;
    } cases[] = {
        {{}, "menu"}, {{"--screen", "setup"}, "setup"}, {{"--screen", "new-game"}, "new-game"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> words{"--screenshot", shot,    "--game-dir", kb3,
                                       "--size",       "64x48", "--save-as",  "Spring"};
        words.insert(words.end(), c.screen.begin(), c.screen.end());
        const Outcome r = run(words, env);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(r.err.starts_with("Error: --save-as Spring: the " + c.name +
                                      " screen runs no game, so nothing was saved"))
            << r.err;
        EXPECT_FALSE(fs::exists(dir.path() / "saves" / "Spring.GAM"));
        // The refusal leaves no picture either, although --screenshot was given.
        EXPECT_FALSE(fs::exists(shot));
    }
}

TEST(Startup, FocusAndZoomThatAreNotFiniteNeverReachTheCamera) {
    render::Camera camera;
    camera.x = 5;
    camera.y = 6;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One NaN coordinate rejects the whole point: y stays 6 although 20 was a usable value. The
    // zoom and the rotation are still applied.
    focus_camera(camera, {nan, 20}, nan, 7, nullptr);
    EXPECT_EQ(camera.x, 5.0f);
    EXPECT_EQ(camera.y, 6.0f);
    // A NaN zoom ends at the camera's lowest value, as the zero below does. Its limits, 0.02 and
    // 200, are narrower than the 0.001 to 1000 that the command line accepts.
    EXPECT_EQ(camera.zoom, 0.02f);
    // Rotations wrap by four: 7 becomes 3, and 4 below becomes 0.
    EXPECT_EQ(camera.rotation, 3);
    focus_camera(camera, {10, 20}, 0, 4, nullptr);
    EXPECT_EQ(camera.x, 10.5f);  // the middle of the tile
    EXPECT_EQ(camera.zoom, 0.02f);
    EXPECT_EQ(camera.rotation, 0);
    focus_camera(camera, {10, 20}, 1e9f, 1, nullptr);
    EXPECT_EQ(camera.zoom, 200.0f);
    // Cuts towards zero, where rounding down would give -4.
    EXPECT_EQ(whole_tile(-3.9f), -3);
    EXPECT_EQ(whole_tile(nan), 0);
    // Converting a float that does not fit the integer type is undefined in C++, so a value this
    // large has to end at the type's maximum and a NaN at 0.
    EXPECT_EQ(whole_tile(1e20f), std::numeric_limits<std::int32_t>::max());
}

}  // namespace
}  // namespace kelbo::game
