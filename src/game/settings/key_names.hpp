#pragma once
// Keys by physical position: the identity of each key the window shell
// reports, the names that key bindings use for the 89 bindable keys, and the
// short texts the key page shows for a binding.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelbo::game {

// One physical key. The first 89 are the bindable keys in the order of their
// canonical names; the rest are keys the shell reports that have no binding
// name (the numpad's Enter and decimal keys, the modifiers, Caps Lock, F13 and
// above).
enum class KeyCode : std::uint8_t {
    // clang-format off
    KeyA, KeyB, KeyC, KeyD, KeyE, KeyF, KeyG, KeyH, KeyI, KeyJ, KeyK, KeyL, KeyM,
    KeyN, KeyO, KeyP, KeyQ, KeyR, KeyS, KeyT, KeyU, KeyV, KeyW, KeyX, KeyY, KeyZ,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Space, Escape, Enter, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown, Pause,
    Equal, Minus, Comma, Period, Slash, Backslash, Semicolon, Quote, Backquote,
    BracketLeft, BracketRight,
    NumpadAdd, NumpadSubtract, NumpadMultiply, NumpadDivide,
    Numpad0, Numpad1, Numpad2, Numpad3, Numpad4, Numpad5, Numpad6, Numpad7, Numpad8, Numpad9,
    ArrowLeft, ArrowRight, ArrowUp, ArrowDown,
    // Not bindable.
    NumpadEnter, NumpadDecimal,
    ShiftLeft, ShiftRight, ControlLeft, ControlRight, AltLeft, AltRight, MetaLeft, MetaRight,
    CapsLock, F13, F14, F15, F16, F17, F18, F19, F20, F21, F22, F23, F24,
    // clang-format on
};

inline constexpr std::size_t BINDABLE_KEY_COUNT = 89;

constexpr bool key_is_bindable(KeyCode key) {
    return static_cast<std::size_t>(key) < BINDABLE_KEY_COUNT;
}

// The key a name denotes: white space around it is ignored; a lone letter or
// digit, "Key" or "Digit" with one letter or digit, F1 to F12 (leading zeros
// and one plus sign allowed), the names of the other keys and the aliases
// Esc, Return, Up, Down, Left and Right.
std::optional<KeyCode> key_code_by_name(std::string_view name);

// The canonical binding text of a key press ("KeyA", "ctrl+BracketLeft");
// none for a key that cannot be bound.
std::optional<std::string> key_name(KeyCode key, bool ctrl);

// The short text shown for a binding text ("Ctrl+S", "Num +", "Up"); text it
// does not recognise comes back as written. Not translated.
std::string key_binding_label(std::string_view binding);

}  // namespace kelbo::game
