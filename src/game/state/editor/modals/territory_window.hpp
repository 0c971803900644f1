#pragma once
// Territory Setup: a new or an existing territory's name, default goodwill,
// border, rights and remapping, held as a form until OK writes it (and, for
// a new territory, makes its record first). The record is `TerritoryWindow`
// (editor_ui.hpp); text field 0, the name, is typed through the modal frame.

#include <cstdint>

#include "game/state/editor/editor_ui.hpp"

namespace kelbo::game {

struct App;
struct ModalLayout;

// The menu's "New territory...": the lowest free id of 1 to 30 (31 when all
// are taken) as both id and remap id, every right and purchase allowed.
void editor_new_territory(App& app);
// The menu's "Edit territory...": the territory chosen in the Territories
// tool; nothing when that row does not exist.
void editor_edit_territory(App& app);
void draw_territory_setup(const App& app, const ModalLayout& layout, const TerritoryWindow& window);

}  // namespace kelbo::game
