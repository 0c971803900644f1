#include "game/window/event_loop.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "game/window/open_game.hpp"
#include "shell_fixture.hpp"
#include "support/install/synthetic_install.hpp"

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;
namespace we = window_event;
using test::ShellFixture;

// Adds nothing to gpu::GlTest; it gives the cases that need a handler their suite name. The
// OpenGame cases work on plain values and do without it.
class EventLoop : public gpu::GlTest {};

// start() already resumes the handler, so the explicit resume() is the second one. A single entry
// in opened shows that it made no second window.
TEST_F(EventLoop, TheFirstResumeOpensTheWindowAndTheGameALaterOneNothing) {
    ShellFixture f;
    f.window->width = 0;  // minimised at start
    f.window->height = 0;
    Config config;
    config.display.width = 100;
    config.display.height = 1000;
    config.display.vsync = false;
    f.start(config);
    f.handler.resume();
    ASSERT_EQ(f.opened.size(), 1u);
    EXPECT_EQ(f.opened[0].title, "Zembrook II (kelbo)");
    // The configured width of 100 is raised to 320, while the height of 1000 is used as it stands.
    EXPECT_EQ(f.opened[0].width, 320u);
    EXPECT_EQ(f.opened[0].height, 1000u);
    EXPECT_EQ(f.window->vsync_calls, std::vector<bool>{false});
    ASSERT_TRUE(f.handler.app.has_value()) << f.handler.exit_error.value_or("");
    // A minimised window reports 0 x 0, but the App is given 1 x 1, so its layout does not have to
    // deal with an empty size.
    EXPECT_EQ(f.handler.app->window_width, 1u);
    EXPECT_EQ(f.handler.app->window_height, 1u);
    EXPECT_EQ(f.handler.game_dir_in_use, f.dir.path() / "kb3");
    EXPECT_TRUE(f.handler.app->persist && f.handler.app->videos_allowed &&
                f.handler.app->await_choices);
    EXPECT_EQ(f.handler.app->monitor_labels,
              (std::vector<std::string>{"Left (1920x1080)", "Right (2560x1440)"}));
    // Without a sound device the game runs silent after one line.
    EXPECT_EQ(f.err.str(), "audio disabled: audio backend: no sound device\n");
    EXPECT_FALSE(f.handler.exit_requested);
}

TEST_F(EventLoop, TheWindowsScaleSetsTheInterfaceScaleUnlessItIsFixed) {
    // Both rounds use a window factor of 1.5. Without a fixed scale it becomes 150 percent; with a
    // fixed 100 the factor is still recorded but leaves the scale alone.
    for (const auto& [fixed, expected] : {std::pair{std::optional<std::uint32_t>{}, 150u},
                                          std::pair{std::optional<std::uint32_t>{100u}, 100u}}) {
        ShellFixture f;
        f.window->factor = 1.5;
        Config config;
        config.ui_scale = fixed;
        auto request = f.launch(config);
        // The launch settings carry the scale and whether it is fixed apart from the config, so
        // they are filled in to match it before resume() takes the request.
        request.launch.ui_scale = fixed.value_or(100);
        request.launch.ui_scale_fixed = fixed.has_value();
        f.handler.launch = std::move(request);
        f.handler.resume();
        ASSERT_TRUE(f.handler.app.has_value());
        EXPECT_EQ(f.handler.app->ui_scale, expected);
        EXPECT_EQ(f.handler.app->ui_scale_fixed, fixed.has_value());
        EXPECT_EQ(f.handler.app->scale_factor, 1.5);
    }
}

