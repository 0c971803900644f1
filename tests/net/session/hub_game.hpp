#pragma once
// A host and real players over the in-memory hub, every session polled in
// turn at one hand-driven session time.

#include <deque>
#include <string>

#include "net/session.hpp"
#include "session/game_fixture.hpp"
#include "session/session_fixture.hpp"

namespace kelbo::net::fixtures {

struct HubGame {
    MemHub hub;
    MemSession host;
    std::deque<MemSession> players;
    std::deque<SessionEvents> player_events;
    SessionEvents host_events;
    std::uint64_t now = 0;

    explicit HubGame(sim::World world)
        : host(MemSession::new_host(session_settings(), hub.endpoint("host"), std::move(world),
                                    game_tables())) {}

    MemSession& add_player(const std::string& name) {
        MemSession& p = players.emplace_back(joining_session(hub.endpoint(name), "mem:host"));
        player_events.emplace_back();
        p.settings.player_name = name;
        p.game_data = game_tables();
        p.send_to(*p.host_conn, NetMessage{p.make_hello(std::nullopt)});
        settle();
        return p;
    }
    // Lets the messages of this moment travel back and forth, gathering
    // every session's events.
    void settle() {
        for (int round = 0; round < 4; ++round) {
            for (auto& e : host.poll(now))
                host_events.push_back(std::move(e));
            for (std::size_t k = 0; k < players.size(); ++k)
                for (auto& e : players[k].poll(now))
                    player_events[k].push_back(std::move(e));
        }
    }
    // Starts the game and lets every player load it.
    void start() {
        EXPECT_TRUE(host.start_game());
        settle();
        EXPECT_EQ(host.state, SessionState::InGame);
    }
    // Runs every session's clock in steps of 100 ms up to `until`.
    void run_to(std::uint64_t until) {
        while (now < until) {
            now += 100;
            settle();
        }
    }
    void clear_events() {
        host_events.clear();
        for (auto& events : player_events)
            events.clear();
    }
};

}  // namespace kelbo::net::fixtures
