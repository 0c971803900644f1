#pragma once
// The multiplayer menu's and the lobby's commands: hosting over TCP with the
// map it is played on, joining by address, the connect prompt, the
// character profile, approvals, the host's setup, the lobby chat and
// leaving.

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "formats/bytes.hpp"
#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "game/app/app.hpp"
#include "game/app/app_overlay.hpp"
#include "game/app/app_save.hpp"
#include "game/options/options_actions.hpp"
#include "game/state/build_dialogs/purchases.hpp"
#include "game/state/build_dialogs/train_actions.hpp"
#include "game/state/build_ui/apply_tool.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/build_ui/hover_preview.hpp"
#include "game/state/build_ui/map_fingerprint.hpp"
#include "game/state/build_ui/tool_by_name.hpp"
#include "game/state/buy_ui/engine_purchase.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/dialogs/fin/finance_apply.hpp"
#include "game/state/dialogs/notices/event_history.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/mainwin/frame_geometry.hpp"
#include "game/state/mainwin/main_window.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "game/state/saves_ui/saves_ui.hpp"
#include "game/view/place_labels.hpp"
#include "sim/newgame/newgame.hpp"

namespace kelbo::game {

// Whether the lobby's map can seat every player of the lobby (a lobby
// without a map seats them as its World does).
bool mp_lobby_seats_all(const MpLobby& lobby);

// The map a hosted game is played on: the first of the maps folder whose
// display name or file stem is "usa" in any letter case, else the first;
// none with no map.
std::optional<FrontEndListEntry> mp_host_map(const std::vector<FrontEndListEntry>& maps);
// The first map whose display name or file stem is the region, in any
// letter case.
std::optional<FrontEndListEntry> mp_region_map(const std::vector<FrontEndListEntry>& maps,
                                               std::string_view region);

// The host's Kick button of the lobby's roster row N (from 0) is widget
// MP_KICK_FIRST + N; a roster holds at most MP_KICK_ROWS players.
inline constexpr std::uint32_t MP_KICK_FIRST = 15100;
inline constexpr std::uint32_t MP_KICK_ROWS = 32;
// The Character Profile's OK and Cancel.
inline constexpr std::uint32_t MP_PROFILE_OK_ID = 15006;
inline constexpr std::uint32_t MP_PROFILE_CANCEL_ID = 15007;
// The lobby's chat Send.
inline constexpr std::uint32_t MP_LOBBY_SEND_ID = 15015;
// The range the dispatcher's table gives the multiplayer menu, its prompts,
// the lobby and the Kick buttons.
inline constexpr std::uint32_t MP_MENU_FIRST_ID = 15001;
inline constexpr std::uint32_t MP_MENU_LAST_ID = MP_KICK_FIRST + MP_KICK_ROWS - 1;

// Carries out the widgets 15001 to 15060 and the Kick buttons; false: not
// one of them.
bool multiplayer_menu_command(App& app, std::uint32_t id);
// The profile's OK (a profile with a name is kept) and Cancel, as Enter and
// Esc give them.
void keep_character_profile(App& app);
void drop_character_profile(App& app);
// The lobby's chat line sent, as Enter gives it.
void send_lobby_chat(App& app);
// The prompt's join of the address.
void join_game(App& app, const std::string& address);
// The "Connect (IP:port)" prompt and the "Character Profile" editor.
void open_connect_prompt(App& app);
void open_character_profile(App& app);

// Hosts a TCP game at the configured port. A failure's text is shown on the
// front end (and on the lobby's status line when one is open) until the
// next multiplayer command; the lobby and the screen stay as they were.
void host_game(App& app);
// Joins the game at the address; a failure is shown as hosting's is and its
// text returned.
std::expected<void, std::string> mp_join(App& app, const std::string& address);
// Sends a typed lobby line and shows it (the newest 500 lines kept). A line
// beginning "[MP_" goes with a leading blank, so that typing cannot fake a
// setup or approval line.
void mp_lobby_send(App& app, MpLobby& lobby);

}  // namespace kelbo::game
