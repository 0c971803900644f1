// The information panel on the widget tree: its geometry, the table's rows
// and footer, tabs, action buttons, the market without a human, portraits
// and the territories page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../reports_ui_fixture.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "sim/editor/territory_record.hpp"

namespace kelbo::game {
namespace {

using reports_test::RC;
using reports_test::ReportsGame;

template <typename W>
std::vector<std::pair<ui::NodeIndex, W>> all_of(const ui::UiTree& tree) {
    std::vector<std::pair<ui::NodeIndex, W>> out;
    for (ui::NodeIndex i = 0; i < tree.nodes.size(); ++i)
        if (const W* w = std::get_if<W>(&tree.nodes[i].widget)) out.emplace_back(i, *w);
    return out;
}

// The nodes of the panel's own lists.
std::vector<ui::List> panel_lists(const ui::UiTree& tree) {
    std::vector<ui::List> out;
    for (const auto& [n, l] : all_of<ui::List>(tree))
        if (l.id == INFO_ROWS_ID) out.push_back(l);
    return out;
}

// The first node of the panel: its veil over the window.
ui::NodeIndex veil_node(const ui::UiTree& tree) {
    for (const ui::NodeIndex r : tree.roots)
        if (const auto* p = std::get_if<ui::Panel>(&tree.nodes[r].widget);
            p && p->fill.kind == ui::PanelFillKind::Solid && p->fill.color == 0x78000000)
            return r;
    return tree.nodes.size();
}

bool has_text(const ui::UiTree& tree, std::string_view text) {
    for (const auto& [n, l] : all_of<ui::Label>(tree))
        if (l.text == text) return true;
    return false;
}

std::optional<std::pair<ui::NodeIndex, ui::Button>> button_of(const ui::UiTree& tree,
                                                              std::uint32_t id) {
    for (const auto& b : all_of<ui::Button>(tree))
        if (b.second.id == id) return b;
    return std::nullopt;
}

TEST(InfoDraw, Geometry) {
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
    EXPECT_EQ(strip_ampersands("&Buy && S&ell"), "Buy  Sell");
}

struct DrawGame : ReportsGame {
    std::int32_t home = 0, rival = 0;
    DrawGame(std::uint32_t w, std::uint32_t h) : ReportsGame(w, h) {
        EXPECT_TRUE(app.load_data_tables());
        home = company("Home", true);
        rival = company("Rival");
    }
    const ui::UiTree& tree() { return app.ui; }
};

TEST(InfoDraw, TableRowsFooterAndTheClampWrittenBack) {
    // 1024 x 750: a panel 686 high, rows of 26 and 20 of them shown.
    DrawGame t(1024, 750);
    while (std::get<InfoTable>(*info_panel_rows(t.app, info_key(INFO_PLAYERS, 0))).rows.size() < 57)
        add_record<sim::PersonRecord>(t.sim());
    open_info_panel(t.app, info_key(INFO_PLAYERS, 0));
    EXPECT_TRUE(has_text(t.tree(), "1-20 of 57"));
    t.game().info_first_row = 1000;
    t.app.rebuild_ui();
    EXPECT_EQ(t.game().info_first_row, 37u);
    EXPECT_TRUE(has_text(t.tree(), "38-57 of 57"));
    const auto lists = panel_lists(t.tree());
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].items.size(), 20u);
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
    for (const Case& c : cases) {
        DrawGame t(1024, c.height);
        while (std::get<InfoTable>(*info_panel_rows(t.app, info_key(INFO_PLAYERS, 0))).rows.size() <
               c.persons)
            add_record<sim::PersonRecord>(t.sim());
        ASSERT_EQ(
            std::get<InfoTable>(*info_panel_rows(t.app, info_key(INFO_PLAYERS, 0))).rows.size(),
            c.persons);
        open_info_panel(t.app, info_key(INFO_PLAYERS, 0));
        EXPECT_TRUE(has_text(t.tree(), c.footer)) << c.height;
        EXPECT_EQ(panel_lists(t.tree()).at(0).items.size(), c.list_items) << c.height;
        // Past the veil every widget is at least 1 unit wide and high.
        for (ui::NodeIndex i = veil_node(t.tree()) + 1; i < t.tree().nodes.size(); ++i) {
            EXPECT_GE(t.tree().nodes[i].placement.w, 1.0f) << i;
            EXPECT_GE(t.tree().nodes[i].placement.h, 1.0f) << i;
        }
    }
}

TEST(InfoDraw, FinanceButtonsInOneRowAndTheMarketWithoutAHuman) {
    DrawGame t(1024, 664);  // panel 600 high
    open_info_panel(t.app, info_key(INFO_FINANCE, static_cast<std::uint32_t>(t.home)));
    const auto bond = button_of(t.tree(), 6100);
    ASSERT_TRUE(bond);
    const auto resign = button_of(t.tree(), 6108);
    ASSERT_TRUE(resign);
    // Eight buttons of the own company fit one row at the bottom.
    EXPECT_EQ(t.tree().nodes[bond->first].placement.y, 600 - 64);
    EXPECT_EQ(t.tree().nodes[resign->first].placement.y, 600 - 64);
    EXPECT_FALSE(button_of(t.tree(), 6101));
    // The company sub-tabs with Finances selected, and Reports.
    for (const auto& [n, tb] : all_of<ui::ToggleButton>(t.tree()))
        if (tb.id >= 11000 && tb.id <= 11003) {
            EXPECT_EQ(tb.selected, tb.id == 11001);
        }
    EXPECT_TRUE(button_of(t.tree(), 14000));

    open_info_panel(t.app, info_key(INFO_STOCK, 0));
    EXPECT_TRUE(button_of(t.tree(), INFO_BUY_ID));
    bool summary = false;
    for (const auto& [n, l] : all_of<ui::Label>(t.tree()))
        summary |= l.text.starts_with("Cash: ");
    EXPECT_TRUE(summary);
    for (const std::uint64_t id : sim::pool_ids(t.sim().map.pool(sim::PersonRecord::pool)))
        sim::find_record_mut<sim::PersonRecord>(t.sim().map, id)->set(sim::PersonRecord::human, 0);
    t.app.rebuild_ui();
    EXPECT_FALSE(button_of(t.tree(), INFO_BUY_ID));
    for (const auto& [n, l] : all_of<ui::Label>(t.tree()))
        EXPECT_FALSE(l.text.starts_with("Cash: "));
}

TEST(InfoDraw, TerritoriesPage) {
    struct Case {
        std::uint8_t view;
        bool territories;
        std::uint32_t selected;
        std::vector<std::string> legend;
    };
    const Case cases[] = {
        {0, false, 11010, {}},
        {1, true, 11011, {"All rights", "Some rights", "No rights"}},
        {5, true, 11012, {"-100", "0", "+100"}},
    };
    for (const Case& c : cases) {
        DrawGame t(1024, 664);
        if (c.territories)
            for (int k = 0; k < 3; ++k)
                add_record<sim::TerritoryRecord>(t.sim());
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
        bool picture = false;
        for (const auto& [n, p] : all_of<ui::Picture>(t.tree()))
            picture |= p.id == INFO_TERRITORY_MAP_ID;
        EXPECT_TRUE(picture);
    }
}

TEST(InfoDraw, NothingWhenClosedOrOffTheGame) {
    DrawGame t(1024, 664);
    t.app.rebuild_ui();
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
