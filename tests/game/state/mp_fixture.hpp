#pragma once
// Lobbies for the multiplayer tests: the settings and the game of a host,
// a joined lobby over the in-memory hub, and a running network game.

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app_fixture.hpp"
#include "game/app/app.hpp"
#include "game/state/mp/mp.hpp"
#include "game/state/mp/mp_game.hpp"
#include "net/net_wait.hpp"
#include "net/session/game_fixture.hpp"
#include "net/session/session_fixture.hpp"

namespace kelbo::game::mp_fixtures {

inline net::SessionSettings lobby_settings(const std::string& name) {
    return net::SessionSettings::create(
        name, 7, {0.0f, 0.3f, 0.6f, 1.0f, 1.7f, 2.1f, 3.0f, 5.0f, 8.0f, 12.0f, 18.0f});
}

inline sim::SharedTables lobby_tables() {
    return net::fixtures::game_tables();
}

// A game with `humans` human persons, the seats of the players.
inline sim::World lobby_world(std::uint32_t humans) {
    return net::fixtures::seat_world(humans);
}

// Settings by the numbers a setup line carries them as.
inline NewGameSettings numbered_setup(std::uint64_t players, std::int32_t human,
                                      std::int32_t computer, std::uint8_t difficulty,
                                      std::uint8_t financial, std::uint8_t industrial,
                                      bool sandbox) {
    return {players,
            human,
            computer,
            static_cast<DifficultyPreset>(difficulty),
            static_cast<ModelLevel>(financial),
            static_cast<ModelLevel>(industrial),
            sandbox};
}

// The Easy preset in the region's usual setup, with 2 computer players.
inline const NewGameSettings kLobbyEasyTwo{.computer_players = 2,
                                           .human_revenue_pct = 20,
                                           .computer_revenue_pct = -10,
                                           .difficulty = DifficultyPreset::Easy,
                                           .financial_model = ModelLevel::Basic,
                                           .industrial_model = ModelLevel::Basic,
                                           .sandbox = false};

// A lobby joined over the hub to the host at `host_addr`: its hello is sent.
inline MpLobby hub_guest(net::MemHub& hub, const std::string& name, std::string_view host_addr) {
    auto session = net::fixtures::joining_session(hub.endpoint(name), host_addr);
    session.settings.player_name = name;
    session.game_data = lobby_tables();
    session.send_to(*session.host_conn, net::NetMessage{session.make_hello(std::nullopt)});
    return MpLobby{.session = std::move(session)};
}

// Makes the game a running network game of `seats` seats hosted on a hub's
// "host" endpoint: the other seats are in the host's roster (never linked),
// and the game session's World is the one the session runs.
inline void network_game(GameSession& g, std::uint32_t seats) {
    net::MemHub hub;
    sim::SharedTables tables = g.world.sim ? g.world.sim->tables : nullptr;
    auto host = net::MemSession::new_host(lobby_settings("host"), hub.endpoint("host"),
                                          std::move(g.world), std::move(tables));
    for (std::uint32_t id = 2; id <= seats; ++id)
        host.peers.push_back({"seat " + std::to_string(id), "mem:none", id, id});
    host.state = net::SessionState::InGame;
    MpLobby lobby{.session = std::move(host), .address = "mem:host"};
    g.mp = std::make_unique<MpGame>(mp_game_from_lobby(std::move(lobby), g.world));
}

// The commands this machine's player handed to the host's next batch.
inline std::vector<sim::WorldCommand> submitted(const GameSession& g) {
    std::vector<sim::WorldCommand> out;
    for (const net::PendingCommand& c : std::get<net::MemSession>(*g.mp->session).pending)
        out.push_back(c.command);
    return out;
}

// A host "host" and a guest "two" joined over the hub, each in an App
// showing the lobby.
struct HubLobbyApps {
    Fixture f;
    net::MemHub hub;
    App host = f.app();
    App guest = f.app();

    HubLobbyApps() {
        host.lobby =
            std::make_unique<MpLobby>(mp_host_local(hub.endpoint("host"), lobby_settings("host"),
                                                    lobby_world(2), lobby_tables(), "USA", {}));
        guest.lobby = std::make_unique<MpLobby>(hub_guest(hub, "two", "mem:host"));
        for (int round = 0; round < 4; ++round) {
            mp_lobby_pump(*host.lobby, 0);
            mp_lobby_pump(*guest.lobby, 0);
        }
        host.open_front_end_screen(MENU_LOBBY);
        guest.open_front_end_screen(MENU_LOBBY);
    }
};

// Runs frames on every App, each of the real time since the one before, as
// a frame loop would, until `done` holds; false when it did not within the
// limit.
inline bool frames_until(std::deque<App>& apps, const std::function<bool()>& done,
                         std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    auto last = std::chrono::steady_clock::now();
    return net::fixtures::wait_until(
        [&] {
            const auto now = std::chrono::steady_clock::now();
            const float dt = std::chrono::duration<float, std::milli>(now - last).count();
            last = now;
            for (App& app : apps)
                app.update(dt);
            return done();
        },
        limit);
}

}  // namespace kelbo::game::mp_fixtures
