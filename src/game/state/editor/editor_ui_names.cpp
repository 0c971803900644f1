// The editor's tools and windows chosen by name, for the screenshot mode.
#include "game/state/editor/editor_ui_names.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "game/app/app.hpp"
#include "game/options/options_actions.hpp"
#include "game/state/build_dialogs/purchases.hpp"
#include "game/state/build_dialogs/train_actions.hpp"
#include "game/state/build_ui/apply_tool.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/build_ui/hover_preview.hpp"
#include "game/state/buy_ui/engine_purchase.hpp"
#include "game/state/dialogs/notices/event_history.hpp"
#include "game/state/dialogs/fin/finance_apply.hpp"
#include "game/state/editor/editor_file_windows.hpp"
#include "game/state/editor/editor_ui.hpp"
#include "game/state/editor/editor_ui_tools.hpp"
#include "game/state/editor/modals/editor_modals.hpp"
#include "game/state/editor/modals/place_window.hpp"
#include "game/state/editor/modals/rules_window.hpp"
#include "game/state/editor/modals/territory_window.hpp"
#include "game/state/editor/options/editor_options_ui.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/saves_ui/saves_ui.hpp"

namespace kelbo::game {
namespace {

// These three are the inclusive upper ends of the ranges noted at the EditorState fields, and must
// follow them if a range changes.
constexpr std::uint64_t kMostTerrain = 15;
constexpr std::uint64_t kMostTerrainMix = 17;
constexpr std::uint64_t kMostTreeDensity = 7;
constexpr std::string_view kImagePrefix = "image:";
constexpr std::uint32_t kNewMapFromImage = 7366;

}  // namespace

bool editor_select_tool_by_name(App& app, std::string_view name, std::uint64_t mode,
                                std::optional<std::uint64_t> value) {
    GameSession* g = app.game();
    // An unknown name returns false before anything in the editor is touched.
    const auto it = std::ranges::find(EDITOR_TOOL_BY_NAME, name);
    if (!g || !g->editor || it == EDITOR_TOOL_BY_NAME.end()) return false;
    EditorState& e = *g->editor;
    // The position in the list is used as the enum value, so EDITOR_TOOL_BY_NAME must keep the
    // order of EditorTool: the entry at index 2 selects Paint.
    const auto tool = static_cast<EditorTool>(it - EDITOR_TOOL_BY_NAME.begin());
    e.tool = tool;
    (tool == EditorTool::Add ? e.add_row : e.tool_mode) = mode;
    if (value) {
        // Values too large are clamped, not refused: 40 for mixed Paint stores 17, and 9 for Trees
        // stores 7. For the remaining tools and modes the value becomes the terrain, even where
        // the tool is Height.
        if (tool == EditorTool::Paint && mode == EditorToolMode::PAINT_MIXED)
            e.terrain_mix = std::min(*value, kMostTerrainMix);
        else if (tool == EditorTool::Trees)
            e.tree_density = std::min(*value, kMostTreeDensity);
        else
            e.terrain = std::min(*value, kMostTerrain);
    }
    app.rebuild_ui();
    return true;
}

bool editor_open_modal_by_name(App& app, std::string_view name) {
    GameSession* g = app.game();
    if (!g || !g->editor) return false;
    if (name == "new") {
        editor_new_map_dialog(app);
    } else if (name == "open") {
        editor_open_map_dialog(app);
    } else if (name == "save-as") {
        editor_save(app, true);
    } else if (name == "rules") {
        editor_open_rules(app);
    } else if (name == "place") {
        // A map without a place has nothing to edit, so the name is reported as failed.
        const auto place = first_place_id(g->world);
        if (!place) return false;
        open_place_editor(app, *place, false);
    } else if (name == "territory") {
        editor_edit_territory(app);
    } else if (name.starts_with(kImagePrefix)) {
        // The New Map window has to be open first, because the import takes its size and file name
        // from that window's record.
        editor_new_map_dialog(app);
        if (g->editor->modal)
            if (auto* window = std::get_if<NewMapModal>(&*g->editor->modal)) {
                // An import by name makes a map of 120 by 100 tiles.
                window->width = 120;
                window->height = 100;
                // The text after the prefix is the file name: "image:coast.pcx" gives "coast.pcx".
                window->image_file = std::string(name.substr(kImagePrefix.size()));
                // Runs last, once the record is filled. Opening a new map replaces the session, so
                // `window` and `g` must not be used after this call.
                editor_modal_command(app, kNewMapFromImage);
            }
    } else {
        // Names not matched above are tried as Map Options pages, and that function's answer
        // becomes the result.
        return editor_open_map_options_page(app, name);
    }
    return true;
}

}  // namespace kelbo::game
