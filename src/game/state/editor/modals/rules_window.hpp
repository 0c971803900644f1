#pragma once
// The Scenario Rules window: the map's rule list, the form of the selected
// rule (trigger, condition, scope, message, texts, effect lists) and the
// catalogue of effects to add. Every change goes into the live map at once;
// Cancel puts back the map copied when the window opened. The record is
// `RulesWindow` (editor_ui.hpp); the text fields 2 to 6 are typed into
// through the modal frame.

#include <cstdint>

#include "game/state/editor/editor_ui.hpp"

namespace kelbo::game {

struct App;
struct ModalLayout;

// The menu's Scenario Rules: the window over the editor with a copy of the
// whole map, then rule 0 selected. Nothing without a game or a map.
void editor_open_rules(App& app);
// Selects rule `index` (list 7500), reloading the condition field from the
// stored rule and showing its first effect list.
void rules_editor_select(App& app, std::uint64_t index);
// List 7550: the catalogue's row while it is open, else the effect's.
void rules_editor_select_effect(App& app, std::uint64_t row);
// The window's whole content in its panel.
void draw_rules_editor(const App& app, const ModalLayout& layout, const RulesWindow& window);
// Cancel: the map copy becomes the live map again; `dirty` stays as it is.
void rules_editor_cancel(App& app, const RulesWindow& window);

// One amount step on an effect whose codes run from `lowest` to `highest`:
// never ends on 0 (it jumps over 0 where the range allows), and a range
// whose lowest code is above its highest keeps the code.
std::int8_t rule_amount_step(std::int8_t code, std::int32_t step, std::int8_t lowest,
                             std::int8_t highest);

}  // namespace kelbo::game
