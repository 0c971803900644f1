// The information panel on the widget tree: its geometry, the table's rows
// and footer, tabs, action buttons, the market without a human, portraits
// and the territories page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../reports_ui_fixture.hpp"
#include "game/startup/screen_pages.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "sim/editor/territory_record.hpp"

namespace kelbo::game {
namespace {

using reports_test::RC;
using reports_test::ReportsGame;

// Collects the widgets of one type in node order. The widget is copied, but the index points into
// the tree's nodes and must be looked up again after a rebuild; the tests use it to reach the
// node's placement.
template <typename W>
std::vector<std::pair<ui::NodeIndex, W>> all_of(const ui::UiTree& tree) {
    std::vector<std::pair<ui::NodeIndex, W>> out;
    for (ui::NodeIndex i = 0; i < tree.nodes.size(); ++i)
        if (const W* w = std::get_if<W>(&tree.nodes[i].widget)) out.emplace_back(i, *w);
    return out;
}

// The nodes of the panel's own lists.
std::vector<ui::List> panel_lists(const ui::UiTree& tree) {
    // Selecting by id keeps lists that belong to other parts of the screen out of the counts.
    std::vector<ui::List> out;
    for (const auto& [n, l] : all_of<ui::List>(tree))
        if (l.id == INFO_ROWS_ID) out.push_back(l);
    return out;
}

// The first node of the panel: its veil over the window.
ui::NodeIndex veil_node(const ui::UiTree& tree) {
    // The veil is recognised by its solid fill of exactly this colour, so a change of that colour
    // in the panel must be repeated here. The loops over the panel's widgets start one node after
    // it and rely on the panel's nodes following the veil in the tree.
    for (const ui::NodeIndex r : tree.roots)
        if (const auto* p = std::get_if<ui::Panel>(&tree.nodes[r].widget);
            p && p->fill.kind == ui::PanelFillKind::Solid && p->fill.color == 0x78000000)
            return r;
    return tree.nodes.size();
}

// Compares the whole label, not a part of it: "1-20 of 57" must be a label of its own to be found.
bool has_text(const ui::UiTree& tree, std::string_view text) {
    for (const auto& [n, l] : all_of<ui::Label>(tree))
        if (l.text == text) return true;
    return false;
}

// Gives the first match in node order, together with its node index for checking the placement, or
// nullopt if no button has the id.
std::optional<std::pair<ui::NodeIndex, ui::Button>> button_of(const ui::UiTree& tree,
                                                              std::uint32_t id) {
    for (const auto& b : all_of<ui::Button>(tree))
        if (b.second.id == id) return b;
    return std::nullopt;
}

TEST(InfoDraw, Geometry) {
    // The panel leaves 16 of the width and 64 of the height free: 1024 - 16 = 1008 and 600 - 64 =
    // 536. Another 60 come off for the inner width, 948. Seven tabs with 6 taken off for each give
    // (948 - 42) / 7 = 129.43.
    const InfoPanelGeometry g = info_panel_geometry(1024, 600);
    EXPECT_EQ(g.panel_width, 1008);
    EXPECT_EQ(g.panel_height, 536);
    EXPECT_EQ(g.inner_width, 948);
    EXPECT_NEAR(g.tab_width, 129.43f, 0.01f);
    EXPECT_EQ(g.row_height, 21);
    EXPECT_EQ(info_panel_geometry(100, 100).panel_width, 300);
    EXPECT_EQ(info_panel_geometry(3000, 100).panel_height, 200);

    struct Case {
        float inner;
        std::uint32_t n;
        float width;
        std::uint32_t per_row, rows;
    };
    // The buttons share the width left by gaps of 6, at most 170 each: (600 - 5 * 6) / 6 = 95,
    // while (948 - 6) / 2 = 471 is held at 170. When the last case wraps to two in a row, the
    // width is worked out again as (100 - 6) / 2 = 47.
    const Case cases[] = {
        {600, 6, 95, 6, 1},
        {948, 2, 170, 2, 1},
        {300, 9, (300 - 8 * 6) / 9.0f, 9, 1},
        // In f32 (100 + 6) / (29.33 + 6) rounds below 3, so the buttons wrap.
        {100, 3, 47, 2, 2},
    };
    for (const Case& c : cases) {
        const ActionButtonRows r = action_button_rows(c.inner, c.n);
        EXPECT_FLOAT_EQ(r.width, c.width) << c.inner << " " << c.n;
        EXPECT_EQ(r.per_row, c.per_row) << c.inner;
        EXPECT_EQ(r.rows, c.rows) << c.inner;
    }
    // Every ampersand is dropped, a doubled one included, which leaves the two spaces around it
    // side by side.
    EXPECT_EQ(strip_ampersands("&Buy && S&ell"), "Buy  Sell");
}

// The panel's framed root, the parent of everything it draws.
ui::NodeIndex frame_root(const ui::UiTree& tree) {
    // The fill kind alone is not enough to pick out the panel, so its top edge at 54 is compared
    // too.
    for (const ui::NodeIndex r : tree.roots)
        if (const auto* p = std::get_if<ui::Panel>(&tree.nodes[r].widget);
            p && p->fill.kind == ui::PanelFillKind::Frame && tree.nodes[r].placement.y == 54)
            return r;
    // Without a match the result is one past the last node, and the callers' nodes.at() then
    // throws instead of reading a wrong node.
    return tree.nodes.size();
}

// The right edge of the rightmost label on a line of the panel.
float right_edge_at(const ui::UiTree& tree, float y) {
    // Looks at direct children of the frame only and compares y exactly, so the caller must pass
    // the line's precise position. Without a label there the result is 0.
    float edge = 0;
    for (const ui::NodeIndex n : tree.nodes.at(frame_root(tree)).children)
        if (std::holds_alternative<ui::Label>(tree.nodes[n].widget) &&
            tree.nodes[n].placement.y == y)
            edge = std::max(edge, tree.nodes[n].placement.x + tree.nodes[n].placement.w);
    return edge;
}

// A game with two companies, where Home belongs to the player and Rival does not. The home id is
// the subject the finance, portrait and territory tests open their pages with.
struct DrawGame : ReportsGame {
    std::int32_t home = 0, rival = 0;
    DrawGame(std::uint32_t w, std::uint32_t h) : ReportsGame(w, h) {
        // The pages need these tables; NothingWhenClosedOrOffTheGame shows what is drawn without
        // them. EXPECT is used because GoogleTest's ASSERT macros cannot return from a
        // constructor.
        EXPECT_TRUE(app.load_data_tables());
        home = company("Home", true);
        rival = company("Rival");
    }
    // A reference to the app's live tree, so each call after a rebuild sees the new nodes.
    const ui::UiTree& tree() { return app.ui; }
};

TEST(InfoDraw, AWindowOf1024By600OnTheTree) {
    DrawGame t(1024, 600);
    open_info_panel(t.app, info_key(INFO_PLAYERS, 0));
    const ui::UiNode& frame = t.tree().nodes.at(frame_root(t.tree()));
    EXPECT_EQ(frame.placement.w, 1008);
    EXPECT_EQ(frame.placement.h, 536);
    EXPECT_EQ(frame.placement.anchor, ui::Anchor::Top);
    // Six tabs and Close, 129.43 wide and 6 apart.
    for (std::uint32_t id : {100u, 105u, 110u}) {
        const auto b = button_of(t.tree(), id);
        ASSERT_TRUE(b) << id;
        const ui::Placement& p = t.tree().nodes[b->first].placement;
        EXPECT_NEAR(p.w, 129.43f, 0.01f) << id;
        // Close has id 110 but stands right after the six tabs, in slot 6, so its left edge is 30
        // + 6 * 135.43 = 842.58.
        const float i = id == 110 ? 6.0f : static_cast<float>(id - 100);
        EXPECT_NEAR(p.x, 30 + i * (129.43f + 6), 0.05f) << id;
        EXPECT_EQ(p.y, 54) << id;
    }
    EXPECT_EQ(panel_lists(t.tree()).at(0).row_height, 21);
}

TEST(InfoDraw, TableRowsFooterAndTheClampWrittenBack) {
    // 1024 x 750: a panel 686 high, rows of 26 and 20 of them shown.
    DrawGame t(1024, 750);
    // The world already holds some persons, so the loop counts the table's rows instead of adding
    // a fixed number of records.
    while (std::get<InfoTable>(*info_panel_rows(t.app, info_key(INFO_PLAYERS, 0))).rows.size() < 57)
        add_record<sim::PersonRecord>(t.sim());
    open_info_panel(t.app, info_key(INFO_PLAYERS, 0));
    EXPECT_TRUE(has_text(t.tree(), "1-20 of 57"));
    // Far past the end on purpose. With 57 rows and 20 shown, the last possible first row is 57 -
    // 20 = 37, counted from 0, which the footer shows as 38. Drawing also stores the corrected
    // value in the game, so later scrolling starts from a real row.
    t.game().info_first_row = 1000;
    t.app.rebuild_ui();
    EXPECT_EQ(t.game().info_first_row, 37u);
    EXPECT_TRUE(has_text(t.tree(), "38-57 of 57"));
    const auto lists = panel_lists(t.tree());
    ASSERT_EQ(lists.size(), 1u);
    // The line at y 92 ends at 30 + 948 - 10 - 8 = 960.
    EXPECT_EQ(lists[0].items.size(), 20u);
    // The header line of the table leaves 10 units for the scroll mark.
    EXPECT_FLOAT_EQ(right_edge_at(t.tree(), 92), 30 + 948 - 10 - 8);
    EXPECT_TRUE(
        has_text(t.tree(), "Click a row for details   Wheel, PgUp, PgDn: scroll   Esc: close"));
    // The players tab shows disabled, Close and the others enabled.
    for (std::uint32_t id = 100; id <= 105; ++id)
        EXPECT_EQ(button_of(t.tree(), id)->second.enabled, id != 101) << id;
    EXPECT_TRUE(button_of(t.tree(), 110)->second.enabled);
}

TEST(InfoDraw, ShortTablesAndShortPanels) {
    struct Case {
        std::uint32_t height;
        std::size_t persons;
        std::size_t list_items;
        std::string footer;
    };
    // A tall panel with 2 rows; a panel with room for fewer than 3 rows
    // still lays out 3.
    const Case cases[] = {{900, 2, 2, "1-2 of 2"}, {250, 5, 3, "1-3 of 5"}};
    // A window 250 high would give a panel of 250 - 64 = 186, which the lower limit raises to 200.
    // There the three-row minimum decides, and the footer counts those three of the five rows.
    for (const Case& c : cases) {
        DrawGame t(1024, c.height);
        while (std::get<InfoTable>(*info_panel_rows(t.app, info_key(INFO_PLAYERS, 0))).rows.size() <
               c.persons)
            add_record<sim::PersonRecord>(t.sim());
        // The loop above can add rows but not take them away, so this makes sure the starting
        // world did not already hold more than the case wants.
        ASSERT_EQ(
            std::get<InfoTable>(*info_panel_rows(t.app, info_key(INFO_PLAYERS, 0))).rows.size(),
            c.persons);
        open_info_panel(t.app, info_key(INFO_PLAYERS, 0));
        EXPECT_TRUE(has_text(t.tree(), c.footer)) << c.height;
        EXPECT_EQ(panel_lists(t.tree()).at(0).items.size(), c.list_items) << c.height;
        // A table that fits takes no room for the scroll mark.
        if (c.persons == c.list_items) {
            // Ten units further right than in the scrolled table above: 30 + 948 - 8 = 970.
            EXPECT_FLOAT_EQ(right_edge_at(t.tree(), 92), 30 + 948 - 8);
        }
        // Past the veil every widget is at least 1 unit wide and high.
        for (ui::NodeIndex i = veil_node(t.tree()) + 1; i < t.tree().nodes.size(); ++i) {
            EXPECT_GE(t.tree().nodes[i].placement.w, 1.0f) << i;
            EXPECT_GE(t.tree().nodes[i].placement.h, 1.0f) << i;
        }
    }
}

TEST(InfoDraw, EveryPageInTheSmallestPanelKeepsItsWidgetsAtLeastOneUnit) {
    // 100 x 100 gives the smallest panel, 300 x 200; every page, with the
    // territories and a scrolled list, still lays out widgets of 1 unit or more.
    DrawGame t(100, 100);
    // Gives the territories page something to lay out; without records it shows a notice instead.
    for (int k = 0; k < 4; ++k)
        add_record<sim::TerritoryRecord>(t.sim());
    // Each page is opened over the previous one without closing it, so the frame and the widgets
    // are checked after a change of page as well.
    for (const std::string_view name : INFO_SCREENS) {
        ASSERT_TRUE(open_info_panel_named(t.app, name)) << name;
        // Opening comes first, then the row is set and the tree rebuilt, so that the scrolled
        // state is what gets measured.
        t.game().info_first_row = 1000;
        t.app.rebuild_ui();
        const ui::UiNode& frame = t.tree().nodes.at(frame_root(t.tree()));
        EXPECT_EQ(frame.placement.w, 300) << name;
        EXPECT_EQ(frame.placement.h, 200) << name;
        for (ui::NodeIndex i = veil_node(t.tree()) + 1; i < t.tree().nodes.size(); ++i) {
            EXPECT_GE(t.tree().nodes[i].placement.w, 1.0f) << name << " " << i;
            EXPECT_GE(t.tree().nodes[i].placement.h, 1.0f) << name << " " << i;
        }
    }
}

TEST(InfoDraw, FinanceButtonsInOneRowAndTheMarketWithoutAHuman) {
    DrawGame t(1024, 664);  // panel 600 high
    open_info_panel(t.app, info_key(INFO_FINANCE, static_cast<std::uint32_t>(t.home)));
    // The ids follow the order of the finance actions: 6100 issues bonds, 6101 repays one and 6108
    // resigns. An id belongs to its action, so a missing button leaves a gap and does not shift
    // the others.
    const auto bond = button_of(t.tree(), 6100);
    ASSERT_TRUE(bond);
    const auto resign = button_of(t.tree(), 6108);
    ASSERT_TRUE(resign);
    // Eight buttons of the own company fit one row at the bottom.
    EXPECT_EQ(t.tree().nodes[bond->first].placement.y, 600 - 64);
    // First and later button at the same height, 600 - 64 = 536, show that the row did not wrap.
    EXPECT_EQ(t.tree().nodes[resign->first].placement.y, 600 - 64);
    // No repay button is offered for Home, although its neighbours in the numbering are there.
    EXPECT_FALSE(button_of(t.tree(), 6101));
    // The company sub-tabs with Finances selected, and Reports.
    for (const auto& [n, tb] : all_of<ui::ToggleButton>(t.tree()))
        if (tb.id >= 11000 && tb.id <= 11003) {
            EXPECT_EQ(tb.selected, tb.id == 11001);
        }
    EXPECT_TRUE(button_of(t.tree(), 14000));

    open_info_panel(t.app, info_key(INFO_STOCK, 0));
    // The id of the first row's Buy button; further rows count up from it.
    EXPECT_TRUE(button_of(t.tree(), INFO_BUY_ID));
    bool summary = false;
    for (const auto& [n, l] : all_of<ui::Label>(t.tree()))
        summary |= l.text.starts_with("Cash: ");
    EXPECT_TRUE(summary);
    // Clears the human mark of every person, which leaves the market without a player to trade
    // for. The tree shows this only after the rebuild below, which must remove both the trade
    // buttons and the cash line.
    for (const std::uint64_t id : sim::pool_ids(t.sim().map.pool(sim::PersonRecord::pool)))
        sim::find_record_mut<sim::PersonRecord>(t.sim().map, id)->set(sim::PersonRecord::human, 0);
    t.app.rebuild_ui();
    EXPECT_FALSE(button_of(t.tree(), INFO_BUY_ID));
    for (const auto& [n, l] : all_of<ui::Label>(t.tree()))
        EXPECT_FALSE(l.text.starts_with("Cash: "));
}

TEST(InfoDraw, BuyAndSellForTheFirstSixtyShownMarketRowsOnly) {
    // A panel tall enough for more than 60 rows.
    DrawGame t(1024, 2000);
    // With Home and Rival this makes at least 72 companies, well over the 60 rows that get
    // buttons.
    for (int k = 0; k < 70; ++k)
        t.company("Line " + std::to_string(k));
    open_info_panel(t.app, info_key(INFO_STOCK, 0));
    // Needed for the counts below to mean anything: if 60 rows or fewer were shown, the limit
    // would not be what stops the buttons.
    ASSERT_GT(panel_lists(t.tree()).at(0).items.size(), 60u);
    std::size_t buy = 0, sell = 0;
    for (const auto& [n, b] : all_of<ui::Button>(t.tree())) {
        // No button may take an id from 6320 to 6399 on this page, however many rows are shown.
        EXPECT_FALSE(b.id >= 6320 && b.id < 6400) << b.id;
        // The comparison adds 1 for each button whose id lies in the range of 60, and the line
        // below does the same for Sell.
        buy += b.id >= INFO_BUY_ID && b.id < INFO_BUY_ID + 60;
        sell += b.id >= INFO_SELL_ID && b.id < INFO_SELL_ID + 60;
        // Checks the whole span up to the first Sell id, so a button beyond the 60 Buy ids would
        // have to read "Buy" too.
        if (b.id >= INFO_BUY_ID && b.id < INFO_SELL_ID) {
            EXPECT_EQ(b.text, "Buy");
        }
        if (b.id >= INFO_SELL_ID && b.id < INFO_SELL_ID + 60) {
            EXPECT_EQ(b.text, "Sell");
        }
    }
    EXPECT_EQ(buy, 60u);
    EXPECT_EQ(sell, 60u);
}

TEST(InfoDraw, PortraitsOnWidePanelsWithALoadedImage) {
    struct Case {
        const char* what;
        std::uint32_t width;
        bool loaded;
        std::uint8_t kind;
        bool subject;
        bool portrait;
    };
    // The width decides as well as the image: 776 - 16 - 60 leaves an inner width of exactly 700,
    // which is still too narrow, while 1024 leaves 948.
    const Case cases[] = {
        {"a player on a wide panel", 1024, true, INFO_PLAYER, true, true},
        {"the default player shows its own face", 1024, true, INFO_PLAYER, false, true},
        {"the chairman on the company overview", 1024, true, INFO_OVERVIEW, true, true},
        {"no loaded image", 1024, false, INFO_PLAYER, true, false},
        {"an inner width of 700", 776, true, INFO_PLAYER, true, false},
        {"the overview at 700", 776, true, INFO_OVERVIEW, true, false},
    };
    for (const Case& c : cases) {
        DrawGame t(c.width, 664);
        // Gives every portrait slot a number from 500 up, so that an image found below can be
        // recognised as one of them. Without this step the slots stay unloaded.
        if (c.loaded)
            for (std::size_t k = 0; k < t.app.artwork.portraits.size(); ++k)
                t.app.artwork.portraits[k] = static_cast<std::uint32_t>(500 + k);
        const auto home = static_cast<std::uint32_t>(t.home);
        const auto chairman =
            static_cast<std::uint32_t>(t.company_record(t.home).get_or_zero(RC::chairman));
        // Subject 0 asks for the default player. Otherwise the player page takes a person's id,
        // here Home's chairman, and the overview takes the company's id.
        const std::uint32_t subject = !c.subject ? 0 : c.kind == INFO_PLAYER ? chairman : home;
        open_info_panel(t.app, info_key(c.kind, subject));
        // The content of the overview starts 36 units lower than that of the player page.
        const float top = c.kind == INFO_OVERVIEW ? 126.0f : 90.0f;
        std::size_t images = 0;
        // Starts far to the right so that the first widget found replaces it; if none is found,
        // the comparison at the end fails.
        float page_x = 1e9f;
        for (const ui::NodeIndex n : t.tree().nodes.at(frame_root(t.tree())).children) {
            const ui::Placement& p = t.tree().nodes[n].placement;
            if (const auto* image = std::get_if<ui::Image>(&t.tree().nodes[n].widget)) {
                ++images;
                EXPECT_GE(image->image, 500u) << c.what;
                EXPECT_EQ(p.x, 30) << c.what;
                EXPECT_EQ(p.y, top) << c.what;
                EXPECT_EQ(p.w, 170) << c.what;
                EXPECT_EQ(p.h, 196) << c.what;
            } else if (p.y >= top && p.y < top + 30) {
                page_x = std::min(page_x, p.x);
            }
        }
        EXPECT_EQ(images, c.portrait ? 1u : 0u) << c.what;
        // A player's page opens with the persona's biography from the
        // installation's texts, set 4 in from the page's edge.
        const float inset = c.kind == INFO_PLAYER ? 4.0f : 0.0f;
        // The portrait is 170 wide and the page moves right by 186, which leaves a gap of 16. A
        // player page with a portrait therefore starts at 30 + 186 + 4 = 220, and one without at
        // 34.
        EXPECT_EQ(page_x, (c.portrait ? 30 + 186 : 30) + inset) << c.what;
    }
}

TEST(InfoDraw, TerritoriesPage) {
    struct Case {
        std::uint8_t view;
        bool territories;
        std::uint32_t selected;
        std::vector<std::string> legend;
        std::vector<std::uint32_t> colours;  // of the legend's swatches
    };
    // The swatches follow the cells' rule: the three rights states, and the
    // goodwill ramp at -100 %, 0 and +100 %.
    const Case cases[] = {
        {0, false, 11010, {}, {}},
        {1,
         true,
         11011,
         {"All rights", "Some rights", "No rights"},
         {0xff5ac05a, 0xff4ac0d8, 0xff4a4ac8}},
        {5, true, 11012, {"-100", "0", "+100"}, {0xff5000c0, 0xff5080c0, 0xff50e000}},
    };
    for (const Case& c : cases) {
        DrawGame t(1024, 664);
        if (c.territories)
            for (int k = 0; k < 3; ++k)
                add_record<sim::TerritoryRecord>(t.sim());
        // The view number goes into the key as its third part. It is not the position of the
        // sub-tab: view 5 selects the third one, 11012.
        open_info_panel(t.app,
                        info_key(INFO_TERRITORIES, static_cast<std::uint32_t>(t.home), c.view));
        for (const auto& [n, tb] : all_of<ui::ToggleButton>(t.tree()))
            if (tb.id >= 11010 && tb.id <= 11012) {
                EXPECT_EQ(tb.selected, tb.id == c.selected);
            }
        EXPECT_EQ(has_text(t.tree(), "This map has no political divisions."), !c.territories)
            << int(c.view);
        for (const std::string& l : c.legend)
            EXPECT_TRUE(has_text(t.tree(), l)) << l;
        // The swatches have no id and are found by their size of 14 x 14. Their colours are
        // compared in tree order, so the legend's order is checked too, and a map without
        // territories must have none.
        std::vector<std::uint32_t> swatches;
        for (const auto& [n, p] : all_of<ui::Panel>(t.tree()))
            if (t.tree().nodes[n].placement.w == 14 && t.tree().nodes[n].placement.h == 14)
                swatches.push_back(p.fill.color);
        EXPECT_EQ(swatches, c.colours) << int(c.view);
        bool picture = false;
        for (const auto& [n, p] : all_of<ui::Picture>(t.tree()))
            picture |= p.id == INFO_TERRITORY_MAP_ID;
        // The map picture is there in all three cases, also when the notice about missing
        // divisions is shown.
        EXPECT_TRUE(picture);
    }
}

TEST(InfoDraw, NothingWhenClosedOrOffTheGame) {
    DrawGame t(1024, 664);
    t.app.rebuild_ui();
    // The node count without a panel is the measure for closing: the same number again means that
    // no widget of the panel was left behind.
    const std::size_t plain = t.tree().nodes.size();
    open_info_panel(t.app, info_key(INFO_COMPANIES, 0));
    EXPECT_GT(t.tree().nodes.size(), plain);
    close_info_panel(t.app);
    EXPECT_EQ(t.tree().nodes.size(), plain);
    // Without the classic data the frame says so.
    t.app.data_tables.reset();
    open_info_panel(t.app, info_key(INFO_COMPANIES, 0));
    EXPECT_TRUE(has_text(t.tree(), "Not available"));
    EXPECT_TRUE(has_text(t.tree(), "No game state to show."));
}

}  // namespace
}  // namespace kelbo::game
