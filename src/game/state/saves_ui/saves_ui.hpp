#pragma once
// The saves folder as the player reaches it from play: the Save/Load
// browser over any screen (its list of own and classic saves, the preview of
// the selected one, the typed name, the two-press delete), saving and
// loading from it, and quick load.

#include <cstdint>
#include <string_view>

#include "game/state/saves_ui/saves_browser_ids.hpp"
#include "game/state/saves_ui/saves_browser_state.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

struct App;

// The browser in load mode, or in save mode (only while a game runs, else
// nothing happens), built afresh over whatever overlay was open.
void open_saves_browser(App& app, bool load);
// "save" or "load" opens that mode; any other name changes nothing.
bool open_saves_browser_by_name(App& app, std::string_view name);
void close_saves_browser(App& app);

// What the browser shows of one entry: its metadata and thumbnail, else
// what its game file gives (the map's name and minimap); nothing is reported.
SavePreview save_list_entry(const SaveListEntry& entry);

// A `SavesBrowserId` activated; false when the browser is not open or the
// id is not one of them.
bool saves_browser_command(App& app, std::uint32_t id);
// The browser's Save (or Load) and Delete as their keys give them.
void saves_browser_accept(App& app);
void saves_browser_delete(App& app);
// The list `SAVES_LIST_ID` moved to a row.
void saves_browser_select(App& app, std::uint64_t row);
// Typed text and Backspace in the name field (save mode only).
void saves_browser_type(App& app, std::string_view text);
void saves_browser_backspace(App& app);

// The browser's Save or Overwrite and Load: a failure stays in the browser
// as its message; a success closes it.
void save_from_browser(App& app);
void load_selected_save(App& app);

// Loads the save "quicksave" of the saves folder: on success any overlay
// window closes; otherwise the status line says why (nothing is shown
// outside a game, and a failed load leaves the running game as it was).
void quick_load(App& app);

// The browser's widgets: the dimmed screen and the framed window above it.
void draw_saves_browser(App& app, ui::UiTree& tree);

// The running game's minimap as a thumbnail; none without a game or picture.
std::optional<SaveThumbnail> session_thumbnail(const App& app);

}  // namespace kelbo::game
