// A game hosted over TCP on 127.0.0.1 on the synthetic installation's map:
// a second App joins, both approve, the host starts, and both Apps reach the
// game through the per-frame update (each wait bounded to 5 s). What the
// session brings in shows on the lobby screens without any command, so
// that the host's Start Game button is there to press.

#include <gtest/gtest.h>

#include <deque>

#include "game/app/app.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "state/mp_fixture.hpp"
#include "support/install/synthetic_install.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

namespace fx = mp_fixtures;

App mp_start_app(const std::filesystem::path& kb3, const std::string& name) {
    LaunchSettings l;
    l.config.network.player_name = name;
    l.game_dir = kb3;
    l.config.network.default_port = 0;  // any free port
    l.window_width = 800;
    l.window_height = 600;
    return App::create(std::move(l), [](std::string_view) { return std::optional<std::string>(); });
}

bool mp_start_has_label(const App& app, const std::string& text) {
    return std::ranges::any_of(app.ui.nodes, [&](const ui::UiNode& n) {
        const auto* l = std::get_if<ui::Label>(&n.widget);
        return l && l->text == text;
    });
}

const ui::UiNode* mp_start_button(const App& app, std::uint32_t id) {
    for (const ui::UiNode& n : app.ui.nodes)
        if (const auto* b = std::get_if<ui::Button>(&n.widget); b && b->id == id) return &n;
    return nullptr;
}

TEST(MpStart, AHostedMapStartsOnBothSides) {
    const support::TempDir dir("mp-start");
    ASSERT_TRUE(support::write_synthetic_install(dir.path() / "kb3"));
    std::deque<App> apps;
    apps.push_back(mp_start_app(dir.path() / "kb3", "host"));
    apps[0].open_front_end_screen(9);
    ASSERT_TRUE(multiplayer_menu_command(apps[0], 15001));
    ASSERT_TRUE(apps[0].lobby) << apps[0].front_end()->pending_message.value_or("");
    EXPECT_EQ(apps[0].lobby->region, "First Line");
    const std::string& hosted = apps[0].lobby->address;
    const std::string port = hosted.substr(hosted.rfind(':') + 1);
    apps.push_back(mp_start_app(dir.path() / "kb3", "two"));
    ASSERT_TRUE(mp_join(apps[1], "127.0.0.1:" + port));
    ASSERT_TRUE(fx::frames_until(apps, [&] {
        return apps[1].lobby && apps[1].lobby->region == apps[0].lobby->region &&
               std::visit([](const auto& s) { return s.peers.size() == 2; },
                          apps[1].lobby->session);
    }));
    for (App& app : apps)
        multiplayer_menu_command(app, 15012);
    ASSERT_TRUE(fx::frames_until(apps, [&] { return mp_all_approved(*apps[0].lobby); }));
    // The guest's screen shows the host's setup and both players; the host's
    // Start Game is enabled by the frames alone.
    EXPECT_TRUE(mp_start_has_label(apps[1], "Scenario: First Line"));
    EXPECT_TRUE(mp_start_has_label(apps[1], "host (Host) "));
    const ui::UiNode* start = mp_start_button(apps[0], 15013);
    ASSERT_TRUE(start);
    EXPECT_TRUE(std::get<ui::Button>(start->widget).enabled);
    apps[0].dispatch_ui_events({{ui::UiEventKind::Activated, 15013, 0}});
    ASSERT_TRUE(fx::frames_until(apps, [&] { return apps[0].game() && apps[1].game(); }))
        << (apps[0].lobby ? apps[0].lobby->status.value_or("") : "")
        << (apps[1].lobby ? apps[1].lobby->status.value_or("") : "");
    for (App& app : apps) {
        ASSERT_TRUE(app.game()->world.sim);
        EXPECT_FALSE(app.lobby);
    }
    EXPECT_EQ(apps[0].game()->world.sim->map.width, apps[1].game()->world.sim->map.width);
}

}  // namespace
}  // namespace kelbo::game
