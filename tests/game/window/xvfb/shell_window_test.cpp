// Runs under a virtual X server (see tests/game/CMakeLists.txt): the game's
// own window on a synthetic installation, through the real event loop passes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <map>

#include <filesystem>
#include <sstream>

#include "game/startup/startup.hpp"
#include "game/window/event_loop.hpp"
#include "gpu/drivers_stay_loaded.hpp"
#include "gpu/window_context.hpp"
#include "install_fixture.hpp"
#include "support/temp_dir.hpp"
#include "window/xvfb/silent_audio.hpp"

namespace kelbo::game {
namespace {

// The GL and X drivers stay loaded until the exit, for the leak checker.
[[maybe_unused]] ::testing::Environment* const drivers_stay_loaded =
    ::testing::AddGlobalTestEnvironment(new gpu::DriversStayLoaded);

// The environment a test hands the game: these variables and no others.
auto env_from(const std::map<std::string, std::string>& vars) {
    return [&vars](std::string_view name) -> std::optional<std::string> {
        auto it = vars.find(std::string(name));
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

// A game over the installation, without vsync so that passes do not wait.
launch_request::OpenGame game_launch(const std::filesystem::path& install) {
    launch_request::OpenGame launch;
    launch.launch.game_dir = install;
    launch.launch.config.display.vsync = false;
    launch.skin = ui::Skin::fallback();
    return launch;
}

TEST(GameWindowUnderX, OpensDrawsSavesOnRequestAndEndsOnSigterm) {
    support::TempDir dir("shell-window");
    kelbo::test::write_install(dir.path() / "kb3");
    const auto config_file = dir.path() / "config.toml";
    std::map<std::string, std::string> vars{{"KELBO_CONFIG", config_file.string()},
                                            {"KELBO_SAVES", (dir.path() / "saves").string()}};
    std::optional<std::string> exit_error;
    {
        EventLoopHandler handler;
        handler.env = env_from(vars);
        handler.audio_host = silent_audio_host;
        handler.launch = game_launch(dir.path() / "kb3");
        handler.resume();
        ASSERT_TRUE(handler.graphics.has_value()) << handler.exit_error.value_or("");
        ASSERT_TRUE(handler.app.has_value());
        EXPECT_GE(handler.app->window_width, 320u);

        const auto frames = [&] { return handler.graphics->render.ui_renderer.frame_counter(); };
        for (int pass = 0; pass < 3; ++pass)
            ASSERT_TRUE(run_pass(handler));
        EXPECT_GE(frames(), 1u);
        // The menu at rest draws nothing more, until the pointer moves.
        const auto rested = frames();
        for (int pass = 0; pass < 3; ++pass)
            ASSERT_TRUE(run_pass(handler));
        EXPECT_EQ(frames(), rested);
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = 40;
        motion.motion.y = 30;
        ASSERT_EQ(SDL_PushEvent(&motion), 1) << SDL_GetError();
        ASSERT_TRUE(run_pass(handler));
        EXPECT_EQ(frames(), rested + 1);

        Config wanted = handler.app->config;
        wanted.ui_scale = 150;
        handler.app->shell_requests.push_back(SaveConfigRequest{wanted});
        ASSERT_TRUE(run_pass(handler));
        auto saved = Config::load(config_file);
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->ui_scale, 150u);

        // SDL turns the signal into its quit event: the loop ends like a close.
        std::raise(SIGTERM);
        EXPECT_FALSE(run_pass(handler));
        exit_error = handler.exit_error;
    }
    SDL_Quit();
    EXPECT_EQ(exit_error, std::nullopt);
}

TEST(GameWindowUnderX, AFirstRunStaysOnTheGameFolderScreenAndEndsOnSigterm) {
    support::TempDir dir("shell-first-run");
    std::filesystem::create_directories(dir.path() / "home");
    std::map<std::string, std::string> vars{
        {"HOME", (dir.path() / "home").string()},
        {"KELBO_CONFIG", (dir.path() / "config.toml").string()}};
    std::optional<std::string> exit_error;
    {
        EventLoopHandler handler;
        handler.env = env_from(vars);
        GameFolderParams params;
        params.config.display.vsync = false;
        params.config_path = dir.path() / "config.toml";
        params.search_roots = SearchRoots{};  // nothing installed on this machine
        handler.launch = launch_request::FolderScreen{std::move(params)};
        // As start-up hands it over: the display check's hold on video,
        // kept up to the window and no further.
        auto display = gpu::check_display();
        ASSERT_TRUE(display.has_value()) << gpu::error_text(display.error());
        handler.video_hold = std::move(*display);
        handler.resume();
        ASSERT_TRUE(handler.graphics.has_value()) << handler.exit_error.value_or("");
        ASSERT_TRUE(handler.folder_screen.has_value());
        EXPECT_FALSE(handler.video_hold.has_value());
        EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);  // the window's own hold
        for (int pass = 0; pass < 3; ++pass)
            ASSERT_TRUE(run_pass(handler));
        EXPECT_TRUE(handler.folder_screen.has_value());
        EXPECT_FALSE(handler.app.has_value());
        EXPECT_TRUE(handler.graphics->render.folder_ui_renderer.has_value());
        std::raise(SIGTERM);
        EXPECT_FALSE(run_pass(handler));
        exit_error = handler.exit_error;
    }
    SDL_Quit();
    EXPECT_EQ(exit_error, std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "config.toml"));
}

// A save that does not read: the window opens over it, then must say why it closes.
std::filesystem::path write_damaged_save(const std::filesystem::path& folder) {
    const auto path = folder / "Damaged.GAM";
    const std::string junk = "not a saved game at all";
    kelbo::test::write_bytes(path, formats::Bytes(junk.begin(), junk.end()));
    return path;
}

TEST(GameWindowUnderX, ADamagedSaveIsShownInTheWindowUntilAKey) {
    support::TempDir dir("shell-damaged");
    kelbo::test::write_install(dir.path() / "kb3");
    std::map<std::string, std::string> vars{{"KELBO_CONFIG", (dir.path() / "config.toml").string()},
                                            {"KELBO_SAVES", (dir.path() / "saves").string()}};
    std::optional<std::string> exit_error, shown;
    {
        EventLoopHandler handler;
        handler.env = env_from(vars);
        std::ostringstream quiet;
        handler.err = &quiet;
        handler.audio_host = silent_audio_host;
        handler.launch = game_launch(dir.path() / "kb3");
        handler.pending_file = write_damaged_save(dir.path());
        handler.resume();
        ASSERT_TRUE(handler.graphics.has_value());
        ASSERT_TRUE(handler.startup_message.has_value()) << handler.exit_error.value_or("");
        EXPECT_FALSE(handler.app.has_value());

        // The first pass draws the message into the window and keeps it open.
        const auto frames = handler.graphics->render.ui_renderer.frame_counter();
        ASSERT_TRUE(run_pass(handler));
        EXPECT_GT(handler.graphics->render.ui_renderer.frame_counter(), frames);
        EXPECT_TRUE(handler.startup_message->shown_until.has_value());
        shown = handler.startup_message->text;

        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.state = SDL_PRESSED;
        key.key.keysym.scancode = SDL_SCANCODE_SPACE;
        ASSERT_EQ(SDL_PushEvent(&key), 1) << SDL_GetError();
        EXPECT_FALSE(run_pass(handler));
        exit_error = handler.exit_error;
    }
    SDL_Quit();
    ASSERT_TRUE(exit_error.has_value());
    EXPECT_EQ(shown, exit_error);
    EXPECT_NE(exit_error->find("Damaged.GAM"), std::string::npos) << *exit_error;
}

// The whole program: the message stays for its time, then the run ends with
// status 1 and the same report on standard error.
TEST(GameWindowUnderX, ADamagedSaveEndsTheProgramWithStatusOneAfterItsMessage) {
    support::TempDir dir("shell-damaged-run");
    kelbo::test::write_install(dir.path() / "kb3");
    const auto save = write_damaged_save(dir.path());
    std::map<std::string, std::string> vars{{"KELBO_CONFIG", (dir.path() / "config.toml").string()},
                                            {"KELBO_SAVES", (dir.path() / "saves").string()}};
    std::ostringstream out, err;
    const auto started = std::chrono::steady_clock::now();
    const int status =
        run_main({"kelbo", "--game-dir", (dir.path() / "kb3").string(), save.string()},
                 env_from(vars), out, err);
    EXPECT_EQ(status, 1);
    EXPECT_GE(std::chrono::steady_clock::now() - started, STARTUP_MESSAGE_TIME);
    EXPECT_NE(err.str().find("Error: "), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("Damaged.GAM"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace kelbo::game