TEST_F(EventLoop, AFileThatDoesNotOpenIsShownInTheWindowThenEndsTheLoopWithItsError) {
    ShellFixture f;
    f.handler.pending_file = f.dir.path() / "missing.GAM";
    f.start();
    EXPECT_FALSE(f.handler.app.has_value());
    // The pending file is used up by the attempt, whether or not it opens, so a later resume does
    // not try it again.
    EXPECT_FALSE(f.handler.pending_file.has_value());
    ASSERT_TRUE(f.handler.exit_error.has_value());
    EXPECT_NE(f.handler.exit_error->find("missing.GAM"), std::string::npos);
    ASSERT_TRUE(f.handler.startup_message.has_value());
    EXPECT_EQ(f.handler.startup_message->text, *f.handler.exit_error);
    // The error is already stored, but the loop goes on: the message has to be seen before the
    // window may close.
    EXPECT_FALSE(f.handler.exit_requested);

    // A key pressed before the message was drawn does not close it.
    f.handler.window_event(we::Key{KeyCode::Space, true, false, std::nullopt, false, false});
    EXPECT_FALSE(f.handler.exit_requested);

    // The first frame shows the message: the backdrop at the edge, the title
    // and the message text inside the panel.
    f.handler.window_event(we::RedrawRequested{});
    EXPECT_EQ(f.window->presents, 1);
    EXPECT_FALSE(f.handler.exit_requested);
    const auto pixels = f.window->pixels();
    // A tolerance of 3 per channel allows for rounding in the drawing while still telling the
    // backdrop from the panel.
    auto near = [](std::uint8_t a, int b) { return std::abs(int{a} - b) <= 3; };
    EXPECT_TRUE(near(pixels[0], 0x10) && near(pixels[1], 0x16) && near(pixels[2], 0x1e))
        << int{pixels[0]} << "," << int{pixels[1]} << "," << int{pixels[2]};
    // Counting pixels by colour range shows that text was drawn without tying the case to the
    // shape of any letter. The title is orange, with green in the middle and little blue; the body
    // is light in all three channels.
    std::size_t title = 0, body = 0;
    for (std::size_t at = 0; at < pixels.size(); at += 4) {
        const int r = pixels[at], g = pixels[at + 1], b = pixels[at + 2];
        if (r > 0xc8 && g > 0x80 && g < 0xa8 && b < 0x98) ++title;
        if (r > 0xb0 && g > 0xa8 && b > 0xa0) ++body;
    }
    EXPECT_GT(title, 20u);
    EXPECT_GT(body, 20u);

    // Once seen, a key closes the window; the error stays the loop's.
    const StartupMessage& message = *f.handler.startup_message;
    // shown_until is set once the message has been drawn. The limit itself counts as done, one
    // second earlier does not.
    ASSERT_TRUE(message.shown_until.has_value());
    EXPECT_FALSE(startup_message_done(message, *message.shown_until - std::chrono::seconds(1)));
    EXPECT_TRUE(startup_message_done(message, *message.shown_until));
    f.handler.window_event(we::Key{KeyCode::Space, true, false, std::nullopt, false, false});
    EXPECT_TRUE(f.handler.exit_requested);
    EXPECT_NE(f.handler.exit_error->find("missing.GAM"), std::string::npos);
}

TEST_F(EventLoop, AMapNamedOnTheCommandLineBeginsPlayAsTheMenusDo) {
    ShellFixture f;
    f.handler.pending_file = f.dir.path() / "River Towns.MP2";
    // The map has to exist before start(), because the pending file is opened during the first
    // resume.
    kelbo::test::write_bytes(*f.handler.pending_file, kelbo::test::scenario_image("River Towns"));
    f.start();
    ASSERT_TRUE(f.handler.app.has_value()) << f.handler.exit_error.value_or("");
    const GameSession* g = f.handler.app->game();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->briefing.has_value());
    // The briefing first, and under it the way to a company of one's own.
    std::vector<std::uint8_t> kinds;
    for (const Dialog& d : g->dialogs)
        kinds.push_back(d.kind());
    // Dialogs are listed from the bottom up, so the victory conditions, last in the list, are the
    // ones on top.
    EXPECT_EQ(kinds, (std::vector<std::uint8_t>{DIALOG_START_COMPANY, DIALOG_VICTORY_CONDITIONS}));

    // A saved game whose player chairs a company: no company prompt.
    ShellFixture saved;
    saved.handler.pending_file = saved.dir.path() / "Running.GAM";
    kelbo::test::write_bytes(*saved.handler.pending_file, support::synthetic_save());
    saved.start();
    ASSERT_TRUE(saved.handler.app.has_value()) << saved.handler.exit_error.value_or("");
    ASSERT_NE(saved.handler.app->game(), nullptr);
    for (const Dialog& d : saved.handler.app->game()->dialogs)
        EXPECT_NE(d.kind(), DIALOG_START_COMPANY);
}

TEST_F(EventLoop, AStartupMessageEndsOnCloseAtOnceAndOnAClickOnceSeen) {
    // Closing the window ends the loop with no frame drawn. A click needs the message to have been
    // drawn first: the press before the redraw is ignored, the one after it counts.
    for (const bool close : {true, false}) {
        ShellFixture f;
        f.handler.pending_file = f.dir.path() / "missing.GAM";
        f.start();
        ASSERT_TRUE(f.handler.startup_message.has_value());
        if (close) {
            f.handler.window_event(we::CloseRequested{});
        } else {
            f.handler.window_event(we::MouseButton{true, true});
            EXPECT_FALSE(f.handler.exit_requested);
            f.handler.window_event(we::RedrawRequested{});
            f.handler.window_event(we::MouseButton{true, false});
            EXPECT_FALSE(f.handler.exit_requested);  // a release alone is no click
            f.handler.window_event(we::MouseButton{true, true});
        }
        EXPECT_TRUE(f.handler.exit_requested);
        EXPECT_TRUE(f.handler.exit_error.has_value());
    }
}

