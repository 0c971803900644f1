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
// With more than one player the roster lists guests "Player 2", ... as if
// they had joined, every other one approving; none of them is connected.
std::unique_ptr<MpLobby> sample_lobby(App& app, const std::array<float, 11>& speeds,
                                      std::size_t players = 1);

// Hosts a TCP lobby at the port (the configured one when none) or joins the
// host at the address, offering the seat token that host granted before;
// on success the App's lobby is the new one.
std::expected<void, net::NetError> host_tcp_lobby(App& app, std::optional<std::uint16_t> port,
                                                  sim::World world, std::string region,
                                                  NewGameSettings setup);
std::expected<void, net::NetError> join_tcp_lobby(App& app, std::string_view address);

// The seat token kept for a join at the address as typed: from this run of
// the program, else from the saves folder; none when no host at that
// address granted one.
std::optional<sim::SeatToken> kept_seat_token(App& app, std::string_view address);

// The session's seat token, kept for the next join at the host's address.
// The host keeps the token of its own seat too, also under the address of
// the player that takes over when it leaves, where it finds its game again.
void remember_seat_token(App& app, const std::string& host_address, const MpSession& session);

// After the session's host changed: a player keeps its token under the new
// host's roster address as well, where it would reach the game now.
void follow_host_change(App& app, const MpSession& session);

}  // namespace kelbo::game
