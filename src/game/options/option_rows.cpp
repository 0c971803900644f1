/*
 * Turns the settings into rows the Options window can show, and turns inputs on those rows back
 * into settings. Both directions sort a row number the same way: a toggle with its own field
 * first, then row 4, then the numbers, and what is left (0, 1, 2 and 23) is a choice. Reading
 * yields a view; editing changes the Config passed in and returns what must take effect beyond it,
 * which the caller has to carry out. The interface scale in use comes from the context, not from
 * the Config.
 */
#include "game/options/option_rows.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <limits>

#include "game/settings/app_strings.hpp"

namespace kelbo::game {
namespace {

// The tables share one numbering, 0 to 25 without gaps or repeats. The switches below test the
// same numbers, so a renumbered row has to change there too.
constexpr std::array<OptionRow, 6> OPTIONS_DISPLAY_ROWS = {0, 1, 2, 3, 4, 5};
constexpr std::array<OptionRow, 4> OPTIONS_AUDIO_ROWS = {6, 7, 8, 9};
constexpr std::array<OptionRow, 9> OPTIONS_GAMEPLAY_ROWS = {10, 11, 12, 13, 14, 15, 16, 17, 18};
constexpr std::array<OptionRow, 4> OPTIONS_NOTICES_ROWS = {19, 20, 21, 22};
constexpr std::array<OptionRow, 3> OPTIONS_ACCESSIBILITY_ROWS = {23, 24, 25};

// The catalogue's texts "Window mode" to "Wheel zoom speed", "Play the intro
// video", the four notice groups from "Scenario and economy", then
// "Colorblind Mode" to "Sound Subtitles".
const std::array<std::string_view, OPTION_ROW_COUNT> OPTION_ROW_LABELS =
    app_strings_at<OPTION_ROW_COUNT>({310, 311, 312, 313, 314, 315, 316, 317, 318,
                                      319, 320, 321, 322, 323, 324, 325, 326, 327,
                                      562, 566, 567, 568, 569, 722, 723, 724});

// Kept in ascending order, width before height, because window_size_choices sorts only when it
// adds a size.
constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 7> OPTIONS_WINDOW_SIZES = {{
    {1024, 768},
    {1280, 720},
    {1280, 800},
    {1600, 900},
    {1920, 1080},
    {2560, 1440},
    {3840, 2160},
}};

// A label's position is the number of its ColorblindMode: the row casts the mode to an index and
// an edit casts it back, so the order has to follow the enum.
constexpr std::array<std::string_view, 4> OPTIONS_COLORBLIND_LABELS = {
    "Off", "Protanopia (Red-blind)", "Deuteranopia (Green-blind)", "Tritanopia (Blue-blind)"};

// A stored setting as a row value: the settings hold unsigned numbers,
// which the rows show within the 32-bit signed range.
std::int32_t option_i32(std::uint64_t v) {
    // The cap comes before the cast, so a stored 3000000000 shows as 2147483647 instead of turning
    // negative.
    return static_cast<std::int32_t>(
        std::min<std::uint64_t>(v, std::numeric_limits<std::int32_t>::max()));
}

// A row value back into a setting (the rows' ranges are never negative).
std::uint32_t option_u32(std::int32_t v) {
    return static_cast<std::uint32_t>(std::max(v, 0));
}

struct OptionNumberRange {
    std::int32_t min, max, step;
};

// The range of each number row; none for the other rows.
std::optional<OptionNumberRange> option_number_range(OptionRow row) {
    switch (row) {
        case 5:
            return OptionNumberRange{100, 300, 25};
        case 6:
        case 7:
        case 8:
            return OptionNumberRange{0, 100, 5};
        case 10:
            return OptionNumberRange{0, 10, 1};
        case 11:
            return OptionNumberRange{0, 24, 1};
        case 12:
            return OptionNumberRange{1, 20, 1};
        case 14:
        case 17:
            return OptionNumberRange{25, 300, 25};
        case 24:
            return OptionNumberRange{80, 160, 10};
        default:
            return std::nullopt;
    }
}

// The switch a toggle row flips; none for the other rows.
template <typename C>
auto option_toggle_of(C& c, OptionRow row) -> decltype(&c.display.vsync) {
    // As a template it gives a const pointer for reading and a writable one for editing from one
    // list of cases. Row 4 is absent because no bool in the settings backs it.
    switch (row) {
        case 3:
            return &c.display.vsync;
        case 9:
            return &c.audio.mute;
        case 13:
            return &c.gameplay.edge_scroll;
        case 15:
            return &c.gameplay.invert_drag;
        case 16:
            return &c.gameplay.invert_zoom;
        case 18:
            return &c.gameplay.intro_video;
        case 19:
            return &c.notices.scenario;
        case 20:
            return &c.notices.finance;
        case 21:
            return &c.notices.towns;
        case 22:
            return &c.notices.competitors;
        case 25:
            return &c.accessibility.sound_subtitles;
        default:
            return nullptr;
    }
}

// The stored value of a number row other than the interface scale.
std::int32_t option_stored_number(const Config& c, OptionRow row) {
    switch (row) {
        case 6:
            return c.audio.master;
        case 7:
            return c.audio.music;
        case 8:
            return c.audio.sfx;
        case 10:
            return c.gameplay.default_speed;
        case 11:
            return option_i32(c.gameplay.autosave_months);
        case 12:
            return option_i32(c.gameplay.autosave_keep);
        case 14:
            return option_i32(c.gameplay.pan_speed);
        case 17:
            return option_i32(c.gameplay.zoom_speed);
        case 24:
            return option_i32(c.accessibility.font_scale);
        default:
            return 0;
    }
}

// Counterpart of option_stored_number. Both must list the same rows: one missing there reads as 0,
// one missing here loses its edit.
void option_store_number(Config& c, OptionRow row, std::int32_t v) {
    const std::uint32_t u = option_u32(v);
    // Capped before narrowing to eight bits, where 256 would become 0. The rows that use it end at
    // 100 or 10, well below the cap.
    const auto level = static_cast<std::uint8_t>(std::min(u, 255u));
    switch (row) {
        case 6:
            c.audio.master = level;
            break;
        case 7:
            c.audio.music = level;
            break;
        case 8:
            c.audio.sfx = level;
            break;
        case 10:
            c.gameplay.default_speed = level;
            break;
        case 11:
            c.gameplay.autosave_months = u;
            break;
        case 12:
            c.gameplay.autosave_keep = u;
            break;
        case 14:
            c.gameplay.pan_speed = u;
            break;
        case 17:
            c.gameplay.zoom_speed = u;
            break;
        case 24:
            c.accessibility.font_scale = u;
            break;
        default:
            break;
    }
}

// Zero has a meaning of its own in rows 10 and 11 and gets words there. Rows without a case are
// percentages, so a new row in another unit needs one.
std::string option_number_text(OptionRow row, std::int32_t v, const Lang& lang) {
    switch (row) {
        case 10:
            return v == 0 ? tr(lang, "As in the save") : std::to_string(v);
        case 11:
            return v == 0 ? tr(lang, "Off") : tr_count(lang, v, "%1 month", "%1 months");
        case 12:
            return std::to_string(v);
        default:
            return fmt::format("{}%", v);
    }
}

std::string option_size_text(std::pair<std::uint32_t, std::uint32_t> size) {
    return fmt::format("{}x{}", size.first, size.second);
}

// Builds the entries and the selected index for the choice rows. An index must mean the same here
// as in option_row_apply, which gets back only the number picked.
OptionChoice option_choice_row(const Config& c, OptionRow row, const OptionContext& ctx,
                               const Lang& lang) {
    OptionChoice choice;
    switch (row) {
        case 0:
            choice.choices = {tr(lang, "Windowed"), tr(lang, "Borderless fullscreen")};
            choice.selected = c.display.mode == WindowMode::Borderless ? 1 : 0;
            break;
        case 1: {
            // The list contains the current size by construction, so the search below finds it.
            const auto sizes = window_size_choices(c.display.width, c.display.height);
            for (const auto& size : sizes)
                choice.choices.push_back(option_size_text(size));
            const auto at = std::ranges::find(sizes, std::pair{c.display.width, c.display.height});
            choice.selected = static_cast<std::size_t>(at - sizes.begin());
            choice.enabled = c.display.mode == WindowMode::Windowed;
            break;
        }
        case 2:
            // Entry 0 stands for no stored monitor, so monitor n sits at entry n + 1. With two
            // names last is 2: a stored 0 selects 1 and a stored 1 selects 2.
            choice.choices.push_back(tr(lang, "Current"));
            choice.choices.insert(choice.choices.end(), ctx.monitor_names.begin(),
                                  ctx.monitor_names.end());
            // A stored monitor the window layer no longer reports selects the last one.
            if (c.display.monitor) {
                // Comparing before adding 1 keeps a huge stored number from overflowing. With no
                // names last is 0, which is Current.
                const std::size_t last = choice.choices.size() - 1;
                choice.selected = *c.display.monitor >= last
                                      ? last
                                      : static_cast<std::size_t>(*c.display.monitor) + 1;
            }
            choice.enabled = ctx.monitor_names.size() >= 2;
            break;
        default:  // 23
            for (std::string_view label : OPTIONS_COLORBLIND_LABELS)
                choice.choices.push_back(tr(lang, label));
            // A mode number past the table selects the last label, so the index has an entry.
            choice.selected =
                std::min<std::size_t>(static_cast<std::size_t>(c.accessibility.colorblind),
                                      OPTIONS_COLORBLIND_LABELS.size() - 1);
            break;
    }
    return choice;
}

}  // namespace

std::span<const OptionRow> option_tab_rows(OptionsTab tab) {
    switch (tab) {
        case OptionsTab::Display:
            return OPTIONS_DISPLAY_ROWS;
        case OptionsTab::Audio:
            return OPTIONS_AUDIO_ROWS;
        case OptionsTab::Gameplay:
            return OPTIONS_GAMEPLAY_ROWS;
        case OptionsTab::Notices:
            return OPTIONS_NOTICES_ROWS;
        case OptionsTab::Accessibility:
            return OPTIONS_ACCESSIBILITY_ROWS;
        default:
            return {};
    }
}

// Tries each kind in turn, and the last branch takes whatever is left. A number row without a
// range would therefore show up as the colorblind choice.
OptionRowView option_row(OptionRow row, const Config& config, const OptionContext& context,
                         const Lang& lang) {
    OptionRowView view;
    view.row = row;
    // Must come before the label lookup, which would read past the table. An unknown row gets an
    // empty label and a switch that is off.
    if (row >= OPTION_ROW_COUNT) {
        view.value = OptionToggle{};
        return view;
    }
    view.label = tr(lang, OPTION_ROW_LABELS[row]);
    if (const bool* on = option_toggle_of(config, row)) {
        view.value = OptionToggle{*on};
    } else if (row == 4) {
        view.value = OptionToggle{context.scale_from_monitor};
    } else if (const auto range = option_number_range(row)) {
        // Row 5 shows the scale in use, since config.ui_scale is empty while the scale follows the
        // monitor.
        const std::int32_t v =
            row == 5 ? option_i32(context.ui_scale_percent) : option_stored_number(config, row);
        view.value =
            OptionNumber{v, range->min, range->max, range->step, option_number_text(row, v, lang)};
    } else {
        view.value = option_choice_row(config, row, context, lang);
    }
    return view;
}

std::optional<std::int32_t> option_number_update(const OptionChange& change, std::int32_t current,
                                                 std::int32_t min, std::int32_t max,
                                                 std::int32_t step) {
    // The sums run in 64 bits so that 32-bit inputs cannot overflow them. A max below min is
    // raised to min, as std::clamp needs ordered limits, and a step below 1 becomes 1, which
    // avoids a division by zero.
    const std::int64_t lo = min, hi = std::max(min, max), by = std::max(step, 1);
    std::int64_t t = 0;
    if (change.kind == OptionChange::Kind::Set) {
        const std::int64_t v = change.number;
        // The offset from min gains half a step, then loses its remainder. For 100 to 300 by 25,
        // 137 gives 37 + 12 = 49, cut to 25, so 125; 138 gives 50, so 150.
        t = (v < lo ? 0 : std::min(v, hi) - lo) + by / 2;
        t = t - t % by + lo;
    } else if (change.kind == OptionChange::Kind::Step) {
        // A step starts from the current value without snapping it: 110 plus one step of 25 is
        // 135.
        t = std::int64_t{current} + std::int64_t{change.number} * by;
    } else {
        return std::nullopt;
    }
    // Needed after Set as well: rounding up can pass max when the range is not a whole number of
    // steps.
    return static_cast<std::int32_t>(std::clamp(t, lo, hi));
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> window_size_choices(std::uint32_t width,
                                                                         std::uint32_t height) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes(OPTIONS_WINDOW_SIZES.begin(),
                                                               OPTIONS_WINDOW_SIZES.end());
    // Only a size that is not a preset is added, so no entry appears twice. Pairs sort by width,
    // then height: 1280x1024 lands between 1280x800 and 1600x900.
    if (std::ranges::find(sizes, std::pair{width, height}) == sizes.end()) {
        sizes.emplace_back(width, height);
        std::ranges::sort(sizes);
    }
    return sizes;
}

// An empty result does not mean the input was refused: toggles and numbers such as the autosave
// rows change the settings and ask for nothing more.
OptionApplyResult option_row_apply(Config& config, OptionRow row, const OptionChange& change,
                                   const OptionContext& context) {
    using Kind = OptionChange::Kind;
    OptionApplyResult result;
    if (row >= OPTION_ROW_COUNT) return result;
    if (bool* on = option_toggle_of(config, row)) {
        if (change.kind != Kind::Activate) return result;
        *on = !*on;
        result.display_changed = row == 3;
        result.audio_changed = row == 9;
        return result;
    }
    if (row == 4) {
        if (change.kind != Kind::Activate) return result;
        // Turning the switch off fixes the percentage now in use; turning it on clears the stored
        // value and leaves the new scale to the caller.
        if (context.scale_from_monitor) {
            config.ui_scale = context.ui_scale_percent;
            result.ui_scale = UiScaleChange::Fixed;
            result.ui_scale_percent = context.ui_scale_percent;
        } else {
            config.ui_scale.reset();
            result.ui_scale = UiScaleChange::FromMonitor;
        }
        return result;
    }
    if (const auto range = option_number_range(row)) {
        // Steps count from the value the row shows, so row 5 has a starting point even when the
        // settings hold no scale.
        const std::int32_t current =
            row == 5 ? option_i32(context.ui_scale_percent) : option_stored_number(config, row);
        const auto v = option_number_update(change, current, range->min, range->max, range->step);
        if (!v) return result;
        if (row == 5) {
            // A stored scale is a fixed one, so moving this number also ends following the
            // monitor.
            config.ui_scale = option_u32(*v);
            result.ui_scale = UiScaleChange::Fixed;
            result.ui_scale_percent = option_u32(*v);
        } else {
            option_store_number(config, row, *v);
            result.audio_changed = row >= 6 && row <= 8;
        }
        return result;
    }
    if (change.kind != Kind::Choose) return result;
    const std::uint64_t i = change.index;
    switch (row) {
        case 0:
            config.display.mode = i == 1 ? WindowMode::Borderless : WindowMode::Windowed;
            result.display_changed = true;
            break;
        case 1: {
            // Rebuilt from the size still stored, so index i names the entry the row showed. This
            // has to happen before width and height are written.
            const auto sizes = window_size_choices(config.display.width, config.display.height);
            if (i < sizes.size()) {
                config.display.width = sizes[i].first;
                config.display.height = sizes[i].second;
                result.display_changed = true;
            }
            break;
        }
        case 2:
            // Undoes the shift made in option_choice_row: with two names, index 2 stores monitor
            // 1, while 0 or 3 clears the setting.
            if (i > 0 && i - 1 < context.monitor_names.size())
                config.display.monitor = i - 1;
            else
                config.display.monitor.reset();
            result.display_changed = true;
            break;
        default:  // 23
            // The check precedes the cast, so an index without a label turns the mode off.
            config.accessibility.colorblind = i < OPTIONS_COLORBLIND_LABELS.size()
                                                  ? static_cast<ColorblindMode>(i)
                                                  : ColorblindMode::Off;
            break;
    }
    return result;
}

// The result can report only display, audio and scale changes, so after a Keys reset the caller
// has to rebuild the key map itself.
OptionApplyResult reset_options_tab(Config& config, OptionsTab tab) {
    OptionApplyResult result;
    switch (tab) {
        case OptionsTab::Display:
            // The braces fill fields by position, here and in the cases below, so reordering the
            // members of these structs could change the defaults unnoticed.
            config.display = Display{WindowMode::Windowed, 1280, 800, std::nullopt, true};
            // The scale has its rows on this tab but lives outside config.display, so it is
            // cleared separately.
            config.ui_scale.reset();
            result.ui_scale = UiScaleChange::FromMonitor;
            result.display_changed = true;
            break;
        case OptionsTab::Audio:
            config.audio = AudioSettings{100, 100, 100, false};
            result.audio_changed = true;
            break;
        case OptionsTab::Language:
            break;
        case OptionsTab::Keys:
            config.keys = default_key_bindings();
            break;
        case OptionsTab::Gameplay:
            config.gameplay = Gameplay{0, 3, 5, false, 100, false, false, 100, true};
            break;
        case OptionsTab::Notices:
            config.notices = Notices{true, true, true, true, true};
            break;
        case OptionsTab::Fixes:
            config.ruleset = 0;
            break;
        case OptionsTab::Accessibility:
            config.accessibility = Accessibility{ColorblindMode::Off, 100, false};
            break;
    }
    return result;
}

std::vector<std::string> key_action_labels(std::span<const KeyAction> actions, const Lang& lang) {
    std::vector<std::string> labels;
    labels.reserve(actions.size());
    for (KeyAction a : actions) {
        const auto i = static_cast<std::size_t>(a);
        // An id outside the table gives an empty text instead of being skipped, which keeps the
        // labels in step with the actions for key_binding_rows.
        labels.push_back(i < KEY_ACTION_COUNT ? tr(lang, KEY_ACTION_LABELS[i]) : std::string{});
    }
    return labels;
}

std::vector<std::string> key_binding_rows(std::span<const KeyAction> actions, const Keys& keys,
                                          const Lang& lang) {
    const std::vector<std::string> labels = key_action_labels(actions, lang);
    std::vector<std::string> rows;
    rows.reserve(actions.size());
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const auto a = static_cast<std::size_t>(actions[i]);
        const std::vector<std::string> bound =
            a < KEY_ACTION_COUNT ? binding_labels(keys.of(actions[i])) : std::vector<std::string>{};
        const std::string text =
            bound.empty() ? tr(lang, "(none)") : fmt::format("{}", fmt::join(bound, ", "));
        rows.push_back(fmt::format("{}:  {}", labels[i], text));
    }
    return rows;
}

// Relies on the KeyAction ids running from 0 without gaps.
std::array<KeyAction, KEY_ACTION_COUNT> all_key_actions() {
    std::array<KeyAction, KEY_ACTION_COUNT> actions{};
    for (std::size_t i = 0; i < KEY_ACTION_COUNT; ++i)
        actions[i] = static_cast<KeyAction>(i);
    return actions;
}

}  // namespace kelbo::game
