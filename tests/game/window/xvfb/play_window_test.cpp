// Runs under a virtual X server (see tests/game/CMakeLists.txt): a new
// player's first steps in the game's own window, every input an SDL event
// through the real event loop: the game-folder screen with no settings, the
// folder typed in, the main menu, a new scenario, the company founded under
// a typed name, and a first station on the map.
#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "game/buildtools/company_queries.hpp"
#include "game/state/build_ui/build_tool_state.hpp"
#include "game/state/dialogs/founding/founding.hpp"
#include "game/state/first_run/first_run.hpp"
#include "game/view/overview.hpp"
#include "game/window/event_loop.hpp"
#include "gpu/drivers_stay_loaded.hpp"
#include "play/player.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/pool.hpp"
#include "support/install/synthetic_install.hpp"
#include "support/temp_dir.hpp"
#include "window/xvfb/silent_audio.hpp"

namespace kelbo::game {
namespace {

[[maybe_unused]] ::testing::Environment* const drivers_stay_loaded =
    ::testing::AddGlobalTestEnvironment(new gpu::DriversStayLoaded);

// Pushes SDL events as the X server would send them and runs loop passes.
struct WindowPlayer {
    EventLoopHandler& handler;
    static constexpr int PASS_LIMIT = 2000;

    void pass() { ASSERT_TRUE(run_pass(handler)) << handler.exit_error.value_or(""); }

    // Passes until the condition holds; false when it never did.
    bool passes_until(const std::function<bool()>& done, int limit = PASS_LIMIT) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            if (!run_pass(handler)) return false;
        }
        return done();
    }

    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

    void move_to(std::pair<float, float> at) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<Sint32>(at.first);
        e.motion.y = static_cast<Sint32>(at.second);
        push(e);
        pass();
    }
    void button(bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        push(e);
        pass();
    }
    void click_at(std::pair<float, float> at) {
        move_to(at);
        button(true);
        button(false);
    }
    // The centre of a shown widget of a tree, in window pixels.
    static std::optional<std::pair<float, float>> centre(const ui::UiTree& tree, std::uint32_t id) {
        const auto node = play::find_widget(tree, id);
        if (!node) return std::nullopt;
        return play::widget_centre(tree, *node);
    }
    [[nodiscard]] bool click(const ui::UiTree& tree, std::uint32_t id) {
        const auto at = centre(tree, id);
        if (!at) {
            ADD_FAILURE() << "no widget " << id << "; the screen shows:\n"
                          << play::screen_widgets(tree);
            return false;
        }
        click_at(*at);
        return true;
    }
    void key(SDL_Scancode code, const char* text = nullptr) {
        push_key(code, text);
        pass();
    }
    // Key events queue up as a fast typist's do: one pass takes them all.
    void push_key(SDL_Scancode code, const char* text = nullptr) {
        SDL_Event down{};
        down.type = SDL_KEYDOWN;
        down.key.state = SDL_PRESSED;
        down.key.keysym.scancode = code;
        push(down);
        if (text) {
            SDL_Event t{};
            t.type = SDL_TEXTINPUT;
            std::snprintf(t.text.text, sizeof t.text.text, "%s", text);
            push(t);
        }
        SDL_Event up{};
        up.type = SDL_KEYUP;
        up.key.state = SDL_RELEASED;
        up.key.keysym.scancode = code;
        push(up);
    }
    void keys(SDL_Scancode code, int times) {
        for (int i = 0; i < times; ++i)
            push_key(code);
        pass();
    }
    // Types text whose characters all have a key on a US keyboard.
    void type(std::string_view text) {
        for (const char c : text) {
            const char s[2] = {c, 0};
            push_key(scancode_for(c), s);
        }
        pass();
    }
    static SDL_Scancode scancode_for(char c) {
        if (c >= 'a' && c <= 'z') return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a'));
        if (c >= 'A' && c <= 'Z') return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'A'));
        if (c >= '1' && c <= '9') return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (c - '1'));
        switch (c) {
            case '0':
                return SDL_SCANCODE_0;
            case ' ':
                return SDL_SCANCODE_SPACE;
            case '/':
                return SDL_SCANCODE_SLASH;
            case '.':
                return SDL_SCANCODE_PERIOD;
            case '-':
            case '_':
                return SDL_SCANCODE_MINUS;
            default:
                return SDL_SCANCODE_APOSTROPHE;
        }
    }
};

