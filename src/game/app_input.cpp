// The window's input as the application takes it in.
#include <algorithm>

#include "game/app.hpp"
#include "ui/scale.hpp"

namespace kelbo::game {

void App::on_resize(std::uint32_t width, std::uint32_t height) {
    // TODO: the mouse and wheel input: the view kept on the map across a resize.
    window_width = std::max(width, 1u);
    window_height = std::max(height, 1u);
    rebuild_ui();
}

void App::on_key(KeyCode key, bool pressed, bool, const std::optional<std::string>&) {
    // TODO: the keyboard input: hotkeys, text lines, dialogs and the video skip.
    const auto code = static_cast<std::uint8_t>(key);
    if (pressed)
        held_keys.insert(code);
    else
        held_keys.erase(code);
}

void App::on_cursor_moved(float x, float y) {
    // TODO: the mouse input: map drags, hover previews and the events' routing.
    pointer = std::pair{x, y};
    ui.handle_input(ui::input::PointerMoved{x, y});
}

void App::on_cursor_left() {
    pointer.reset();
    ui.handle_input(ui::input::PointerLeft{});
}

void App::on_mouse_button(bool primary, bool pressed) {
    // TODO: the mouse input: clicks on the interface and the map.
    if (primary) mouse_button_held = pressed;
}

void App::on_wheel(float) {
    // TODO: the wheel input: list scrolling and the map zoom.
}

void App::on_scale_factor(double factor) {
    scale_factor = factor;
    if (ui_scale_fixed) return;
    const std::uint32_t scale = ui::ui_scale_from_scale_factor(factor);
    if (scale == ui_scale) return;
    ui_scale = scale;
    rebuild_ui();
}

void App::release_input() {
    held_keys.clear();
    mouse_button_held = false;
    ctrl_held = false;
    shift_held = false;
}

}  // namespace kelbo::game
