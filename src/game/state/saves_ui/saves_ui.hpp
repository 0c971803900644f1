#pragma once
// The saves folder as the player reaches it from play: quick load.
//
// TODO: the Save/Load browser with its list, preview, typed names and
// two-press delete is not built yet; its operations are still the least
// bodies of the screens not built (`open_saves_browser` and the others).

namespace kelbo::game {

struct App;

// Loads the save "quicksave" of the saves folder: on success any overlay
// window closes; otherwise the status line says why (nothing is shown
// outside a game, and a failed load leaves the running game as it was).
void quick_load(App& app);

}  // namespace kelbo::game
