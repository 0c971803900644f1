#pragma once
// Key bindings: the 28 actions the keyboard triggers, their binding texts as
// the settings keep them, the compiled form that key presses are matched
// against, and the edits of the key page (assign, reset, remove).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/settings/key_names.hpp"

namespace kelbo::game {

// The actions in the order the key page lists them; conflict lists use it.
enum class KeyAction : std::uint8_t {
    Pause,
    SpeedUp,
    SpeedDown,
    Save,
    QuickLoad,
    SaveDialog,
    LoadDialog,
    Options,
    Menu,
    RotateLeft,
    RotateRight,
    Reframe,
    PanLeft,
    PanRight,
    PanUp,
    PanDown,
    UiScaleUp,
    UiScaleDown,
    Fullscreen,
    Mute,
    NextTrack,
    Finance,
    Stock,
    Trains,
    Stations,
    Cities,
    Industries,
    Undo,
};

inline constexpr std::size_t KEY_ACTION_COUNT = 28;

// The English labels of the key page, by `KeyAction`.
extern const std::array<std::string_view, KEY_ACTION_COUNT> KEY_ACTION_LABELS;

// The actions in the order of the settings file (quick_load, save_dialog,
// load_dialog and options come after save and the camera keys).
extern const std::array<KeyAction, KEY_ACTION_COUNT> KEY_CONFIG_ORDER;

// The key of an action in the settings file ("pause", "speed_up" ...).
std::string_view key_action_config_key(KeyAction action);
std::optional<KeyAction> key_action_by_config_key(std::string_view key);

// A parsed binding: the key and whether Control must be held.
struct KeyBinding {
    bool ctrl = false;
    KeyCode key = KeyCode::KeyA;
    friend bool operator==(const KeyBinding&, const KeyBinding&) = default;
};

// "ctrl+" in any ASCII case at the very start, then a key name; none for a
// text that names no key.
std::optional<KeyBinding> parse_key_binding(std::string_view text);

// Parses one action's texts; every text that does not parse is appended, as
// written, to `unknown_names`.
std::vector<KeyBinding> parse_action_bindings(const std::vector<std::string>& texts,
                                              std::vector<std::string>& unknown_names);

// Removes every text that parses to `binding`, keeping the order of the rest;
// texts that do not parse stay.
void remove_key_binding(std::vector<std::string>& texts, const KeyBinding& binding);

// The display text of each binding text, in order.
std::vector<std::string> binding_labels(const std::vector<std::string>& texts);

struct KeyAssignResult {
    enum class Kind : std::uint8_t { Assigned, Invalid, Conflicts };
    Kind kind = Kind::Assigned;
    std::vector<KeyAction> conflicts;  // Conflicts: the other holders, ascending
    friend bool operator==(const KeyAssignResult&, const KeyAssignResult&) = default;
};

// The most bindings an action keeps, and the longest text a binding may
// have (no key's name, with "Ctrl+", comes near it). Both bound what the
// settings file holds, so that the file the game writes always fits the
// bound the game reads it with.
inline constexpr std::size_t KEY_BINDINGS_PER_ACTION_MAX = 16;
inline constexpr std::size_t KEY_BINDING_TEXT_MAX_BYTES = 64;

// The settings' bindings: each action's texts, stored unparsed (texts that
// do not parse stay and are written back as they are).
struct Keys {
    std::array<std::vector<std::string>, KEY_ACTION_COUNT> bindings;  // by KeyAction

    std::vector<std::string>& of(KeyAction action) {
        return bindings[static_cast<std::size_t>(action)];
    }
    const std::vector<std::string>& of(KeyAction action) const {
        return bindings[static_cast<std::size_t>(action)];
    }

    // Binds `text` to the action. Without `add` the action's other bindings
    // go (with it, the oldest goes when the action holds the most it
    // keeps); without `force` a combination that other actions hold is refused
    // with their list, with `force` it is taken from them.
    KeyAssignResult assign(KeyAction action, std::string_view text, bool add, bool force);

    // Gives the action its default bindings back, taking them from any other
    // action that holds them.
    void reset_action(KeyAction action);

    friend bool operator==(const Keys&, const Keys&) = default;
};

Keys default_key_bindings();

// The compiled bindings that key presses are matched against.
struct KeyMap {
    std::array<std::vector<KeyBinding>, KEY_ACTION_COUNT> bindings;  // by KeyAction
    std::vector<std::string> unknown_names;  // in settings-file order, duplicates kept

    static KeyMap from_keys(const Keys& keys);

    // A press fires the action when one of its bindings has the key and the
    // same Control state; Shift and Alt play no part.
    bool matches(KeyAction action, KeyCode key, bool ctrl) const;
};

}  // namespace kelbo::game