TEST_F(EventLoop, AWindowThatCannotOpenEndsTheLoopWithTheReason) {
    ShellFixture f;
    // The opener is replaced before start(), so the failure comes from the first resume. With no
    // window there is nowhere to show a message, and the loop ends at once.
    f.handler.open_window =
        [](const gpu::WindowOptions&) -> std::expected<std::shared_ptr<GameWindow>, gpu::Error> {
        return std::unexpected(gpu::Error{"cannot open the game window: no display", {}});
    };
    f.start();
    EXPECT_TRUE(f.handler.exit_requested);
    EXPECT_EQ(f.handler.exit_error, "cannot open the game window: no display");
    // Graphics are set up only after the window has opened, so after this failure there are none.
    EXPECT_FALSE(f.handler.graphics.has_value());
}

// Only the scancode and the modifiers are filled in, and the keycode stays 0. The translation must
// therefore find the key by its position.
SDL_Event key_event(Uint32 type, SDL_Scancode code, Uint16 mod) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event text_event(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event starts zeroed and the copy stops one byte short of the buffer, so even text that
    // is too long ends in a zero.
    std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
    return e;
}

// Eleven SDL events become eight. The text "a" joins the key press before it, while the lone "z"
// and the audio device event give nothing.
TEST_F(EventLoop, SdlEventsBecomeWindowEventsInDrawablePixels) {
    ShellFixture f;
    f.window->ratio = {2.0f, 2.0f};
    std::vector<SDL_Event> in;
    in.push_back(key_event(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_LCTRL));
    in.push_back(text_event("a"));
    in.push_back(text_event("z"));  // text on its own is dropped
    in.push_back(key_event(SDL_KEYUP, SDL_SCANCODE_A, KMOD_LSHIFT));
    // This key has no KeyCode. It still yields a key event, with an empty code, and the handler
    // decides what to do with it.
    in.push_back(key_event(SDL_KEYDOWN, SDL_SCANCODE_NONUSBACKSLASH, 0));
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 10;
    e.motion.y = 20;
    in.push_back(e);
    // An SDL_Event is a union, so it is cleared before each reuse; otherwise bytes of the last
    // event could be read as fields of the next.
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    in.push_back(e);
    e = {};
    e.type = SDL_MOUSEWHEEL;
    // The flipped direction turns one notch up into -1. The sideways movement of 3 must not enter
    // the result.
    e.wheel.preciseY = 1.0f;
    e.wheel.preciseX = 3.0f;
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    in.push_back(e);
    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = 640;
    // A height of 0 must come through as 0 so that the handler can recognise a minimised window;
    // the width of 640 doubles to 1280.
    e.window.data2 = 0;
    in.push_back(e);
    e = {};
    e.type = SDL_AUDIODEVICEADDED;  // no window event
    in.push_back(e);
    e = {};
    e.type = SDL_QUIT;
    in.push_back(e);

    const auto out = translate_sdl_events(in, *f.window);
    ASSERT_EQ(out.size(), 8u);
    const auto& press = std::get<we::Key>(out[0]);
    EXPECT_EQ(press.code, KeyCode::KeyA);
    EXPECT_TRUE(press.pressed && press.ctrl && !press.shift);
    EXPECT_EQ(press.text, "a");
    const auto& release = std::get<we::Key>(out[1]);
    EXPECT_TRUE(!release.pressed && !release.ctrl && release.shift && !release.text);
    EXPECT_EQ(std::get<we::Key>(out[2]).code, std::nullopt);
    // SDL gives the pointer in window units. With a ratio of 2, the position (10, 20) becomes (20,
    // 40) in drawable pixels.
    EXPECT_EQ(std::get<we::CursorMoved>(out[3]).x, 20.0f);
    EXPECT_EQ(std::get<we::CursorMoved>(out[3]).y, 40.0f);
    EXPECT_FALSE(std::get<we::MouseButton>(out[4]).primary);
    EXPECT_EQ(wheel_notches(std::get<we::Wheel>(out[5])), -1.0f);
    EXPECT_EQ(std::get<we::Resized>(out[6]).width, 1280u);
    EXPECT_EQ(std::get<we::Resized>(out[6]).height, 0u);
    EXPECT_TRUE(std::holds_alternative<we::CloseRequested>(out[7]));

    // Pixel deltas are fiftieths of a notch.
    EXPECT_FLOAT_EQ(wheel_notches(we::Wheel{we::Wheel::Unit::Pixels, 120.0f}), 2.4f);
    EXPECT_EQ(wheel_notches(we::Wheel{we::Wheel::Unit::Lines, -1.0f}), -1.0f);
    // Keys by position, as the bindings name them.
    const std::pair<SDL_Scancode, KeyCode> keys[] = {
        {SDL_SCANCODE_0, KeyCode::Digit0},
        {SDL_SCANCODE_9, KeyCode::Digit9},
        {SDL_SCANCODE_F12, KeyCode::F12},
        {SDL_SCANCODE_F24, KeyCode::F24},
        {SDL_SCANCODE_KP_0, KeyCode::Numpad0},
        {SDL_SCANCODE_KP_9, KeyCode::Numpad9},
        {SDL_SCANCODE_KP_ENTER, KeyCode::NumpadEnter},
        {SDL_SCANCODE_GRAVE, KeyCode::Backquote},
        {SDL_SCANCODE_RGUI, KeyCode::MetaRight},
        {SDL_SCANCODE_UP, KeyCode::ArrowUp},
    };
    // The pairs take both ends of the digit and keypad runs and the last function key, where a
    // mapping by offset would go wrong first.
    for (const auto& [sdl, code] : keys)
        EXPECT_EQ(key_code_of_scancode(sdl), code) << sdl;
    EXPECT_EQ(key_code_of_scancode(SDL_SCANCODE_PRINTSCREEN), std::nullopt);
}

