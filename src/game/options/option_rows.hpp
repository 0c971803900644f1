#pragma once
// The rows of the Options window's setting tabs: which rows each tab has,
// how a row reads the settings, how an input on a row edits them and what
// the application then has to apply, a tab put back to its defaults, and
// the texts of the key-binding list.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "game/settings/config.hpp"
#include "game/settings/keys.hpp"
#include "game/settings/lang.hpp"

namespace kelbo::game {

enum class OptionsTab : std::uint8_t {
    Display,
    Audio,
    Language,
    Keys,
    Gameplay,
    Notices,
    Fixes,
    Accessibility,
};
inline constexpr std::size_t OPTIONS_TAB_COUNT = 8;

// One row of a setting tab, by number (0 Window mode ... 25 Sound Subtitles);
// the number, not the position in its tab, gives the row its widget ids.
using OptionRow = std::uint8_t;
inline constexpr std::size_t OPTION_ROW_COUNT = 26;

// The rows of a tab in display order; none for Language, Keys and Fixes.
std::span<const OptionRow> option_tab_rows(OptionsTab tab);

struct OptionToggle {
    bool on = false;
    friend bool operator==(const OptionToggle&, const OptionToggle&) = default;
};
struct OptionChoice {
    bool enabled = true;
    std::size_t selected = 0;
    std::vector<std::string> choices;
    friend bool operator==(const OptionChoice&, const OptionChoice&) = default;
};
struct OptionNumber {
    std::int32_t value = 0, min = 0, max = 0, step = 1;
    std::string text;
    friend bool operator==(const OptionNumber&, const OptionNumber&) = default;
};
using OptionValue = std::variant<OptionToggle, OptionChoice, OptionNumber>;

struct OptionRowView {
    OptionRow row = 0;
    std::string label;
    OptionValue value;
    friend bool operator==(const OptionRowView&, const OptionRowView&) = default;
};

// What the rows read besides the settings: the monitors the window layer
// reported, the UI scale in use and whether it follows the monitor.
struct OptionContext {
    std::vector<std::string> monitor_names;
    std::uint32_t ui_scale_percent = 100;
    bool scale_from_monitor = true;
};

// An input on a row: toggle, pick choice `index`, set from the slider,
// step by `count` steps.
struct OptionChange {
    enum class Kind : std::uint8_t { Activate, Choose, Set, Step };
    Kind kind = Kind::Activate;
    std::uint64_t index = 0;  // Choose
    std::int32_t number = 0;  // Set: the value; Step: the count

    static constexpr OptionChange activate() { return {Kind::Activate, 0, 0}; }
    static constexpr OptionChange choose(std::uint64_t i) { return {Kind::Choose, i, 0}; }
    static constexpr OptionChange set(std::int32_t v) { return {Kind::Set, 0, v}; }
    static constexpr OptionChange step(std::int32_t n) { return {Kind::Step, 0, n}; }
    friend bool operator==(const OptionChange&, const OptionChange&) = default;
};

enum class UiScaleChange : std::uint32_t { FromMonitor = 0, Fixed = 1, Unchanged = 2 };

// What an edit asks the application to apply; a fresh one asks nothing.
struct OptionApplyResult {
    UiScaleChange ui_scale = UiScaleChange::Unchanged;
    std::uint32_t ui_scale_percent = 0;  // Fixed
    bool display_changed = false;
    bool audio_changed = false;
    friend bool operator==(const OptionApplyResult&, const OptionApplyResult&) = default;
};

OptionRowView option_row(OptionRow row, const Config& config, const OptionContext& context,
                         const Lang& lang);

// Edits the settings; an input of the wrong kind for the row, or an unknown
// row, changes nothing and asks nothing.
OptionApplyResult option_row_apply(Config& config, OptionRow row, const OptionChange& change,
                                   const OptionContext& context);

// A Set or Step input on a number within min..max by step: the new value,
// none for another input. Set snaps to the nearest step counted from min
// (halves up); Step moves by count steps; both stay in range.
std::optional<std::int32_t> option_number_update(const OptionChange& change, std::int32_t current,
                                                 std::int32_t min, std::int32_t max,
                                                 std::int32_t step);

// The window sizes offered: the presets, with the current size added in
// order when it is none of them.
std::vector<std::pair<std::uint32_t, std::uint32_t>> window_size_choices(std::uint32_t width,
                                                                         std::uint32_t height);

// Puts the tab's settings back to their defaults.
OptionApplyResult reset_options_tab(Config& config, OptionsTab tab);

// One text per action: the translated label, ":  ", then its bindings'
// labels joined by ", ", or "(none)".
std::vector<std::string> key_binding_rows(std::span<const KeyAction> actions, const Keys& keys,
                                          const Lang& lang);
std::vector<std::string> key_action_labels(std::span<const KeyAction> actions, const Lang& lang);

// All 28 actions in id order.
std::array<KeyAction, KEY_ACTION_COUNT> all_key_actions();

}  // namespace kelbo::game
