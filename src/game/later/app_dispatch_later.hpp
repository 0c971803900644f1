#pragma once
// The operations of the screens that widget events, keys and the pointer
// reach and that are not built yet: the in-game window, the construction,
// information and finance screens, the front end, the Options window, the
// Save/Load browser, the multiplayer menu and the map editor.
//
// TODO: each body is the least that keeps its caller correct; it notes its
// call with its arguments in `App::unbuilt_calls`, and the screens' own
// effects replace it when they land.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "formats/exe_tables.hpp"
#include "formats/map.hpp"
#include "game/app/app.hpp"
#include "game/options/options_actions.hpp"
#include "game/state/build_dialogs/purchases.hpp"
#include "game/state/build_dialogs/train_actions.hpp"
#include "game/state/build_ui/apply_tool.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/build_ui/hover_preview.hpp"
#include "game/state/buy_ui/engine_purchase.hpp"
#include "game/state/dialogs/fin/finance_apply.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/saves_ui/saves_ui.hpp"

namespace kelbo::game {

using Tile = std::pair<std::int32_t, std::int32_t>;

// In-game window.
void tips_dialog(App& app, std::uint64_t page);
void event_history_action(App& app, std::uint32_t id);


// Multiplayer menu.
bool multiplayer_menu_command(App& app, std::uint32_t id);
void join_game(App& app, const std::string& address);

}  // namespace kelbo::game
