// The main window's widgets: the build tools, the train purchase with its
// refusals, rotation and zoom with the view rebuild rule, the list box and
// the message area.
#include "game/state/mainwin/toolbar_actions.hpp"

#include <gtest/gtest.h>

#include "game/state/buy_ui/engine_purchase.hpp"

#include "dispatch/input_fixture.hpp"
#include "notice_fixture.hpp"
#include "sim/core/records.hpp"

namespace kelbo::game {
namespace {

// Ids from 300 select the tool numbered id - 300, so 302 gives tool 2. Pressing the active tool
// again clears it. Selecting a tool also leaves the overview.
TEST(ToolbarAction, TrackTwiceSelectsThenClearsAndClosesTheOverview) {
    Fixture f;
    App app = running(f);
    add_notice_world(app);
    GameSession& g = *app.game();
    EXPECT_TRUE(toolbar_action(app, 300));
    EXPECT_EQ(g.build.tool, 0);
    EXPECT_TRUE(toolbar_action(app, 300));
    EXPECT_EQ(g.build.tool, TOOL_NONE);
    app.overview.on = true;
    EXPECT_TRUE(toolbar_action(app, 302));
    EXPECT_FALSE(app.overview.on);
    EXPECT_EQ(g.build.tool, 2);
}

TEST(ToolbarAction, BuildToolsNeedACompany) {
    Fixture f;
    App app = running(f);
    // The notice world is not added, so the player has no company. The result is still true: it
    // says that the id belongs to the toolbar, not that the action succeeded, and the reason goes
    // into the status text.
    EXPECT_TRUE(toolbar_action(app, 301));
    EXPECT_EQ(app.game()->build.tool, TOOL_NONE);
    EXPECT_EQ(app.game()->status_text,
              "Construction needs a company: start one first (Start New Company).");
}

// The rows pin the order of the checks. The first fails all of them and reports the scenario rule;
// the second lacks both cash and stations and reports the cash; the third has only the stations
// wrong and the fourth only the engines. The last two pass and open the dialog with the value for
// their year.
TEST(ToolbarAction, TrainPurchaseRefusalsInTheirOrderThenTheEraOfTheYear) {
    const struct {
        bool allowed;
        double cash;
        int stations;
        bool engines;
        std::int32_t year;
        std::optional<std::string> refusal;
        std::uint8_t era;
    } cases[] = {
        {false, 0, 0, false, 1850, "That action is not allowed in this scenario.", 0},
        {true, 0, 1, true, 1850,
         "Your company doesn't have enough money to purchase another train!", 0},
        {true, 100, 1, true, 1850, "You can't add a train until you have at least 2 stations", 0},
        {true, 100, 2, false, 1850, "There are currently no engines available for purchase", 0},
        {true, 100, 2, true, 1849, std::nullopt, 20},
        {true, 100, 3, true, 1910, std::nullopt, 50},
    };
    Fixture f;
    for (const auto& c : cases) {
        // The trace number joins year and station count, so 18501 in a failure means 1850 with one
        // station.
        SCOPED_TRACE(c.year * 10 + c.stations);
        App app = running(f);
        const NoticeWorld w = add_notice_world(app);
        sim::Sim& s = *app.game()->world.sim;
        sim::state_block(s.map).set(formats::StateBlock::allow_train_buy, c.allowed ? 1 : 0);
        sim::find_record_mut<sim::CompanyRecord>(s.map, w.company)
            ->set(sim::CompanyRecord::balance[sim::CompanyRecord::cash_account], c.cash);
        sim::find_record_mut<sim::StationRecord>(s.map, w.station)
            ->set(sim::StationRecord::owner, w.company);
        // The notice world brings the first station, so the loop starts at 1 and adds the rest. A
        // case with 0 stations therefore still has one, which does not matter because it is
        // refused before stations are counted.
        for (int i = 1; i < c.stations; ++i) {
            const std::int32_t st = add_record<sim::StationRecord>(s);
            sim::find_record_mut<sim::StationRecord>(s.map, st)->set(sim::StationRecord::owner,
                                                                     w.company);
        }
        // A station of another owner does not count.
        const std::int32_t other = add_record<sim::StationRecord>(s);
        // In the rows with one station, counting this one as well would give 2 and let the
        // purchase past the station check.
        sim::find_record_mut<sim::StationRecord>(s.map, other)
            ->set(sim::StationRecord::owner, w.company + 1);
        app.data_tables->engine_types.clear();
        if (c.engines) {
            // A positive purchase modifier of the company offers its engine
            // at any date, without the engine tables' service years.
            app.data_tables->engine_types.resize(3);
            sim::find_record_mut<sim::CompanyRecord>(s.map, w.company)
                ->set(sim::CompanyRecord::modifiers[127], 5);
        }
        // A whole multiple of the year length puts the clock at the first minute of January.
        app.game()->world.clock = c.year * 483840;
        EXPECT_TRUE(toolbar_action(app, 304));
        const GameSession& g = *app.game();
        EXPECT_EQ(g.status_text, c.refusal);
        if (c.refusal) {
            EXPECT_TRUE(g.dialogs.empty());
        } else {
            ASSERT_EQ(g.dialogs.size(), 1u);
            EXPECT_EQ(g.dialogs.back().kind(), DIALOG_ENGINE_PURCHASE);
            EXPECT_EQ(g.dialogs.back().get<EnginePurchaseDialog>().car_weight, c.era);
        }
    }
    // These years cover the values missing from the table, where 1849 gives 20 and 1910 gives 50.
    // The step between 1909 and 1910 shows that 1909 is the last year of 40.
    EXPECT_EQ(era_car_weight(1829), 10);
    EXPECT_EQ(era_car_weight(1879), 30);
    EXPECT_EQ(era_car_weight(1909), 40);
}

TEST(ToolbarAction, ZoomRoundTripsAndTurnsRebuildOnlyWithAToolOrTheOverview) {
    Fixture f;
    App app = running(f);
    add_notice_world(app);
    GameSession& g = *app.game();
    // The floats are compared exactly, so action 312 must undo 313 without rounding drift, even
    // from an uneven value such as 3.3.
    for (const float z : {90.50967f, 3.3f}) {
        g.camera.zoom = z;
        toolbar_action(app, 313);
        EXPECT_NE(g.camera.zoom, z);
        toolbar_action(app, 312);
        EXPECT_EQ(g.camera.zoom, z);
    }
    // The camera turns in each of these cases, but the tree is rebuilt only when a tool is
    // selected or the overview is on.
    const struct {
        bool tool, overview, rebuilds;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
    for (const auto& c : cases) {
        g.build.tool = c.tool ? 1 : TOOL_NONE;
        app.overview.on = c.overview;
        const std::uint8_t turn = g.camera.rotation;
        const std::uint64_t before = app.rebuilds;
        EXPECT_TRUE(toolbar_action(app, 310));
        // Turns run from 0 to 3 and wrap, so 310 takes 3 to 0 and 311 takes it back. The rebuild
        // counter is compared before the turn back, so it covers the first turn alone.
        EXPECT_EQ(g.camera.rotation, (turn + 1) % 4);
        EXPECT_EQ(app.rebuilds > before, c.rebuilds) << c.tool << c.overview;
        toolbar_action(app, 311);
        EXPECT_EQ(g.camera.rotation, turn);
    }
}

TEST(ToolbarAction, ListTabsListButtonRowsAndTheMessageArea) {
    Fixture f;
    App app = running(f);
    GameSession& g = *app.game();
    // The selection and scroll position belong to the old tab's rows, so switching must reset
    // both. Ids from 330 name the tab, so 332 opens tab 2.
    g.list_box.selection = 4;
    g.list_box.first = 9;
    EXPECT_TRUE(toolbar_action(app, 332));
    EXPECT_EQ(g.list_box.tab, 2u);
    EXPECT_FALSE(g.list_box.selection);
    EXPECT_EQ(g.list_box.first, 0u);
    (void)calls(app);
    std::vector<std::uint64_t> opened;
    // Each tab has its own panel number; tab 7 does not exist and falls back to the panel of tab
    // 3.
    for (const std::uint32_t tab : {0u, 1u, 2u, 3u, 7u}) {
        g.list_box.tab = tab;
        EXPECT_TRUE(toolbar_action(app, 341));
        opened.push_back(g.info_panel);
    }
    using Calls = std::vector<std::string>;
    EXPECT_EQ(opened, (std::vector<std::uint64_t>{4, 2, 14, 13, 13}));
    // A selected row that is no longer listed does nothing.
    g.list_box.selection = 0;
    EXPECT_TRUE(toolbar_action(app, 340));
    // The calls were last read before the presses of 341, so the empty list shows that neither
    // those nor the press on the unlisted row recorded one.
    EXPECT_EQ(calls(app), Calls{});
    EXPECT_TRUE(toolbar_action(app, 343));
    EXPECT_TRUE(g.messages_expanded);
    EXPECT_TRUE(toolbar_action(app, 343));
    EXPECT_FALSE(g.messages_expanded);
    EXPECT_TRUE(toolbar_action(app, 342));
    EXPECT_EQ(g.dialogs.back().kind(), DIALOG_VICTORY_CONDITIONS);
    EXPECT_TRUE(toolbar_action(app, 307));
    EXPECT_EQ(g.dialogs.back().kind(), DIALOG_FILE_MENU);
    EXPECT_TRUE(toolbar_action(app, 306));
    EXPECT_EQ(g.dialogs.back().kind(), DIALOG_TOOL_PLACEHOLDER);
    // The placeholder dialog keeps the id's distance from 300, so 306 arrives as tool 6.
    EXPECT_EQ(g.dialogs.back().get<ToolPlaceholderDialog>().tool, 6u);
    // Ids outside the toolbar's range and in the gaps between its groups return false, which tells
    // the caller that they were not handled here.
    for (const std::uint32_t id : {299u, 308u, 314u, 334u, 344u})
        EXPECT_FALSE(toolbar_action(app, id)) << id;
}

}  // namespace
}  // namespace kelbo::game
