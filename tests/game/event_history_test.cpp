// The event history: its entries (newest first, at most 500, dated by the
// game clock, shown as the Notices options were), the rows of its list, the
// Event history dialog's tree and buttons, the tips pages and the finance
// dialog's view.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "dialog_layer.hpp"
#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "formats/map/map_blocks.hpp"
#include "game/app/app.hpp"
#include "game/options/options_actions.hpp"
#include "game/state/build_dialogs/purchases.hpp"
#include "game/state/build_dialogs/train_actions.hpp"
#include "game/state/build_ui/apply_tool.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/build_ui/hover_preview.hpp"
#include "game/state/buy_ui/engine_purchase.hpp"
#include "game/state/dialogs/dialog_frame.hpp"
#include "game/state/dialogs/fin/finance_apply.hpp"
#include "game/state/dialogs/notices/event_history.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/mp/mp.hpp"
#include "game/state/saves_ui/saves_ui.hpp"
#include "net/mem/mem_hub.hpp"
#include "notice_fixture.hpp"

namespace kelbo::game {
namespace {

// The widgets of a kind in the dialog layer, above the in-game window's own.
template <typename W>
std::vector<W> widgets_of(const ui::UiTree& tree) {
    // The scan runs from the dialog backdrop's node to the end of the tree, so widgets stored
    // before it are not seen. The result holds copies in tree order, which stay usable after the
    // tree is rebuilt.
    std::vector<W> out;
    for (ui::NodeIndex i = test::dialog_backdrop_node(tree); i < tree.nodes.size(); ++i)
        if (const W* w = std::get_if<W>(&tree.nodes[i].widget)) out.push_back(*w);
    return out;
}

// Gives the first widget of the kind with this id, or nothing when the dialog layer has none;
// tests that use the result with -> unchecked rely on the button being drawn.
template <typename W>
std::optional<W> widget_with_id(const ui::UiTree& tree, std::uint32_t id) {
    for (const W& w : widgets_of<W>(tree))
        if (w.id == id) return w;
    return std::nullopt;
}

// Joins the lines of the text boxes in tree order, so front() is the first line of the first box
// and back() the last line of the last one.
std::vector<std::string> text_box_lines(const ui::UiTree& tree) {
    std::vector<std::string> lines;
    for (const ui::TextBox& t : widgets_of<ui::TextBox>(tree))
        lines.insert(lines.end(), t.lines.begin(), t.lines.end());
    return lines;
}

// Entries logged while the game started are dropped, so the tests can count from zero and index
// their own entries.
App empty_history(const Fixture& f, Config config = {}) {
    App app = running(f, std::move(config));
    app.game()->event_history.clear();
    return app;
}

TEST(EventHistory, NewestFirstAtMost500) {
    Fixture f;
    App app = empty_history(f);
    // One entry more than the limit: headlines run from "0" to "500", the newest goes in front and
    // "0" falls off the back.
    for (int i = 0; i < 501; ++i)
        add_event_history(app, NoticeCategory::Trains, std::nullopt, std::to_string(i), "body");
    const auto& h = app.game()->event_history;
    ASSERT_EQ(h.size(), 500u);
    EXPECT_EQ(h.front().headline, "500");
    EXPECT_EQ(h.back().headline, "1");  // the first one is gone
}

TEST(EventHistory, DatedByTheGameClockAndShownAsTheOptionWas) {
    Fixture f;
    Config config;
    config.notices.towns = false;
    App app = empty_history(f, config);
    GameSession& g = *app.game();
    g.world.clock = 0;
    add_event_history(app, NoticeCategory::TownsIndustries, std::pair{4, 5}, "Town", "Town body");
    g.world.clock = 483839;
    add_finance_event(app, "Shares bought.");
    app.config.notices.towns = true;  // later changes leave old entries alone
    ASSERT_EQ(g.event_history.size(), 2u);
    // The town entry is the older one, so it sits at index 1. Its false is the option as it stood
    // when the entry was added, and turning the option on afterwards must not change it; 2 is its
    // category.
    const EventHistoryEntry& town = g.event_history[1];
    EXPECT_EQ(town,
              (EventHistoryEntry{"January 1, 0", "Town", "Town body", std::pair{4, 5}, false, 2}));
    EXPECT_EQ(g.event_history[0], (EventHistoryEntry{"December 28, 0", "Shares bought.",
                                                     "Shares bought.", std::nullopt, true, 1}));

    // Without a running game there is no history to write to: the call must return quietly and
    // must not start one.
    App outside = f.app();
    add_finance_event(outside, "dropped");
    EXPECT_EQ(outside.game(), nullptr);
}

TEST(EventHistory, ANetworkStartsLineIsFirst) {
    Fixture f;
    App app = running(f);
    // The world is copied before the return to the main menu, which ends the game that holds it.
    sim::World world = app.game()->world;
    app.return_to_main_menu();
    app.lobby = std::make_unique<MpLobby>(
        mp_host_local(net::MemHub().endpoint("host"),
                      net::SessionSettings::create("Host", 1, BUILTIN_SPEED_FACTORS),
                      std::move(world), nullptr, "Coast", NewGameSettings{}));
    app.start_network_game();
    ASSERT_NE(app.game(), nullptr);
    ASSERT_FALSE(app.game()->event_history.empty());
    // Index 0 is the newest entry, so the start line has to be logged after anything else the
    // start of the game logs.
    EXPECT_EQ(app.game()->event_history[0].headline, "Multiplayer game started: Coast");
}

// A row that fits its limit is kept whole. Otherwise the limit less 3 for the dots is filled with
// as many leading characters as fit: "Crash!" makes 31 units against 30, so 27 remain, 25 for the
// prefix and 2 for "Cr". Units are fractional and are not bytes; an accented letter counts 1.9.
TEST(EventHistory, RowsAreCutByCharacterUnits) {
    const Lang lang = Lang::create(std::nullopt, {}, "en");
    const auto entry = [](std::string headline, std::uint8_t category) {
        return EventHistoryEntry{"May 2, 1851", std::move(headline), "", std::nullopt, true,
                                 category};
    };
    // "May 2, 1851   [Trains]   " is 25 units.
    struct Case {
        EventHistoryEntry e;
        float limit;
        std::string row;
    };
    const Case cases[] = {
        {entry("Crash", 4), 30, "May 2, 1851   [Trains]   Crash"},  // exactly the limit
        {entry("Crash!", 4), 30, "May 2, 1851   [Trains]   Cr..."},
        {entry("x", 1), 100, "May 2, 1851   [Finance]   x"},
        {entry("Crash", 4), 2.5f, "..."},
        {entry("Crash", 4), 3.5f, "..."},  // the first character does not fit in 0.5
        {entry("Crash", 4), 4, "M..."},
        // 25 + 4 x 1.9 = 32.6 > 31: one of them fits in 28, two (28.8) do not.
        {entry("éééé", 4), 31, "May 2, 1851   [Trains]   é..."},
        {entry("éé", 4), 29, "May 2, 1851   [Trains]   éé"},
        {entry("中", 0), 100, "May 2, 1851   [Scenario]   中"},
    };
    for (const Case& c : cases) {
        const std::vector<std::reference_wrapper<const EventHistoryEntry>> one{c.e};
        EXPECT_EQ(dialog_text_layout(one, lang, c.limit), std::vector{c.row}) << c.row;
    }
}

// The filter is a tab number and not a category: 0 shows everything, 1 shows categories 0 and 4,
// and from 2 to 4 the tab shows the category one below it, so tab 3 stands for category 2. A
// filter past the last tab shows nothing.
TEST(EventHistory, TabsFilterByCategoryWithTrainsUnderTheFirst) {
    std::vector<EventHistoryEntry> h;
    // Category 4 appears twice and out of order, which shows that filtering keeps the history's
    // order.
    for (std::uint8_t c : {4, 0, 1, 2, 3, 4})
        h.push_back({"d", std::to_string(c), "", std::nullopt, true, c});
    const auto heads = [&](std::uint64_t filter) {
        std::vector<std::string> out;
        for (const EventHistoryEntry& e : event_history_filtered(h, filter))
            out.push_back(e.headline);
        return out;
    };
    EXPECT_EQ(heads(0), (std::vector<std::string>{"4", "0", "1", "2", "3", "4"}));
    EXPECT_EQ(heads(1), (std::vector<std::string>{"4", "0", "4"}));
    EXPECT_EQ(heads(2), std::vector<std::string>{"1"});
    EXPECT_EQ(heads(4), std::vector<std::string>{"3"});
    EXPECT_TRUE(heads(5).empty());
}

// Opening goes through the same action function as the dialog's buttons. With no entries the list
// is left out altogether and a label says so, and the map button is drawn but disabled.
TEST(EventHistoryDialog, AnEmptyHistory) {
    Fixture f;
    App app = empty_history(f);
    event_history_action(app, EVENT_HISTORY_OPEN_ID);
    ASSERT_EQ(app.game()->dialogs.size(), 1u);
    EXPECT_EQ(app.game()->dialogs[0].kind(), DIALOG_EVENT_HISTORY);
    const ui::UiTree& tree = app.ui;
    EXPECT_TRUE(widgets_of<ui::List>(tree).empty());
    std::vector<std::string> labels;
    for (const ui::Label& l : widgets_of<ui::Label>(tree))
        labels.push_back(l.text);
    EXPECT_EQ(labels, (std::vector<std::string>{"Event history", "0 events", "No events yet."}));
    EXPECT_EQ(text_box_lines(tree),
              std::vector<std::string>{"Click an event to center the map on it."});
    const auto show = widget_with_id<ui::Button>(tree, EVENT_HISTORY_SHOW_ID);
    ASSERT_TRUE(show);
    EXPECT_FALSE(show->enabled);
    EXPECT_TRUE(widget_with_id<ui::Button>(tree, DIALOG_CLOSE_ID)->enabled);
    std::vector<std::string> tabs;
    // An asterisk marks the selected tab, so one comparison checks names, order and selection.
    for (const ui::ToggleButton& t : widgets_of<ui::ToggleButton>(tree))
        tabs.push_back(t.text + (t.selected ? "*" : ""));
    EXPECT_EQ(tabs, (std::vector<std::string>{"All*", "Scenario and economy", "Finance and stocks",
                                              "Towns and industries", "Competitors"}));
}

TEST(EventHistoryDialog, SelectionDetailShowOnMapAndTabs) {
    Fixture f;
    App app = empty_history(f);
    // Added first, so the trains event is row 1 and the newer towns event row 0.
    add_event_history(app, NoticeCategory::Trains, std::nullopt, "Train #1 has crashed!",
                      "Train #1 has crashed!\n\nNobody was hurt.");
    add_event_history(app, NoticeCategory::TownsIndustries, std::pair{3, 4}, "Oakton grows",
                      "Oakton grows");
    GameSession& g = *app.game();
    event_history_action(app, EVENT_HISTORY_OPEN_ID);
    const auto list = widgets_of<ui::List>(app.ui);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, EVENT_HISTORY_LIST_ID);
    EXPECT_EQ(list[0].items.size(), 2u);
    EXPECT_FALSE(list[0].selection);
    ASSERT_TRUE(app.ui.focused);
    EXPECT_TRUE(std::holds_alternative<ui::List>(app.ui.nodes[*app.ui.focused].widget));

