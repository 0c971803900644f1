// The App's lobbies: the settings its sessions run with, the live sample
// lobby on one computer, and two Apps that join an App's TCP host on
// 127.0.0.1, reach the game through their update and keep their seat
// tokens for the next join, at the new host too once the host left. Every
// wait is bounded (10 s).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>

#include "app_fixture.hpp"
#include "game/app/app_lobby.hpp"
#include "game/saves/seat_tokens.hpp"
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
    // The host keeps its own token where it would find the game once it
    // left: at the player that takes over.
    const auto& host = std::get<net::TcpSession>(*apps[0].game()->mp->session);
    ASSERT_TRUE(host.seat_token);
    const auto kept = kept_seat_token(apps[0], mp_fixtures::roster_address(host, 2));
    ASSERT_TRUE(kept);
    EXPECT_TRUE(std::ranges::equal(kept->bytes(), host.seat_token->bytes()));
}

TEST(AppLobby, AfterAHostChangeAGuestFindsItsTokenAtTheNewHost) {
    Fixture f;
    mp_fixtures::TcpApps tcp;
    ASSERT_NO_FATAL_FAILURE(tcp.open(f, mp_fixtures::lobby_world(3), 2));
    std::deque<App>& apps = tcp.apps;
    // Each player at a computer of its own, with a saves folder of its own.
    for (std::size_t k = 0; k < apps.size(); ++k)
        apps[k].saves_dir = f.dir.path() / ("saves-" + std::to_string(k));
    ASSERT_NO_FATAL_FAILURE(tcp.start());
    const auto session = [&](std::size_t k) -> net::TcpSession& {
        return std::get<net::TcpSession>(*apps[k].game()->mp->session);
    };
    ASSERT_TRUE(tcp.frames_until([&] {
        return std::ranges::all_of(apps, [](App& a) { return a.game() != nullptr; }) &&
               session(1).seat_token && session(2).seat_token &&
               apps[2].seat_tokens.contains(tcp.target);
    }));
    const std::string new_host = mp_fixtures::roster_address(session(2), 2);
    ASSERT_FALSE(kept_seat_token(apps[2], new_host));

    session(0).leave();  // the host's player quits
    ASSERT_TRUE(tcp.frames_until([&] { return session(2).host_id == 2 && session(1).is_host(); }));
    const sim::SeatToken& own = *session(2).seat_token;
    const auto at_new_host = kept_seat_token(apps[2], new_host);
    ASSERT_TRUE(at_new_host);
    EXPECT_TRUE(std::ranges::equal(at_new_host->bytes(), own.bytes()));
    const auto at_old_host = kept_seat_token(apps[2], tcp.target);
    ASSERT_TRUE(at_old_host);
    EXPECT_TRUE(std::ranges::equal(at_old_host->bytes(), own.bytes()));
    // Kept with the saves, for a join after the program was closed.
    const SeatTokens stored = load_seat_tokens(*apps[2].saves_dir);
    ASSERT_TRUE(stored.contains(new_host));
    EXPECT_TRUE(std::ranges::equal(stored.at(new_host).bytes(), own.bytes()));
    // The new host keeps its own where it had it.
    const auto hosting = kept_seat_token(apps[1], tcp.target);
    ASSERT_TRUE(hosting);
    EXPECT_TRUE(std::ranges::equal(hosting->bytes(), session(1).seat_token->bytes()));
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
