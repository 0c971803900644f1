// The host's controls against players it does not want in its lobby: the
// Kick button of each other player's row, and the removal of a joiner that
// never approves. A removed player's screen leaves the lobby with the reason.

#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "build_dialogs_fixture.hpp"
#include "game/state/menus/front_end_draw.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "state/mp_fixture.hpp"

namespace kelbo::game {
namespace {

namespace fx = mp_fixtures;

std::size_t roster_size(const App& app) {
    return std::visit([](const auto& s) { return s.peers.size(); }, app.lobby->session);
}

// A few frames on both Apps: the hub hands everything over in one.
void run_frames(fx::HubLobbyApps& l) {
    for (int frame = 0; frame < 4; ++frame) {
        l.host.update(16.0f);
        l.guest.update(16.0f);
    }
}

TEST(MpKick, OnlyTheHostHasAKickButtonAndOnlyOnTheOtherPlayersRows) {
    fx::HubLobbyApps l;
    l.host.rebuild_ui();
    l.guest.rebuild_ui();
    const auto* kick = widget_of<ui::Button>(l.host.ui, MP_KICK_FIRST + 1);
    ASSERT_TRUE(kick);
    EXPECT_TRUE(kick->enabled);
    EXPECT_FALSE(widget_of<ui::Button>(l.host.ui, MP_KICK_FIRST));  // its own row
    for (std::uint32_t row : {0u, 1u})
        EXPECT_FALSE(widget_of<ui::Button>(l.guest.ui, MP_KICK_FIRST + row)) << row;
}

TEST(MpKick, AKickedGuestsScreenLeavesTheLobbyWithTheReason) {
    fx::HubLobbyApps l;
    // A guest's press of a Kick id does nothing.
    EXPECT_TRUE(multiplayer_menu_command(l.guest, MP_KICK_FIRST));
    run_frames(l);
    ASSERT_TRUE(l.guest.lobby);
    EXPECT_EQ(roster_size(l.host), 2u);

    EXPECT_TRUE(multiplayer_menu_command(l.host, MP_KICK_FIRST + 1));
    run_frames(l);
    EXPECT_EQ(roster_size(l.host), 1u);
    EXPECT_FALSE(l.guest.lobby);
    EXPECT_EQ(l.guest.front_end()->menu_screen, MENU_MAIN);
    EXPECT_EQ(l.guest.front_end()->pending_message,
              std::optional<std::string>("Connection rejected: removed from the game"));
}

TEST(MpKick, AJoinerThatNeverApprovesIsRemovedOnceTheLimitPassed) {
    for (const bool approves : {false, true}) {
        fx::HubLobbyApps l;
        // Neither side's silence allowance runs out meanwhile: only the
        // approval's limit is at work.
        for (App* app : {&l.host, &l.guest})
            std::get<net::MemSession>(app->lobby->session).settings.timeout_ms =
                2 * LOBBY_APPROVE_LIMIT_MS;
        if (approves) mp_toggle_approve(*l.guest.lobby);
        mp_lobby_pump(*l.guest.lobby, 0);
        mp_lobby_pump(*l.host.lobby, LOBBY_APPROVE_LIMIT_MS - 1);
        EXPECT_EQ(roster_size(l.host), 2u) << approves;
        mp_lobby_pump(*l.host.lobby, LOBBY_APPROVE_LIMIT_MS);
        mp_lobby_pump(*l.host.lobby, LOBBY_APPROVE_LIMIT_MS);
        mp_lobby_pump(*l.guest.lobby, LOBBY_APPROVE_LIMIT_MS);
        EXPECT_EQ(roster_size(l.host), approves ? 2u : 1u) << approves;
        EXPECT_EQ(l.guest.lobby->status,
                  approves ? std::nullopt
                           : std::optional<std::string>(
                                 "Connection rejected: did not approve the settings in time"));
    }
}

}  // namespace
}  // namespace kelbo::game
