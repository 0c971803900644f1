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
#include "game/state/build_ui/map_fingerprint.hpp"
#include "game/state/build_ui/tool_by_name.hpp"
#include "game/state/mainwin/frame_geometry.hpp"
#include "game/state/mainwin/main_window.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "sim/tick/newgame.hpp"

namespace kelbo::game {

// Front-end screens.

// Construction, fleet and information screens.
void refresh_info_panel_daily(App& app);

// In-game window.

// The screens' parts of the interface rebuild, each adding its layers to the tree.
void draw_info_panel(App& app, ui::UiTree& tree);
void draw_overlay_window(App& app, ui::UiTree& tree);

// Map renderer: the place names of a map as label candidates.
std::vector<MapLabel> place_label_candidates(const App& app, const GameSession& session,
                                             const formats::Map& map);

// Multiplayer menu: the "Connect (IP:port)" prompt and the "Character
// Profile" editor.
void open_connect_prompt(App& app);
void open_character_profile(App& app);

// The screens the windowless mode opens by name; false: unknown name.
bool open_options_tab(App& app, std::string_view tab);
bool open_info_panel_named(App& app, std::string_view name);
std::expected<std::string, AppError> save_to_path(App& app, const std::string& name);
bool open_saves_browser_by_name(App& app, std::string_view name);
bool set_map_overlay_by_name(App& app, std::string_view layer);

// The finance dialogs opened by name for the windowless mode (true: a
// dialog was opened).
bool open_finance_by_name(App& app, std::string_view name);

// Multiplayer.
std::vector<MpEvent> mp_game_pump(MpGame& mp, std::uint64_t clock_ms, float dt_ms);
// Appends a line to the in-game chat overlay (14 seconds, at most 6 lines).
void mp_push_chat_line(MpGame& mp, const std::string& name, const std::string& text);

}  // namespace kelbo::game
