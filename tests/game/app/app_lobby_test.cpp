// The App's lobbies: the settings its sessions run with, the live sample
// lobby on one computer, and two Apps that join an App's TCP host on
// 127.0.0.1, reach the game through their update and keep their seat
// tokens for the next join. Every wait is bounded (10 s).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>

#include "app_fixture.hpp"
#include "game/app/app_lobby.hpp"
#include "net/net_wait.hpp"
#include "state/mp_fixture.hpp"
#include "state/mp_tcp_apps.hpp"

namespace kelbo::game {
namespace {

std::string app_lobby_read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(AppLobby, SessionsTakeTheConfiguredPlayerAndWriteReportsWhole) {
    Fixture f;
    Config config;
    config.network.player_name = std::string(31, 'n');
    config.network.identity = 42;
    App app = f.app(config);
    app.reports_dir = f.dir.path() / "reports";
    fs::create_directories(*app.reports_dir);
    const net::SessionSettings settings = app_session_settings(app, BUILTIN_SPEED_FACTORS);
    EXPECT_EQ(settings.player_name, std::string(30, 'n'));
    EXPECT_EQ(settings.identity, 42u);
    EXPECT_EQ(settings.speed_factors[3], 1.0f);
    ASSERT_EQ(settings.desync_folder, app.reports_dir->string());
    ASSERT_TRUE(settings.desync_writer);
    const fs::path report = *app.reports_dir / "desync-1.txt";
    ASSERT_TRUE(settings.desync_writer(report.string(), "minute 5\n"));
    EXPECT_EQ(app_lobby_read(report), "minute 5\n");
    EXPECT_FALSE(settings.desync_writer((f.dir.path() / "none" / "d.txt").string(), "x"));

    app.reports_dir.reset();
    const net::SessionSettings bare = app_session_settings(app, BUILTIN_SPEED_FACTORS);
    EXPECT_FALSE(bare.desync_folder);
    EXPECT_FALSE(bare.desync_writer);
}

TEST(AppLobby, TheSamplePageIsALiveHostOnOneComputer) {
    Fixture f;
    App app = f.app();
    ASSERT_TRUE(app.open_menu_page("lobby"));
    ASSERT_TRUE(app.lobby);
    MpLobby& lobby = *app.lobby;
    EXPECT_EQ(lobby.address, "mem:host");
    EXPECT_EQ(lobby.region, "USA");
    ASSERT_EQ(lobby.chat.size(), 1u);
    EXPECT_EQ(lobby.chat[0], (LobbyChatLine{"Player 1", "Ready to start!"}));
    EXPECT_EQ(lobby.approvals, (std::map<std::uint32_t, bool>{{1, true}}));
    app.update(16);
    const auto& host = std::get<net::MemSession>(app.lobby->session);
    EXPECT_TRUE(host.is_host());
    EXPECT_EQ(host.state, net::SessionState::Lobby);
    EXPECT_EQ(host.world().clock, 919296000);
    EXPECT_EQ(app.game(), nullptr);
}

TEST(AppLobby, AppsJoinedOverTcpReachTheGameAndKeepTheirSeatTokens) {
    Fixture f;
    mp_fixtures::TcpApps tcp;
    ASSERT_NO_FATAL_FAILURE(tcp.open(f, mp_fixtures::lobby_world(3), 2));
    std::deque<App>& apps = tcp.apps;
    const std::string& target = tcp.target;
    const auto frames_until = [&](const std::function<bool()>& done) {
        return tcp.frames_until(done);
    };
    ASSERT_NO_FATAL_FAILURE(tcp.start());
    EXPECT_EQ(apps[1].lobby->region, "USA");
    EXPECT_EQ(apps[2].lobby->setup.computer_players, 2u);
    ASSERT_TRUE(frames_until(
        [&] { return std::ranges::all_of(apps, [](App& a) { return a.game() != nullptr; }); }));
    for (App& app : apps) {
        EXPECT_FALSE(app.lobby);
        ASSERT_TRUE(app.game()->mp && app.game()->mp->session);
        EXPECT_EQ(app.game()->settings.computer_players, 2u);
    }
    // The grant follows the start; the guests' sessions take it in as the
    // game's pump will, and the next frame keeps it.
    ASSERT_TRUE(net::fixtures::wait_until([&] {
        for (App& app : apps)
            std::visit([&](auto& s) { s.poll(app.clock_ms); }, *app.game()->mp->session);
        for (App& app : apps)
            app.update(0);
        return apps[1].seat_tokens.contains(target) && apps[2].seat_tokens.contains(target);
    }));
    EXPECT_TRUE(apps[0].seat_tokens.empty());
}

TEST(AppLobby, LeavingTheLobbyScreenFreesTheSeatAtTheHost) {
    Fixture f;
    App host = f.app();
    ASSERT_TRUE(host_tcp_lobby(host, 0, {}, "USA", {}));
    const std::string& hosted = host.lobby->address;
    App guest = f.app();
    ASSERT_TRUE(join_tcp_lobby(guest, "127.0.0.1:" + hosted.substr(hosted.rfind(':') + 1)));
    host.front_end()->menu_screen = MENU_LOBBY;
    guest.front_end()->menu_screen = MENU_LOBBY;
    const auto peers = [](const App& app) {
        return std::visit([](const auto& s) { return s.peers.size(); }, app.lobby->session);
    };
    ASSERT_TRUE(net::fixtures::wait_until([&] {
        host.update(1);
        guest.update(1);
        return peers(host) == 2 && peers(guest) == 2;
    }));
    guest.front_end_back();
    EXPECT_FALSE(guest.lobby);
    EXPECT_EQ(guest.front_end()->menu_screen, 9);
    ASSERT_TRUE(net::fixtures::wait_until([&] {
        host.update(1);
        return peers(host) == 1;
    }));
    EXPECT_TRUE(host.lobby->chat.back().text.ends_with(" left the lobby"));
}

}  // namespace
}  // namespace kelbo::game
