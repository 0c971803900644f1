// Opening a saved game: it goes on as it was left (its event history, the
// speed a paused game resumes at, the view's zoom), its cash shows from the
// first frame; and keys typed into a text field do not move the map.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "app_fixture.hpp"
#include "game/app/app.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "game/state/dialogs/notices/event_history.hpp"
#include "game/state/mainwin/status_bar.hpp"
#include "game/state/mainwin/view_moves.hpp"
#include "install_fixture.hpp"
#include "play/play_install.hpp"

namespace kelbo::game {
namespace {

// A new game on the synthetic map, running at the speed.
App running_at(const Fixture& f, std::uint8_t speed) {
    App app = f.app();
    EXPECT_TRUE(app.start_game(f.file("run.MP2", test::game_image(8, 1, speed))));
    return app;
}

// Saved under the name, back to the main menu, and opened again.
void save_and_load(App& app, const std::string& name) {
    const auto saved = app.write_save(name, SaveKind::Manual);
    ASSERT_TRUE(saved) << saved.error();
    app.return_to_main_menu();
    ASSERT_EQ(app.game(), nullptr);
    ASSERT_TRUE(app.start_game(*saved));
    ASSERT_NE(app.game(), nullptr);
}

TEST(LoadGame, TheHistoryThePausedSpeedAndTheZoomComeBackAsSaved) {
    Fixture f;
    App app = running_at(f, 10);
    ASSERT_EQ(app.game()->event_history.size(), 1u);  // "Game started" of the new session
    add_event_history(app, NoticeCategory::Trains, std::pair{3, 4}, "A crash at Elm",
                      "Two trains met at Elm.");
    add_finance_event(app, "Ferrovia bought 1,000 shares.");
    app.send_world_command({sim::cmd::TogglePause{}});
    ASSERT_EQ(app.game()->world.speed, 0);
    // Three steps of the zoom buttons: no whole zoom level.
    for (int i = 0; i < 3; ++i)
        zoom_view(app, *app.game(), 1.4f);
    const auto history = app.game()->event_history;
    const float zoom = app.game()->camera.zoom;

    save_and_load(app, "kept");
    const GameSession& g = *app.game();
    EXPECT_EQ(g.event_history, history);
    EXPECT_NEAR(g.camera.zoom, zoom, zoom * 1e-5f);
    EXPECT_EQ(g.world.speed, 0);
    app.send_world_command({sim::cmd::TogglePause{}});
    EXPECT_EQ(app.game()->world.speed, 10);

    // A save without its description opens with no history of its own.
    ASSERT_TRUE(app.start_game(f.file("bare.GAM", test::game_image(8, 1, 0))));
    EXPECT_TRUE(app.game()->event_history.empty());
    app.send_world_command({sim::cmd::TogglePause{}});
    EXPECT_EQ(app.game()->world.speed, 3);
}

TEST(LoadGame, TheCashShowsFromTheFirstFrame) {
    // The example save of an installation, whose player chairs a company.
    play::Install install;
    App app = play::open_app(install);
    const auto started = app.start_game(install.game / "games" / "Example save game.GAM");
    ASSERT_TRUE(started) << started.error().joined();
    const auto company = player_company_id(app);
    ASSERT_TRUE(company);
    ASSERT_TRUE(app.game()->status_figures);
    EXPECT_DOUBLE_EQ(*app.game()->status_figures,
                     sim_company_cash(*app.game()->world.sim, *company));
    // Drawn before any frame's refresh.
    draw_status_bar(app);
    const auto label = app.drawn.main_window.cash_label;
    ASSERT_TRUE(label);
    const auto* text = std::get_if<ui::Label>(&app.ui.node(*label).widget);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text.starts_with("$")) << text->text;
    // Days passed without a frame (the windowless --days) show the cash
    // they left.
    app.game()->status_figures.reset();
    app.advance_days(3);
    EXPECT_TRUE(app.game()->status_figures);
}

TEST(TextFields, TypedLettersGoToTheFieldAloneAndLeaveTheMapWhereItWas) {
    Fixture f;
    App app = running_at(f, 0);
    app.push_dialog(StartCompanyDialog{});
    ASSERT_TRUE(app.text_field_focused());
    const render::Camera before = app.game()->camera;
    const std::size_t typed = app.game()->dialogs.back().get<StartCompanyDialog>().name.size();
    for (const char c : std::string("wasdwasd")) {
        app.on_key(static_cast<KeyCode>(static_cast<int>(KeyCode::KeyA) + (c - 'a')), true, false,
                   std::string(1, c));
        app.on_key(static_cast<KeyCode>(static_cast<int>(KeyCode::KeyA) + (c - 'a')), false, false,
                   std::nullopt);
    }
    // The name was typed; the dialog closes in the same frame (as Enter
    // would), and the frame pans nothing.
    EXPECT_EQ(app.game()->dialogs.back().get<StartCompanyDialog>().name.size(), typed + 8);
    app.pop_dialog();
    app.update(100);
    EXPECT_EQ(app.game()->camera.x, before.x);
    EXPECT_EQ(app.game()->camera.y, before.y);
    // Over the bare map the same key pans.
    ASSERT_FALSE(app.text_field_focused());
    app.on_key(KeyCode::KeyD, true, false, std::string("d"));
    app.update(100);
    app.on_key(KeyCode::KeyD, false, false, std::nullopt);
    EXPECT_TRUE(app.game()->camera.x != before.x || app.game()->camera.y != before.y);
}

}  // namespace
}  // namespace kelbo::game
