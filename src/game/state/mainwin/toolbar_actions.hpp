#pragma once
// What the main window's widgets do: the eight toolbar buttons, rotation
// and zoom, the list box with its tabs and list button, and the message
// area's Briefing and Close.

#include <cstdint>

namespace kelbo::game {

struct App;

// True when the id is one of the main window's (300..307, 310..313,
// 330..333, 340..343), also when nothing could be done.
bool toolbar_action(App& app, std::uint32_t id);
// Opens the subject of the list box's selected row.
void list_row_activate(App& app);
// Opens the information panel of the list box tab's kind.
void open_list_panel(App& app);

}  // namespace kelbo::game
