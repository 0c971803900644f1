/*
 * Translates between key names and KeyCode values in both directions and makes short labels for
 * bindings. The code mapping rests on the numeric order of KeyCode: the letters from 0, then the
 * digits, F1 to F12, and the keys of KEY_NAMES from Space on. key_code_by_name is lenient and
 * takes short forms and aliases, but no "ctrl+" prefix; key_name gives the one canonical name,
 * which key_code_by_name reads back once a prefix is removed. key_binding_label works on the text
 * alone, so it also labels names that match no key.
 */
#include "game/settings/key_names.hpp"

#include <fmt/format.h>

#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <utility>

#include "formats/text/ascii.hpp"
#include "game/saves/unicode_text.hpp"

namespace kelbo::game {

namespace {

// The names of the bindable keys after the letters, digits and F1 to F12,
// in the order of their codes from Space on.
constexpr std::array<std::string_view, 41> KEY_NAMES = {
    "Space",          "Escape",         "Enter",        "Tab",         "Backspace",    "Delete",
    "Insert",         "Home",           "End",          "PageUp",      "PageDown",     "Pause",
    "Equal",          "Minus",          "Comma",        "Period",      "Slash",        "Backslash",
    "Semicolon",      "Quote",          "Backquote",    "BracketLeft", "BracketRight", "NumpadAdd",
    "NumpadSubtract", "NumpadMultiply", "NumpadDivide", "Numpad0",     "Numpad1",      "Numpad2",
    "Numpad3",        "Numpad4",        "Numpad5",      "Numpad6",     "Numpad7",      "Numpad8",
    "Numpad9",        "ArrowLeft",      "ArrowRight",   "ArrowUp",     "ArrowDown",
};

// Accepted when reading a name but not produced by canonical_name, so "Esc" comes back as
// "Escape". Case matters here, unlike for single letters: "esc" matches nothing.
constexpr std::array<std::pair<std::string_view, KeyCode>, 6> ALIASES = {{
    {"Esc", KeyCode::Escape},
    {"Return", KeyCode::Enter},
    {"Up", KeyCode::ArrowUp},
    {"Down", KeyCode::ArrowDown},
    {"Left", KeyCode::ArrowLeft},
    {"Right", KeyCode::ArrowRight},
}};

constexpr KeyCode code_at(std::size_t index) {
    return static_cast<KeyCode>(index);
}

std::optional<KeyCode> single_char_key(char c) {
    if (c >= 'A' && c <= 'Z') return code_at(static_cast<std::size_t>(c - 'A'));
    if (c >= 'a' && c <= 'z') return code_at(static_cast<std::size_t>(c - 'a'));
    if (c >= '0' && c <= '9')
        return code_at(static_cast<std::size_t>(KeyCode::Digit0) +
                       static_cast<std::size_t>(c - '0'));
    return std::nullopt;
}

// F followed by 1 to 12, with leading zeros and one leading plus sign.
std::optional<KeyCode> function_key(std::string_view name) {
    if (name.size() < 2 || name.front() != 'F') return std::nullopt;
    std::string_view digits = name.substr(1);
    if (digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    unsigned value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Stopping here also keeps value from overflowing on a long run of digits. "F+012" passes
        // through 0, 1 and 12 and gives F12; "F0" is refused after the loop.
        if (value > 12) return std::nullopt;
    }
    if (value < 1) return std::nullopt;
    return code_at(static_cast<std::size_t>(KeyCode::F1) + value - 1);
}

// The canonical name of a bindable key.
std::string canonical_name(KeyCode key) {
    // The tests climb the code order, so each one needs just an upper end. The last step indexes
    // KEY_NAMES without a check and relies on key_name having asked key_is_bindable first.
    const auto index = static_cast<std::size_t>(key);
    if (key <= KeyCode::KeyZ) return std::string("Key") + static_cast<char>('A' + index);
    if (key <= KeyCode::Digit9)
        return std::string("Digit") +
               static_cast<char>('0' + index - static_cast<std::size_t>(KeyCode::Digit0));
    if (key <= KeyCode::F12)
        return fmt::format("F{}", index - static_cast<std::size_t>(KeyCode::F1) + 1);
    return std::string(KEY_NAMES[index - static_cast<std::size_t>(KeyCode::Space)]);
}

// Whether the text is exactly one character (one UTF-8 sequence).
bool is_one_character(std::string_view s) {
    if (s.empty()) return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.data());
    // A UTF-8 sequence has at most 4 bytes, so 8 are enough to look at, and the cut keeps the
    // length within 32 bits. A longer text still fails, because i is compared with the full size.
    // U8_NEXT makes c negative for a broken sequence.
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(s.size(), 8));
    std::int32_t i = 0;
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    return c >= 0 && static_cast<std::size_t>(i) == s.size();
}

