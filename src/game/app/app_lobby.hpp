#pragma once
// The application's lobbies: the settings every session of the App runs
// with, the lobby of the sample page and the TCP host and join, each kept
// as the App's one lobby.

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/app/app.hpp"
#include "game/state/mp/mp.hpp"
#include "net/session.hpp"

namespace kelbo::game {

// The player's name and identity of the configuration, the speed table
// given, and with a reports folder the desync reports written whole there.
net::SessionSettings app_session_settings(const App& app, const std::array<float, 11>& speeds);

// A live lobby on one computer: the host on an in-memory hub's "host"
// endpoint, its own seat approving, the line "Player 1: Ready to start!".
std::unique_ptr<MpLobby> sample_lobby(App& app, const std::array<float, 11>& speeds);

// Hosts a TCP lobby at the port (the configured one when none) or joins the
// host at the address, offering the seat token that host granted before;
// on success the App's lobby is the new one.
std::expected<void, net::NetError> host_tcp_lobby(App& app, std::optional<std::uint16_t> port,
                                                  sim::World world, std::string region,
                                                  NewGameSettings setup);
std::expected<void, net::NetError> join_tcp_lobby(App& app, std::string_view address);

// A joined seat's token, kept for the next join at the host's address.
void remember_seat_token(App& app, const std::string& host_address, const MpSession& session);

}  // namespace kelbo::game
