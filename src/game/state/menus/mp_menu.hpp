#pragma once
// The multiplayer menu's and the lobby's commands: hosting over TCP with the
// map it is played on, joining by address, the connect prompt, the
// character profile, approvals, the host's setup, the lobby chat and
// leaving.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "game/app/app.hpp"
#include "game/later/app_dispatch_later.hpp"
#include "game/later/app_later_services.hpp"

namespace kelbo::game {

// The next region of the host's map choice ("USA" after one not listed).
std::string mp_next_region(std::string_view region);

// The map a hosted game is played on: the first of the maps folder whose
// display name or file stem is "usa" in any letter case, else the first;
// none with no map.
std::optional<FrontEndListEntry> mp_host_map(const std::vector<FrontEndListEntry>& maps);
// The first map whose display name or file stem is the region, in any
// letter case.
std::optional<FrontEndListEntry> mp_region_map(const std::vector<FrontEndListEntry>& maps,
                                               std::string_view region);

// `multiplayer_menu_command` and `join_game` (declared with the screens'
// operations) carry out the widgets 15001 to 15060 and the prompt's join.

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
