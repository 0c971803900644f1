#pragma once
// The construction tools' small operations: selecting a tool, the build
// panel's option buttons, the panel's message and putting the tool away.

#include <cstdint>
#include <optional>
#include <string>

#include "game/state/build_ui/build_tool_state.hpp"

namespace kelbo::game {

struct App;
struct GameSession;

// Selects the tool, or puts it away when it is selected; refused with a
// status text unless the map has the full layout and the player a company.
void toggle_build_tool(App& app, BuildTool tool);
// A click on an option of the build panel; false for an id it does not own.
bool build_option_event(App& app, std::uint32_t id);
// The panel's message (kind BUILD_REFUSAL or BUILD_SUCCESS); rebuilds.
void set_build_message(App& app, std::string text, std::uint8_t kind);
// Puts the tool away without a rebuild.
void cancel_build_tool(GameSession& session);
// The player's company of a session whose map has the full layout.
std::optional<std::int32_t> session_player_company(const GameSession& session);
// The same in a running game with the data tables: what the construction
// and fleet screens need before they read the classic tables.
std::optional<std::int32_t> ready_player_company(const App& app);

}  // namespace kelbo::game
