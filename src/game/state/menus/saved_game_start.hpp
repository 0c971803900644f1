#pragma once
// Starting the saved game chosen on a front-end load screen.

#include <cstdint>
#include <optional>

namespace kelbo::game {

struct App;

// Starts the row selected in the load screen's list as every front-end
// start goes; nothing without a selection.
void start_selected_save(App& app);

// The load screen's list moved to a row: its details are read, as the
// Save/Load browser reads them; a row past the list selects nothing.
void select_front_end_save(App& app, std::optional<std::uint64_t> row);

}  // namespace kelbo::game
