// The Options window's rows: what each row shows of the settings, what an
// input on it changes and asks of the application, the window sizes, a
// tab's reset and the key-binding texts.
#include <gtest/gtest.h>

#include <functional>

#include "game/options/option_rows.hpp"

namespace kelbo::game {
namespace {

using Edit = std::function<void(Config&)>;

// Builds what a row needs to know beyond the stored settings: the monitor names, the interface
// scale in use, and whether that scale comes from the monitor. The defaults describe no listed
// monitors and a scale of 100 taken from the monitor, so a case passes only what matters to it.
OptionContext context(std::vector<std::string> monitors = {}, std::uint32_t scale = 100,
                      bool from_monitor = true) {
    return {std::move(monitors), scale, from_monitor};
}

// Row numbers run on from one tab to the next, 0 to 25, and the other tests here address rows by
// these numbers. Inserting a row in the middle therefore shifts the later ones. Language, Keys and
// Fixes have no numbered rows.
TEST(OptionRows, EachTabListsItsRowsInOrder) {
    const auto rows = [](OptionsTab tab) {
        const auto r = option_tab_rows(tab);
        return std::vector<OptionRow>(r.begin(), r.end());
    };
    EXPECT_EQ(rows(OptionsTab::Display), (std::vector<OptionRow>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(rows(OptionsTab::Audio), (std::vector<OptionRow>{6, 7, 8, 9}));
    // For this tab only the two ends are checked, which fixes where its neighbours' numbers stop
    // and start.
    EXPECT_EQ(rows(OptionsTab::Gameplay).front(), 10);
    EXPECT_EQ(rows(OptionsTab::Gameplay).back(), 18);
    EXPECT_EQ(rows(OptionsTab::Notices), (std::vector<OptionRow>{19, 20, 21, 22}));
    EXPECT_EQ(rows(OptionsTab::Accessibility), (std::vector<OptionRow>{23, 24, 25}));
    for (OptionsTab tab : {OptionsTab::Language, OptionsTab::Keys, OptionsTab::Fixes})
        EXPECT_TRUE(rows(tab).empty());
}

// Rows are read from default settings changed by the case's setup. The default Lang supplies the
// English labels.
TEST(OptionRows, WhatARowShows) {
    const Lang lang;
    // A choice holds whether it is enabled, the selected index and the entries; a number holds its
    // value, minimum, maximum, step and text. The size 1366x768 is inserted between 1280x800 and
    // 1600x900 and so is selected at index 3. In the monitor list entry 0 is "Current", so a
    // stored monitor 5 with two names falls back to index 2, the last one.
    const struct {
        const char* what;
        Edit setup;
        OptionContext ctx;
        OptionRow row;
        std::string label;
        OptionValue value;
    } cases[] = {
        {"a size that is no preset joins the list in order",
         [](Config& c) { c.display.width = 1366, c.display.height = 768; }, context(), 1,
         "Window size",
         OptionChoice{true,
                      3,
                      {"1024x768", "1280x720", "1280x800", "1366x768", "1600x900", "1920x1080",
                       "2560x1440", "3840x2160"}}},
        {"borderless: the size is a disabled choice",
         [](Config& c) { c.display.mode = WindowMode::Borderless; }, context(), 1, "Window size",
         OptionChoice{false,
                      2,
                      {"1024x768", "1280x720", "1280x800", "1600x900", "1920x1080", "2560x1440",
                       "3840x2160"}}},
        {"one monitor: disabled", [](Config&) {}, context({"DP-1"}), 2, "Monitor",
         OptionChoice{false, 0, {"Current", "DP-1"}}},
        {"a stored monitor past the list selects the last",
         [](Config& c) { c.display.monitor = 5; }, context({"A", "B"}), 2, "Monitor",
         OptionChoice{true, 2, {"Current", "A", "B"}}},
        {"window mode", [](Config& c) { c.display.mode = WindowMode::Borderless; }, context(), 0,
         "Window mode", OptionChoice{true, 1, {"Windowed", "Borderless fullscreen"}}},
        {"the scale follows the monitor", [](Config&) {}, context({}, 150, true), 4,
         "Interface scale from the monitor", OptionToggle{true}},
        {"the scale in use, not the stored one", [](Config& c) { c.ui_scale = 200; },
         context({}, 125, false), 5, "Interface scale", OptionNumber{125, 100, 300, 25, "125%"}},
        {"master volume", [](Config& c) { c.audio.master = 35; }, context(), 6, "Master volume",
         OptionNumber{35, 0, 100, 5, "35%"}},
        {"speed 0 keeps the save's", [](Config&) {}, context(), 10, "Game speed at start",
         OptionNumber{0, 0, 10, 1, "As in the save"}},
        {"speed 4", [](Config& c) { c.gameplay.default_speed = 4; }, context(), 10,
         "Game speed at start", OptionNumber{4, 0, 10, 1, "4"}},
        {"no autosave", [](Config& c) { c.gameplay.autosave_months = 0; }, context(), 11,
         "Autosave every", OptionNumber{0, 0, 24, 1, "Off"}},
        {"autosave every 3 months", [](Config&) {}, context(), 11, "Autosave every",
         OptionNumber{3, 0, 24, 1, "3 months"}},
        {"a stored number past 32 bits shows saturated",
         [](Config& c) { c.gameplay.pan_speed = 0xffffffffu; }, context(), 14, "Camera speed",
         OptionNumber{2147483647, 25, 300, 25, "2147483647%"}},
        {"colorblind mode",
         [](Config& c) { c.accessibility.colorblind = ColorblindMode::Tritanopia; }, context(), 23,
         "Colorblind Mode",
         OptionChoice{true,
                      3,
                      {"Off", "Protanopia (Red-blind)", "Deuteranopia (Green-blind)",
                       "Tritanopia (Blue-blind)"}}},
        {"font scale", [](Config&) {}, context(), 24, "UI Font Scale",
         OptionNumber{100, 80, 160, 10, "100%"}},
        {"a notice switch", [](Config& c) { c.notices.towns = false; }, context(), 21,
         "Towns and industries", OptionToggle{false}},
    };
    for (const auto& c : cases) {
        // Names the case in a failure message, since the checks below share the same lines for the
        // whole table.
        SCOPED_TRACE(c.what);
        Config config;
        c.setup(config);
        // Settings and context both go in because they can disagree: with 200 stored and 125 in
        // use, the scale row has to show 125.
        const OptionRowView view = option_row(c.row, config, c.ctx, lang);
        EXPECT_EQ(view.row, c.row);
        EXPECT_EQ(view.label, c.label);
        EXPECT_EQ(view.value, c.value);
    }
}

// An input is judged by two things: the settings it leaves behind and the work it asks of the
// application. Checking both catches a row that stores a value without having it applied, or the
// reverse.
TEST(OptionRows, WhatAnInputChanges) {
    using C = OptionChange;
    // A default result asks for nothing: the scale is unchanged and neither display nor audio has
    // to be applied.
    const OptionApplyResult none{};
    // The first two fields are the kind of scale change and the new scale, which is 0 unless a
    // scale was fixed. The third asks for the display settings to be applied, the fourth for the
    // audio settings.
    const OptionApplyResult display{UiScaleChange::Unchanged, 0, true, false};
    const OptionApplyResult audio{UiScaleChange::Unchanged, 0, false, true};
    // Choosing monitor 2 stores 1, because entry 0 means "Current" and is stored as no monitor at
    // all. A size past the list is ignored, but a mode, monitor or colorblind index past the list
    // falls back to the first choice.
    const struct {
        const char* what;
        Edit setup;
        // Steps on the scale row start from the scale given here, not from the stored one: with
        // nothing stored and 125 in use, one step down stores 100. A step at the bottom still
        // stores 100 and reports it as fixed.
        OptionContext ctx;
        OptionRow row;
        // Slider values snap to the nearest step, so 52 becomes 50 and 53 becomes 55. The extreme
        // inputs check that clamping happens without integer overflow: the lowest int gives 0 and
        // the highest step gives 100. The lowest int is written as a subtraction because
        // 2147483648 does not fit an int literal.
        OptionChange change;
        Edit want;  // applied to the set-up settings
        OptionApplyResult result;
    } cases[] = {
        {"borderless", [](Config&) {}, context(), 0, C::choose(1),
         [](Config& c) { c.display.mode = WindowMode::Borderless; }, display},
        {"any other mode index is windowed",
         [](Config& c) { c.display.mode = WindowMode::Borderless; }, context(), 0, C::choose(7),
         [](Config& c) { c.display.mode = WindowMode::Windowed; }, display},
        {"a listed size", [](Config&) {}, context(), 1, C::choose(4),
         [](Config& c) { c.display.width = 1920, c.display.height = 1080; }, display},
        {"a size past the list changes nothing", [](Config&) {}, context(), 1, C::choose(7),
         [](Config&) {}, none},
        {"monitor 2 of two", [](Config&) {}, context({"A", "B"}), 2, C::choose(2),
         [](Config& c) { c.display.monitor = 1; }, display},
        {"a monitor past the list is none", [](Config& c) { c.display.monitor = 0; },
         context({"A"}), 2, C::choose(9), [](Config& c) { c.display.monitor.reset(); }, display},
        {"vsync", [](Config&) {}, context(), 3, C::activate(),
         [](Config& c) { c.display.vsync = false; }, display},
        {"fix the scale the monitor gave",
         [](Config&) {},
         context({}, 150, true),
         4,
         C::activate(),
         [](Config& c) { c.ui_scale = 150; },
         {UiScaleChange::Fixed, 150, false, false}},
        {"follow the monitor again",
         [](Config& c) { c.ui_scale = 150; },
         context({}, 150, false),
         4,
         C::activate(),
         [](Config& c) { c.ui_scale.reset(); },
         {UiScaleChange::FromMonitor, 0, false, false}},
        {"scale 125 one step down",
         [](Config&) {},
         context({}, 125),
         5,
         C::step(-1),
         [](Config& c) { c.ui_scale = 100; },
         {UiScaleChange::Fixed, 100, false, false}},
        {"scale 100 stays at the bottom",
         [](Config&) {},
         context({}, 100),
         5,
         C::step(-1),
         [](Config& c) { c.ui_scale = 100; },
         {UiScaleChange::Fixed, 100, false, false}},
        {"scale set 137 snaps to 125",
         [](Config&) {},
         context(),
         5,
         C::set(137),
         [](Config& c) { c.ui_scale = 125; },
         {UiScaleChange::Fixed, 125, false, false}},
        {"slider 52 stores 50", [](Config&) {}, context(), 6, C::set(52),
         [](Config& c) { c.audio.master = 50; }, audio},
        {"slider 53 stores 55", [](Config&) {}, context(), 6, C::set(53),
         [](Config& c) { c.audio.master = 55; }, audio},
        {"slider 100 stores 100", [](Config& c) { c.audio.master = 0; }, context(), 6, C::set(100),
         [](Config& c) { c.audio.master = 100; }, audio},
        {"a set below the range is the minimum", [](Config&) {}, context(), 7,
         C::set(-2147483647 - 1), [](Config& c) { c.audio.music = 0; }, audio},
        {"a step beyond the range saturates", [](Config&) {}, context(), 8, C::step(2147483647),
         [](Config& c) { c.audio.sfx = 100; }, audio},
        {"a step that equals the value still writes it", [](Config&) {}, context(), 8, C::step(1),
         [](Config&) {}, audio},
        {"mute", [](Config&) {}, context(), 9, C::activate(),
         [](Config& c) { c.audio.mute = true; }, audio},
        {"autosaves kept never below 1", [](Config&) {}, context(), 12, C::set(0),
         [](Config& c) { c.gameplay.autosave_keep = 1; }, none},
        {"wheel zoom speed", [](Config&) {}, context(), 17, C::step(2),
         [](Config& c) { c.gameplay.zoom_speed = 150; }, none},
        {"intro video", [](Config&) {}, context(), 18, C::activate(),
         [](Config& c) { c.gameplay.intro_video = false; }, none},
        {"competitors", [](Config&) {}, context(), 22, C::activate(),
         [](Config& c) { c.notices.competitors = false; }, none},
        {"colorblind past the list is off",
         [](Config& c) { c.accessibility.colorblind = ColorblindMode::Protanopia; }, context(), 23,
         C::choose(4), [](Config& c) { c.accessibility.colorblind = ColorblindMode::Off; }, none},
        {"font scale", [](Config&) {}, context(), 24, C::set(126),
         [](Config& c) { c.accessibility.font_scale = 130; }, none},
        {"subtitles", [](Config&) {}, context(), 25, C::activate(),
         [](Config& c) { c.accessibility.sound_subtitles = true; }, none},
        // The wrong kind of input for a row does nothing.
        {"a toggle does not step", [](Config&) {}, context(), 3, C::step(1), [](Config&) {}, none},
        {"a choice does not toggle", [](Config&) {}, context(), 0, C::activate(), [](Config&) {},
         none},
        {"a number does not choose", [](Config&) {}, context(), 6, C::choose(1), [](Config&) {},
         none},
        {"no row 26", [](Config&) {}, context(), 26, C::activate(), [](Config&) {}, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Config config;
        c.setup(config);
        // Copied after the setup and before the input, so the expectation differs from the
        // starting settings only by the case's own edit. Any other field the input touches then
        // shows up as a difference.
        Config want = config;
        c.want(want);
        // This call changes config in place, so it has to run before the settings are compared.
        EXPECT_EQ(option_row_apply(config, c.row, c.change, c.ctx), c.result);
        EXPECT_EQ(config, want);
    }
}

// The settings start away from their defaults, so a reset that misses a field of its own tab, or
// reaches into another tab's, changes the comparison.
TEST(OptionRows, ResettingATab) {
    Config changed;
    changed.display = Display{WindowMode::Borderless, 1920, 1080, 2, false};
    // The interface scale is stored outside the display group but is reset with the Display tab.
    // That reset therefore asks for two things at once: going back to the monitor's scale and
    // applying the display settings.
    changed.ui_scale = 175;
    changed.audio = AudioSettings{10, 20, 30, true};
    // An action with no keys is a real setting and differs from the default bindings, so resetting
    // the Keys tab has to give Pause its keys back.
    changed.keys.of(KeyAction::Pause).clear();
    changed.gameplay = Gameplay{4, 0, 9, true, 50, true, true, 300, false};
    changed.notices = Notices{false, false, false, false, false};
    // Sets the lowest fifteen bits; a reset of the Fixes tab returns the whole value to 0.
    changed.ruleset = 0x7fff;
    changed.accessibility = Accessibility{ColorblindMode::Deuteranopia, 150, true};
    // Resetting the Language tab keeps "de": that tab has no default to return to and asks for
    // nothing.
    changed.language = "de";
    const struct {
        OptionsTab tab;
        Edit want;
        OptionApplyResult result;
    } cases[] = {
        {OptionsTab::Display,
         [](Config& c) { c.display = Display{}, c.ui_scale.reset(); },
         {UiScaleChange::FromMonitor, 0, true, false}},
        {OptionsTab::Audio,
         [](Config& c) { c.audio = AudioSettings{}; },
         {UiScaleChange::Unchanged, 0, false, true}},
        {OptionsTab::Language, [](Config&) {}, {}},
        {OptionsTab::Keys, [](Config& c) { c.keys = default_key_bindings(); }, {}},
        {OptionsTab::Gameplay, [](Config& c) { c.gameplay = Gameplay{}; }, {}},
        {OptionsTab::Notices, [](Config& c) { c.notices = Notices{}; }, {}},  // trains too
        {OptionsTab::Fixes, [](Config& c) { c.ruleset = 0; }, {}},
        {OptionsTab::Accessibility, [](Config& c) { c.accessibility = Accessibility{}; }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.tab));
        // Each tab starts again from the changed settings, so one reset cannot hide what the next
        // one does.
        Config config = changed;
        Config want = changed;
        c.want(want);
        EXPECT_EQ(reset_options_tab(config, c.tab), c.result);
        EXPECT_EQ(config, want);
    }
}

TEST(OptionRows, NumberUpdateAndWindowSizes) {
    // The arguments after the input are the current value, minimum, maximum and step. A set
    // ignores the current value and goes to the nearest step: 12 is closer to 10, 13 closer to 15.
    EXPECT_EQ(option_number_update(OptionChange::set(12), 0, 0, 100, 5), 10);
    EXPECT_EQ(option_number_update(OptionChange::set(13), 0, 0, 100, 5), 15);
    EXPECT_EQ(option_number_update(OptionChange::set(400), 0, 25, 300, 25), 300);
    // Three steps of 25 down from 50 would be -25, so the minimum 25 is the result.
    EXPECT_EQ(option_number_update(OptionChange::step(-3), 50, 25, 300, 25), 25);
    // An input of the wrong kind gives no number at all, which lets a caller tell "leave it alone"
    // from a value that happens to stay the same.
    EXPECT_EQ(option_number_update(OptionChange::activate(), 50, 25, 300, 25), std::nullopt);
    // A size that is already a preset is not listed twice, so the count stays at seven.
    EXPECT_EQ(window_size_choices(1280, 800).size(), 7u);
    const auto sizes = window_size_choices(800, 600);
    // Stops the test on a wrong count, before the first entry is read.
    ASSERT_EQ(sizes.size(), 8u);
    // The extra size is placed by order, not appended: 800x600 is smaller than the presets and
    // comes first.
    EXPECT_EQ(sizes.front(), (std::pair<std::uint32_t, std::uint32_t>{800, 600}));
}

TEST(OptionRows, KeyBindingRows) {
    const Lang lang;
    Keys keys = default_key_bindings();
    // Leaves one action without a key to show the "(none)" text.
    keys.of(KeyAction::Pause).clear();
    // The rows come back in the order of this list, with the texts of several keys joined by
    // commas.
    const KeyAction actions[] = {KeyAction::Pause, KeyAction::PanLeft, KeyAction::UiScaleUp,
                                 KeyAction::Options};
    EXPECT_EQ(key_binding_rows(actions, keys, lang),
              (std::vector<std::string>{"Pause / resume:  (none)", "Pan left:  A, Left",
                                        "Larger interface:  Ctrl+=, Ctrl+Num +", "Options:  F10"}));
    // The labels are the same names without the keys, so they need no bindings.
    EXPECT_EQ(
        key_action_labels(actions, lang),
        (std::vector<std::string>{"Pause / resume", "Pan left", "Larger interface", "Options"}));
    // The total changes whenever an action is added or removed.
    EXPECT_EQ(key_binding_rows(all_key_actions(), keys, lang).size(), 28u);
}

}  // namespace
}  // namespace kelbo::game
