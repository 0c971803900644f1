#pragma once
// Starting the saved game chosen on a front-end load screen.

namespace kelbo::game {

struct App;

// Starts the row selected in the load screen's list as every front-end
// start goes; nothing without a selection.
void start_selected_save(App& app);

}  // namespace kelbo::game