TEST_F(EventLoop, EventsReachTheAppAndEachIsFollowedByItsRequests) {
    ShellFixture f;
    f.start();
    ASSERT_TRUE(f.handler.app.has_value());
    App& app = *f.handler.app;
    // The queued cue serves as a marker: it stays while events are dropped and disappears as soon
    // as an event is followed by its requests.
    app.audio_requests.push_back(AudioRequest::play_cue(0));
    // A key without a known position reaches nothing, not even the requests.
    f.handler.window_event(we::Key{std::nullopt, true, false, std::nullopt, true, false});
    // The key said that Ctrl was down, yet ctrl_held stays false: the event is dropped before its
    // modifiers are read.
    EXPECT_FALSE(app.ctrl_held);
    EXPECT_EQ(app.audio_requests.size(), 1u);
    f.handler.window_event(we::Key{KeyCode::KeyS, true, false, "s", true, true});
    EXPECT_TRUE(app.ctrl_held && app.shift_held);
    EXPECT_TRUE(app.held_keys.contains(static_cast<std::uint8_t>(KeyCode::KeyS)));
    EXPECT_TRUE(app.audio_requests.empty());  // taken (and dropped by the silent engine)
    f.handler.window_event(we::Focused{true});
    EXPECT_FALSE(app.held_keys.empty());
    f.handler.window_event(we::Focused{false});
    // Releases made while another window has the focus do not arrive here, so held keys are
    // forgotten on losing it. Gaining the focus leaves them alone.
    EXPECT_TRUE(app.held_keys.empty());
    f.handler.window_event(we::CursorMoved{12.5f, 7.0f});
    EXPECT_EQ(app.pointer, (std::pair{12.5f, 7.0f}));
    f.handler.window_event(we::CursorLeft{});
    EXPECT_FALSE(app.pointer.has_value());
    // With no game running a press can become neither a drag nor a click
    // on the map.
    app.drag_active = true;
    f.handler.window_event(we::MouseButton{true, true});
    EXPECT_FALSE(app.mouse_button_held);
    EXPECT_FALSE(app.drag_active);
    // A minimised window keeps the drawing size and gives the App 1 × 1.
    f.handler.window_event(we::Resized{800, 600});
    f.handler.window_event(we::Resized{0, 0});
    // The drawing size keeps the last real width of 800, so no surface of size 0 is asked for.
    EXPECT_EQ(f.handler.graphics->render.width, 800u);
    EXPECT_EQ(app.window_width, 1u);
    EXPECT_EQ(app.window_height, 1u);
    f.handler.window_event(we::ScaleFactorChanged{2.0});
    EXPECT_EQ(app.ui_scale, 200u);
    EXPECT_FALSE(f.handler.exit_requested);
    f.handler.window_event(we::CloseRequested{});
    EXPECT_TRUE(f.handler.exit_requested);
}

TEST_F(EventLoop, EveryRedrawStepsTheAppAndShowsAFrameUnlessMinimised) {
    ShellFixture f;
    f.start();
    ASSERT_TRUE(f.handler.app.has_value());
    // A true result asks for another redraw, which keeps the frames coming without input.
    EXPECT_TRUE(f.handler.about_to_wait());
    f.handler.window_event(we::RedrawRequested{});
    f.handler.window_event(we::RedrawRequested{});
    EXPECT_EQ(f.window->presents, 2);
    EXPECT_EQ(f.handler.graphics->render.ui_renderer.frame_counter(), 2u);
    f.window->width = 0;
    f.window->height = 0;
    f.handler.window_event(we::RedrawRequested{});
    // The size is read from the window itself on each redraw. No Resized event was sent here, and
    // yet the third redraw presents nothing.
    EXPECT_EQ(f.window->presents, 2);
}

