// Widget events by id: the step order, the in-game and front-end commands,
// list picks and pictures.
#include <gtest/gtest.h>

#include "game/dispatch/app_dispatch.hpp"
#include "game/state/editor/editor_ui.hpp"
#include "game/state/editor/modals/editor_modals.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "state/mp_fixture.hpp"

#include "input_fixture.hpp"

namespace kelbo::game {
namespace {

using Calls = std::vector<std::string>;

TEST(Routing, EachIdReachesItsOwnerInTheStepOrder) {
    Fixture f;
    const struct {
        std::uint32_t id;
        bool editor;
        bool modal;
        OverlayWindow overlay;
        Calls want;
    } cases[] = {
        // The multiplayer menu sees every click first, on any screen, and
        // takes its own: nothing else is reached.
        {15060, false, false, OverlayWindow::Options, {}},
        {15060, true, true, OverlayWindow::None, {}},
        // 8500 is an option row only while the Options window is open (a
        // choice on row 12, a number row, which takes none).
        {8500, false, false, OverlayWindow::Options, {}},
        {8500,
         false,
         false,
         OverlayWindow::SaveLoad,
         {}},  // the fleet dialogs and the panel take it; neither notes a call
        {8126, false, false, OverlayWindow::Options, {}},
        // The browser's own (its tests follow what Delete does).
        {9002, false, false, OverlayWindow::SaveLoad, {}},
        // With an editor modal open 7000 is dropped and 7305 reaches the modal.
        {7000, true, true, OverlayWindow::None, {}},
        // Open Map closes on an id it has no use for; Open... opens it.
        {7305, true, true, OverlayWindow::None, {}},
        {7205, true, false, OverlayWindow::None, {}},
        // A finance button with no finance dialog open reaches the finance
        // handler, which has nothing to answer (its own tests follow it).
        {6003, false, false, OverlayWindow::None, {}},
        // The train window answers 11250 itself; with no window open nothing else does.
        {11250, false, false, OverlayWindow::None, {}},
        {746, false, false, OverlayWindow::None, {}},  // the tips at page 0
    };
    for (const auto& c : cases) {
        App app = running(f);
        if (c.editor) {
            app.game()->editor = std::make_unique<EditorState>();
            if (c.modal) set_editor_modal(*app.game(), OpenMapModal{});
        }
        app.overlay = c.overlay;
        app.dispatch_ui_events({click(c.id)});
        EXPECT_EQ(calls(app), c.want) << c.id;
        EXPECT_EQ(cues(app, 0), 1u) << c.id;
        if (c.id == 7205) {
            const auto& modal = app.game()->editor->modal;
            EXPECT_TRUE(modal && std::holds_alternative<OpenMapModal>(*modal));
        }
        if (c.id == 7000) {
            EXPECT_EQ(app.game()->editor->tool, EditorState{}.tool);  // dropped
        }
        if (c.id == 7305) {
            EXPECT_FALSE(app.game()->editor->modal);  // closed, as a direct call closes it
        }
        if (c.id == 746) {
            ASSERT_EQ(app.game()->dialogs.size(), 1u);
            EXPECT_EQ(app.game()->dialogs[0].get<MessageBoxDialog>().title, "Tips");
            EXPECT_TRUE(
                app.game()->dialogs[0].get<MessageBoxDialog>().text.starts_with("Passing a train"));
        }
    }
}

Dialog message_box(std::vector<std::uint8_t> actions) {
    MessageBoxDialog d;
    for (std::uint8_t a : actions)
        d.buttons.push_back({"b", a, 7, 9, 20});
    return d;
}

TEST(Routing, MessageBoxButtonsAndConfirmations) {
    Fixture f;
    const struct {
        std::vector<std::uint32_t> ids;
        std::vector<std::uint8_t> box;  // actions of a message box on top, when any
        std::size_t dialogs_left;
        bool quit;
        bool front_end;
        Calls want;
    } cases[] = {
        {{710}, {0}, 0, false, false, {}},
        {{711}, {4}, 1, false, false, {}},  // a one-button box has no button 1
        {{710}, {4, 0}, 0, true, false, {}},
        {{711}, {0, 2}, 0, false, false, {}},   // the purchase runs and the box closes
        {{710}, {5}, 1, false, false, {}},      // the tips at page 20 mod 17
        {{744, 711}, {}, 0, false, false, {}},  // Quit, then No
        {{744, 710}, {}, 0, true, false, {}},
        {{743, 710}, {}, 0, false, true, {}},
        // After the screens' handlers, and without a question.
        {{3}, {}, 0, true, false, {}},
        {{24}, {}, 0, false, true, {}},
    };
    for (const auto& c : cases) {
        App app = running(f);
        if (!c.box.empty()) app.game()->dialogs.push_back(message_box(c.box));
        for (std::uint32_t id : c.ids)
            app.dispatch_ui_events({click(id)});
        EXPECT_EQ(app.front_end() != nullptr, c.front_end) << c.ids[0];
        if (app.game()) {
            EXPECT_EQ(app.game()->dialogs.size(), c.dialogs_left) << c.ids[0];
        }
        EXPECT_EQ(app.shell_requests.size(), c.quit ? 1u : 0u) << c.ids[0];
        EXPECT_EQ(calls(app), c.want) << c.ids[0];
        if (c.box == std::vector<std::uint8_t>{5}) {
            EXPECT_TRUE(app.game()->dialogs.back().get<MessageBoxDialog>().text.starts_with(
                "Click on the yield icon"));
        }
    }
    // The confirmation's text and buttons.
    App app = running(f);
    app.dispatch_ui_events({click(744)});
    const MessageBoxDialog& q = app.game()->dialogs.back().get<MessageBoxDialog>();
    EXPECT_EQ(q.title, "Quit");
    EXPECT_EQ(q.text, "Are you sure you want to quit?\n\n(Unsaved games will be lost.)");
    ASSERT_EQ(q.buttons.size(), 2u);
    EXPECT_EQ(q.buttons[0].label, "Yes");
    EXPECT_EQ(q.buttons[1].label, "No");
}

TEST(Routing, StartNewCompanyStepsOnlyWithItsDialogOnTop) {
    Fixture f;
    App app = running(f);
    StartCompanyDialog form;
    form.capital = CapitalForm(1'000'000, 10);  // positions 4 of 0..9 and 20 of 0..40
    app.game()->dialogs.push_back(form);
    app.dispatch_ui_events(
        {click(720), click(720), click(721), click(723), click(723), click(722)});
    EXPECT_EQ(app.game()->dialogs.back().get<StartCompanyDialog>().capital.player_step, 3);
    EXPECT_EQ(app.game()->dialogs.back().get<StartCompanyDialog>().capital.outside_step, 20);
    // This game has no person: OK founds nothing and leaves the form open.
    app.dispatch_ui_events({click(726)});
    EXPECT_EQ(app.game()->dialogs.size(), 1u);
    EXPECT_EQ(calls(app), Calls{});
    app.game()->dialogs.back().body = AnnualReportDialog{};
    const auto rebuilds = app.rebuilds;
    app.dispatch_ui_events({click(720), click(732)});
    EXPECT_EQ(calls(app), Calls{});
    EXPECT_EQ(app.rebuilds, rebuilds + 2);
    EXPECT_EQ(app.game()->dialogs.back().get<AnnualReportDialog>().page, 2u);
}

TEST(Routing, SpeedAndRulesetGoThroughTheSessionInANetworkGame) {
    Fixture f;
    for (const bool network : {false, true}) {
        App app = running(f);
        app.overlay = OverlayWindow::Options;
        GameSession& g = *app.game();
        if (network) mp_fixtures::network_game(g, 2);
        const std::uint8_t speed = g.world.speed;
        app.dispatch_ui_events({click(8941), click(21)});
        app.overlay = OverlayWindow::None;
        app.on_key(KeyCode::Equal, true, false, "=");  // the speed key goes the same road
        if (network) {
            EXPECT_EQ(mp_fixtures::submitted(g).size(), 3u);
            EXPECT_EQ(g.world.fix_bits(), 0u);
            EXPECT_EQ(g.world.speed, speed);
        } else {
            EXPECT_EQ(g.world.fix_bits(), 0x7fffu);
            EXPECT_EQ(g.world.speed, speed + 2);
        }
        EXPECT_EQ(app.config.ruleset, 0x7fffu);
    }
}

TEST(FrontEnd, ScreensAndSetupCommands) {
    Fixture f;
    const struct {
        std::uint32_t id;
        Calls want;
        MenuScreen screen;
    } cases[] = {
        {400, {}, 1},
        {404, {}, 8},
        {480, {}, 4},
        // New Map without a scenario to make it from stays on the menu.
        {414, {}, 0},
        {432, {}, 0},
        {473, {}, 0},
        {452, {}, 0},
        {495, {}, 0},  // no campaign rows on the main menu
        {20, {}, 0},   // the game's buttons do nothing here
        {12, {}, 0},   // Escape of the main menu: the program ends
    };
    for (const auto& c : cases) {
        App app = f.app();
        app.dispatch_ui_events({click(c.id)});
        EXPECT_EQ(calls(app), c.want) << c.id;
        ASSERT_TRUE(app.front_end()) << c.id;
        EXPECT_EQ(app.front_end()->menu_screen, c.screen) << c.id;
        EXPECT_EQ(app.shell_requests.size(), c.id == 12 ? 1u : 0u) << c.id;
    }
    App app = f.app();
    app.dispatch_ui_events({click(497)});
    EXPECT_EQ(app.overlay, OverlayWindow::Options);
}

TEST(Values, ListPicksByIdAndTheirCues) {
    Fixture f;
    App app = running(f);
    Dialog train = train_window_dialog(3);
    train.get<TrainWindowDialog>().retire_armed = 1;
    app.game()->dialogs.push_back(train);
    app.click_dispatch = true;
    app.dispatch_ui_events(
        {{ui::UiEventKind::Changed, 5161, 4}, {ui::UiEventKind::Changed, 120, 6}});
    // The station list's pick, and the retire button disarmed.
    EXPECT_EQ(app.game()->dialogs.back().get<TrainWindowDialog>().station_pick, 4u);
    EXPECT_EQ(app.game()->dialogs.back().get<TrainWindowDialog>().stop, 0u);
    EXPECT_EQ(app.game()->dialogs.back().get<TrainWindowDialog>().retire_armed, 0u);
    // The row pick of the closed information panel opens nothing.
    EXPECT_EQ(calls(app), Calls{});
    EXPECT_FALSE(app.game()->info_panel_open());
    EXPECT_EQ(cues(app, 2), 2u);
    app.click_dispatch = false;
    app.audio_requests.clear();
    app.dispatch_ui_events(
        {{ui::UiEventKind::Changed, 8100, 2}, {ui::UiEventKind::Changed, 120, 1}});
    EXPECT_EQ(calls(app), Calls{});  // 120 by keys does nothing
    EXPECT_EQ(cues(app, 3), 1u);
    EXPECT_EQ(app.audio_requests.size(), 1u);
}

TEST(Pictures, RadarCentreAndReportsReadout) {
    Fixture f;
    App app = running(f);
    GameSession& g = *app.game();
    // The radar's fractions go over the map's tiles, whether the picture
    // has a pixel a tile or a pixel for two (a large map).
    const struct {
        std::uint64_t pixels_w, pixels_h, tiles_w, tiles_h;
        float fx, fy, x, y;
    } radars[] = {{64, 48, 64, 48, 0.5f, 0.5f, 32, 24}, {64, 48, 128, 96, 0.5f, 0.25f, 64, 24}};
    for (const auto& r : radars) {
        g.save_thumbnail = RadarImage{};
        g.save_thumbnail->width = r.pixels_w;
        g.save_thumbnail->height = r.pixels_h;
        g.save_thumbnail->map_width = r.tiles_w;
        g.save_thumbnail->map_height = r.tiles_h;
        g.save_thumbnail->scale = static_cast<float>(r.tiles_w) / static_cast<float>(r.pixels_w);
        app.dispatch_ui_events({picture(320, r.fx, r.fy)});
        EXPECT_EQ(g.camera.x, r.x) << r.tiles_w;
        EXPECT_EQ(g.camera.y, r.y) << r.tiles_w;
    }
    ReportsDialog reports;
    g.dialogs.push_back(reports);
    app.dispatch_ui_events({picture(14090, 0.25f, 0.0f)});
    EXPECT_EQ(g.dialogs.back().get<ReportsDialog>().readout, 0.25f);
    app.dispatch_ui_events({picture(14090, 1.5f, 0.0f)});
    EXPECT_EQ(g.dialogs.back().get<ReportsDialog>().readout, 1.0f);
    EXPECT_TRUE(app.audio_requests.empty());  // pictures make no sound
}

void add_station(formats::Map& map, std::uint64_t id, std::int32_t x, std::int32_t y) {
    using sim::StationRecord;
    formats::Bytes bytes(StationRecord::size, 0);
    const auto rec = sim::record_span<StationRecord>(map, bytes);
    rec.set(StationRecord::station_x, x);
    rec.set(StationRecord::station_y, y);
    map.pool(StationRecord::pool).records.push_back({std::move(bytes), id});
}

TEST(NearestStation, TheEarlierOfEqualDistancesWins) {
    Fixture f;
    App app = running(f);
    formats::Map& map = app.game()->world.sim->map;
    add_station(map, 3, 5, 2);
    add_station(map, 4, 1, 2);
    add_station(map, 6, 3, 3);
    const struct {
        std::vector<std::int32_t> ids;
        float px, py;
        std::optional<std::pair<std::int32_t, float>> want;
    } cases[] = {
        {{3, 4}, 3, 2, std::pair{3, 4.0f}},  // both 2 tiles away
        {{4, 3}, 3, 2, std::pair{4, 4.0f}},
        {{0, -1, 9, 4, 6}, 3, 2.5f, std::pair{6, 0.25f}},
        {{0, 9}, 3, 2, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nearest_station(c.ids, map, c.px, c.py), c.want) << c.ids[0];
}

}  // namespace
}  // namespace kelbo::game