    // The trains event: listed, no location; "Show on map" does nothing.
    app.dispatch_ui_events({{ui::UiEventKind::Changed, EVENT_HISTORY_LIST_ID, 1}});
    EXPECT_EQ(g.dialogs.back().get<EventHistoryDialog>().selected, 1u);
    const std::vector<std::string> detail = text_box_lines(app.ui);
    EXPECT_EQ(detail.front(), g.event_history[1].date + "  -  Trains");
    EXPECT_EQ(detail.back(), "No location for this event.");
    // The body's two line breaks come out as one space, so both sentences stand on one line.
    EXPECT_NE(std::find(detail.begin(), detail.end(), "Train #1 has crashed! Nobody was hurt."),
              detail.end());
    EXPECT_FALSE(widget_with_id<ui::Button>(app.ui, EVENT_HISTORY_SHOW_ID)->enabled);
    const render::Camera before = g.camera;
    const std::uint64_t r0 = app.rebuilds;
    // The action is called directly, past the disabled button, so it has to check for a location
    // itself.
    event_history_action(app, EVENT_HISTORY_SHOW_ID);
    EXPECT_EQ(g.dialogs.size(), 1u);
    EXPECT_EQ(app.rebuilds, r0);
    EXPECT_EQ(g.camera.x, before.x);

