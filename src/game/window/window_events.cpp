/*
 * Turns a batch of SDL events into the program's own window events, in the order they came. Sizes
 * and cursor positions are scaled from SDL's window units to pixels with the window's ratio, and
 * typed text is joined to the key press right before it. Keys are looked up by scancode, which
 * names a place on the keyboard and not the letter printed there. Event types without a
 * counterpart are dropped, while unhandled changes of the window itself are passed on as Other.
 */
#include "game/window/window_events.hpp"

#include <SDL.h>

#include <utility>

#include "game/window/game_window.hpp"

namespace kelbo::game {
namespace {

// The keys that do not belong to one of the runs key_code_of_scancode computes. It searches this
// table from the top after those runs, and a key missing from both has no code.
constexpr std::pair<int, KeyCode> SCANCODES[] = {
    {SDL_SCANCODE_SPACE, KeyCode::Space},
    {SDL_SCANCODE_ESCAPE, KeyCode::Escape},
    {SDL_SCANCODE_RETURN, KeyCode::Enter},
    {SDL_SCANCODE_TAB, KeyCode::Tab},
    {SDL_SCANCODE_BACKSPACE, KeyCode::Backspace},
    {SDL_SCANCODE_DELETE, KeyCode::Delete},
    {SDL_SCANCODE_INSERT, KeyCode::Insert},
    {SDL_SCANCODE_HOME, KeyCode::Home},
    {SDL_SCANCODE_END, KeyCode::End},
    {SDL_SCANCODE_PAGEUP, KeyCode::PageUp},
    {SDL_SCANCODE_PAGEDOWN, KeyCode::PageDown},
    {SDL_SCANCODE_PAUSE, KeyCode::Pause},
    {SDL_SCANCODE_EQUALS, KeyCode::Equal},
    {SDL_SCANCODE_MINUS, KeyCode::Minus},
    {SDL_SCANCODE_COMMA, KeyCode::Comma},
    {SDL_SCANCODE_PERIOD, KeyCode::Period},
    {SDL_SCANCODE_SLASH, KeyCode::Slash},
    {SDL_SCANCODE_BACKSLASH, KeyCode::Backslash},
    {SDL_SCANCODE_SEMICOLON, KeyCode::Semicolon},
    {SDL_SCANCODE_APOSTROPHE, KeyCode::Quote},
    {SDL_SCANCODE_GRAVE, KeyCode::Backquote},
    {SDL_SCANCODE_LEFTBRACKET, KeyCode::BracketLeft},
    {SDL_SCANCODE_RIGHTBRACKET, KeyCode::BracketRight},
    {SDL_SCANCODE_KP_PLUS, KeyCode::NumpadAdd},
    {SDL_SCANCODE_KP_MINUS, KeyCode::NumpadSubtract},
    {SDL_SCANCODE_KP_MULTIPLY, KeyCode::NumpadMultiply},
    {SDL_SCANCODE_KP_DIVIDE, KeyCode::NumpadDivide},
    {SDL_SCANCODE_KP_0, KeyCode::Numpad0},
    {SDL_SCANCODE_LEFT, KeyCode::ArrowLeft},
    {SDL_SCANCODE_RIGHT, KeyCode::ArrowRight},
    {SDL_SCANCODE_UP, KeyCode::ArrowUp},
    {SDL_SCANCODE_DOWN, KeyCode::ArrowDown},
    {SDL_SCANCODE_KP_ENTER, KeyCode::NumpadEnter},
    {SDL_SCANCODE_KP_PERIOD, KeyCode::NumpadDecimal},
    {SDL_SCANCODE_LSHIFT, KeyCode::ShiftLeft},
    {SDL_SCANCODE_RSHIFT, KeyCode::ShiftRight},
    {SDL_SCANCODE_LCTRL, KeyCode::ControlLeft},
    {SDL_SCANCODE_RCTRL, KeyCode::ControlRight},
    {SDL_SCANCODE_LALT, KeyCode::AltLeft},
    {SDL_SCANCODE_RALT, KeyCode::AltRight},
    {SDL_SCANCODE_LGUI, KeyCode::MetaLeft},
    {SDL_SCANCODE_RGUI, KeyCode::MetaRight},
    {SDL_SCANCODE_CAPSLOCK, KeyCode::CapsLock},
};

// Works only while the KeyCode values of a run stand next to each other in SDL's order.
// SDL_SCANCODE_C lies 2 after SDL_SCANCODE_A, so it gives KeyA + 2; a value inserted in the middle
// of a run would shift the keys behind it.
KeyCode offset(KeyCode first, int by) {
    return static_cast<KeyCode>(static_cast<int>(first) + by);
}

// Adding 0.5 before the cut rounds to the nearest pixel: 801 at a ratio of 1.5 is 1201.5 and
// becomes 1202. Zero and below return early, since a negative float has no defined conversion to
// an unsigned number.
std::uint32_t scaled(Sint32 value, float ratio) {
    if (value <= 0) return 0;
    return static_cast<std::uint32_t>(static_cast<float>(value) * ratio + 0.5f);
}

std::optional<WindowEvent> window_kind(const SDL_WindowEvent& e, const GameWindow& window) {
    namespace we = window_event;
    const auto [rx, ry] = window.pixel_ratio();
    switch (e.event) {
        // SDL sends this for size changes made by the player and by the program alike. Its
        // narrower SDL_WINDOWEVENT_RESIZED falls to the default, so one change is not reported as
        // two resizes.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            return we::Resized{scaled(e.data1, rx), scaled(e.data2, ry)};
        case SDL_WINDOWEVENT_CLOSE:
            return we::CloseRequested{};
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            return we::Focused{true};
        case SDL_WINDOWEVENT_FOCUS_LOST:
            return we::Focused{false};
        case SDL_WINDOWEVENT_LEAVE:
            return we::CursorLeft{};
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            return we::ScaleFactorChanged{window.scale_factor()};
        case SDL_WINDOWEVENT_EXPOSED:
            return we::RedrawRequested{};
        default:
            return we::Other{};
    }
}

}  // namespace

std::optional<KeyCode> key_code_of_scancode(int scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return offset(KeyCode::KeyA, scancode - SDL_SCANCODE_A);
    // SDL places 0 after 9, so the run covers 1 to 9 and 0 is handled by itself. The numpad has
    // the same order, and its 0 is in the table.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return offset(KeyCode::Digit1, scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0) return KeyCode::Digit0;
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return offset(KeyCode::F1, scancode - SDL_SCANCODE_F1);
    // SDL's codes for F13 to F24 do not follow directly on F12, so they need a run of their own.
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
        return offset(KeyCode::F13, scancode - SDL_SCANCODE_F13);
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return offset(KeyCode::Numpad1, scancode - SDL_SCANCODE_KP_1);
    for (const auto& [sdl, code] : SCANCODES)
        if (sdl == scancode) return code;
    return std::nullopt;
}

float wheel_notches(const window_event::Wheel& wheel) {
    // 50 pixels count as one notch, so 125 pixels give 2.5; lines are taken as notches already.
    return wheel.unit == window_event::Wheel::Unit::Pixels ? wheel.delta / 50.0f : wheel.delta;
}

std::vector<WindowEvent> translate_sdl_events(std::span<const SDL_Event> events,
                                              const GameWindow& window) {
    namespace we = window_event;
    std::vector<WindowEvent> out;
    // Counts by index because a key press may use up the event after it as well.
    for (std::size_t i = 0; i < events.size(); ++i) {
        const SDL_Event& e = events[i];
        switch (e.type) {
            case SDL_QUIT:
                // Closing the last window can make SDL send both this and the window's own close
                // event, so the result may hold two close requests.
                out.push_back(we::CloseRequested{});
                break;
            case SDL_WINDOWEVENT:
                if (auto w = window_kind(e.window, window)) out.push_back(*w);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                we::Key key;
                key.code = key_code_of_scancode(e.key.keysym.scancode);
                key.pressed = e.type == SDL_KEYDOWN;
                // Repeats are passed on with a mark, which leaves it to the receiver whether a
                // held key counts again.
                key.repeat = e.key.repeat != 0;
                key.ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
                key.shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
                // SDL reports the typed text as an event of its own behind the key press. Joined
                // here, a press of A arrives as one Key with its code and the text "a", and the
                // extra step keeps the text from being visited again. The text has to be the very
                // next event in the same batch.
                if (key.pressed && i + 1 < events.size() && events[i + 1].type == SDL_TEXTINPUT) {
                    key.text = std::string(events[i + 1].text.text);
                    ++i;
                }
                out.push_back(std::move(key));
                break;
            }
            case SDL_MOUSEMOTION: {
                const auto [rx, ry] = window.pixel_ratio();
                // Positions stay fractional here, unlike the rounded window sizes.
                out.push_back(we::CursorMoved{static_cast<float>(e.motion.x) * rx,
                                              static_cast<float>(e.motion.y) * ry});
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // The first value tells the left button from the rest, so right, middle and side
                // buttons all arrive as not primary.
                out.push_back(we::MouseButton{e.button.button == SDL_BUTTON_LEFT,
                                              e.type == SDL_MOUSEBUTTONDOWN});
                break;
            case SDL_MOUSEWHEEL: {
                // With a flipped direction, as in natural scrolling, SDL gives the opposite sign;
                // negating it gives the same sign for the same wheel movement. Sideways scrolling
                // is not read.
                const float lines = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY
                                                                                : e.wheel.preciseY;
                out.push_back(we::Wheel{we::Wheel::Unit::Lines, lines});
                break;
            }
            default:
                break;  // text alone, devices, audio, clipboard, user events
        }
    }
    return out;
}

}  // namespace kelbo::game
