/*
 * Checks the key lists of the actions, which are kept as settings text, and what is derived from
 * them: parsed bindings, the KeyMap that answers key presses, and labels. Edits change the texts
 * and compare them by the combination they parse to, not by spelling. KeyMap::from_keys then turns
 * the lists into bindings and sets aside the names it cannot read.
 */
#include "game/settings/keys.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace kelbo::game {
namespace {

using A = KeyAction;
using K = KeyCode;
using Strings = std::vector<std::string>;
using Kind = KeyAssignResult::Kind;

TEST(KeyBindings, DefaultsInSettingsOrder) {
    const Keys keys = default_key_bindings();
    EXPECT_EQ(keys.of(A::Pause), (Strings{"Pause", "Space"}));
    EXPECT_EQ(keys.of(A::UiScaleDown), (Strings{"ctrl+Minus", "ctrl+NumpadSubtract"}));
    EXPECT_EQ(keys.of(A::Undo), (Strings{"ctrl+KeyZ", "KeyU"}));
    EXPECT_EQ(keys.of(A::Options), (Strings{"F10"}));
    // The file order puts menu and the camera before quick_load.
    EXPECT_EQ(key_action_config_key(KEY_CONFIG_ORDER[4]), "menu");
    EXPECT_EQ(key_action_config_key(KEY_CONFIG_ORDER[17]), "quick_load");
    EXPECT_EQ(key_action_config_key(KEY_CONFIG_ORDER[27]), "undo");
    EXPECT_EQ(key_action_by_config_key("save_dialog"), A::SaveDialog);
    EXPECT_EQ(key_action_by_config_key("zoom"), std::nullopt);
    // The label is separate from the config key: this action is "menu" in the file.
    EXPECT_EQ(KEY_ACTION_LABELS[static_cast<std::size_t>(A::Menu)], "File options");
    // Every default parses, and no combination is bound twice.
    const KeyMap map = KeyMap::from_keys(keys);
    EXPECT_TRUE(map.unknown_names.empty());
    std::vector<KeyBinding> all;
    for (const auto& list : map.bindings)
        for (const KeyBinding& b : list) {
            // Counting before adding compares each binding with those of all earlier actions, not
            // just its own list.
            EXPECT_EQ(std::ranges::count(all, b), 0);
            all.push_back(b);
        }
    // Adding or removing a default binding changes this total.
    EXPECT_EQ(all.size(), 38u);
}

// The prefix "ctrl+" is taken once, in any case, and only at the very start, so a leading space
// spoils it. What follows is read as a key name, with its own white space and plus sign allowed:
// "ctrl+F+12" leaves "F+12", which is F12.
TEST(KeyBindings, ParseBindingTexts) {
    const struct {
        std::string_view text;
        std::optional<KeyBinding> binding;
    } cases[] = {
        {"KeyA", KeyBinding{false, K::KeyA}},
        {"ctrl+KeyA", KeyBinding{true, K::KeyA}},
        {"CTRL+KeyA", KeyBinding{true, K::KeyA}},
        {"Ctrl+KeyA", KeyBinding{true, K::KeyA}},
        {"ctrl+ KeyA", KeyBinding{true, K::KeyA}},
        {"ctrl+a", KeyBinding{true, K::KeyA}},
        {"ctrl+F+12", KeyBinding{true, K::F12}},
        {"ctrl+keya", std::nullopt},
        {" ctrl+KeyA", std::nullopt},
        {"ctrl+", std::nullopt},
        {"shift+KeyA", std::nullopt},
        {"alt+F4", std::nullopt},
        {"ctrl+ctrl+KeyA", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_key_binding(c.text), c.binding) << '"' << c.text << '"';
}

TEST(KeyBindings, KeyMapCollectsUnknownNamesInFileOrderAndMatchesControlExactly) {
    Keys keys = default_key_bindings();
    // The lists are filled in a different order from the one expected below: Pause comes first in
    // the settings, then QuickLoad, then Undo. A name that occurs twice is reported twice.
    keys.of(A::Undo) = {"Bogus", "KeyU"};
    keys.of(A::Pause) = {"Nope", "Nope", "Space"};
    keys.of(A::QuickLoad) = {"Later"};  // settings order: after menu, before finance
    const KeyMap map = KeyMap::from_keys(keys);
    EXPECT_EQ(map.unknown_names, (Strings{"Nope", "Nope", "Later", "Bogus"}));
    // Stock and Mute share KeyM and differ just in the Control flag, so a loose match would
    // trigger both.
    EXPECT_TRUE(map.matches(A::Stock, K::KeyM, false));
    EXPECT_FALSE(map.matches(A::Stock, K::KeyM, true));
    EXPECT_TRUE(map.matches(A::Mute, K::KeyM, true));
    EXPECT_FALSE(map.matches(A::Mute, K::KeyM, false));
    EXPECT_TRUE(map.matches(A::Undo, K::KeyU, false));
    // An action whose texts all fail to parse ends up with no binding; its default does not come
    // back.
    EXPECT_TRUE(map.bindings[static_cast<std::size_t>(A::QuickLoad)].empty());
}

// The third argument of assign adds to the action's list when true and replaces the list when
// false. The fourth takes the combination away from the actions that hold it instead of reporting
// them.
TEST(KeyBindings, AssignRefusesConflictsUnlessForcedAndNeverDuplicates) {
    Keys keys = default_key_bindings();
    // A combination is the key together with the Control flag.
    EXPECT_EQ(keys.assign(A::Finance, "KeyM", false, false),
              (KeyAssignResult{Kind::Conflicts, {A::Stock}}));
    // A refused assignment leaves the lists of all actions as they were.
    EXPECT_EQ(keys, default_key_bindings());
    EXPECT_EQ(keys.assign(A::Finance, "ctrl+KeyM", false, false),
              (KeyAssignResult{Kind::Conflicts, {A::Mute}}));

    EXPECT_EQ(keys.assign(A::Finance, "KeyM", false, true).kind, Kind::Assigned);
    // The action that loses its last combination is left without a key.
    EXPECT_TRUE(keys.of(A::Stock).empty());
    EXPECT_EQ(keys.of(A::Finance), (Strings{"KeyM"}));

    // A combination the action already holds is no conflict and is not added again. " Space"
    // differs as text but parses to the same combination, so the list still has two entries.
    EXPECT_EQ(keys.assign(A::Pause, "Space", true, false).kind, Kind::Assigned);
    EXPECT_EQ(keys.of(A::Pause), (Strings{"Pause", "Space"}));
    EXPECT_EQ(keys.assign(A::Pause, " Space", true, false).kind, Kind::Assigned);
    EXPECT_EQ(keys.of(A::Pause), (Strings{"Pause", "Space"}));
    EXPECT_EQ(keys.assign(A::Pause, "Space", false, false).kind, Kind::Assigned);
    EXPECT_EQ(keys.of(A::Pause), (Strings{"Space"}));

    // Forcing overrides conflicts, not parsing: "keyq" names no key, so the old list stays even
    // though a replacement was asked for.
    EXPECT_EQ(keys.assign(A::Pause, "keyq", false, true).kind, Kind::Invalid);
    EXPECT_EQ(keys.of(A::Pause), (Strings{"Space"}));
    // Written as given; it still stands for the same combination as "KeyQ".
    EXPECT_EQ(keys.assign(A::Pause, "Keyq", true, false),
              (KeyAssignResult{Kind::Conflicts, {A::RotateLeft}}));
    EXPECT_EQ(keys.assign(A::Pause, "Keyq", true, true).kind, Kind::Assigned);
    EXPECT_EQ(keys.of(A::Pause), (Strings{"Space", "Keyq"}));
    EXPECT_TRUE(keys.of(A::RotateLeft).empty());
}

TEST(KeyBindings, ConflictsAreListedInActionOrder) {
    Keys keys = default_key_bindings();
    // Undo is edited before Pause, yet Pause is expected first. "F" and "KeyF" are the same key,
    // and Finance holds it by default.
    keys.of(A::Undo).push_back("KeyF");
    keys.of(A::Pause).push_back("F");
    EXPECT_EQ(keys.assign(A::Cities, "KeyF", false, false),
              (KeyAssignResult{Kind::Conflicts, {A::Pause, A::Finance, A::Undo}}));
}

TEST(KeyBindings, ResetTakesTheDefaultsBackAndKeepsTextsThatDoNotParse) {
    Keys keys = default_key_bindings();
    keys.of(A::PanRight).push_back("Junk");
    // Takes KeyA from PanLeft, so that the reset below has a default to win back from another
    // action.
    ASSERT_EQ(keys.assign(A::PanRight, "KeyA", true, true).kind, Kind::Assigned);
    EXPECT_EQ(keys.of(A::PanLeft), (Strings{"ArrowLeft"}));
    keys.of(A::PanLeft).push_back("KeyX");
    keys.reset_action(A::PanLeft);
    // The reset restores the whole default list: KeyX is dropped here, and KeyA leaves PanRight,
    // whose "Junk" stays.
    EXPECT_EQ(keys.of(A::PanLeft), (Strings{"KeyA", "ArrowLeft"}));
    EXPECT_EQ(keys.of(A::PanRight), (Strings{"KeyD", "ArrowRight", "Junk"}));

    // Assigning keeps a conflicting action's texts that do not parse.
    ASSERT_EQ(keys.assign(A::Trains, "KeyD", false, true).kind, Kind::Assigned);
    EXPECT_EQ(keys.of(A::PanRight), (Strings{"ArrowRight", "Junk"}));
}

TEST(KeyBindings, RemoveAndLabelLists) {
    Strings list = {"KeyA", "Junk", "a", " KeyA ", "ctrl+KeyA", "KeyB"};
    // Removal goes by combination, so "KeyA", "a" and " KeyA " all go. "ctrl+KeyA" has the other
    // Control flag, and "Junk" stands for no combination, so both stay.
    remove_key_binding(list, KeyBinding{false, K::KeyA});
    EXPECT_EQ(list, (Strings{"Junk", "ctrl+KeyA", "KeyB"}));
    EXPECT_EQ(binding_labels(list), (Strings{"Junk", "Ctrl+A", "B"}));
    Strings empty;
    remove_key_binding(empty, KeyBinding{true, K::KeyZ});
    EXPECT_TRUE(empty.empty());
    EXPECT_TRUE(binding_labels(empty).empty());
}

}  // namespace
}  // namespace kelbo::game
