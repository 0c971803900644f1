/*
 * Checks the mapping between key names in settings text and KeyCode values, and the short labels
 * made from binding texts. Reading is lenient and accepts several spellings for one key, while
 * writing gives one canonical name, and a round trip over the bindable keys ties the two together.
 * Labels are checked apart from that, since they work on the text as written and accept text that
 * names no key.
 */
#include "game/settings/key_names.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kelbo::game {
namespace {

using K = KeyCode;

// Case counts in the fixed part of a name, so "keya" and "esc" fail, but not in a single letter:
// "a" and "Keyq" both read. Key and Digit are interchangeable prefixes, so "Key5" is Digit5. After
// F comes a number from 1 to 12 that may have a leading zero or one plus sign; a bare "F" is the
// letter key.
TEST(KeyNames, NamesDenoteKeys) {
    const struct {
        std::string_view name;
        std::optional<KeyCode> key;
    } cases[] = {
        {"KeyA", K::KeyA},
        {" \t KeyA \u3000", K::KeyA},  // Unicode white space (ideographic space) around it
        {"\u00A0KeyA", K::KeyA},
        {"a", K::KeyA},
        {"A", K::KeyA},
        {"7", K::Digit7},
        {"Keyq", K::KeyQ},
        {"Key5", K::Digit5},
        {"DigitZ", K::KeyZ},
        {"Digit0", K::Digit0},
        {"F1", K::F1},
        {"F12", K::F12},
        {"F05", K::F5},
        {"F01", K::F1},
        {"F+5", K::F5},
        {"F+12", K::F12},
        {"F", K::KeyF},
        {"F0", std::nullopt},
        {"F13", std::nullopt},
        {"F++5", std::nullopt},
        {"f5", std::nullopt},
        {"Esc", K::Escape},
        {"Return", K::Enter},
        {"Up", K::ArrowUp},
        {"Down", K::ArrowDown},
        {"Left", K::ArrowLeft},
        {"Right", K::ArrowRight},
        {"Backquote", K::Backquote},
        {"Numpad9", K::Numpad9},
        {"NumpadSubtract", K::NumpadSubtract},
        {"esc", std::nullopt},
        {"ESCAPE", std::nullopt},
        {"arrowup", std::nullopt},
        {"home", std::nullopt},
        {"KEYA", std::nullopt},
        {"keya", std::nullopt},
        {"Key+", std::nullopt},
        {"NumpadEnter", std::nullopt},
        {"ShiftLeft", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"\xC3", std::nullopt},  // a broken UTF-8 sequence
    };
    for (const auto& c : cases)
        EXPECT_EQ(key_code_by_name(c.name), c.key) << '"' << c.name << '"';
}

TEST(KeyNames, EveryBindableKeyHasOneCanonicalNameThatReadsBack) {
    // The cast relies on the bindable keys being the first BINDABLE_KEY_COUNT values of KeyCode.
    for (std::size_t i = 0; i < BINDABLE_KEY_COUNT; ++i) {
        const auto key = static_cast<KeyCode>(i);
        const auto name = key_name(key, false);
        // Must stop the test on failure, because the next lines dereference the name.
        ASSERT_TRUE(name.has_value()) << i;
        EXPECT_EQ(key_code_by_name(*name), key) << *name;
        EXPECT_EQ(key_name(key, true), "ctrl+" + *name);
    }
    EXPECT_EQ(key_name(K::KeyA, false), "KeyA");
    EXPECT_EQ(key_name(K::Digit3, false), "Digit3");
    EXPECT_EQ(key_name(K::F10, false), "F10");
    EXPECT_EQ(key_name(K::BracketLeft, true), "ctrl+BracketLeft");
    for (KeyCode unbindable : {K::NumpadEnter, K::ShiftLeft, K::ControlRight, K::F13, K::CapsLock})
        EXPECT_EQ(key_name(unbindable, false), std::nullopt);
}

TEST(KeyNames, BindingLabels) {
    const struct {
        std::string_view binding;
        std::string_view label;
    } cases[] = {
        {"ctrl+KeyS", "Ctrl+S"},
        {"CTRL+Numpad5", "Ctrl+Num 5"},
        {"ctrl+", "Ctrl+"},
        {"NumpadAdd", "Num +"},
        {"NumpadSubtract", "Num -"},
        {"NumpadMultiply", "Num *"},
        {"NumpadDivide", "Num /"},
        {"Backquote", "`"},
        {"Backslash", "\\"},
        {"Quote", "'"},
        {"BracketRight", "]"},
        {"Equal", "="},
        {"ArrowLeft", "Left"},
        {"KeyA", "A"},
        {"Keya", "a"},
        {"Key\u00E9", "\u00E9"},
        {"Keyab", "Keyab"},
        {"Digit4", "4"},
        {"F11", "F11"},
        {"Escape", "Escape"},
        {"Esc", "Esc"},
        {" KeyA", " KeyA"},  // labels take the text as written
        {"Foo", "Foo"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(key_binding_label(c.binding), c.label) << '"' << c.binding << '"';
}

}  // namespace
}  // namespace kelbo::game
