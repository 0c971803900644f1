/*
 * Runs the game window from launch to shutdown: it opens the window, turns SDL events into calls
 * on whatever is in front, and draws frames. Each pass gathers the waiting events, hands them to
 * window_event, polls the folder dialog and then asks for a frame. Events go to the start-up
 * message if there is one, else to the folder screen, else to the App. The App and the folder
 * screen do not act on the window themselves but queue requests, which after_event and
 * folder_actions carry out. Ending is a flag, exit_requested, that the loop reads between steps.
 */
#include "game/window/event_loop.hpp"

#include <SDL.h>

#include <algorithm>
#include <iostream>
#include <utility>

#include "formats/overload.hpp"
#include "game/install/user_dirs.hpp"
#include "game/saves/unicode_text.hpp"
#include "game/window/first_run_draw.hpp"
#include "game/window/open_game.hpp"
#include "ui/scale.hpp"

namespace kelbo::game {

// Sizes below 320 by 240 are raised to that. A monitor number too large for an int is ignored,
// which leaves the option at its default.
gpu::WindowOptions window_options(const Display& display) {
    gpu::WindowOptions o;
    o.title = std::string(WINDOW_TITLE);
    o.width = std::max(display.width, 320u);
    o.height = std::max(display.height, 240u);
    o.borderless = display.mode == WindowMode::Borderless;
    if (display.monitor && *display.monitor <= static_cast<std::uint64_t>(INT32_MAX))
        o.display = static_cast<int>(*display.monitor);
    o.vsync = display.vsync;
    return o;
}

// SDL allocates the text, so it is copied and then released with SDL_free. Empty text counts as
// none, since SDL also returns an empty string when the read fails.
std::optional<std::string> sdl_clipboard_text() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_HasClipboardText() != SDL_TRUE) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return std::nullopt;
    std::string out(text);
    SDL_free(text);
    if (out.empty()) return std::nullopt;
    return out;
}

std::ostream& EventLoopHandler::errors() const {
    return err ? *err : std::cerr;
}

// Consumes the launch request, so a second call does nothing. The steps depend on each other: the
// window brings the GL context, which must be current before the render state is created, and
// graphics must be set before the game or the folder screen is opened.
void EventLoopHandler::resume() {
    if (!launch) return;
    LaunchRequest request = std::move(*launch);
    launch.reset();
    auto* game = std::get_if<launch_request::OpenGame>(&request);
    auto* folder = std::get_if<launch_request::FolderScreen>(&request);
    // This refers into the request, so the launch or the folder parameters may be moved away only
    // after the last use of display.
    const Display& display = game ? game->launch.config.display : folder->params.config.display;
    auto fail = [&](const gpu::Error& error) {
        exit_error = gpu::error_text(error);
        exit_requested = true;
    };
    auto window = open_window(window_options(display));
    // The window holds video itself now (or failed to open): the check's
    // hold has done its work.
    video_hold.reset();
    if (!window) return fail(window.error());
    if (auto current = (*window)->context()->make_current(); !current) return fail(current.error());
    // Failing to set vsync is reported but does not stop the start, unlike the other steps here.
    if (auto vsync = (*window)->set_vsync(display.vsync); !vsync)
        errors() << gpu::error_text(vsync.error()) << '\n';
    const auto [width, height] = (*window)->inner_size();
    auto render = RenderState::create((*window)->context(), (*window)->target().format,
                                      std::max(width, 1u), std::max(height, 1u),
                                      game ? std::move(game->skin) : ui::Skin::fallback());
    if (!render) return fail(render.error());
    graphics.emplace(WindowGraphics{std::move(*window), std::move(*render), display.vsync});
    if (game)
        open_game(*this, std::move(game->launch));
    else
        open_folder_screen(std::move(folder->params));
}

// Does nothing without a window, whose size and scale the layout needs. While the screen exists,
// window_event keeps events from the App behind it.
void EventLoopHandler::open_folder_screen(GameFolderParams params) {
    if (!graphics) return;
    const auto [width, height] = graphics->window->inner_size();
    folder_screen =
        game_folder_screen(std::move(params), width, height, graphics->window->scale_factor(), env);
}

