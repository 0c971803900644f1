#pragma once
// Opening, closing, switching and stepping the information panel. Each
// operation stores a new key (or the closed one) in the game session and
// asks for a rebuild; outside the game screen each does nothing.

#include <cstdint>
#include <string_view>

namespace kelbo::game {

struct App;

// Opening the panel that is open keeps its first row; any other starts at
// the first row.
void open_info_panel(App& app, std::uint64_t key);
// Sets the kind byte to closed; the subject and the rows stay.
void close_info_panel(App& app);
// The list panel of the open detail kind; nothing for a kind without one.
void info_back(App& app);
// The tab's list panel, or closing it when it is the one showing.
void toggle_info_tab(App& app, std::uint8_t tab);
// The next or previous person on the player panel, wrapping.
void info_cycle_player(App& app, std::int32_t delta);
// The next or previous company on a company panel, wrapping; the
// territories panel returns to the political view.
void info_cycle_company(App& app, std::int32_t delta);
// Previous / Next: the player panel steps players, every other companies.
void info_step(App& app, std::int32_t delta);
// Moves the first row by delta, never below 0; rebuilds on a change.
void scroll_info_panel(App& app, std::int64_t delta);
// Once a frame: a rebuild on each new game day while a panel is open.
void refresh_info_panel_daily(App& app);
// A panel by its page name; false (nothing changed) for an unknown name.
bool open_info_panel_named(App& app, std::string_view name);

}  // namespace kelbo::game
