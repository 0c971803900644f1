#pragma once
// The place editor: a city's, region's or label's name, kind, size,
// architecture, trend and the weights of the buildings it builds, held as a
// form until OK writes it. The record is `PlaceWindow` (editor_ui.hpp);
// text field 0, the name, is typed through the modal frame.

#include <cstdint>

#include "game/state/editor/editor_ui.hpp"

namespace kelbo::game {

struct App;
struct ModalLayout;

// Opens the editor on a place (the Select tool, or the Add tool right after
// it made the place, with `is_new`); nothing when the place does not exist.
void open_place_editor(App& app, std::uint16_t place, bool is_new);
// List 7624: the weights list's row.
void place_editor_select_weight(App& app, std::uint64_t row);
void draw_place_editor(const App& app, const ModalLayout& layout, const PlaceWindow& window);
// Cancel of a place the Add tool has just made removes it again with the
// undo copy taken before it; any other place stays as it is.
void place_editor_cancel(App& app, const PlaceWindow& window);

}  // namespace kelbo::game