// Records the error for run_event_loop to return. With a window the message is shown first and the
// loop ends once it is done; without one there is nothing to show it in, so the loop ends at once.
void EventLoopHandler::fail_at_start(std::string error, const Lang& lang, std::uint32_t ui_scale) {
    // Copied here, because the text is moved into the message below.
    exit_error = error;
    if (!graphics) {
        exit_requested = true;
        return;
    }
    const auto [width, height] = graphics->window->inner_size();
    startup_message.emplace(game::startup_message(std::move(error), lang, width, height, ui_scale));
}

void EventLoopHandler::startup_message_window_event(const WindowEvent& event) {
    StartupMessage& message = *startup_message;
    if (const auto* resized = std::get_if<window_event::Resized>(&event)) {
        // A minimised window reports a size of zero, which is not passed to the renderer.
        if (resized->width != 0 && resized->height != 0)
            graphics->render.resize(resized->width, resized->height);
        resize_startup_message(message, resized->width, resized->height);
    } else if (std::holds_alternative<window_event::RedrawRequested>(event)) {
        const auto [width, height] = graphics->window->inner_size();
        if (width != 0 && height != 0) {
            if (auto current = graphics->window->context()->make_current(); current) {
                graphics->render.ui_renderer.render(graphics->window->target(), message.tree,
                                                    FRONT_END_CLEAR);
                graphics->window->present();
                // Reported only after the picture was presented, so the message does not count as
                // shown while the window is minimised or the context is unavailable.
                startup_message_shown(message, MonotonicClock::now());
            }
        }
    }
    startup_message_event(message, event);
    // Checked after whichever event came in. pass_frame sends a redraw on each pass, so a message
    // that ends by time is noticed without any input.
    if (startup_message_done(message, MonotonicClock::now())) exit_requested = true;
}

// Until there is a window, run_pass asks for no frames.
bool EventLoopHandler::about_to_wait() const {
    return graphics.has_value();
}

