/*
 * Drives the game from SDL's event queue. run_event_loop builds one handler, resume opens the
 * window and renderer and starts the game, and run_pass then repeats until exit_requested is set.
 * Each pass drains the queue, hands the translated events to window_event, and ends with one
 * redraw that updates and draws the App. Requests the App has queued for sound, window or settings
 * are carried out after each event, not in the middle of it. Startup failures travel through
 * exit_error and become the result of run_event_loop.
 */
#include "game/event_loop.hpp"

#include <SDL.h>

#include <algorithm>
#include <iostream>
#include <utility>

#include "game/open_game.hpp"
#include "game/user_dirs.hpp"

namespace kelbo::game {
namespace {

// Inherits the call operators of several lambdas as one overload set, so std::visit picks the
// lambda by the variant's alternative. An alternative that no lambda accepts fails to compile.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

}  // namespace

gpu::WindowOptions window_options(const Display& display) {
    gpu::WindowOptions o;
    o.title = std::string(WINDOW_TITLE);
    // A configured size of 0 × 0 still opens a 320 × 240 window.
    o.width = std::max(display.width, 320u);
    o.height = std::max(display.height, 240u);
    o.borderless = display.mode == WindowMode::Borderless;
    // A monitor index above INT32_MAX does not fit the int option, which then keeps its default.
    if (display.monitor && *display.monitor <= static_cast<std::uint64_t>(INT32_MAX))
        o.display = static_cast<int>(*display.monitor);
    o.vsync = display.vsync;
    return o;
}

std::ostream& EventLoopHandler::errors() const {
    return err ? *err : std::cerr;
}

// Consumes the launch request, so a second call returns at once. Failures do not throw: fail
// stores the text and asks for the exit, and the first run_pass then ends the loop.
void EventLoopHandler::resume() {
    if (!launch) return;
    LaunchRequest request = std::move(*launch);
    launch.reset();
    const Display& display = request.launch.config.display;
    auto fail = [&](const gpu::Error& error) {
        exit_error = gpu::error_text(error);
        exit_requested = true;
    };
    auto window = open_window(window_options(display));
    if (!window) return fail(window.error());
    // The context is made current before the vsync setting and the renderer's creation, which work
    // on it.
    if (auto current = (*window)->context()->make_current(); !current) return fail(current.error());
    // A refused vsync setting is only reported; the game starts without it.
    if (auto vsync = (*window)->set_vsync(display.vsync); !vsync)
        errors() << gpu::error_text(vsync.error()) << '\n';
    const auto [width, height] = (*window)->inner_size();
    auto render =
        RenderState::create((*window)->context(), (*window)->target().format, std::max(width, 1u),
                            std::max(height, 1u), std::move(request.skin));
    if (!render) return fail(render.error());
    // display refers into request.launch, so its last use has to come before open_game takes that
    // object. graphics is filled first because window_event ignores events without it.
    graphics.emplace(WindowGraphics{std::move(*window), std::move(*render), display.vsync});
    open_game(*this, std::move(request.launch));
}

// True makes run_pass add a redraw to the pass, so frames follow one another for as long as a
// window exists.
bool EventLoopHandler::about_to_wait() const {
    // TODO: the first-run screen: the folder picker's answer is polled here.
    return graphics.has_value();
}

void EventLoopHandler::window_event(const WindowEvent& event) {
    if (!app || !graphics) return;
    namespace we = window_event;
    // Keys without a code stop here, which is what lets the Key case below dereference e.code.
    if (const auto* key = std::get_if<we::Key>(&event); key && !key->code) return;
    std::visit(Overloaded{
                   [&](const we::Resized& e) {
                       // A minimised window reports 0 × 0: the renderer keeps its previous size,
                       // while the App is told at least 1 × 1.
                       if (e.width != 0 && e.height != 0)
                           graphics->render.resize(e.width, e.height);
                       app->on_resize(std::max(e.width, 1u), std::max(e.height, 1u));
                   },
                   [&](const we::CloseRequested&) { exit_requested = true; },
                   [&](const we::Focused& e) {
                       // A key let go while another window has the focus sends no release here, so
                       // held input is dropped now.
                       if (!e.focused) app->release_input();
                   },
                   [&](const we::Key& e) {
                       // The modifiers are stored before on_key runs, so that it sees the state
                       // belonging to this key press.
                       app->ctrl_held = e.ctrl;
                       app->shift_held = e.shift;
                       app->on_key(*e.code, e.pressed, e.repeat, e.text);
                   },
                   [&](const we::CursorMoved& e) { app->on_cursor_moved(e.x, e.y); },
                   [&](const we::CursorLeft&) { app->on_cursor_left(); },
                   [&](const we::Wheel& e) { app->on_wheel(wheel_notches(e)); },
                   [&](const we::MouseButton& e) { app->on_mouse_button(e.primary, e.pressed); },
                   [&](const we::ScaleFactorChanged& e) { app->on_scale_factor(e.factor); },
                   [&](const we::RedrawRequested&) { frame_step(); },
                   [&](const we::Other&) {},
               },
               event);
    // The frame step or a request may have ended the game's App.
    if (app) after_event();
}

// Updates the App even when nothing can be drawn, so the game goes on while the window is
// minimised.
void EventLoopHandler::frame_step() {
    const auto now = MonotonicClock::now();
    const auto elapsed = std::max(now - last_frame, MonotonicClock::duration::zero());
    last_frame = now;
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed - secs);
    // Milliseconds since the last frame: 16,666,667 ns is 0 s and 0.0167 s, giving about 16.67.
    const float dt =
        (static_cast<float>(secs.count()) + static_cast<float>(nanos.count()) / 1e9f) * 1000.0f;
    app->update(dt);
    if (audio) audio->music_tick();
    const auto since_start =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - started).count();
    // Eight ticks a second, taken from the clock and not from the frame count: 1,000 ms after the
    // start gives tick 8 at any frame rate.
    const auto anim_tick =
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(since_start) / 125);
    // Every frame is shown; a minimised (0 × 0) window draws nothing.
    const auto [width, height] = graphics->window->inner_size();
    if (width == 0 || height == 0) return;
    if (auto current = graphics->window->context()->make_current(); !current) return;
    present_app_frame(graphics->render, *graphics->window, *app, anim_tick);
}