TEST_F(EventLoop, ARequestBatchRunsWholeInOrder) {
    ShellFixture f;
    f.start();
    ASSERT_TRUE(f.handler.app.has_value());
    App& app = *f.handler.app;
    Config saved;
    saved.ui_scale = 175;
    Config first_folder, second_folder;
    first_folder.ui_scale = 125;
    second_folder.ui_scale = 250;
    // A key held while the folder screen opens would have its release go to that screen, so the
    // set must be emptied. This entry shows that it is.
    app.held_keys.insert(3);
    // The quit stands first on purpose: it marks the loop for ending but must not cut the batch
    // short, or the settings behind it would be lost.
    app.shell_requests = {QuitRequest{}, SaveConfigRequest{saved},
                          OpenGameFolderScreenRequest{first_folder},
                          OpenGameFolderScreenRequest{second_folder}};
    // Other carries nothing for the App. It is sent because requests are taken after an event has
    // been handled.
    f.handler.window_event(we::Other{});
    EXPECT_TRUE(f.handler.exit_requested);
    EXPECT_TRUE(app.shell_requests.empty());
    // Quit first still saves the settings.
    auto reread = Config::load(f.dir.path() / "config.toml");
    ASSERT_TRUE(reread.has_value());
    EXPECT_EQ(reread->ui_scale, 175u);
    // Two screens asked for open one, with the later settings.
    ASSERT_TRUE(f.handler.folder_screen.has_value());
    // Both requests are in the batch, and 250 rather than 125 shows that the later one supplies
    // the settings.
    EXPECT_EQ(f.handler.folder_screen->config.ui_scale, 250u);
    EXPECT_TRUE(f.handler.folder_screen->opened_from_game);
    EXPECT_TRUE(app.held_keys.empty());
    f.handler.folder_screen.reset();  // back to the game

    // A write that fails is only reported.
    kelbo::test::write_bytes(f.dir.path() / "a-file", formats::Bytes{1});
    // A plain file takes the place of the parent folder, so config.toml cannot be created below it
    // and the save must fail.
    f.vars["KELBO_CONFIG"] = (f.dir.path() / "a-file" / "config.toml").string();
    app.shell_requests = {SaveConfigRequest{saved}};
    f.handler.window_event(we::Other{});
    EXPECT_TRUE(f.err.str().find("cannot save the configuration: ") != std::string::npos)
        << f.err.str();
    // Without a settings file the request is dropped.
    f.vars.erase("KELBO_CONFIG");
    app.shell_requests = {SaveConfigRequest{saved}};
    f.handler.window_event(we::Other{});
}

TEST_F(EventLoop, DisplaySettingsMoveTheWindowAndChangeVsyncOnlyWhenItChanges) {
    ShellFixture f;
    f.start();
    ASSERT_TRUE(f.handler.app.has_value());
    // Opening the window already set vsync once; the record is cleared so that only the requests
    // are counted.
    f.window->vsync_calls.clear();
    Display borderless{WindowMode::Borderless, 0, 0, 7, true};  // past the end: current
    Display windowed{WindowMode::Windowed, 1024, 700, 1, false};
    Display lost{WindowMode::Windowed, 800, 600, 9, false};
    // The monitors are 0 and 1. Index 7 gives borderless on the current monitor, 1 puts the window
    // at (1920, 0) where the right monitor starts, and 9 gives no position but keeps the size.
    f.handler.app->shell_requests = {ApplyDisplayRequest{borderless}, ApplyDisplayRequest{windowed},
                                     ApplyDisplayRequest{lost}};
    f.handler.window_event(we::Other{});
    ASSERT_EQ(f.window->borderless_calls.size(), 1u);
    EXPECT_EQ(f.window->borderless_calls[0], std::nullopt);
    ASSERT_EQ(f.window->windowed_calls.size(), 2u);
    EXPECT_EQ(f.window->windowed_calls[0].at, (std::pair{1920, 0}));
    EXPECT_EQ(f.window->windowed_calls[0].width, 1024u);
    EXPECT_EQ(f.window->windowed_calls[1].at, std::nullopt);
    EXPECT_EQ(f.window->windowed_calls[1].height, 600u);
    // The requests ask for vsync on, off and off. The first matches the present state and the
    // third repeats the second, so one call remains.
    EXPECT_EQ(f.window->vsync_calls, std::vector<bool>{false});
}

