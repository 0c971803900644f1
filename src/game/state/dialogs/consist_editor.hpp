#pragma once
// The consist editor: the cars (up to six, each a cargo type) that a train
// takes on at one stop of its route, drawn as a plain skinned panel sized to
// the window. The train window handles its widget ids.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/state/dialogs/dialog.hpp"
#include "game/state/dialogs/dialog_frame.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

struct App;
struct Lang;

inline constexpr std::uint32_t CONSIST_SLOT_ID = 11220;  // + car 0..5
inline constexpr std::uint32_t CONSIST_ADD_ID = 11230;   // + cargo 0..43
inline constexpr std::uint32_t CONSIST_ADD_LAST_ID = 11273;
inline constexpr std::uint32_t CONSIST_CLEAR_ID = 11285;
inline constexpr std::uint32_t CONSIST_OK_ID = 11286;
inline constexpr std::uint32_t CONSIST_CANCEL_ID = 11287;
inline constexpr std::uint32_t CONSIST_TEMPLATES_ID = 11288;
inline constexpr std::size_t CONSIST_MAX_CARS = 6;
// The range the dispatcher's table gives the car list.
inline constexpr std::uint32_t CONSIST_FIRST_ID = CONSIST_SLOT_ID;
inline constexpr std::uint32_t CONSIST_LAST_ID = CONSIST_TEMPLATES_ID;

// What the editor shows of the running game: the stop's name (empty when
// the stop is not on the route), each car's cargo name and the car types
// that can be added (cargo id and name, ascending).
struct ConsistEditorView {
    std::string stop_name;
    std::vector<std::string> car_names;
    std::vector<std::pair<std::uint8_t, std::string>> addable;
};
ConsistEditorView consist_editor_view(const App& app, const ConsistEditorDialog& dialog);

// The panel for a window of that many logical units.
void add_consist_editor(const Lang& lang, const WindowUnits& window, ui::UiTree& tree,
                        const ConsistEditorDialog& dialog, const ConsistEditorView& view);
void draw_consist_editor(const App& app, ui::UiTree& tree, const ConsistEditorDialog& dialog);

}  // namespace kelbo::game