void EventLoopHandler::after_event() {
    // The requests are taken even without audio, and are then dropped.
    for (const AudioRequest& request : app->take_audio_requests())
        if (audio) audio->handle(request);
    // The queue is emptied before its requests run, so none is carried out twice.
    carry_out(std::exchange(app->shell_requests, {}));
}

// Carries the requests out in order. A quit only sets the flag, so a configuration save queued
// behind it is still written. A folder screen request waits until the others are done, and the
// last of several wins.
void EventLoopHandler::carry_out(std::vector<ShellRequest> requests) {
    std::optional<Config> folder_screen;
    for (ShellRequest& request : requests) {
        std::visit(Overloaded{
                       [&](QuitRequest&) { exit_requested = true; },
                       [&](ApplyDisplayRequest& r) {
                           if (!graphics) return;
                           GameWindow& window = *graphics->window;
                           const Display& d = r.display;
                           const auto monitors = window.monitors();
                           std::optional<std::size_t> found;
                           // The stored monitor may no longer be connected; an index past the list
                           // leaves found empty, and the window call gets no monitor or position.
                           if (d.monitor && *d.monitor < monitors.size())
                               found = static_cast<std::size_t>(*d.monitor);
                           if (d.mode == WindowMode::Borderless) {
                               window.set_borderless(found);
                           } else {
                               std::optional<std::pair<std::int32_t, std::int32_t>> at;
                               if (found) at = std::pair{monitors[*found].x, monitors[*found].y};
                               window.set_windowed(at, d.width, d.height);
                           }
                           if (d.vsync != graphics->vsync) {
                               if (auto set = window.set_vsync(d.vsync); !set)
                                   errors() << gpu::error_text(set.error()) << '\n';
                               // Records the value asked for even after a failure, so repeating
                               // the same request does not try and report it again.
                               graphics->vsync = d.vsync;
                           }
                       },
                       [&](SaveConfigRequest& r) {
                           // Without a configuration path the request ends here; a failed write is
                           // reported and the game goes on.
                           const auto path = config_path(env);
                           if (!path) return;
                           if (auto saved = r.config.save(*path); !saved)
                               errors()
                                   << "cannot save the configuration: " << saved.error().message()
                                   << '\n';
                       },
                       [&](OpenGameFolderScreenRequest& r) { folder_screen = std::move(r.config); },
                   },
                   request);
    }
    if (folder_screen && graphics) {
        folder_screen_request = std::move(folder_screen);
        if (app) app->release_input();
    }
}

// One turn of the loop; false ends it.
bool run_pass(EventLoopHandler& handler) {
    std::vector<SDL_Event> batch;
    SDL_Event e;
    // The queue is emptied before any event is handled, so events arriving meanwhile wait for the
    // next pass.
    while (SDL_PollEvent(&e) != 0)
        batch.push_back(e);
    if (handler.graphics) {
        for (const WindowEvent& event : translate_sdl_events(batch, *handler.graphics->window)) {
            handler.window_event(event);
            // An exit request skips the rest of the batch and the redraw.
            if (handler.exit_requested) return false;
        }
    }
    // Drawing after the input lets the frame show this pass's events.
    if (!handler.exit_requested && handler.about_to_wait())
        handler.window_event(window_event::RedrawRequested{});
    return !handler.exit_requested;
}

std::expected<void, AppError> run_event_loop(LaunchRequest launch,
                                             std::optional<std::filesystem::path> file,
                                             std::optional<std::uint32_t> ui_scale,
                                             const EnvLookup& env) {
    std::optional<std::string> exit_error;
    {
        // The inner scope destroys the handler before SDL_Quit, so the error text is moved out of
        // it first.
        EventLoopHandler handler;
        handler.launch = std::move(launch);
        handler.pending_file = std::move(file);
        handler.ui_scale_override = ui_scale;
        handler.env = env;
        handler.resume();
        while (run_pass(handler)) {
        }
        exit_error = std::move(handler.exit_error);
    }
    // The handler's window, sound and GL state are gone; SDL itself goes last.
    SDL_Quit();
    if (exit_error) return std::unexpected(AppError::of(*exit_error));
    return {};
}

}  // namespace kelbo::game
