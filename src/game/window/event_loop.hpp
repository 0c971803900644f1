#pragma once
// The window event loop's handler: it owns everything the interactive
// program has (the window and its GPU state, the App, the audio engine),
// creates the window on the first resume, routes each window event to the
// App, runs the frame step on every redraw, and carries out the requests the
// App queues for sound and for the window layer. All on the main thread.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "audio/audio.hpp"
#include "game/app/app.hpp"
#include "game/app/app_error.hpp"
#include "game/app/launch_settings.hpp"
#include "game/install/environment.hpp"
#include "game/install/folder_picker.hpp"
#include "game/state/first_run/first_run.hpp"
#include "game/window/frame_pacing.hpp"
#include "game/window/game_window.hpp"
#include "game/window/render_state.hpp"
#include "game/window/startup_message.hpp"
#include "game/window/window_events.hpp"
#include "gpu/window_context.hpp"

namespace kelbo::game {

// What start-up hands to the loop: the opened game folder and its skin, or
// the game-folder screen when no usable folder is known.
namespace launch_request {
struct OpenGame {
    LaunchSettings launch;
    ui::Skin skin;
};
struct FolderScreen {
    GameFolderParams params;
};
}  // namespace launch_request
using LaunchRequest = std::variant<launch_request::OpenGame, launch_request::FolderScreen>;

// The window first: its GL context must outlive the drawing state's objects.
struct WindowGraphics {
    std::shared_ptr<GameWindow> window;
    RenderState render;
    bool vsync = true;  // the swap interval in use
};

using WindowOpener = std::function<std::expected<std::shared_ptr<GameWindow>, gpu::Error>(
    const gpu::WindowOptions&)>;
using MonotonicClock = std::chrono::steady_clock;

inline constexpr std::string_view WINDOW_TITLE = "Zembrook II (kelbo)";

// The clipboard's text as SDL has it; none when it is empty or unreadable.
std::optional<std::string> sdl_clipboard_text();

struct EventLoopHandler {
    std::optional<LaunchRequest> launch;
    std::optional<App> app;
    // While present it takes every window event, also over a running game.
    std::optional<GameFolderScreen> folder_screen;
    std::optional<FolderDialogChannel> folder_dialog;
    // A start-up error on screen: while present it takes every window event,
    // and the loop ends with `exit_error` once it was seen.
    std::optional<StartupMessage> startup_message;
    std::optional<WindowGraphics> graphics;
    std::optional<audio::Audio> audio;
    std::optional<std::filesystem::path> game_dir_in_use;
    std::optional<std::filesystem::path> pending_file;
    std::optional<std::string> exit_error;
    std::optional<std::uint32_t> ui_scale_override;
    // The display check's hold on SDL video, kept until the window has
    // opened so that video is not quit and started again in between.
    std::optional<gpu::VideoSubsystem> video_hold;
    MonotonicClock::time_point started = MonotonicClock::now();
    MonotonicClock::time_point last_frame = started;
    bool folder_shift = false;  // Shift held, as the game-folder screen last saw it
    // What the last frame showed, whether window events came since, the
    // clock of the map's animation, and whether the last pass drew nothing
    // (then the next one sleeps until an event or the App's timers).
    std::optional<ShownFrame> shown;
    bool events_since_frame = false;
    AnimationClock animation;
    bool resting = false;

    // How the handler reaches the system; tests give their own.
    WindowOpener open_window = open_sdl_window;
    std::function<audio::AudioHost()> audio_host = [] { return audio::default_audio_host(); };
    FolderPicker folder_picker = system_folder_picker();
    // The text on the clipboard, pasted with Ctrl+V into the game-folder
    // screen's path field; none when it holds no text.
    std::function<std::optional<std::string>()> clipboard_text = sdl_clipboard_text;
    EnvLookup env = process_env;
    std::ostream* err = nullptr;  // standard error when none
    bool exit_requested = false;

    // The first resume opens the window and the game; later ones do nothing.
    void resume();
    void window_event(const WindowEvent& event);
    // The end of every pass: true when a redraw is wanted.
    bool about_to_wait() const;

    // Steps the App and draws its frame: always (`always`: the window asked
    // for it), else only when the picture would change.
    void frame_step(bool always = true);
    // The loop's own redraw at the end of every pass.
    void pass_frame();
    void after_event();
    // The game-folder screen's share: its input, its frame, its actions and
    // the folder picker's answer.
    void folder_window_event(const WindowEvent& event);
    void folder_actions();
    void poll_folder_dialog();
    void open_folder_screen(GameFolderParams params);
    // Ends the run with the error, shown in the window first when there is one.
    void fail_at_start(std::string error, const Lang& lang, std::uint32_t ui_scale);
    void startup_message_window_event(const WindowEvent& event);
    void carry_out(std::vector<ShellRequest> requests);
    std::ostream& errors() const;
};

// The window options of the display settings: at least 320 × 240.
gpu::WindowOptions window_options(const Display& display);

// One pass of the loop: the waiting SDL events, then a redraw; false once
// the loop has ended.
bool run_pass(EventLoopHandler& handler);

// Runs the loop until the window closes or the game asks to quit; the error
// is why it ended early. A display check's hold on video is kept until the
// window is open.
std::expected<void, AppError> run_event_loop(LaunchRequest launch,
                                             std::optional<std::filesystem::path> file,
                                             std::optional<std::uint32_t> ui_scale,
                                             const EnvLookup& env,
                                             std::optional<gpu::VideoSubsystem> video = {});

}  // namespace kelbo::game