TEST(PlayUnderX, ANewPlayerFindsTheFolderFoundsACompanyAndBuildsAStation) {
    support::TempDir dir("play-window");
    const auto install = dir.path() / "kb3";
    ASSERT_TRUE(support::write_synthetic_install(install));
    std::filesystem::create_directories(dir.path() / "home");
    const auto config_file = dir.path() / "config.toml";
    std::map<std::string, std::string> vars{{"HOME", (dir.path() / "home").string()},
                                            {"KELBO_CONFIG", config_file.string()},
                                            {"KELBO_SAVES", (dir.path() / "saves").string()}};
    std::optional<std::string> exit_error;
    {
        EventLoopHandler handler;
        handler.env = [&vars](std::string_view name) -> std::optional<std::string> {
            auto it = vars.find(std::string(name));
            if (it == vars.end()) return std::nullopt;
            return it->second;
        };
        handler.audio_host = silent_audio_host;
        // A desktop without a folder dialog.
        handler.folder_picker = [](const FolderDialog&) -> FolderPickResult {
            return FolderPickerUnavailable{"no portal in this test"};
        };
        GameFolderParams params;
        params.config.display.vsync = false;
        // A small window: the software rasteriser draws every pass.
        params.config.display.width = 800;
        params.config.display.height = 600;
        params.config.gameplay.intro_video = false;
        params.config_path = config_file;
        params.search_roots = SearchRoots{};  // nothing found by itself
        handler.launch = launch_request::FolderScreen{std::move(params)};
        handler.resume();
        ASSERT_TRUE(handler.graphics.has_value()) << handler.exit_error.value_or("");
        ASSERT_TRUE(handler.folder_screen.has_value());
        WindowPlayer x{handler};
        x.pass();

        // "Choose folder..." finds no dialog: the path is typed instead.
        ASSERT_TRUE(x.click(handler.folder_screen->tree, FOLDER_CHOOSE_ID));
        ASSERT_TRUE(x.passes_until([&] {
            return handler.folder_screen &&
                   play::find_widget(handler.folder_screen->tree, FOLDER_PATH_OK_ID);
        }));
        ASSERT_TRUE(x.click(handler.folder_screen->tree, FOLDER_PATH_ID));
        x.keys(SDL_SCANCODE_BACKSPACE, 120);
        x.type(install.string());
        ASSERT_TRUE(x.click(handler.folder_screen->tree, FOLDER_PATH_OK_ID));
        ASSERT_TRUE(x.click(handler.folder_screen->tree, FOLDER_PLAY_ID));
        ASSERT_TRUE(x.passes_until([&] { return handler.app.has_value(); }))
            << (handler.folder_screen ? play::screen_texts(handler.folder_screen->tree) : "");
        EXPECT_TRUE(std::filesystem::exists(config_file));

        // The main menu: Single Player, New Scenario, the first map, OK.
        ASSERT_TRUE(x.click(handler.app->ui, play::ids::MENU_SINGLE_PLAYER));
        ASSERT_TRUE(x.click(handler.app->ui, play::ids::SINGLE_NEW_SCENARIO));
        ASSERT_TRUE(x.click(handler.app->ui, play::ids::SETUP_OK));
        ASSERT_TRUE(x.passes_until([&] { return handler.app && handler.app->game(); }));
        // The briefing, then Start New Company under a name of the player's.
        ASSERT_TRUE(x.passes_until([&] {
            return play::find_widget(handler.app->ui, FOUND_COMPANY_ID) ||
                   play::find_widget(handler.app->ui, play::ids::DIALOG_OK);
        }));
        if (play::find_widget(handler.app->ui, play::ids::DIALOG_OK)) {
            ASSERT_TRUE(x.click(handler.app->ui, play::ids::DIALOG_OK));
        }
        ASSERT_TRUE(x.passes_until(
            [&] { return play::find_widget(handler.app->ui, FOUND_COMPANY_ID).has_value(); }));
        x.keys(SDL_SCANCODE_BACKSPACE, 40);
        x.type("Northern Star Rail");
        ASSERT_TRUE(x.click(handler.app->ui, FOUND_COMPANY_ID));
        const auto company = player_company_id(*handler.app);
        ASSERT_TRUE(company.has_value()) << play::screen_texts(handler.app->ui);

        // The clock is stopped before the player builds, so that nothing
        // the game shows meanwhile (a town's bonus offer, on a slow machine)
        // lies over the map: what shows already is read and closed first.
        const auto close_shown = [&] {
            for (int i = 0; i < 8; ++i) {
                const auto shown = play::find_widget(handler.app->ui, play::ids::MESSAGE_OK)
                                       ? play::ids::MESSAGE_OK
                                       : play::ids::DIALOG_OK;
                if (!play::find_widget(handler.app->ui, shown)) return true;
                if (!x.click(handler.app->ui, shown)) return false;
            }
            return false;
        };
        // Pause toggles: a notice that opens between the check and the click
        // takes the click, so the player closes it and clicks again until
        // the clock stands.
        const auto paused = [&] { return handler.app->game()->world.speed == 0; };
        for (int attempt = 0; attempt < 8 && !paused(); ++attempt) {
            ASSERT_TRUE(close_shown()) << play::screen_texts(handler.app->ui);
            ASSERT_TRUE(x.click(handler.app->ui, play::ids::PAUSE));
            (void)x.passes_until(paused, 60);
        }
        ASSERT_TRUE(paused()) << play::screen_texts(handler.app->ui);
        ASSERT_TRUE(close_shown()) << play::screen_texts(handler.app->ui);

        // A station at the first town.
        ASSERT_TRUE(x.click(handler.app->ui, play::ids::TOOL_STATION));
        // The tool is armed before the map is clicked.
        ASSERT_TRUE(x.passes_until([&] {
            return handler.app->game() && handler.app->game()->build.tool == TOOL_STATION;
        })) << play::screen_texts(handler.app->ui);
        play::Player look{*handler.app};
        x.click_at(look.tile(12, 12));  // Ashford
        x.pass();
        const formats::Map& map = handler.app->game()->world.sim->map;
        EXPECT_EQ(sim::pool_ids_i32(map, sim::StationRecord::pool).size(), 1u)
            << play::screen_texts(handler.app->ui);
        std::raise(SIGTERM);
        EXPECT_FALSE(run_pass(handler));
        exit_error = handler.exit_error;
    }
    SDL_Quit();
    EXPECT_EQ(exit_error, std::nullopt);
}

}  // namespace
}  // namespace kelbo::game