// The label of one key name as written.
std::string key_label(std::string_view name) {
    // The prefix goes only when exactly one character follows it: "KeyA" gives "A" and "Digit5"
    // gives "5", while a longer rest leaves the name as it is.
    for (std::string_view prefix : {std::string_view("Key"), std::string_view("Digit")})
        if (name.starts_with(prefix) && is_one_character(name.substr(prefix.size())))
            return std::string(name.substr(prefix.size()));
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 19> LABELS = {{
        {"Equal", "="},
        {"Minus", "-"},
        {"Comma", ","},
        {"Period", "."},
        {"Slash", "/"},
        {"Backslash", "\\"},
        {"Semicolon", ";"},
        {"Quote", "'"},
        {"Backquote", "`"},
        {"BracketLeft", "["},
        {"BracketRight", "]"},
        {"ArrowUp", "Up"},
        {"ArrowDown", "Down"},
        {"ArrowLeft", "Left"},
        {"ArrowRight", "Right"},
        {"NumpadAdd", "Num +"},
        {"NumpadSubtract", "Num -"},
        {"NumpadMultiply", "Num *"},
        {"NumpadDivide", "Num /"},
    }};
    for (const auto& [key, label] : LABELS)
        if (key == name) return std::string(label);
    // Comes after the table, so "NumpadAdd" has already become "Num +"; what is left, such as
    // "Numpad7", becomes "Num 7".
    if (name.starts_with("Numpad")) return "Num " + std::string(name.substr(6));
    return std::string(name);
}

bool starts_with_ctrl(std::string_view s) {
    // substr cuts at the end of a shorter text instead of throwing, so "ctr" simply compares
    // unequal.
    return formats::equal_ignoring_ascii_case(s.substr(0, 5), "ctrl+");
}

}  // namespace

std::optional<KeyCode> key_code_by_name(std::string_view text) {
    // Broken UTF-8 comes back repaired, which no key name matches either way.
    const std::string name = trim_white_space(text);
    if (name.empty()) return std::nullopt;
    if (name.size() == 1) return single_char_key(name.front());
    if (name.size() == 4 && name.starts_with("Key")) return single_char_key(name[3]);
    if (name.size() == 6 && name.starts_with("Digit")) return single_char_key(name[5]);
    if (auto f = function_key(name)) return f;
    for (std::size_t i = 0; i < KEY_NAMES.size(); ++i)
        if (KEY_NAMES[i] == name) return code_at(static_cast<std::size_t>(KeyCode::Space) + i);
    for (const auto& [alias, key] : ALIASES)
        if (alias == name) return key;
    return std::nullopt;
}

std::optional<std::string> key_name(KeyCode key, bool ctrl) {
    if (!key_is_bindable(key)) return std::nullopt;
    std::string name = canonical_name(key);
    return ctrl ? "ctrl+" + name : name;
}

std::string key_binding_label(std::string_view binding) {
    // The prefix is matched in any case but shown in one: "CTRL+ArrowUp" gives "Ctrl+Up".
    if (starts_with_ctrl(binding)) return "Ctrl+" + key_label(binding.substr(5));
    return key_label(binding);
}

}  // namespace kelbo::game
