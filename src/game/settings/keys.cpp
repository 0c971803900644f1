/*
 * Holds the table of default key bindings, with the edits and lookups built on it. Bindings are
 * kept as text and parsed again whenever two are compared, so different spellings of one
 * combination count as the same. Keys carries the editable texts by KeyAction value.
 * KeyMap::from_keys parses them into the form that KeyMap::matches searches on a key press, so a
 * map built before an edit does not see it and must be built again. The table runs in
 * settings-file order, which differs from the enum's.
 */
#include "game/settings/keys.hpp"

#include <algorithm>

#include "formats/text/ascii.hpp"
#include "game/settings/app_strings.hpp"

namespace kelbo::game {

namespace {

// The views point at string literals, which live as long as the program, so a row owns no text.
struct ActionRow {
    KeyAction action;
    std::string_view config_key;
    std::vector<std::string_view> defaults;
};

// The actions in settings-file order with their default bindings.
const std::array<ActionRow, KEY_ACTION_COUNT>& action_rows() {
    // Built on the first call, so the initialiser of KEY_CONFIG_ORDER can use it at program start.
    // The array's size is fixed, so a forgotten row would still compile, as an empty one whose
    // action reads as Pause, the enum's value 0.
    static const std::array<ActionRow, KEY_ACTION_COUNT> rows = {{
        {KeyAction::Pause, "pause", {"Pause", "Space"}},
        {KeyAction::SpeedUp, "speed_up", {"Equal", "NumpadAdd"}},
        {KeyAction::SpeedDown, "speed_down", {"Minus", "NumpadSubtract"}},
        {KeyAction::Save, "save", {"F5"}},
        {KeyAction::Menu, "menu", {"Escape"}},
        {KeyAction::RotateLeft, "rotate_left", {"KeyQ"}},
        {KeyAction::RotateRight, "rotate_right", {"KeyE"}},
        {KeyAction::Reframe, "reframe", {"Home"}},
        {KeyAction::PanLeft, "pan_left", {"KeyA", "ArrowLeft"}},
        {KeyAction::PanRight, "pan_right", {"KeyD", "ArrowRight"}},
        {KeyAction::PanUp, "pan_up", {"KeyW", "ArrowUp"}},
        {KeyAction::PanDown, "pan_down", {"KeyS", "ArrowDown"}},
        {KeyAction::UiScaleUp, "ui_scale_up", {"ctrl+Equal", "ctrl+NumpadAdd"}},
        {KeyAction::UiScaleDown, "ui_scale_down", {"ctrl+Minus", "ctrl+NumpadSubtract"}},
        {KeyAction::Fullscreen, "fullscreen", {"F11"}},
        {KeyAction::Mute, "mute", {"ctrl+KeyM"}},
        {KeyAction::NextTrack, "next_track", {"ctrl+KeyN"}},
        {KeyAction::QuickLoad, "quick_load", {"F9"}},
        {KeyAction::SaveDialog, "save_dialog", {"ctrl+KeyS"}},
        {KeyAction::LoadDialog, "load_dialog", {"ctrl+KeyL"}},
        {KeyAction::Options, "options", {"F10"}},
        {KeyAction::Finance, "finance", {"KeyF"}},
        {KeyAction::Stock, "stock", {"KeyM"}},
        {KeyAction::Trains, "trains", {"KeyT"}},
        {KeyAction::Stations, "stations", {"KeyG"}},
        {KeyAction::Cities, "cities", {"KeyC"}},
        {KeyAction::Industries, "industries", {"KeyI"}},
        {KeyAction::Undo, "undo", {"ctrl+KeyZ", "KeyU"}},
    }};
    return rows;
}

// Searches instead of indexing, because a row's position is not the action's value: QuickLoad has
// value 4 but stands in row 17, counted from 0.
const ActionRow& row_of(KeyAction action) {
    for (const ActionRow& row : action_rows())
        if (row.action == action) return row;
    return action_rows().front();  // unreachable: every action has a row
}

// "ctrl+S" and "CTRL+KeyS" both parse to Control with KeyS, so they match the same binding. A text
// that does not parse matches nothing and so never counts as a conflict.
bool matches_binding(std::string_view text, const KeyBinding& binding) {
    const auto parsed = parse_key_binding(text);
    return parsed && *parsed == binding;
}

bool holds(const std::vector<std::string>& texts, const KeyBinding& binding) {
    return std::ranges::any_of(texts,
                               [&](const std::string& t) { return matches_binding(t, binding); });
}

}  // namespace

// The catalogue's texts "Pause / resume" to "Load game dialog", "Options",
// "File options" to "Industries screen", then "Undo last build".
const std::array<std::string_view, KEY_ACTION_COUNT> KEY_ACTION_LABELS =
    app_strings_at<KEY_ACTION_COUNT>({280, 281, 282, 283, 284, 285, 286, 238, 287, 288,
                                      289, 290, 291, 292, 293, 294, 295, 296, 297, 298,
                                      299, 300, 301, 302, 303, 304, 305, 653});

// Copied from the table, so the published order cannot drift from the rows.
const std::array<KeyAction, KEY_ACTION_COUNT> KEY_CONFIG_ORDER = [] {
    std::array<KeyAction, KEY_ACTION_COUNT> order{};
    for (std::size_t i = 0; i < KEY_ACTION_COUNT; ++i)
        order[i] = action_rows()[i].action;
    return order;
}();

std::string_view key_action_config_key(KeyAction action) {
    return row_of(action).config_key;
}

std::optional<KeyAction> key_action_by_config_key(std::string_view key) {
    for (const ActionRow& row : action_rows())
        if (row.config_key == key) return row.action;
    return std::nullopt;
}

std::optional<KeyBinding> parse_key_binding(std::string_view text) {
    bool ctrl = false;
    // substr stops at the end of the text, so one shorter than five characters is compared as it
    // is and goes on without Control.
    if (formats::equal_ignoring_ascii_case(text.substr(0, 5), "ctrl+")) {
        ctrl = true;
        text.remove_prefix(5);
    }
    const auto key = key_code_by_name(text);
    if (!key) return std::nullopt;
    return KeyBinding{ctrl, *key};
}

// Appends to unknown_names without clearing it, which lets KeyMap::from_keys gather the names of
// all actions in one list.
std::vector<KeyBinding> parse_action_bindings(const std::vector<std::string>& texts,
                                              std::vector<std::string>& unknown_names) {
    std::vector<KeyBinding> parsed;
    for (const std::string& text : texts) {
        if (auto binding = parse_key_binding(text))
            parsed.push_back(*binding);
        else
            unknown_names.push_back(text);
    }
    return parsed;
}

void remove_key_binding(std::vector<std::string>& texts, const KeyBinding& binding) {
    std::erase_if(texts, [&](const std::string& t) { return matches_binding(t, binding); });
}

std::vector<std::string> binding_labels(const std::vector<std::string>& texts) {
    std::vector<std::string> labels;
    labels.reserve(texts.size());
    for (const std::string& text : texts)
        labels.push_back(key_binding_label(text));
    return labels;
}

Keys default_key_bindings() {
    Keys keys;
    // The rows come in file order; of() puts each list at its enum value.
    for (const ActionRow& row : action_rows())
        keys.of(row.action).assign(row.defaults.begin(), row.defaults.end());
    return keys;
}

// Conflicts are gathered before anything changes, so a result of Invalid or Conflicts leaves the
// bindings as they were. With the defaults, assigning "KeyM" to Save is refused and names Stock;
// with force Stock loses KeyM, and without add Save also loses F5. Mute keeps ctrl+KeyM, a
// different combination.
KeyAssignResult Keys::assign(KeyAction action, std::string_view text, bool add, bool force) {
    const auto binding = parse_key_binding(text);
    if (!binding) return {KeyAssignResult::Kind::Invalid, {}};

    std::vector<KeyAction> conflicts;
    // Relies on the enum values running from 0 without gaps; counting upwards also puts the
    // conflicts in ascending order.
    for (std::size_t i = 0; i < KEY_ACTION_COUNT; ++i) {
        const auto other = static_cast<KeyAction>(i);
        if (other != action && holds(of(other), *binding)) conflicts.push_back(other);
    }
    if (!conflicts.empty() && !force)
        return {KeyAssignResult::Kind::Conflicts, std::move(conflicts)};

    for (KeyAction other : conflicts)
        remove_key_binding(of(other), *binding);
    std::vector<std::string>& own = of(action);
    if (!add) own.clear();
    // A combination the action already holds keeps its place and its old spelling, and the result
    // is still Assigned.
    if (!holds(own, *binding)) {
        // At 16 texts, dropping the front one leaves 15 and the new one makes 16 again. Texts that
        // do not parse count towards the 16.
        if (own.size() >= KEY_BINDINGS_PER_ACTION_MAX) own.erase(own.begin());
        own.emplace_back(text);
    }
    return {KeyAssignResult::Kind::Assigned, {}};
}

void Keys::reset_action(KeyAction action) {
    // A copy, because the Keys it is taken from is a temporary that is gone after this statement.
    const std::vector<std::string> defaults = default_key_bindings().of(action);
    for (const std::string& text : defaults) {
        const auto binding = parse_key_binding(text);
        if (!binding) continue;
        // Without this a press could fire two actions: resetting Undo must take ctrl+KeyZ and KeyU
        // from whichever actions were given them.
        for (std::size_t i = 0; i < KEY_ACTION_COUNT; ++i)
            if (static_cast<KeyAction>(i) != action) remove_key_binding(bindings[i], *binding);
    }
    of(action) = defaults;
}

KeyMap KeyMap::from_keys(const Keys& keys) {
    KeyMap map;
    // Walks the file order so that unknown_names follows it, while each parsed list is stored at
    // the action's enum value.
    for (KeyAction action : KEY_CONFIG_ORDER)
        map.bindings[static_cast<std::size_t>(action)] =
            parse_action_bindings(keys.of(action), map.unknown_names);
    return map;
}

bool KeyMap::matches(KeyAction action, KeyCode key, bool ctrl) const {
    // Compares key and Control together, so with the defaults Control with M fires Mute but not
    // Stock, which holds plain KeyM.
    return std::ranges::find(bindings[static_cast<std::size_t>(action)], KeyBinding{ctrl, key}) !=
           bindings[static_cast<std::size_t>(action)].end();
}

}  // namespace kelbo::game
