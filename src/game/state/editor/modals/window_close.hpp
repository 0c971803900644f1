#pragma once
// What the windows that edit one part of the map share when they close:
// the modal goes, with the keyboard focus, and the map view is refreshed
// after places or territories changed.

namespace kelbo::game {

struct App;

// No modal and no focused field; the caller rebuilds.
void editor_close_modal(App& app);
// The map view and the minimap are redrawn from the changed map.
void editor_view_changed(App& app);

}  // namespace kelbo::game
