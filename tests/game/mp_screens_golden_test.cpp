// The multiplayer menu, the connect prompt, the Character Profile and the
// lobby as the host and as a guest see it, drawn through the interface
// renderer at 1280 x 720 with the synthetic interface art.
#include <gtest/gtest.h>

#include "ui_golden.hpp"

#include "app_fixture.hpp"
#include "artwork/art_fixture.hpp"
#include "game/artwork/artwork.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "state/mp_fixture.hpp"

namespace kelbo::game {
namespace {

using MpScreensGoldenTest = gpu::GlTest;

void dress(App& app, const Artwork& art) {
    app.artwork = art;
    app.front_end_backdrop = art.setup_background;
    app.on_resize(1280, 720);
}

std::string shot(App& app, const std::string& golden) {
    app.rebuild_ui();
    app.ui.layout(1280, 720);
    return test::compare_ui_golden(app, 1280, 720, golden);
}

TEST_F(MpScreensGoldenTest, TheMenuThePromptTheProfileAndBothLobbies) {
    const Artwork art = load_artwork(archives_of(support::interface_art_kit()));
    Fixture f;
    Config config;
    config.network.player_name = "Ann Rails";
    config.network.player_description = "Builds the line along the river valley first.";
    App app = f.app(config);
    dress(app, art);
    app.open_front_end_screen(9);
    EXPECT_EQ(shot(app, "mp_menu"), "");
    open_connect_prompt(app);
    app.lobby->connect_address = "192.168.1.20:7777";
    EXPECT_EQ(shot(app, "mp_connect_prompt"), "");
    multiplayer_menu_command(app, 15004);
    open_character_profile(app);
    EXPECT_EQ(shot(app, "mp_character_profile"), "");

    mp_fixtures::HubLobbyApps l;
    for (App* side : {&l.host, &l.guest}) {
        dress(*side, art);
        side->lobby->chat.push_back({"host", "Welcome aboard"});
        side->lobby->chat.push_back({"two", "Ready when you are"});
    }
    l.host.lobby->setup.computer_players = 3;
    l.host.lobby->approvals[1] = true;
    l.guest.lobby->chat_line = "One moment";
    EXPECT_EQ(shot(l.host, "mp_lobby_host"), "");
    EXPECT_EQ(shot(l.guest, "mp_lobby_guest"), "");

    // A map chosen that seats fewer than the lobby holds: the host is told
    // so above the columns and on Start Game, which stays disabled.
    l.host.lobby->region = "Millbrook Vale";
    l.host.lobby->room = 1;
    l.guest.lobby->approvals[1] = l.guest.lobby->approvals[2] = true;
    l.host.lobby->approvals[2] = true;
    EXPECT_EQ(shot(l.host, "mp_lobby_host_no_room"), "");
}

}  // namespace
}  // namespace kelbo::game
