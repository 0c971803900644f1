#pragma once
// Starting the saved game chosen on a front-end load screen.

namespace kelbo::game {

struct App;

// Starts the row selected in the load screen's list; nothing without a
// selection. A game that does not start leaves its reason as the front
// end's message.
void start_selected_save(App& app);

}  // namespace kelbo::game