TEST(OpenGame, TheSeedIsTheClockModuloTwoToThe32MinusOneNeverZero) {
    using namespace std::chrono;
    // The remainder by 4294967295 is 0 for 4294967295 itself and for 0, and a 0 is replaced by 1;
    // one less stays as it is. A time before 1970 also gives 1. For the last case 411 whole
    // multiples are taken off 1765800000123, which leaves 568441878.
    const struct {
        std::int64_t ms;
        std::uint32_t seed;
    } cases[] = {{4294967295, 1}, {4294967296, 1}, {4294967294, 4294967294u},
                 {0, 1},          {-5000, 1},      {1765800000123, 568441878u}};
    for (const auto& c : cases)
        EXPECT_EQ(clock_seed(system_clock::time_point(milliseconds(c.ms))), c.seed) << c.ms;
}

TEST(OpenGame, UnknownKeyNamesWarnOnceInBracketsQuotedAndEscaped) {
    // No unknown names give an empty text, so the caller can print the result without a check of
    // its own.
    EXPECT_EQ(unknown_keys_warning({}), "");
    EXPECT_EQ(unknown_keys_warning({"Ctrl+Foo", "Bar"}),
              "unknown key names in config.toml: [\"Ctrl+Foo\", \"Bar\"]\n");
    EXPECT_EQ(unknown_keys_warning({"a\\b\"c\nd\re\tf\x01g\x7f"}),
              "unknown key names in config.toml: [\"a\\\\b\\\"c\\nd\\re\\tf\\u{01}g\\u{7f}\"]\n");
}

}  // namespace
}  // namespace kelbo::game

namespace kelbo::game {
namespace {

// A first run: the window opens on the game-folder screen, with the given
// picker standing in for the desktop's folder dialog.
struct FolderRun {
    ShellFixture f;
    // The dialogs the picker was asked to show, in order. The picker's answer arrives through a
    // wait, so read this after choose() or after waiting on the answer.
    std::vector<FolderDialog> asked;

    // The picker and the launch request are set before resume(), which uses the request to open
    // the folder screen in place of a game. The picker keeps a pointer to this object, so a
    // FolderRun must stay where it was built.
    explicit FolderRun(FolderPickResult answer) {
        f.handler.folder_picker = [this, answer](const FolderDialog& dialog) {
            asked.push_back(dialog);
            return answer;
        };
        GameFolderParams params;
        params.config_path = f.dir.path() / "config.toml";
        params.search_roots = SearchRoots{};
        f.handler.launch = launch_request::FolderScreen{std::move(params)};
        f.handler.resume();
    }
    // Choose folder..., then the picker's answer as the next pass sees it.
    void choose() {
        game_folder_events(*f.handler.folder_screen,
                           {{ui::UiEventKind::Activated, FOLDER_CHOOSE_ID, 0}});
        // The activation only notes what was asked; folder_actions() then starts the dialog. Its
        // answer is waited for first, so that the single poll is sure to find it and close the
        // dialog.
        f.handler.folder_actions();
        ASSERT_TRUE(f.handler.folder_dialog.has_value());
        f.handler.folder_dialog->answer.wait();
        f.handler.poll_folder_dialog();
        EXPECT_FALSE(f.handler.folder_dialog.has_value());
    }
    // Needs an open folder screen with a folder selected. On success the screen is gone
    // afterwards, so status() may be called only if it stayed.
    void play() {
        game_folder_events(*f.handler.folder_screen,
                           {{ui::UiEventKind::Activated, FOLDER_PLAY_ID, 0}});
        f.handler.folder_actions();
    }
    // Reads the text from the widget tree, so the cases check what the player sees. It needs an
    // open folder screen.
    std::string status() const {
        return std::get<ui::Label>(
                   f.handler.folder_screen->tree.node(*f.handler.folder_screen->status_node).widget)
            .text;
    }
};

TEST_F(EventLoop, AFirstRunChoosesAFolderAndPlayOpensItThenKeepsIt) {
    FolderRun run(std::optional<fs::path>{std::nullopt});
    auto& h = run.f.handler;
    ASSERT_TRUE(h.folder_screen.has_value()) << h.exit_error.value_or("");
    EXPECT_FALSE(h.app.has_value());
    // The folder comes back from the picker; the game opens and only then is it kept.
    const auto folder = fs::canonical(run.f.dir.path() / "kb3");
    // Replaces the picker that answers with a cancelled choice. The path ends in "/.", so the
    // checks below also show that the folder is kept in its canonical form.
    h.folder_picker = [&](const FolderDialog& dialog) {
        run.asked.push_back(dialog);
        return FolderPickResult{std::optional<fs::path>{run.f.dir.path() / "kb3" / "."}};
    };
    run.choose();
    ASSERT_EQ(run.asked.size(), 1u);
    EXPECT_EQ(run.asked[0].title, "Select the Zembrook II folder");
    EXPECT_EQ(run.status(), "Looks good: this is a Zembrook II install.");
    // A folder that looks right is not yet stored; config.toml appears only after Play has opened
    // the game from it.
    EXPECT_FALSE(fs::exists(run.f.dir.path() / "config.toml"));
    run.play();
    EXPECT_FALSE(h.folder_screen.has_value());
    ASSERT_TRUE(h.app.has_value());
    EXPECT_EQ(h.game_dir_in_use, folder);
    auto saved = Config::load(run.f.dir.path() / "config.toml");
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->game_dir, folder);