    // A tab clears the selection; the towns tab lists the other one.
    event_history_action(app, EVENT_HISTORY_TAB_ID + 3);
    EXPECT_EQ(g.dialogs.back().get<EventHistoryDialog>().filter, 3u);
    EXPECT_FALSE(g.dialogs.back().get<EventHistoryDialog>().selected);
    event_history_action(app, EVENT_HISTORY_SHOW_ID);
    EXPECT_EQ(g.dialogs.size(), 1u);
    EXPECT_EQ(widgets_of<ui::List>(app.ui)[0].items.size(), 1u);

    app.dispatch_ui_events({{ui::UiEventKind::Changed, EVENT_HISTORY_LIST_ID, 0}});
    EXPECT_TRUE(widget_with_id<ui::Button>(app.ui, EVENT_HISTORY_SHOW_ID)->enabled);
    event_history_action(app, EVENT_HISTORY_SHOW_ID);
    EXPECT_TRUE(g.dialogs.empty());
    // The camera aims at the middle of the tile, so 3, 4 becomes 3.5, 4.5; zoom and rotation stay
    // as they were.
    EXPECT_EQ(g.camera.x, 3.5f);
    EXPECT_EQ(g.camera.y, 4.5f);
    EXPECT_EQ(g.camera.zoom, before.zoom);
    EXPECT_EQ(g.camera.rotation, before.rotation);
}

TEST(EventHistoryDialog, AVanishedSelectionShowsNothingSelected) {
    Fixture f;
    App app = empty_history(f);
    add_event_history(app, NoticeCategory::Trains, std::pair{1, 1}, "One", "One");
    EventHistoryDialog d;
    // One entry exists, so 5 points past the end. The dialog is pushed directly to reach this
    // state; the selection must then count as none, with the hint shown instead of a detail.
    d.selected = 5;
    app.push_dialog(d);
    EXPECT_FALSE(widgets_of<ui::List>(app.ui)[0].selection);
    EXPECT_EQ(text_box_lines(app.ui),
              std::vector<std::string>{"Click an event to center the map on it."});
    event_history_action(app, EVENT_HISTORY_LIST_ID);
    EXPECT_EQ(app.game()->dialogs.size(), 1u);
}

TEST(TipsPages, PagingWrapsAndOnlyOnePageIsStacked) {
    Fixture f;
    App app = running(f);
    GameSession& g = *app.game();
    struct Case {
        std::uint64_t page;
        std::string title;
        std::uint64_t previous, next;
    };
    // There are 17 pages, 0 to 16, and a page number is reduced modulo 17: 20 becomes 3, with
    // neighbours 2 and 4. Before page 0 comes 16 and after 16 comes 0.
    for (const Case& c : {Case{16, "Tutorial", 15, 0}, Case{0, "Tips", 16, 1},
                          Case{20, "Tips", 2, 4}, Case{9, "Tutorial", 8, 10}}) {
        g.dialogs.clear();
        tips_dialog(app, c.page);
        ASSERT_EQ(g.dialogs.size(), 1u);
        const MessageBoxDialog& d = g.dialogs[0].get<MessageBoxDialog>();
        EXPECT_EQ(d.title, c.title);
        // Each paging button carries the number of the page it opens, already wrapped, so the
        // press needs nothing from the dialog it replaces.
        EXPECT_EQ(d.buttons,
                  (std::vector{message_button("Previous", ButtonAction::TipsPage, 0, 0, c.previous),
                               message_button("Next Tip", ButtonAction::TipsPage, 0, 0, c.next),
                               // The installation's text 453 is the message boxes' "No".
                               message_button("No", ButtonAction::Close)}));
    }
    g.dialogs.clear();
    tips_dialog(app, 20);
    EXPECT_EQ(g.dialogs[0].get<MessageBoxDialog>().text,
              "Click on the yield icon on the left side of each train in the main screen's train "
              "list to change that train's priority.\n\nHigher priority trains will force lower "
              "priority trains to stop and let them pass if they meet.");
    // "Next Tip" pops this page and opens page 4.
    app.dispatch_ui_events({click(MESSAGE_BUTTON_FIRST_ID + 1)});
    ASSERT_EQ(g.dialogs.size(), 1u);
    EXPECT_TRUE(g.dialogs[0].get<MessageBoxDialog>().text.starts_with("Pressing the Pause key"));
}

TEST(FinanceDialog, ButtonsInTwoColumnsBelowFiveElseThree) {
    Fixture f;
    App app = running(f);
    const NoticeWorld w = add_notice_world(app);
    // The company and its chairman in the rosters, so the market quotes them.
    auto st = sim::state_block(app.game()->world.sim->map);
    // The count is also the index of the first free slot: the id goes there, and then the count is
    // raised to include it. The person below is added the same way.
    const std::int32_t nc = st.get(formats::StateBlock::company_count);
    st.set(formats::StateBlock::company_ids[static_cast<std::size_t>(nc)],
           static_cast<std::uint16_t>(w.company));
    st.set(formats::StateBlock::company_count, nc + 1);
    const std::int32_t np = st.get(formats::StateBlock::person_count);
    st.set(formats::StateBlock::person_ids[static_cast<std::size_t>(np)],
           static_cast<std::uint16_t>(w.person));
    st.set(formats::StateBlock::person_count, np + 1);
    sim::find_record_mut<sim::CompanyRecord>(app.game()->world.sim->map, w.company)
        ->set(sim::CompanyRecord::shares, 1000);
    struct Case {
        FinanceDialogKind kind;
        std::size_t buttons;
        std::size_t columns, rows;
        std::string heading;
    };
    using K = FinanceDialogKind;
    // Fewer than five buttons make two columns, five or more make three, and the rows are rounded
    // up: 4 buttons give 2 x 2, 5 give 3 columns in 2 rows, and 2 share one row.
    for (const Case& c :
         {Case{K::Managers, 4, 2, 2, "Managers"}, Case{K::StockTrade, 5, 3, 2, "Oak Line"},
          Case{K::Bankruptcy, 2, 2, 1, "Oak Line"}}) {
        app.game()->dialogs.clear();
        app.push_dialog(finance_dialog({c.kind, 0, w.company}));
        std::vector<ui::Placement> at;
        // widgets_of() returns widgets without their placement, so the nodes are walked here
        // directly.
        for (ui::NodeIndex i = test::dialog_backdrop_node(app.ui); i < app.ui.nodes.size(); ++i)
            if (std::get_if<ui::Button>(&app.ui.nodes[i].widget))
                at.push_back(app.ui.nodes[i].placement);
        ASSERT_EQ(at.size(), c.buttons) << int(c.kind);
        // Distinct x values count the columns and distinct y values the rows. This needs buttons
        // of one column to have exactly the same x, as the sets compare floats exactly.
        std::set<float> xs, ys;
        for (const ui::Placement& p : at) {
            xs.insert(p.x);
            ys.insert(p.y);
        }
        EXPECT_EQ(xs.size(), c.columns) << int(c.kind);
        EXPECT_EQ(ys.size(), c.rows) << int(c.kind);
        const std::vector<std::string> lines = text_box_lines(app.ui);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), c.heading);
    }
}

TEST(FinanceDialog, AVanishedSubjectSaysSoAndOkCloses) {
    Fixture f;
    App app = running(f);
    add_notice_world(app);
    // No company has id 77 here, so the dialog replaces its whole text by one line, and its first
    // button still closes it.
    app.push_dialog(finance_dialog({FinanceDialogKind::StockTrade, 0, 77}));
    EXPECT_EQ(text_box_lines(app.ui), std::vector<std::string>{"That object no longer exists."});
    app.dispatch_ui_events({click(MESSAGE_BUTTON_FIRST_ID)});
    EXPECT_TRUE(app.game()->dialogs.empty());
}

}  // namespace
}  // namespace kelbo::game
