#pragma once
// The window's events in the form the event loop handler takes them, and
// their translation from SDL2's: SDL sends a key's text as an event of its
// own right after the key press, so the press carries it here; Control and
// Shift come with every key event; wheel lines are notches; pointer
// positions and sizes are drawable pixels.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "game/settings/key_names.hpp"

union SDL_Event;

namespace kelbo::game {

class GameWindow;

namespace window_event {
struct Resized {
    std::uint32_t width = 0;  // physical pixels
    std::uint32_t height = 0;
};
struct CloseRequested {};
struct Focused {
    bool focused = false;
};
struct Key {
    std::optional<KeyCode> code;  // none: a key kelbo does not know
    bool pressed = false;
    bool repeat = false;
    std::optional<std::string> text;
    bool ctrl = false;
    bool shift = false;
};
struct CursorMoved {
    float x = 0;  // physical pixels
    float y = 0;
};
struct CursorLeft {};
// Vertical scrolling, in lines (notches) or in pixels; positive is away
// from the user.
struct Wheel {
    enum class Unit : std::uint8_t { Lines, Pixels };
    Unit unit = Unit::Lines;
    float delta = 0;
};
struct MouseButton {
    bool primary = false;  // the left button
    bool pressed = false;
};
struct ScaleFactorChanged {
    double factor = 1.0;
};
struct RedrawRequested {};
// A window event the handler takes no action on.
struct Other {};
}  // namespace window_event

using WindowEvent =
    std::variant<window_event::Resized, window_event::CloseRequested, window_event::Focused,
                 window_event::Key, window_event::CursorMoved, window_event::CursorLeft,
                 window_event::Wheel, window_event::MouseButton, window_event::ScaleFactorChanged,
                 window_event::RedrawRequested, window_event::Other>;

// The key at a physical position (an SDL scancode); none for keys kelbo does
// not know.
std::optional<KeyCode> key_code_of_scancode(int scancode);

// The wheel's notches: lines as they are, pixels ÷ 50.
float wheel_notches(const window_event::Wheel& wheel);

// One pass's SDL events in order; events of no window kind (devices, audio,
// clipboard) give nothing, a text event joins the key press before it (and
// alone is dropped).
std::vector<WindowEvent> translate_sdl_events(std::span<const SDL_Event> events,
                                              const GameWindow& window);

}  // namespace kelbo::game