    // Opened again over the game, Play on the same folder goes back to it.
    const App* running = &*h.app;
    h.app->shell_requests.push_back(OpenGameFolderScreenRequest{h.app->config});
    h.window_event(we::Other{});
    ASSERT_TRUE(h.folder_screen.has_value());
    EXPECT_TRUE(h.folder_screen->opened_from_game);
    // The list is set by hand with the folder in use as its one entry, so row 0 is certain to be
    // that folder.
    h.folder_screen->candidates = {InstallCandidate::make(folder, InstallSource::CurrentSetting)};
    select_install_row(*h.folder_screen, 0);
    run.play();
    EXPECT_FALSE(h.folder_screen.has_value());
    EXPECT_EQ(&*h.app, running);
}

TEST_F(EventLoop, TheFolderScreenSaysWhyAFolderDoesNotOpen) {
    struct Case {
        // The name goes into the failure trace. Cases with a spoil step damage something and press
        // Play; the one without goes through the picker, whose answer is the failure.
        const char* name;
        FolderPickResult answer;
        std::function<void(FolderRun&)> spoil;
        std::string status;  // its beginning
    };
    const fs::path none;
    const Case cases[] = {
        {"no dialog", FolderPickResult{FolderPickerUnavailable{"no portal"}}, nullptr,
         std::string(NO_FOLDER_DIALOG)},
        {"archive unreadable", FolderPickResult{std::optional<fs::path>{}},
         [](FolderRun& r) {
             // The archive stays in place with three bytes of content, so the folder can still be
             // selected and the failure comes when the game is loaded.
             kelbo::test::write_bytes(r.f.dir.path() / "kb3" / "data" / "KB3.PK2",
                                      formats::Bytes{1, 2, 3});
         },
         "Cannot load the game from this folder: "},
        {"settings unwritable", FolderPickResult{std::optional<fs::path>{}},
         [](FolderRun& r) {
             // A plain file stands where the settings folder should be. The game itself would
             // load, but the choice cannot be written.
             kelbo::test::write_bytes(r.f.dir.path() / "a-file", formats::Bytes{1});
             r.f.handler.folder_screen->config_path = r.f.dir.path() / "a-file" / "config.toml";
         },
         "Cannot save the choice: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderRun run(c.answer);
        auto& h = run.f.handler;
        ASSERT_TRUE(h.folder_screen.has_value());
        if (c.spoil) {
            // The damage is done before the candidate is made, so the candidate describes the
            // folder as Play will find it.
            c.spoil(run);
            const auto folder = fs::canonical(run.f.dir.path() / "kb3");
            h.folder_screen->candidates = {
                InstallCandidate::make(folder, InstallSource::ChosenByYou)};
            select_install_row(*h.folder_screen, 0);
            run.play();
        } else {
            run.choose();
        }
        // Whatever went wrong, the player stays on the screen with a reason and may choose again:
        // no game is open, no settings are written and the loop goes on.
        ASSERT_TRUE(h.folder_screen.has_value());
        EXPECT_TRUE(run.status().starts_with(c.status)) << run.status();
        EXPECT_FALSE(h.app.has_value());
        EXPECT_FALSE(fs::exists(run.f.dir.path() / "config.toml"));
        EXPECT_FALSE(h.exit_requested);
    }
}

// A press and release of the left button on a node of the folder screen,
// as the window reports them.
void click_folder_node(EventLoopHandler& h, ui::NodeIndex node) {
    // The rectangle is copied before events are sent, since handling them may rebuild the tree.
    // The node must have been laid out already.
    const ui::UiRect r = h.folder_screen->tree.rects.at(node);
    h.window_event(we::CursorMoved{r.x + r.w / 2, r.y + r.h / 2});
    h.window_event(we::MouseButton{true, true});
    h.window_event(we::MouseButton{true, false});
}

// Text as the keyboard types it: a key press carrying each character.
void type_keys(EventLoopHandler& h, std::string_view text) {
    // The characters other than the space share one key code, so the field can get them right only
    // from the event's text. Bytes are sent one by one, which suits ASCII paths.
    for (const char c : text)
        h.window_event(we::Key{c == ' ' ? KeyCode::Space : KeyCode::KeyK, true, false,
                               std::string(1, c), false, false});
}

TEST_F(EventLoop, WithoutAFolderDialogTheFirstRunTakesATypedPathAndPlaysIt) {
    FolderRun run(FolderPickResult{FolderPickerUnavailable{"no portal"}});
    auto& h = run.f.handler;
    ASSERT_TRUE(h.folder_screen.has_value());
    std::optional<std::string> clipboard;
    // The clipboard is read when a paste happens, so assigning to the variable later changes what
    // the next Ctrl+V inserts.
    h.clipboard_text = [&] { return clipboard; };
    h.window_event(we::Resized{800, 600});
    // Choose folder... clicked: the picker answers that there is no dialog.
    click_folder_node(h, *h.folder_screen->choose_node);
    ASSERT_TRUE(h.folder_dialog.has_value());
    h.folder_dialog->answer.wait();
    h.poll_folder_dialog();
    // Refers into the handler's folder screen and must not be used once Play has closed it; the
    // checks after that go through h.
    GameFolderScreen& screen = *h.folder_screen;
    ASSERT_TRUE(screen.path_node.has_value());
    EXPECT_EQ(run.status(), std::string(NO_FOLDER_DIALOG));
    EXPECT_EQ(screen.tree.focused, screen.path_node);

    // A wrong folder typed: refused with the chosen folder's message, and
    // nothing is stored.
    const fs::path install = run.f.dir.path() / "kb3";
    // The presses are marked as repeats, so this also shows that a held Backspace goes on
    // deleting. The field may start with text in it, hence the loop until it is empty.
    while (!screen.typed_path->empty())
        h.window_event(we::Key{KeyCode::Backspace, true, true, std::nullopt, false, false});
    type_keys(h, (run.f.dir.path() / "no such folder").string());
    h.window_event(we::Key{KeyCode::Enter, true, false, std::nullopt, false, false});
    EXPECT_TRUE(run.status().starts_with("Not a usable install. Missing: ")) << run.status();
    // Play may be absent or disabled; either way a refused folder cannot be started.
    EXPECT_FALSE(h.folder_screen->play_node &&
                 std::get<ui::Button>(screen.tree.node(*screen.play_node).widget).enabled);

    // Cleared with Backspace, clicked back into, and the folder pasted.
    while (!screen.typed_path->empty())
        h.window_event(we::Key{KeyCode::Backspace, true, true, std::nullopt, false, false});
    // Clicking the list takes the focus away from the path field, so the paste that follows has no
    // field to go to.
    click_folder_node(h, *screen.list_node);
    EXPECT_NE(screen.tree.focused, screen.path_node);
    h.window_event(we::Key{KeyCode::KeyV, true, false, std::nullopt, true, false});
    EXPECT_TRUE(screen.typed_path->empty());  // pasted only into the field
    click_folder_node(h, *screen.path_node);
    EXPECT_EQ(screen.tree.focused, screen.path_node);
    clipboard = install.string();
    h.window_event(we::Key{KeyCode::KeyV, true, false, std::nullopt, true, false});
    EXPECT_EQ(*screen.typed_path, install.string());
    // The OK button confirms the pasted path just as Enter did for the typed one.
    click_folder_node(h, *screen.path_ok_node);
    EXPECT_EQ(run.status(), "Looks good: this is a Zembrook II install.");
    EXPECT_FALSE(fs::exists(run.f.dir.path() / "config.toml"));
    EXPECT_TRUE(run.asked.size() == 1);  // the dialog was asked for once only

    // Play opens the game there and keeps the folder in config.toml.
    click_folder_node(h, *screen.play_node);
    EXPECT_FALSE(h.folder_screen.has_value());
    ASSERT_TRUE(h.app.has_value()) << h.exit_error.value_or("");
    // The path was pasted as plain text, and both the running game and the saved setting hold its
    // canonical form.
    EXPECT_EQ(h.game_dir_in_use, fs::canonical(install));
    auto saved = Config::load(run.f.dir.path() / "config.toml");
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->game_dir, fs::canonical(install));
}

TEST_F(EventLoop, EscapeOnTheFirstRunScreenEndsTheLoopOnce) {
    FolderRun run(FolderPickResult{std::optional<fs::path>{}});
    auto& h = run.f.handler;
    // The third value marks a repeat. An Escape still held from an earlier screen must not close
    // this one; a fresh press does.
    h.window_event(we::Key{KeyCode::Escape, true, true, std::nullopt, false, false});
    EXPECT_FALSE(h.exit_requested);  // a repeat does nothing
    h.window_event(we::Key{KeyCode::Escape, true, false, std::nullopt, false, false});
    EXPECT_TRUE(h.exit_requested);
    // A redraw draws the screen into the window.
    const int before = run.f.window->presents;
    h.window_event(we::RedrawRequested{});
    EXPECT_EQ(run.f.window->presents, before + 1);
}

}  // namespace
}  // namespace kelbo::game
