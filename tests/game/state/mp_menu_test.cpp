// The multiplayer menu's and the lobby's commands: the command table on a
// host and a guest lobby over the in-memory hub, the typed chat line that
// cannot pass for a setup or approval line, the character profile and the
// connect prompt, the hosted map's choice, and hosting and joining over TCP
// on 127.0.0.1 (each wait ends at the outcome it waits for, or fails at the
// network tests' limit).

#include "game/state/menus/multiplayer/mp_menu.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "app_fixture.hpp"
#include "game/app/app_lobby.hpp"
#include "net/net_wait.hpp"
#include "net/tcp/refusing_port.hpp"
#include "state/mp_fixture.hpp"

namespace kelbo::game {
namespace {

namespace fx = mp_fixtures;

// A loaded machine may take seconds over a join; only a hung one takes this.
constexpr auto kMpMenuTcpLimit = net::fixtures::kNetWaitLimit;

// The App with the sample lobby of the command line: a host on the hub.
App mp_menu_host(const Fixture& f) {
    App app = f.app();
    EXPECT_TRUE(app.open_menu_page("lobby"));
    return app;
}

bool mp_menu_any_approved(const MpLobby& lobby) {
    return std::ranges::any_of(lobby.approvals, [](const auto& a) { return a.second; });
}

TEST(MpMenu, TheLobbyCommandsOfAHostAndOfAGuest) {
    Fixture f;
    struct Case {
        const char* name;
        std::function<void(MpLobby&)> before;
        std::vector<std::uint32_t> ids;
        std::function<void(const MpLobby&)> check;
        bool withdrawn;  // every approval false afterwards
    };
    const Case cases[] = {
        {"Choose Map without a map to offer keeps the lobby's",
         [](MpLobby& l) { l.region = "Alpha Valley"; },
         {15016, 15016},
         [](const MpLobby& l) {
             EXPECT_EQ(l.region, "Alpha Valley");
             EXPECT_FALSE(l.map);
         },
         true},
        {"+ at 8 stays at 8 and still withdraws",
         [](MpLobby& l) { l.setup.computer_players = 8; },
         {15050},
         [](const MpLobby& l) { EXPECT_EQ(l.setup.computer_players, 8u); },
         true},
        {"- at 0 stays at 0",
         [](MpLobby& l) { l.setup.computer_players = 0; },
         {15051},
         [](const MpLobby& l) { EXPECT_EQ(l.setup.computer_players, 0u); },
         true},
        {"Hard sets the preset's four values",
         [](MpLobby&) {},
         {15022},
         [](const MpLobby& l) {
             EXPECT_EQ(l.setup.difficulty, DifficultyPreset::Hard);
             EXPECT_EQ(l.setup.financial_model, ModelLevel::Expert);
             EXPECT_EQ(l.setup.human_revenue_pct, -10);
             EXPECT_EQ(l.setup.computer_revenue_pct, 10);
         },
         true},
        {"Custom changes only the difficulty",
         [](MpLobby& l) { l.setup.human_revenue_pct = 35; },
         {15024},
         [](const MpLobby& l) {
             EXPECT_EQ(l.setup.difficulty, DifficultyPreset::Custom);
             EXPECT_EQ(l.setup.human_revenue_pct, 35);
         },
         true},
        {"a blank Send empties the line and sends nothing",
         [](MpLobby& l) { l.chat_line = "   "; },
         {15015},
         [](const MpLobby& l) {
             EXPECT_TRUE(l.chat_line.empty());
             EXPECT_EQ(l.chat.size(), 1u);
         },
         false},
        {"Send shows the line under the player's name",
         [](MpLobby& l) { l.chat_line = "hello"; },
         {15015},
         [](const MpLobby& l) {
             ASSERT_EQ(l.chat.size(), 2u);
             EXPECT_EQ(l.chat.back().text, "hello");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App app = mp_menu_host(f);
        c.before(*app.lobby);
        for (std::uint32_t id : c.ids)
            EXPECT_TRUE(multiplayer_menu_command(app, id));
        c.check(*app.lobby);
        EXPECT_EQ(!mp_menu_any_approved(*app.lobby), c.withdrawn);
    }

    // Ids that are none of the screens' are not handled and rebuild nothing.
    App app = mp_menu_host(f);
    const auto rebuilds = app.rebuilds;
    for (std::uint32_t id : {15010u, 15017u, 15025u})
        EXPECT_FALSE(multiplayer_menu_command(app, id)) << id;
    EXPECT_EQ(app.rebuilds, rebuilds);

    // A guest's host-only commands change nothing.
    net::MemHub hub;
    MpLobby other =
        mp_host_local(hub.endpoint("host"), fx::lobby_settings("host"), {}, {}, "USA", {});
    app.lobby = std::make_unique<MpLobby>(fx::hub_guest(hub, "two", "mem:host"));
    app.lobby->region = "USA";
    for (std::uint32_t id : {15016u, 15020u, 15050u, 15013u})
        EXPECT_TRUE(multiplayer_menu_command(app, id));
    EXPECT_EQ(app.lobby->region, "USA");
    EXPECT_EQ(app.lobby->setup, NewGameSettings{});

    // Leave without a lobby opens the main menu.
    App bare = f.app();
    bare.front_end()->menu_screen = 9;
    EXPECT_TRUE(multiplayer_menu_command(bare, 15014));
    EXPECT_EQ(bare.front_end()->menu_screen, MENU_MAIN);
}

TEST(MpMenu, ATypedLineCannotPassForAnApprovalAndLeavingSendsLeave) {
    Fixture f;
    net::MemHub hub;
    App host = f.app();
    host.lobby =
        std::make_unique<MpLobby>(mp_host_local(hub.endpoint("host"), fx::lobby_settings("host"),
                                                fx::lobby_world(2), fx::lobby_tables(), "USA", {}));
    App guest = f.app();
    guest.lobby = std::make_unique<MpLobby>(fx::hub_guest(hub, "two", "mem:host"));
    const auto settle = [&] {
        for (int round = 0; round < 4; ++round) {
            mp_lobby_pump(*host.lobby, 0);
            mp_lobby_pump(*guest.lobby, 0);
        }
    };
    settle();
    guest.lobby->chat_line = "[MP_APPROVE:true]";
    EXPECT_TRUE(multiplayer_menu_command(guest, 15015));
    settle();
    EXPECT_EQ(guest.lobby->chat.back().text, "[MP_APPROVE:true]");
    EXPECT_EQ(host.lobby->chat.back().text, " [MP_APPROVE:true]");
    EXPECT_FALSE(host.lobby->approvals[2]);

    guest.front_end()->menu_screen = MENU_LOBBY;
    EXPECT_TRUE(multiplayer_menu_command(guest, 15014));
    EXPECT_FALSE(guest.lobby);
    for (int round = 0; round < 4; ++round)
        mp_lobby_pump(*host.lobby, 0);
    const auto& s = std::get<net::MemSession>(host.lobby->session);
    EXPECT_EQ(s.peers.size(), 1u);
    EXPECT_TRUE(host.lobby->chat.back().text.ends_with(" left the lobby"));
}

TEST(MpMenu, TheProfileAndThePrompt) {
    Fixture f;
    Config config;
    config.network.player_portrait = 45;
    config.network.player_name = std::string(40, 'n');
    config.network.default_port = 4321;
    App app = f.app(config);
    open_character_profile(app);
    ASSERT_TRUE(app.lobby && app.lobby->profile);
    EXPECT_EQ(app.lobby->region, "Lobby");
    EXPECT_EQ(app.lobby->profile->portrait, 4);
    EXPECT_EQ(app.lobby->profile->name, std::string(30, 'n'));
    app.lobby->profile->portrait = 0;
    multiplayer_menu_command(app, 15008);
    EXPECT_EQ(app.lobby->profile->portrait, 40);
    multiplayer_menu_command(app, 15009);
    EXPECT_EQ(app.lobby->profile->portrait, 0);
    app.lobby->profile->name = "Ann";
    multiplayer_menu_command(app, 15007);  // Cancel drops the edits
    EXPECT_FALSE(app.lobby->profile);
    EXPECT_EQ(app.config.network.player_name, std::string(40, 'n'));

    open_character_profile(app);
    app.lobby->profile->name = "Ann";
    app.lobby->profile->portrait = 12;
    app.shell_requests.clear();
    multiplayer_menu_command(app, 15006);
    EXPECT_FALSE(app.lobby->profile);
    EXPECT_EQ(app.config.network.player_name, "Ann");
    EXPECT_EQ(app.config.network.player_portrait, 12);
    ASSERT_EQ(app.shell_requests.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<SaveConfigRequest>(app.shell_requests[0]));

    open_connect_prompt(app);
    EXPECT_TRUE(app.lobby->connect_open);
    EXPECT_EQ(app.lobby->connect_address, "127.0.0.1:4321");
    multiplayer_menu_command(app, 15004);
    EXPECT_FALSE(app.lobby->connect_open);
}

TEST(MpMenu, TheHostedMapIsUsaInAnyCaseElseTheFirst) {
    const auto entry = [](const char* path, const char* name) {
        return FrontEndListEntry{path, name, FrontEndEntryKind::MapFile};
    };
    const std::vector<FrontEndListEntry> usa = {entry("/m/Alpha.MP2", "Alpha"),
                                                entry("/m/uSa.mp2", "The States")};
    EXPECT_EQ(mp_host_map(usa)->name, "The States");
    const std::vector<FrontEndListEntry> named = {entry("/m/a.mp2", "A"), entry("/m/b.mp2", "USA")};
    EXPECT_EQ(mp_host_map(named)->name, "USA");
    const std::vector<FrontEndListEntry> other = {entry("/m/b.mp2", "Beta"),
                                                  entry("/m/c.mp2", "Gamma")};
    EXPECT_EQ(mp_host_map(other)->name, "Beta");
    EXPECT_FALSE(mp_host_map({}));
    EXPECT_EQ(mp_region_map(other, "gamma")->name, "Gamma");
    EXPECT_FALSE(mp_region_map(other, "Europe"));
}

TEST(MpMenu, HostingAndJoiningOverTcp) {
    Fixture f;
    Config config;
    config.network.default_port = 0;  // any free port
    std::deque<App> apps;
    apps.push_back(f.app(config));
    apps[0].front_end()->menu_screen = 9;
    ASSERT_TRUE(multiplayer_menu_command(apps[0], 15001));
    ASSERT_TRUE(apps[0].lobby) << apps[0].front_end()->pending_message.value_or("");
    EXPECT_EQ(apps[0].front_end()->menu_screen, MENU_LOBBY);
    EXPECT_EQ(apps[0].lobby->region, "USA");  // no map: the empty world
    const std::string& hosted = apps[0].lobby->address;
    const std::string port = hosted.substr(hosted.rfind(':') + 1);

    // The port is held by the host: a second host fails and stays on the menu.
    Config same = config;
    same.network.default_port = static_cast<std::uint16_t>(std::stoi(port));
    App second = f.app(same);
    second.front_end()->menu_screen = 9;
    multiplayer_menu_command(second, 15001);
    EXPECT_FALSE(second.lobby);
    EXPECT_EQ(second.front_end()->menu_screen, 9);
    ASSERT_TRUE(second.front_end()->pending_message);
    EXPECT_FALSE(second.front_end()->pending_message->empty());
    multiplayer_menu_command(second, 15004);  // the next command clears it
    EXPECT_FALSE(second.front_end()->pending_message);

    apps.push_back(f.app(config));
    ASSERT_TRUE(mp_join(apps[1], "127.0.0.1:" + port));
    EXPECT_EQ(apps[1].front_end()->menu_screen, MENU_LOBBY);
    ASSERT_TRUE(fx::frames_until(
        apps,
        [&] {
            return std::visit([](const auto& s) { return s.peers.size() == 2; },
                              apps[1].lobby->session);
        },
        kMpMenuTcpLimit));
    for (App& app : apps)
        multiplayer_menu_command(app, 15012);
    ASSERT_TRUE(fx::frames_until(
        apps, [&] { return mp_all_approved(*apps[0].lobby); }, kMpMenuTcpLimit));

    // A closed port: the join fails with its text and changes nothing. The
    // port stays held, never listened on but by the host, so that once the
    // host has closed nothing else can be listening there (nor the joiner
    // connect from it to itself).
    const net::fixtures::RefusingPort held;
    App closed = f.app(config);
    ASSERT_TRUE(host_tcp_lobby(closed, held.port(), {}, "USA", {}));
    EXPECT_EQ(closed.lobby->address, "0.0.0.0:" + std::to_string(held.port()));
    closed.lobby.reset();  // the listener closes with its session
    App late = f.app(config);
    late.front_end()->menu_screen = 9;
    const auto failed = mp_join(late, held.address());
    ASSERT_FALSE(failed);
    EXPECT_FALSE(failed.error().empty());
    EXPECT_EQ(late.front_end()->pending_message, failed.error());
    EXPECT_FALSE(late.lobby);
    EXPECT_EQ(late.front_end()->menu_screen, 9);
}

}  // namespace
}  // namespace kelbo::game
