// The information panel: which keys show the same panel, the default
// subjects, and what tabs, buttons, rows, keys and the territory map open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../reports_ui_fixture.hpp"
#include "formats/map/map_blocks.hpp"
#include "game/info/places/territory_rights.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "info_world.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/industries/industry_record.hpp"

namespace kelbo::game {
namespace {

using reports_test::RC;
using reports_test::ReportsGame;

// Serves two ends in the step table below: as the key to open it means that nothing is opened
// first, and as the expected key it means that the stored key is not compared.
constexpr std::uint64_t CLOSED = INFO_PANEL_CLOSED;

// How much of a key counts depends on its kind. The list of trains ignores subject and view, so
// subject 7 with view 3 is still the same panel; a train's page compares the subject; the
// territories page compares the view as well. A key that shows no panel matches nothing, not even
// itself.
TEST(InfoPanelKeys, SamePanelRule) {
    struct Case {
        std::uint64_t a, b;
        bool same;
    };
    const Case cases[] = {
        {info_key(INFO_TRAINS, 0), info_key(INFO_TRAINS, 7, 3), true},  // lists ignore the rest
        {info_key(INFO_TRAIN, 4), info_key(INFO_TRAIN, 5), false},
        {info_key(INFO_TRAIN, 4), info_key(INFO_TRAIN, 4), true},
        {info_key(INFO_TERRITORIES, 2, 0), info_key(INFO_TERRITORIES, 2, 2), false},
        {info_key(INFO_TERRITORIES, 2, 1), info_key(INFO_TERRITORIES, 2, 1), true},
        {info_key(INFO_FINANCE, 2), info_key(INFO_OVERVIEW, 2), false},
        {CLOSED, CLOSED, false},
        {info_key(INFO_PANEL_NONE, 3), info_key(INFO_PANEL_NONE, 3), false},
    };
    // Both raw keys are printed on failure, because the rows of this table carry no name.
    for (const Case& c : cases)
        EXPECT_EQ(same_info_panel(c.a, c.b), c.same) << c.a << " " << c.b;
}

// The search goes through the pool in order and passes over types 0, 18 and 39. A pool that holds
// nothing else gives no subject at all, just as an empty pool does.
TEST(InfoPanelKeys, FirstListedIndustrySkipsTheUnlistedTypes) {
    using IR = sim::IndustryRecord;
    info_test::InfoWorld w;
    EXPECT_EQ(first_listed_industry(w.sim.map), std::nullopt);
    for (const std::uint8_t type : {0, 18, 39})
        w.rec<IR>(w.add<IR>()).set(IR::industry_type, type);
    EXPECT_EQ(first_listed_industry(w.sim.map), std::nullopt);
    const std::int32_t short_one = w.add<IR>();
    // A record cut down to 4 bytes still counts as listed and is returned, so the type check must
    // cope with a short record and not turn it away.
    w.bytes(IR::pool, short_one).resize(4);
    EXPECT_EQ(first_listed_industry(w.sim.map), static_cast<std::uint32_t>(short_one));
    // A second world is needed, as the short record would go on being the first match in the other
    // one. Here type 18 is passed over, and of the two listed types the earlier record, type 5,
    // wins.
    info_test::InfoWorld v;
    v.rec<IR>(v.add<IR>()).set(IR::industry_type, 18);
    const std::int32_t mill = v.add<IR>();
    v.rec<IR>(mill).set(IR::industry_type, 5);
    v.rec<IR>(v.add<IR>()).set(IR::industry_type, 6);
    EXPECT_EQ(first_listed_industry(v.sim.map), static_cast<std::uint32_t>(mill));
}

// Three companies (the first the human player's), three persons, a train, a
// place and a territory in the synthetic save.
struct InfoGame : ReportsGame {
    std::int32_t home = 0, second = 0, third = 0;
    std::vector<std::int32_t> persons;
    std::int32_t train_id = 0, train_two = 0;
    // The check is EXPECT_TRUE because a fatal ASSERT_TRUE returns from its function and does not
    // compile in a constructor. The order home, second, third matters: the stepping tests take
    // third as the last company and second as the one after home.
    InfoGame() : ReportsGame(1024, 664) {
        EXPECT_TRUE(app.load_data_tables());
        home = company("Home", true);
        second = company("Second");
        third = company("Third");
        // Persons that the base fixture has already made come first and the two new ones after
        // them, so front() and back() are the first and last players when the tests step past
        // either end.
        for (const std::uint64_t id : sim::pool_ids(sim().map.pool(sim::PersonRecord::pool)))
            persons.push_back(static_cast<std::int32_t>(id));
        for (int k = 0; k < 2; ++k)
            persons.push_back(add_record<sim::PersonRecord>(sim()));
        // Train A has to be made before train B, because the default subject of the train page is
        // checked against train_id as the first train.
        train_id = train("A", home, 1);
        train_two = train("B", home, 1);
    }
    // Gives the key as it is stored, so after a close it can still hold the subject that was last
    // shown.
    std::uint64_t key() { return game().info_panel; }
    // The free function has to be named in full: inside this member a plain click would find the
    // member itself, which returns nothing that could be dispatched.
    void click(std::uint32_t id) { app.dispatch_ui_events({kelbo::game::click(id)}); }
    // The finance dialogs opened since the last look (their kind and
    // company), which closes them.
    std::vector<std::string> finance_calls() {
        std::vector<std::string> out;
        for (const Dialog& d : game().dialogs)
            if (const FinanceDialog* finance = d.as<FinanceDialog>())
                out.push_back("finance " + std::to_string(static_cast<int>(finance->kind)) + " " +
                              std::to_string(finance->a));
        // Dialogs of other kinds are not listed above but are dropped here too, so the next call
        // reports just what was opened after this one.
        game().dialogs.clear();
        return out;
    }
};

// The steps run in order on one game, and a step that opens nothing starts from the panel the step
// before it left. The second step closes the list that the first one opened, so moving or removing
// a row can change the meaning of the next.
TEST(InfoNavigation, TabsBackSteppingAndRows) {
    InfoGame t;
    const auto u = [](std::int32_t id) { return static_cast<std::uint32_t>(id); };
    const std::uint32_t last_person = u(t.persons.back()), first_person = u(t.persons.front());
    struct Step {
        const char* what;
        std::uint64_t open;  // opened first (CLOSED: as it stands)
        std::uint32_t click;
        std::uint64_t expect;
    };
    // Ids 110 to 113 are close, back, previous and next. Stepping wraps at both ends, and a
    // company that is not listed, such as 999, steps back to the last one. Stepping on from home
    // in view 2 lands on the second company in view 0, so the view is not carried over. Back on a
    // finance page changes nothing.
    const Step steps[] = {
        {"trains tab key opens while closed", CLOSED, 132, info_key(INFO_TRAINS, 0)},
        {"trains tab again closes", CLOSED, 102, CLOSED},
        {"trains tab from a train page", info_key(INFO_TRAIN, u(t.train_two)), 102,
         info_key(INFO_TRAINS, 0)},
        {"finances tab from a subject's page", info_key(INFO_FINANCE, u(t.second)), 100,
         info_key(INFO_FINANCE, 0)},
        {"finances tab again closes", CLOSED, 100, CLOSED},
        {"ids 100 to 105 do nothing while closed", CLOSED, 103, CLOSED},
        {"ids 130 to 135 open while closed", CLOSED, 133, info_key(INFO_STATIONS, 0)},
        {"ids 130 to 135 toggle while open", CLOSED, 133, CLOSED},
        {"next on the last player wraps", info_key(INFO_PLAYER, last_person), 113,
         info_key(INFO_PLAYER, first_person)},
        {"previous on the first wraps", info_key(INFO_PLAYER, first_person), 112,
         info_key(INFO_PLAYER, last_person)},
        {"previous of an unlisted company", info_key(INFO_FINANCE, 999), 112,
         info_key(INFO_FINANCE, u(t.third))},
        {"next on the goodwill view", info_key(INFO_TERRITORIES, u(t.home), 2), 113,
         info_key(INFO_TERRITORIES, u(t.second), 0)},
        {"back from a territory page", info_key(INFO_TERRITORY, 1), 111, info_key(INFO_CITIES, 0)},
        {"back from a player page", info_key(INFO_PLAYER, first_person), 111,
         info_key(INFO_PLAYERS, 0)},
        {"back on a finance page", info_key(INFO_FINANCE, u(t.home)), 111,
         info_key(INFO_FINANCE, u(t.home))},
        {"company sub-tab Territories", info_key(INFO_OVERVIEW, u(t.third)), 11002,
         info_key(INFO_TERRITORIES, u(t.third))},
        {"territory view Goodwill", info_key(INFO_TERRITORIES, u(t.third)), 11012,
         info_key(INFO_TERRITORIES, u(t.third), 2)},
        {"close keeps the subject", info_key(INFO_TRAIN, u(t.train_id)), 110,
         info_key(INFO_PANEL_NONE, u(t.train_id))},
    };
    for (const Step& s : steps) {
        if (s.open != CLOSED) open_info_panel(t.app, s.open);
        t.click(s.click);
        // A step can be checked in two ways. An expected key without a panel asks that the panel
        // is closed; the key itself is then compared as well unless it is CLOSED. The last step
        // needs both, since closing keeps the train's id in the key.
        if (info_panel_kind(s.expect) == INFO_PANEL_NONE) {
            EXPECT_FALSE(t.game().info_panel_open()) << s.what;
        }
        if (s.expect != CLOSED) {
            EXPECT_EQ(t.key(), s.expect) << s.what;
        }
    }
    // Ids the panel does not own are left to the others, open or closed.
    EXPECT_FALSE(info_panel_keys(t.app, 5000));
    // The last step left the panel closed, so 5000 was tried with no panel and 6320 is tried with
    // one open.
    open_info_panel(t.app, info_key(INFO_STOCK, 0));
    EXPECT_FALSE(info_panel_keys(t.app, 6320));
}

// The scroll position belongs to the panel shown: opening the same panel again and the daily
// refresh keep it, while going to a player's page and back starts again at row 0.
TEST(InfoNavigation, ScrollIsKeptOnlyForTheSamePanel) {
    InfoGame t;
    GameSession& g = t.game();
    // More players than the panel shows, so that it scrolls.
    for (int k = 0; k < 30; ++k)
        add_record<sim::PersonRecord>(t.sim());
    open_info_panel(t.app, info_key(INFO_PLAYERS, 0));
    g.info_first_row = 2;
    open_info_panel(t.app, info_key(INFO_PLAYERS, 5));  // the same list
    EXPECT_EQ(g.info_first_row, 2u);
    // A day is 1440 units of the clock, so this moves the game on by exactly one day and gives the
    // refresh a new day number to store.
    g.world.clock += 1440;
    refresh_info_panel_daily(t.app);
    EXPECT_EQ(g.info_day, static_cast<std::uint32_t>(g.world.clock / 1440));
    EXPECT_EQ(g.info_first_row, 2u);
    t.click(120 + 0);  // no row selected: nothing opens
    EXPECT_EQ(info_panel_kind(g.info_panel), INFO_PLAYERS);
    info_row_activate(t.app, 0);  // the row index counts from the first shown
    const std::optional<InfoContent> list = info_panel_rows(t.app, info_key(INFO_PLAYERS, 0));
    ASSERT_TRUE(list);
    const auto& ids = std::get<InfoTable>(*list).row_ids;
    // Guards ids[2] below. With the first shown row at 2, activating row 0 opens the entry at 2 +
    // 0 = 2 of the whole list.
    ASSERT_GT(ids.size(), 2u);
    EXPECT_EQ(g.info_panel, info_key(INFO_PLAYER, ids[2]));
    t.click(111);
    EXPECT_EQ(g.info_panel, info_key(INFO_PLAYERS, 0));
    EXPECT_EQ(g.info_first_row, 0u);
    // The first shown row is 0 again here, so this index is the first one past the end of the
    // list.
    info_row_activate(t.app, ids.size());  // past the rows: nothing
    EXPECT_EQ(g.info_panel, info_key(INFO_PLAYERS, 0));
    // Keys and the wheel move the first row, never below 0.
    t.app.on_key(KeyCode::PageDown, true, false, std::nullopt);
    // Page Down moves by ten rows. The thirty added players make the list long enough for the
    // whole step, so the result is 10 and not a smaller limit.
    EXPECT_EQ(g.info_first_row, 10u);
    t.app.on_key(KeyCode::Home, true, false, std::nullopt);
    EXPECT_EQ(g.info_first_row, 0u);
    t.app.on_key(KeyCode::Escape, true, false, std::nullopt);
    EXPECT_FALSE(g.info_panel_open());
}

TEST(InfoNavigation, PageNames) {
    InfoGame t;
    // The keys are written as plain numbers, so renumbering the kinds fails here. The kind is the
    // low part and the view counts in steps of 256: 12 + 1 * 256 = 268 for access and 12 + 2 * 256
    // = 524 for goodwill. The subject is 0 throughout.
    const std::vector<std::pair<std::string_view, std::uint64_t>> names = {
        {"finance", 0},
        {"stock", 1},
        {"trains", 2},
        {"train", 3},
        {"stations", 4},
        {"station", 5},
        {"cities", 6},
        {"city", 7},
        {"industries", 8},
        {"industry", 9},
        {"territory", 10},
        {"overview", 11},
        {"territories", 12},
        {"companies", 13},
        {"players", 14},
        {"player", 15},
        {"territories-access", 268},
        {"territories-goodwill", 524}};
    for (const auto& [name, key] : names) {
        EXPECT_TRUE(open_info_panel_named(t.app, name)) << name;
        EXPECT_EQ(t.key(), key) << name;
        // Every page draws its document under its title.
        ASSERT_TRUE(info_panel_rows(t.app, key)) << name;
    }
    // Names are matched with their case. A refused name leaves the panel as it was, which is the
    // last page of the loop, 524.
    EXPECT_FALSE(open_info_panel_named(t.app, "Trains"));
    EXPECT_EQ(t.key(), 524u);
    // The default subjects: the focus company, the first train.
    const InfoPage train = std::get<InfoPage>(*info_panel_rows(t.app, info_key(INFO_TRAIN, 0)));
    // The two pages are compared whole, so subject 0 must resolve to the first train before any
    // part of the page is made.
    const InfoPage named = std::get<InfoPage>(
        *info_panel_rows(t.app, info_key(INFO_TRAIN, static_cast<std::uint32_t>(t.train_id))));
    EXPECT_EQ(train, named);
}

// Which buttons are offered depends on whose company it is. The player's own company gets the 6100
// group, in which 6101 appears once there are bonds outstanding, and another company starts with
// 6111, the share trade.
TEST(InfoEvents, FinanceButtonsTradeAndFleet) {
    InfoGame t;
    const auto u = [](std::int32_t id) { return static_cast<std::uint32_t>(id); };
    const auto ids_of = [](const std::vector<InfoAction>& actions) {
        std::vector<std::uint32_t> out;
        for (const InfoAction& a : actions)
            out.push_back(a.id);
        return out;
    };
    using V = std::vector<std::uint32_t>;
    EXPECT_EQ(ids_of(company_finance_buttons(t.app, u(t.home))),
              (V{6100, 6102, 6103, 6104, 6105, 6106, 6107, 6108}));
    t.company_record(t.home).set(RC::bond_count, 2);
    EXPECT_EQ(ids_of(company_finance_buttons(t.app, u(t.home))),
              (V{6100, 6101, 6102, 6103, 6104, 6105, 6106, 6107, 6108}));
    EXPECT_EQ(ids_of(company_finance_buttons(t.app, u(t.second))).front(), 6111u);
    EXPECT_EQ(company_finance_buttons(t.app, u(t.second)).front().label, "Trade Shares");

    // A finance button on a company's page acts for that company; on the
    // market list for the player's own.
    open_info_panel(t.app, info_key(INFO_FINANCE, u(t.second)));
    t.click(6111);
    EXPECT_EQ(t.finance_calls(),
              std::vector<std::string>{"finance 11 " + std::to_string(t.second)});
    open_info_panel(t.app, info_key(INFO_STOCK, 0));
    // The save's dividend switch is turned on before 6104 is pressed. The market list has no
    // company as its subject, so the dialog has to take home, the player's company.
    sim::state_block(t.sim().map).set(formats::StateBlock::allow_dividend_change, 1);
    t.click(6104);
    EXPECT_EQ(t.finance_calls(), std::vector<std::string>{"finance 3 " + std::to_string(t.home)});

    // Buy of the third shown market row, scrolled by 5: the company of row 7.
    for (int k = 0; k < 6; ++k)
        t.company("More" + std::to_string(k));
    // The optional has to stay alive as long as rows is used, since rows refers to the table
    // inside it. The six new companies and the three of the fixture make nine, enough for row 7.
    const std::optional<InfoContent> market = info_panel_rows(t.app, info_key(INFO_STOCK, 0));
    const auto& rows = std::get<InfoTable>(*market).row_ids;
    ASSERT_GE(rows.size(), 8u);
    t.game().info_first_row = 5;
    // The Buy ids count the shown rows from 6200, so 6202 is shown row 2, and with the first row
    // at 5 this is entry 5 + 2 = 7. The Sell ids count in the same way from 6260.
    t.click(6202);
    EXPECT_EQ(t.finance_calls(), std::vector<std::string>{"finance 11 " + std::to_string(rows[7])});
    t.click(6262);  // Sell opens the same dialog
    EXPECT_EQ(t.finance_calls().size(), 1u);

    // The Fleet Manager button names the player's company whole.
    open_info_panel(t.app, info_key(INFO_TRAINS, 0));
    t.click(140);
    ASSERT_FALSE(t.game().dialogs.empty());
    EXPECT_EQ(t.game().dialogs.back().kind(), DIALOG_FLEET);
    EXPECT_EQ(t.game().dialogs.back().get<FleetDialog>().company, u(t.home));
}

TEST(InfoEvents, TheFleetManagerNamesACompanyAbove255Whole) {
    ReportsGame t(1024, 664);
    // Inactive companies fill the ids below, so that the player's is 256 or more.
    while (sim::pool_ids(t.sim().map.pool(RC::pool)).size() < 260)
        add_record<RC>(t.sim());
    const std::int32_t own = t.company("Far Line", true);
    // Without an id above 255 the test would prove nothing. An id of 260 cut to eight bits, for
    // example, would come out as 4 and name another company.
    ASSERT_GT(own, 255);
    open_info_panel(t.app, info_key(INFO_TRAINS, 0));
    t.app.dispatch_ui_events({click(INFO_FLEET_ID)});
    ASSERT_FALSE(t.game().dialogs.empty());
    EXPECT_EQ(t.game().dialogs.back().kind(), DIALOG_FLEET);
    EXPECT_EQ(t.game().dialogs.back().get<FleetDialog>().company, static_cast<std::uint32_t>(own));
}

TEST(InfoEvents, NoHumanNoFinanceButtonsNorTrade) {
    InfoGame t;
    // With the human flag cleared on each person there is no player's company left, so even home,
    // which had its own set of buttons before, now offers none.
    for (const std::uint64_t id : sim::pool_ids(t.sim().map.pool(sim::PersonRecord::pool)))
        sim::find_record_mut<sim::PersonRecord>(t.sim().map, id)->set(sim::PersonRecord::human, 0);
    EXPECT_TRUE(company_finance_buttons(t.app, static_cast<std::uint32_t>(t.home)).empty());
    open_info_panel(t.app, info_key(INFO_STOCK, 0));
    calls(t.app);
    // This is Buy on the first market row, which opens a trade dialog when there is a human
    // player.
    t.click(6200);
    EXPECT_TRUE(t.finance_calls().empty());
}

TEST(InfoEvents, TheSixthTerritoryRowAndTheMapCell) {
    InfoGame t;
    using TR = sim::TerritoryRecord;
    std::vector<std::int32_t> territories;
    for (int k = 0; k < 7; ++k)
        territories.push_back(add_record<TR>(t.sim()));
    open_info_panel(t.app, info_key(INFO_TERRITORIES, static_cast<std::uint32_t>(t.home)));
    t.game().info_first_row = 3;  // the rights table is never scrolled
    const std::vector<TerritoryRightsRow> rows =
        company_territory_rows(*info_ctx(t.app), static_cast<std::uint32_t>(t.home));
    ASSERT_GE(rows.size(), 6u);
    // The row is used as it stands. If the scroll position of 3 were added, as on the players
    // list, this would ask for row 8 instead of row 5.
    info_row_activate(t.app, 5);
    ASSERT_FALSE(t.game().dialogs.empty());
    EXPECT_EQ(t.game().dialogs.back().kind(), DIALOG_TERRITORY_RIGHTS);
    EXPECT_EQ(t.game().dialogs.back().get<TerritoryRightsDialog>().territory, rows[5].territory);
    // The dialog is removed so that the check for an empty stack after the first map click means
    // something.
    t.app.pop_dialog();

    // A map cell of the second territory opens it; a cell without one nothing.
    formats::Map& map = t.sim().map;
    // Tiles are stored row by row. The left half of the map gets no territory and the right half
    // the second row's, so the picture clicks below, at 0.1 and 0.9 of the width, fall clearly on
    // either side.
    for (std::uint32_t y = 0; y < map.height; ++y)
        for (std::uint32_t x = 0; x < map.width; ++x)
            map.tiles[y * map.width + x].set(formats::TileFields::territory,
                                             x >= map.width / 2 ? rows[1].territory : 0);
    t.app.dispatch_ui_events({picture(INFO_TERRITORY_MAP_ID, 0.1f, 0.5f)});
    EXPECT_TRUE(t.game().dialogs.empty());
    t.app.dispatch_ui_events({picture(INFO_TERRITORY_MAP_ID, 0.9f, 0.5f)});
    ASSERT_FALSE(t.game().dialogs.empty());
    EXPECT_EQ(t.game().dialogs.back().get<TerritoryRightsDialog>().territory, rows[1].territory);
}

}  // namespace
}  // namespace kelbo::game
