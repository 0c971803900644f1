// The keys while the Options window is open (tab and list navigation, the
// capture of a new binding with its conflict prompt), and the key actions
// that change settings on every screen.
#include <optional>

#include "game/app/app.hpp"
#include "game/dispatch/app_dispatch.hpp"
#include "game/options/options_actions.hpp"
#include "ui/scale.hpp"

namespace kelbo::game {
namespace {

// The keys the widget tree takes on the window: the list moves its
// selection, Enter and Space press the focused widget.
std::optional<ui::NamedKey> options_window_key(const App& app, KeyCode key) {
    if (key == KeyCode::Enter || key == KeyCode::NumpadEnter) return ui::NamedKey::Enter;
    if (key == KeyCode::Space) return ui::NamedKey::Space;
    return navigation_key(app, key);
}

void options_idle_key(App& app, KeyCode key, bool repeat) {
    if (!repeat) {
        if (key == KeyCode::Escape || app.key_map.matches(KeyAction::Options, key, app.ctrl_held)) {
            close_options(app);
            return;
        }
        if (key == KeyCode::ArrowLeft || key == KeyCode::ArrowRight) {
            const std::size_t by = key == KeyCode::ArrowLeft ? OPTIONS_TAB_COUNT - 1 : 1;
            app.options.tab = static_cast<OptionsTab>(
                (static_cast<std::size_t>(app.options.tab) + by) % OPTIONS_TAB_COUNT);
            app.rebuild_ui();
            return;
        }
    }
    if (const auto named = options_window_key(app, key)) app.ui_input(ui::input::Key{*named});
}

void options_capture_key(App& app, KeyCode key) {
    OptionsState& o = app.options;
    if (key == KeyCode::Escape) {
        o.capture = KeyCapture::idle();
        app.rebuild_ui();
        return;
    }
    // A key without a binding name (a modifier alone) leaves the capture waiting.
    const auto binding = key_name(key, app.ctrl_held);
    if (!binding) return;
    const auto pending = parse_key_binding(o.capture.binding);
    const auto pressed = parse_key_binding(*binding);
    const bool force =
        o.capture.kind == KeyCapture::Kind::Conflict && pending && pressed && *pending == *pressed;
    KeyAssignResult result = app.config.keys.assign(o.capture_action, *binding, o.add_mode, force);
    switch (result.kind) {
        case KeyAssignResult::Kind::Assigned:
            app.key_map = KeyMap::from_keys(app.config.keys);
            queue_config_save(app);
            o.capture = KeyCapture::idle();
            break;
        case KeyAssignResult::Kind::Conflicts:
            o.capture = {KeyCapture::Kind::Conflict, *binding, std::move(result.conflicts)};
            break;
        case KeyAssignResult::Kind::Invalid:
            return;
    }
    app.rebuild_ui();
}

}  // namespace

void options_key_input(App& app, KeyCode key, bool repeat) {
    if (app.options.capture.is_idle()) {
        options_idle_key(app, key, repeat);
        return;
    }
    // A held key's repeats never complete a capture.
    if (!repeat) options_capture_key(app, key);
}

void step_ui_scale(App& app, std::int32_t steps) {
    const std::uint32_t scale = ui::step_ui_scale(static_cast<std::int32_t>(app.ui_scale), steps);
    app.config.ui_scale = scale;
    app.ui_scale_fixed = true;
    if (scale != app.ui_scale) {
        app.ui_scale = scale;
        app.rebuild_ui();
    }
    queue_config_save(app);
    // The window over the screen is laid out for the new scale too.
    if (app.overlay != OverlayWindow::None) app.rebuild_ui();
}

void toggle_mute(App& app) {
    app.config.audio.mute = !app.config.audio.mute;
    app.audio_requests.push_back(AudioRequest::set_volumes(app.config.audio));
    queue_config_save(app);
}

void toggle_fullscreen(App& app) {
    Display& d = app.config.display;
    d.mode = d.mode == WindowMode::Windowed ? WindowMode::Borderless : WindowMode::Windowed;
    app.shell_requests.push_back(ApplyDisplayRequest{d});
    queue_config_save(app);
    app.rebuild_ui();
}

}  // namespace kelbo::game