// The order of the tests decides who gets the input: the start-up message hides the folder screen,
// and that hides the App.
void EventLoopHandler::window_event(const WindowEvent& event) {
    if (startup_message) {
        if (graphics) startup_message_window_event(event);
        return;
    }
    if (folder_screen) {
        if (graphics) folder_window_event(event);
        return;
    }
    if (!app || !graphics) return;
    namespace we = window_event;
    // Keys without a code are dropped before the flag below is set, so they do not cause a frame
    // to be drawn.
    if (const auto* key = std::get_if<we::Key>(&event); key && !key->code) return;
    events_since_frame = true;
    std::visit(formats::Overload{
                   [&](const we::Resized& e) {
                       if (e.width != 0 && e.height != 0)
                           graphics->render.resize(e.width, e.height);
                       // The App is told of at least 1 by 1 even when the window is minimised,
                       // while the renderer keeps its last real size.
                       app->on_resize(std::max(e.width, 1u), std::max(e.height, 1u));
                   },
                   [&](const we::CloseRequested&) { exit_requested = true; },
                   [&](const we::Focused& e) {
                       // Key releases go to another window once the focus is lost, so held input
                       // is let go here.
                       if (!e.focused) app->release_input();
                   },
                   [&](const we::Key& e) {
                       // The modifiers are stored before on_key, so that the App handles the key
                       // with their current state.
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

// For the message and the folder screen a pass is an ordinary redraw event. The App's frame step
// is called directly instead, because going through window_event would set events_since_frame and
// the loop could not come to rest.
void EventLoopHandler::pass_frame() {
    if (startup_message || folder_screen || !app || !graphics) {
        window_event(window_event::RedrawRequested{});
        return;
    }
    frame_step(false);
    if (app) after_event();
}

// Advances the game, then draws if there is something new to see. Updating comes before the
// resting test, so time passes in the game even when the window is minimised or the picture has
// not changed.
void EventLoopHandler::frame_step(bool always) {
    const auto now = MonotonicClock::now();
    // Elapsed time is held at zero or more, so that the update does not get a negative step.
    const auto elapsed = std::max(now - last_frame, MonotonicClock::duration::zero());
    last_frame = now;
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed - secs);
    // The step is in milliseconds: 1.25 s splits into 1 s and 250000000 ns and gives 1250.
    const float dt =
        (static_cast<float>(secs.count()) + static_cast<float>(nanos.count()) / 1e9f) * 1000.0f;
    app->update(dt);
    if (audio) audio->music_tick();
    animation.advance(elapsed, animation_stands(*app));
    const std::uint32_t anim_tick = animation.tick();
    // A minimised (0 × 0) window draws nothing, and neither does a frame
    // that would show the last one's picture again.
    const auto [width, height] = graphics->window->inner_size();
    // run_pass reads this flag to decide whether it may sleep.
    resting = width == 0 || height == 0 ||
              (!always && !frame_needed(*app, shown, events_since_frame, anim_tick, width, height));
    if (resting) return;
    // Leaving here keeps events_since_frame set, so the events still count as undrawn on the next
    // pass.
    if (auto current = graphics->window->context()->make_current(); !current) return;
    events_since_frame = false;
    present_app_frame(graphics->render, *graphics->window, *app, anim_tick);
    // Stored after presenting, as the state that the next pass compares with to see whether a new
    // frame is needed.
    shown = shown_frame(*app, anim_tick, width, height);
}

// Carries out what the App asked for while handling an event or a frame. Callers check first that
// the App still exists.
void EventLoopHandler::after_event() {
    for (const AudioRequest& request : app->take_audio_requests())
        if (audio) audio->handle(request);
    // The queue is swapped for an empty one first, so a request is not carried out twice.
    carry_out(std::exchange(app->shell_requests, {}));
}

void EventLoopHandler::carry_out(std::vector<ShellRequest> requests) {
    // A request for the folder screen is held back until the others are done, and the last one
    // wins. This local hides the member of the same name; the member is set through
    // open_folder_screen.
    std::optional<Config> folder_screen;
    for (ShellRequest& request : requests) {
        std::visit(formats::Overload{
                       [&](QuitRequest&) { exit_requested = true; },
                       [&](ApplyDisplayRequest& r) {
                           // Returning from a handler ends that request alone; the loop goes on
                           // with the next.
                           if (!graphics) return;
                           GameWindow& window = *graphics->window;
                           const Display& d = r.display;
                           const auto monitors = window.monitors();
                           std::optional<std::size_t> found;
                           // A monitor number past the current list, such as 2 with two monitors
                           // connected, counts as no choice.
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
                               // Stored even if setting it failed, so applying the same choice
                               // again neither retries nor reports a second time.
                               graphics->vsync = d.vsync;
                           }
                       },
                       [&](SaveConfigRequest& r) {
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
        open_folder_screen(
            GameFolderParams{std::move(*folder_screen), config_path(env), std::nullopt, true});
        // From here the folder screen gets the events, including the releases of keys that are
        // down now, so the App has to let go of them.
        if (app) app->release_input();
    }
}

// Handlers use a reference to the screen, so nothing may destroy it during the visit. Actions that
// close it wait in its queue until folder_actions runs at the end.
void EventLoopHandler::folder_window_event(const WindowEvent& event) {
    namespace we = window_event;
    GameFolderScreen& screen = *folder_screen;
    if (const auto* key = std::get_if<we::Key>(&event); key && !key->code) return;
    std::visit(
        formats::Overload{
            [&](const we::Resized& e) {
                if (e.width != 0 && e.height != 0) graphics->render.resize(e.width, e.height);
                resize_game_folder_screen(screen, e.width, e.height);
            },
            [&](const we::CloseRequested&) { exit_requested = true; },
            [&](const we::Key& e) {
                folder_shift = e.shift;
                screen.shift = e.shift;
                // A path is more often pasted than typed.
                std::optional<std::string> text = e.text;
                // Ctrl+V replaces the key's own text with the clipboard's. An empty clipboard
                // leaves no text at all, so no stray character is typed.
                if (e.pressed && e.ctrl && *e.code == KeyCode::KeyV && clipboard_text)
                    text = clipboard_text();
                game_folder_key(screen, *e.code, e.pressed, e.repeat, text);
            },
            [&](const we::CursorMoved& e) {
                game_folder_input(screen, ui::input::PointerMoved{e.x, e.y});
            },
            [&](const we::CursorLeft&) {
                (void)screen.tree.handle_input(ui::input::PointerLeft{});
            },
            [&](const we::Wheel& e) {
                (void)screen.tree.handle_input(ui::input::Wheel{wheel_notches(e)});
            },
            [&](const we::MouseButton& e) {
                const std::uint8_t button = e.primary ? 0 : 1;
                if (e.pressed)
                    game_folder_input(screen, ui::input::ButtonPressed{button});
                else
                    game_folder_input(screen, ui::input::ButtonReleased{button});
            },
            [&](const we::ScaleFactorChanged& e) { scale_game_folder_screen(screen, e.factor); },
            [&](const we::RedrawRequested&) {
                const auto [width, height] = graphics->window->inner_size();
                // Skips the drawing only; the queued actions below are still carried out.
                if (width == 0 || height == 0) return;
                if (auto current = graphics->window->context()->make_current(); !current) return;
                if (auto shown = present_folder_frame(graphics->render, *graphics->window, screen);
                    !shown)
                    errors() << gpu::error_text(shown.error()) << '\n';
            },
            [&](const we::Focused&) {},
            [&](const we::Other&) {},
        },
        event);
    folder_actions();
}

// Works through the screen's queue. The condition tests the screen again each time around, and the
// branches that close it return at once, dropping any actions left.
void EventLoopHandler::folder_actions() {
    while (folder_screen && !folder_screen->actions.empty()) {
        // Taken out of the queue before it is handled, so the action outlives the screen if that
        // is closed.
        GameFolderAction action = std::move(folder_screen->actions.front());
        folder_screen->actions.erase(folder_screen->actions.begin());
        if (auto* pick = std::get_if<folder_action::PickFolder>(&action)) {
            FolderDialog dialog{pick->title, pick->start,
                                graphics ? graphics->window->portal_parent() : std::string{}};
            // A new dialog drops the receiving end of an earlier one.
            folder_dialog = folder_dialog_thread(folder_picker, std::move(dialog));
        } else if (auto* play = std::get_if<folder_action::Play>(&action)) {
            // Choosing the folder of the running game just returns to it, without loading anything
            // again.
            if (app && game_dir_in_use && same_path(*game_dir_in_use, play->folder)) {
                folder_screen.reset();
                // No App frame ran while the screen was open. Without this reset, ten seconds
                // spent here would reach the App as a single step of 10000 ms.
                last_frame = MonotonicClock::now();
                return;
            }
            if (!graphics) continue;
            const auto [width, height] = graphics->window->inner_size();
            // Everything that can fail is done before the running game is touched: loading, saving
            // the choice and creating the renderer. A failure leaves the screen open and the old
            // App in place.
            auto opened = open_game_assets(play->folder, play->config, ui_scale_override,
                                           std::max(width, 1u), std::max(height, 1u), errors());
            if (!opened) {
                folder_screen->status = {
                    GameFolderStatusKind::Failed,
                    {},
                    tr_fmt(folder_screen->lang, "Cannot load the game from this folder: %1",
                           {opened.error().joined()})};
                refresh_game_folder_status(*folder_screen);
                continue;
            }
            // Only a folder that opened is kept in the settings; when they
            // cannot be written the game stays closed and the screen says why.
            if (!save_game_folder_choice(*folder_screen, play->config)) continue;
            auto renderer =
                ui::UiRenderer::create(graphics->render.format, std::move(opened->skin));
            if (!renderer) {
                folder_screen->status = {
                    GameFolderStatusKind::Failed,
                    {},
                    tr_fmt(folder_screen->lang, "Cannot load the game from this folder: %1",
                           {gpu::error_text(renderer.error())})};
                refresh_game_folder_status(*folder_screen);
                continue;
            }
            // Past this point the change is final. The old interface renderer, map renderer and
            // App are given up before open_game sets up the new game.
            graphics->render.ui_renderer = std::move(*renderer);
            graphics->render.map_renderer.reset();
            app.reset();
            folder_screen.reset();
            open_game(*this, std::move(opened->launch));
            return;
        } else {
            // Leaving the screen with no game behind it ends the program; otherwise play goes on
            // where it stopped.
            if (!app) {
                exit_requested = true;
                return;
            }
            folder_screen.reset();
            last_frame = MonotonicClock::now();
            return;
        }
    }
}

// Called once per pass and does not wait: without an answer the dialog is kept for the next pass.
void EventLoopHandler::poll_folder_dialog() {
    if (!folder_dialog) return;
    auto answer = folder_dialog->poll();
    if (!answer) return;
    folder_dialog.reset();
    // The screen may have been closed or have moved on while the dialog was open; a late answer is
    // then thrown away.
    if (!folder_screen || folder_screen->status.kind != GameFolderStatusKind::Choosing) return;
    if (std::holds_alternative<FolderPickerUnavailable>(*answer))
        game_folder_picker_unavailable(*folder_screen);
    else
        game_folder_picked(*folder_screen,
                           std::get<std::optional<std::filesystem::path>>(std::move(*answer)));
}

// One turn of the loop; returns false when the program should end. Events are drained into a batch
// before they are handled, so those arriving meanwhile wait for the next turn.
bool run_pass(EventLoopHandler& handler) {
    std::vector<SDL_Event> batch;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0)
        batch.push_back(e);
    // At rest the loop sleeps until an event comes or the App's timers are
    // due.
    if (batch.empty() && handler.resting &&
        SDL_WaitEventTimeout(&e, static_cast<int>(REST_WAKE_MS)) != 0) {
        batch.push_back(e);
        while (SDL_PollEvent(&e) != 0)
            batch.push_back(e);
    }
    if (handler.graphics) {
        for (const WindowEvent& event : translate_sdl_events(batch, *handler.graphics->window)) {
            handler.window_event(event);
            // Stops at the first event that asks for the end, leaving the rest of the batch
            // unhandled.
            if (handler.exit_requested) return false;
        }
    }
    handler.poll_folder_dialog();
    if (!handler.exit_requested && handler.about_to_wait()) handler.pass_frame();
    return !handler.exit_requested;
}

// Returns the stored start error, if any, after the window has closed. If resume fails without a
// window, the first pass sees exit_requested and the loop ends there.
std::expected<void, AppError> run_event_loop(LaunchRequest launch,
                                             std::optional<std::filesystem::path> file,
                                             std::optional<std::uint32_t> ui_scale,
                                             const EnvLookup& env,
                                             std::optional<gpu::VideoSubsystem> video) {
    std::optional<std::string> exit_error;
    {
        EventLoopHandler handler;
        handler.video_hold = std::move(video);
        handler.launch = std::move(launch);
        handler.pending_file = std::move(file);
        handler.ui_scale_override = ui_scale;
        // These fields are filled in before resume, which already opens the game or the folder
        // screen; the latter reads env.
        handler.env = env;
        handler.resume();
        while (run_pass(handler)) {
        }
        // Taken out before the closing brace destroys the handler.
        exit_error = std::move(handler.exit_error);
    }
    // The handler's window, sound and GL state are gone; SDL itself goes last.
    SDL_Quit();
    if (exit_error) return std::unexpected(AppError::of(*exit_error));
    return {};
}

}  // namespace kelbo::game
