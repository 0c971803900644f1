#pragma once
// What the Options window's widgets and keys do, and the settings changes
// they make: each updates the settings, the key map and the interface
// scale at once and queues what the window layer and the audio engine do
// later (one settings save, a display change, new volumes).

#include <cstdint>
#include <string_view>

#include "game/options/option_rows.hpp"
#include "game/settings/key_names.hpp"
#include "ui/input.hpp"

namespace kelbo::game {

struct App;

// The window on its Display tab with nothing captured, replacing any
// window open over the screen.
void open_options(App& app);
// The window on a tab named on the command line ("display" ... "fixes" or
// "rules", "access" or "accessibility", "keys-rebind", "keys-conflict");
// false for another name, which changes nothing.
bool open_options_tab(App& app, std::string_view name);
void close_options(App& app);
// Tab buttons: the tab shown from the top, any capture dropped.
void select_options_tab(App& app, OptionsTab tab);

// What the rows read of the App.
OptionContext options_context(const App& app);

// The Keys list's selection (8900) and the sliders (8250..8281); true when
// the event was the window's.
bool options_row_command(App& app, const ui::UiEvent& event);
void set_option_row(App& app, OptionRow row, const OptionChange& change);
void apply_option_change(App& app, const OptionApplyResult& result);
// Reset (8001): the fixes, all keys, or the tab's rows.
void reset_options_tab_of(App& app, OptionsTab tab);

// Drops every settings save still queued and queues one with the settings
// as they are now.
void queue_config_save(App& app);
// The key map compiled anew from the settings, which are queued for saving.
void apply_key_bindings(App& app);

// The Keys tab: Rebind (add false) and Add key start a capture of the
// selected action; Reset this key gives it its defaults back.
void start_key_capture(App& app, bool add);
void reset_selected_key(App& app);

// Every key press while the window is open.
void options_key_input(App& app, KeyCode key, bool repeat);

// The row and Fixes tabs' scroll, never above the top.
void scroll_options(App& app, std::int32_t delta);
// The language made active at once and kept in the settings.
void set_language(App& app, std::string_view locale);
// Language button `index` of the list; nothing past its end.
void choose_language(App& app, std::size_t index);

// The key actions that work on every screen.
void step_ui_scale(App& app, std::int32_t steps);
void toggle_mute(App& app);
void toggle_fullscreen(App& app);

}  // namespace kelbo::game
