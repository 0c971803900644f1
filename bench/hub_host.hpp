#pragma once
// A host in a running game over the in-memory hub with seats linked up to
// eight players, for the benchmarks of the session and of the game pump.

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "formats/map/map.hpp"
#include "net/session.hpp"
#include "support/map_image_builder.hpp"

namespace kelbo::bench {

struct HubHost {
    net::MemHub hub;
    std::optional<net::MemSession> host;
    std::deque<net::MemEndpoint> players;  // seats 2, 3, ...

    // False when a seat could not connect.
    bool open(std::uint32_t seats) {
        const sim::SharedTables tables = std::make_shared<formats::ExeTables>();
        auto map = formats::Map::parse(
            support::MapImageBuilder(formats::MAP_VERSION_2348, 64, 64).build());
        net::SessionSettings settings;
        settings.player_name = "host";
        settings.speed_factors.fill(1.0f);
        host.emplace(net::MemSession::new_host(settings, hub.endpoint("host"),
                                               sim::World::from_loaded(*map, tables, 1), tables));
        for (std::uint32_t id = 2; id <= seats; ++id) {
            players.push_back(hub.endpoint("p" + std::to_string(id)));
            if (!players.back().connect("mem:host")) return false;
            host->poll(0);
            const net::ConnId conn = std::prev(host->conns.end())->first;
            host->peers.push_back({"p", "mem:p", id, 0});
            host->bind_seat(id, conn, false);
        }
        host->state = net::SessionState::InGame;
        return true;
    }
    // What the seats were sent, dropped unread.
    void drain() {
        for (auto& player : players)
            player.drain();
    }
};

}  // namespace kelbo::bench
