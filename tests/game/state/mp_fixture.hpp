#pragma once
// Lobbies for the multiplayer tests: the settings and the game of a host,
// and a joined lobby over the in-memory hub.

#include <memory>
#include <string>
#include <vector>

#include "game/state/mp.hpp"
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

}  // namespace kelbo::game::mp_fixtures
