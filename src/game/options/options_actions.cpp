/*
 * Carries the Options window's inputs into the settings and on to the rest of the App. An input on
 * a row becomes an OptionChange, option_row_apply edits the settings, and apply_option_change
 * queues the display and audio requests and updates the interface scale. Key, language and fix
 * changes take their own paths. Settings are written before requests are queued, because the
 * requests are built from them.
 */
#include "game/options/options_actions.hpp"

#include <algorithm>
#include <cmath>

#include "game/app/app.hpp"
#include "game/dispatch/app_dispatch.hpp"
#include "game/options/options_fixes.hpp"
#include "ui/scale.hpp"

namespace kelbo::game {
namespace {

// A slider's id is this number plus its row, so row 5 is 8255. The taken range runs past the last
// row, 8275, and the ids left over are swallowed without effect.
constexpr std::uint32_t OPTIONS_SLIDER_FIRST = 8250;
constexpr std::uint32_t OPTIONS_SLIDER_LAST_TAKEN = 8281;
constexpr std::uint32_t OPTIONS_KEYS_LIST = 8900;

// Held to the last action, so that a selection past the list cannot become an invalid KeyAction.
KeyAction options_selected_action(const OptionsState& o) {
    return static_cast<KeyAction>(std::min<std::uint64_t>(o.selected_key, KEY_ACTION_COUNT - 1));
}

// The slider's value at the pointer's fraction of its width.
std::int32_t options_slider_value(const OptionNumber& n, float fraction) {
    // std::clamp would let NaN through, so NaN is turned into the left end first.
    const double x = std::isnan(fraction) ? 0.0 : std::clamp(double{fraction}, 0.0, 1.0);
    // Snapping follows later, in option_number_update. On 100 to 300 a fraction of 0.19 gives 138,
    // which is then stored as 150.
    return saturating_round((static_cast<double>(n.max) - n.min) * x + n.min);
}

}  // namespace

void open_options(App& app) {
    app.overlay = OverlayWindow::Options;
    app.options = OptionsState{};
    app.rebuild_ui();
}

bool open_options_tab(App& app, std::string_view name) {
    struct Named {
        std::string_view name;
        OptionsTab tab;
    };
    static constexpr Named tabs[] = {
        {"display", OptionsTab::Display},      {"audio", OptionsTab::Audio},
        {"language", OptionsTab::Language},    {"keys", OptionsTab::Keys},
        {"gameplay", OptionsTab::Gameplay},    {"notices", OptionsTab::Notices},
        {"fixes", OptionsTab::Fixes},          {"rules", OptionsTab::Fixes},
        {"access", OptionsTab::Accessibility}, {"accessibility", OptionsTab::Accessibility},
    };
    const bool rebind = name == "keys-rebind", conflict = name == "keys-conflict";
    const auto it = std::ranges::find(tabs, name, &Named::name);
    // An unknown name has to leave before open_options replaces the state. The two key names are
    // not in the table, so for them the iterator is at the end and must not be read below.
    if (it == std::end(tabs) && !rebind && !conflict) return false;
    open_options(app);
    app.options.tab = rebind || conflict ? OptionsTab::Keys : it->tab;
    app.rebuild_ui();
    if (rebind || conflict) start_key_capture(app, false);
    // With the default keys Q belongs to "Rotate view left": the prompt
    // of a key held by another action.
    if (conflict) options_key_input(app, KeyCode::KeyQ, false);
    return true;
}

void close_options(App& app) {
    app.overlay = OverlayWindow::None;
    app.options.capture = KeyCapture::idle();
    app.rebuild_ui();
}

void select_options_tab(App& app, OptionsTab tab) {
    app.options.tab = tab;
    app.options.capture = KeyCapture::idle();
    app.options.scroll = 0;
    app.rebuild_ui();
}

OptionContext options_context(const App& app) {
    return {app.monitor_labels, app.ui_scale, !app.ui_scale_fixed};
}

bool options_row_command(App& app, const ui::UiEvent& event) {
    if (app.overlay != OverlayWindow::Options) return false;
    if (event.kind == ui::UiEventKind::Changed && event.id == OPTIONS_KEYS_LIST) {
        app.options.selected_key = event.value;
        // A capture belongs to the action selected when it began, so a new selection ends it.
        app.options.capture = KeyCapture::idle();
        app.rebuild_ui();
        return true;
    }
    if (event.kind != ui::UiEventKind::PicturePoint || event.id < OPTIONS_SLIDER_FIRST ||
        event.id > OPTIONS_SLIDER_LAST_TAKEN)
        return false;
    const auto row = static_cast<OptionRow>(event.id - OPTIONS_SLIDER_FIRST);
    if (row >= OPTION_ROW_COUNT) return true;
    const auto rows = option_tab_rows(app.options.tab);
    if (std::ranges::find(rows, row) == rows.end()) return true;
    const OptionRowView view = option_row(row, app.config, options_context(app), app.lang);
    if (const auto* number = std::get_if<OptionNumber>(&view.value)) {
        const float fraction = ui::picture_point_fractions(event.value).first;
        set_option_row(app, row, OptionChange::set(options_slider_value(*number, fraction)));
    }
    return true;
}

void set_option_row(App& app, OptionRow row, const OptionChange& change) {
    apply_option_change(app, option_row_apply(app.config, row, change, options_context(app)));
}

void apply_option_change(App& app, const OptionApplyResult& result) {
    if (result.audio_changed)
        app.audio_requests.push_back(AudioRequest::set_volumes(app.config.audio));
    if (result.display_changed)
        app.shell_requests.push_back(ApplyDisplayRequest{app.config.display});
    if (result.ui_scale != UiScaleChange::Unchanged) {
        const bool fixed = result.ui_scale == UiScaleChange::Fixed;
        // Set even when the percentage stays the same, since options_context derives the state of
        // row 4 from it.
        app.ui_scale_fixed = fixed;
        const std::uint32_t scale = fixed ? ui::snap_ui_scale(result.ui_scale_percent)
                                          : ui::ui_scale_from_scale_factor(app.scale_factor);
        if (scale != app.ui_scale) {
            app.ui_scale = scale;
            app.rebuild_ui();
        }
    }
    // Queued even for an empty result, which cannot tell a setting that was only stored from an
    // input that was ignored.
    queue_config_save(app);
    app.rebuild_ui();
}

void reset_options_tab_of(App& app, OptionsTab tab) {
    switch (tab) {
        case OptionsTab::Language:
            return;
        case OptionsTab::Fixes:
            set_fix_bits(app, 0);
            return;
        case OptionsTab::Keys:
            // Keys are reset here because an OptionApplyResult cannot ask for a new key map.
            app.config.keys = default_key_bindings();
            apply_key_bindings(app);
            app.rebuild_ui();
            return;
        default:
            apply_option_change(app, reset_options_tab(app.config, tab));
            return;
    }
}

void queue_config_save(App& app) {
    // Saves still waiting are dropped, so ten quick slider moves leave one save, placed after the
    // other requests.
    std::erase_if(app.shell_requests, [](const ShellRequest& r) {
        return std::holds_alternative<SaveConfigRequest>(r);
    });
    app.shell_requests.push_back(SaveConfigRequest{app.config});
}

// Has to follow a change to config.keys, or the old map stays in use. The interface is not rebuilt
// here; the callers do that.
void apply_key_bindings(App& app) {
    app.key_map = KeyMap::from_keys(app.config.keys);
    queue_config_save(app);
}

void start_key_capture(App& app, bool add) {
    OptionsState& o = app.options;
    o.capture = KeyCapture::capturing();
    o.add_mode = add;
    o.capture_action = options_selected_action(o);
    app.rebuild_ui();
}

void reset_selected_key(App& app) {
    app.config.keys.reset_action(options_selected_action(app.options));
    apply_key_bindings(app);
    app.rebuild_ui();
}

void scroll_options(App& app, std::int32_t delta) {
    OptionsState& o = app.options;
    if (app.overlay != OverlayWindow::Options || o.tab == OptionsTab::Language ||
        o.tab == OptionsTab::Keys)
        return;
    // The cap keeps a huge scroll from turning negative in the signed cast, and the floor below
    // holds the top: 3 moved by -5 gives 0.
    const std::int64_t to = static_cast<std::int64_t>(std::min<std::uint64_t>(o.scroll, 1u << 30)) +
                            std::int64_t{delta};
    o.scroll = static_cast<std::uint64_t>(std::max<std::int64_t>(to, 0));
    app.rebuild_ui();
}

void set_language(App& app, std::string_view locale) {
    app.lang.set_language(locale);
    app.config.language = std::string(locale);
    queue_config_save(app);
    app.rebuild_ui();
}

void choose_language(App& app, std::size_t index) {
    const auto languages = language_list(app.lang);
    // The first half of an entry is the locale that set_language takes.
    if (index < languages.size()) set_language(app, languages[index].first);
}

}  // namespace kelbo::game
