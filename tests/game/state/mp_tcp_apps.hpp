#pragma once
// Apps in one TCP lobby on 127.0.0.1: the first hosts on a free port, the
// others join it, all on the lobby screen, and frames run on every App with
// the real clock's time, as a frame loop's would, until a condition holds
// (10 s at most).

#include <chrono>
#include <deque>
#include <functional>
#include <string>

#include "app_fixture.hpp"
#include "game/app/app_lobby.hpp"
#include "net/net_wait.hpp"
#include "state/mp_fixture.hpp"

namespace kelbo::game::mp_fixtures {

struct TcpApps {
    std::deque<App> apps;
    std::string target;  // the host's address as the guests typed it

    // Hosts the world with the Easy setup in "USA" and joins `guests` Apps.
    void open(const Fixture& f, sim::World world, int guests) {
        apps.push_back(f.app());
        ASSERT_TRUE(host_tcp_lobby(apps[0], 0, std::move(world), "USA", kLobbyEasyTwo));
        const std::string& hosted = apps[0].lobby->address;
        target = "127.0.0.1:" + hosted.substr(hosted.rfind(':') + 1);
        for (int i = 0; i < guests; ++i) {
            apps.push_back(f.app());
            ASSERT_TRUE(join_tcp_lobby(apps.back(), target));
            EXPECT_EQ(apps.back().lobby->status, "Connecting to " + target + "...");
        }
        for (App& app : apps)
            app.front_end()->menu_screen = MENU_LOBBY;
    }
    bool frames_until(const std::function<bool()>& done) {
        return mp_fixtures::frames_until(apps, done, std::chrono::seconds(10));
    }
    // Every lobby lists every App and holds the host's setup (the peer list
    // and the setup line arrive in separate messages), all approve and the
    // host starts.
    void start() {
        const std::size_t count = apps.size();
        ASSERT_TRUE(frames_until([&] {
            return std::ranges::all_of(apps, [&](App& a) {
                return std::visit([&](const auto& s) { return s.peers.size() == count; },
                                  a.lobby->session) &&
                       a.lobby->region == apps[0].lobby->region &&
                       a.lobby->setup.computer_players == apps[0].lobby->setup.computer_players;
            });
        }));
        for (App& app : apps)
            mp_toggle_approve(*app.lobby);
        ASSERT_TRUE(frames_until([&] { return mp_all_approved(*apps[0].lobby); }));
        ASSERT_TRUE(mp_session_start(*apps[0].lobby));
    }
};

// The address the session's roster gives the peer; empty when it holds none.
inline std::string roster_address(const net::TcpSession& session, std::uint32_t id) {
    for (const net::PeerInfo& peer : session.peers)
        if (peer.id == id) return peer.addr;
    return {};
}

}  // namespace kelbo::game::mp_fixtures
