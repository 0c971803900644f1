#pragma once
// The operations of the subsystems around the application shell that the
// shell calls and that are not built yet. Each body is the least that keeps
// its caller correct and is marked with what is missing.

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "formats/bytes.hpp"
#include "formats/map.hpp"
#include "game/app/app.hpp"
#include "game/options/options_actions.hpp"
#include "game/state/build_ui/map_fingerprint.hpp"
#include "game/state/build_ui/tool_by_name.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/mainwin/frame_geometry.hpp"
#include "game/state/mainwin/main_window.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "sim/tick/newgame.hpp"

namespace kelbo::game {

// Front-end screens.

// In-game window.

// The screens' parts of the interface rebuild, each adding its layers to the tree.
void draw_overlay_window(App& app, ui::UiTree& tree);

// Map renderer: the place names of a map as label candidates.
std::vector<MapLabel> place_label_candidates(const App& app, const GameSession& session,
                                             const formats::Map& map);

// Multiplayer menu: the "Connect (IP:port)" prompt and the "Character
// Profile" editor.
void open_connect_prompt(App& app);
void open_character_profile(App& app);

// The screens the windowless mode opens by name; false: unknown name.
std::expected<std::string, AppError> save_to_path(App& app, const std::string& name);

}  // namespace kelbo::game
