#pragma once
// What the application feeds the widget tree, and what the tree gives back.

#include <cstdint>
#include <utility>
#include <variant>

namespace kelbo::ui {

enum class NamedKey : std::uint8_t {
    Tab = 0,
    BackTab = 1,  // Shift+Tab
    Enter = 2,
    Space = 3,
    Reserved = 4,  // ignored
    Up = 5,
    Down = 6,
    PageUp = 7,
    PageDown = 8,
    Home = 9,
    End = 10,
};

// A typed character (a Unicode scalar value) or a named key.
using UiKey = std::variant<char32_t, NamedKey>;

namespace input {
struct PointerMoved {
    float x = 0, y = 0;  // pixels
};
struct PointerLeft {};
struct ButtonPressed {
    std::uint8_t button = 0;  // 0 primary
};
struct ButtonReleased {
    std::uint8_t button = 0;
};
struct Wheel {
    float notches = 0;  // positive scrolls towards the top
};
struct Key {
    UiKey key;
};
}  // namespace input

using UiInput = std::variant<input::PointerMoved, input::PointerLeft, input::ButtonPressed,
                             input::ButtonReleased, input::Wheel, input::Key>;

enum class UiEventKind : std::uint32_t { Activated = 0, Changed = 1, PicturePoint = 2 };

struct UiEvent {
    UiEventKind kind = UiEventKind::Activated;
    std::uint32_t id = 0;     // widget id
    std::uint64_t value = 0;  // Changed: the row; PicturePoint: the fractions
    friend bool operator==(const UiEvent&, const UiEvent&) = default;
};

// The value of a PicturePoint event: the x fraction in the low 32 bits, the y
// fraction in the high 32 bits, each as the bits of an f32.
std::uint64_t picture_point_value(float fx, float fy);
std::pair<float, float> picture_point_fractions(std::uint64_t value);

}  // namespace kelbo::ui
