// The information documents laid out in the widget tree.
#include "game/info/page_layout.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelbo::game {
namespace {

// What one call added under the parent, in order.
struct LaidWidget {
    std::string text;  // empty for a panel
    std::uint32_t colour = 0;
    ui::Placement at;
    bool panel = false;
    // Filled for labels only, like the size; a panel keeps the defaults.
    ui::TextAlign align = ui::TextAlign::Left;
    float size = 0;
};

// A fresh widget tree with one 1000 by 1000 root panel that the layout calls fill. The root comes
// from the tree, so the tree must stay declared above it.
struct LayoutTree {
    ui::UiTree tree{100};
    ui::NodeIndex root = tree.add_root(ui::Panel{}, ui::Placement{0, 0, 1000, 1000});
    // Flattens the root's direct children in their order, which lets the tests address widgets by
    // position. A widget that is neither label nor panel is skipped, and children of children are
    // not visited.
    std::vector<LaidWidget> laid() const {
        std::vector<LaidWidget> out;
        for (const ui::NodeIndex i : tree.node(root).children) {
            const ui::UiNode& n = tree.node(i);
            if (const auto* l = std::get_if<ui::Label>(&n.widget))
                out.push_back({l->text, l->color, n.placement, false, l->align, l->style.size});
            else if (const auto* p = std::get_if<ui::Panel>(&n.widget))
                out.push_back({"", p->fill.color, n.placement, true});
        }
        return out;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const LaidWidget& l : laid())
            if (!l.panel) out.push_back(l.text);
        return out;
    }
};

// Each row gets a single cell, r0, r1 and so on, however many columns are passed. Row ids start at
// 1.
InfoTable layout_table_of(std::size_t rows, std::vector<InfoColumn> columns) {
    InfoTable t;
    t.columns = std::move(columns);
    for (std::size_t r = 0; r < rows; ++r) {
        t.rows.push_back({"r" + std::to_string(r)});
        t.row_ids.push_back(static_cast<std::uint32_t>(r + 1));
    }
    return t;
}

TEST(InfoTableLayout, ShowsRowsFromTheFirstUpToTheLimitWithTheNoteOfHiddenRows) {
    const InfoTable t = layout_table_of(10, {{"Name", 1, false}});
    const struct {
        std::uint64_t first, limit;
        bool note;
        std::vector<std::string> texts;
        float bottom;  // lines below y + 2 + header
    } cases[] = {
        {3, 5, true, {"Name", "r3", "r4", "r5", "r6", "... 3 more"}, 5},
        {3, 5, false, {"Name", "r3", "r4", "r5", "r6", "r7"}, 5},
        {0, 0, true, {"Name"}, 0},
        {8, 5, true, {"Name", "r8", "r9"}, 2},
        {12, 5, true, {"Name"}, 0},
    };
    // With first 3 of 10 rows, seven remain for five lines. The note uses up the fifth line, so r3
    // to r6 show and r7 to r9 are the 3 more; without it r7 takes that line. From row 8 the two
    // rows left fit and no note appears. A first row past the end or a limit of 0 leaves just the
    // header.
    for (const auto& c : cases) {
        LayoutTree tree;
        const float end =
            add_info_table(tree.tree, tree.root, t, 10, 20, 300, 18, 12, c.first, c.limit, c.note);
        EXPECT_EQ(tree.texts(), c.texts) << c.first << " " << c.limit;
        EXPECT_FLOAT_EQ(end, 20 + 2 + 18 + c.bottom * 18);
    }
}

TEST(InfoTableLayout, SplitsTheWidthByWeightAndColoursHeadingsNegativeMoneyAndExtraCells) {
    InfoTable t;
    // Weights 3 and 1 split 400 into 300 and 100. The empty headings add labels but no height, so
    // the first row starts at 102.
    t.columns = {{"", 3, false}, {"", 1, true}};
    // The first row has one cell more than there are columns and the last has one fewer: the extra
    // cell is dropped and the missing one adds no label.
    t.rows = {{"Total", "-$", "extra"}, {"Cash", "-"}, {"x"}};
    t.row_ids = {INFO_HEADING_ROW, 2};  // the third row has no id
    LayoutTree tree;
    add_info_table(tree.tree, tree.root, t, 0, 100, 400, 20, 12, 0, 10, false);
    const std::vector<LaidWidget> laid = tree.laid();
    // Two empty header labels, then the rows 2 units below y.
    ASSERT_EQ(laid.size(), 2u + 1 + 2 + 2 + 1);
    EXPECT_EQ(laid[0].text, "");
    EXPECT_FLOAT_EQ(laid[0].at.x, 8);
    EXPECT_FLOAT_EQ(laid[0].at.w, 300 - 16);
    EXPECT_FLOAT_EQ(laid[1].at.x, 308);
    EXPECT_EQ(laid[1].align, ui::TextAlign::Right);
    EXPECT_TRUE(laid[2].panel);  // the heading band
    EXPECT_EQ(laid[2].colour, INFO_HEADING_BAND);
    EXPECT_FLOAT_EQ(laid[2].at.y, 102);
    EXPECT_EQ(laid[3].text, "Total");
    EXPECT_EQ(laid[3].colour, INFO_HEADER_TEXT);
    EXPECT_EQ(laid[4].text, "-$");
    // Negative money wins over the heading colour, while a lone dash, as in laid[6], is an
    // ordinary cell.
    EXPECT_EQ(laid[4].colour, INFO_NEGATIVE_MONEY);
    EXPECT_EQ(laid[6].text, "-");
    EXPECT_EQ(laid[6].colour, INFO_CELL_TEXT);
    EXPECT_EQ(laid[7].text, "x");
}

TEST(InfoTableLayout, NarrowColumnsStillGetAtLeastOneUnit) {
    LayoutTree tree;
    // The text inset of 16 would leave a width of 10 - 16 = -6, and the line is only 0.5 high;
    // both are raised to 1.
    add_info_table(tree.tree, tree.root, layout_table_of(1, {{"A", 1, false}}), 0, 0, 10, 0.5f, 12,
                   0, 1, false);
    for (const LaidWidget& l : tree.laid()) {
        EXPECT_GE(l.at.w, 1);
        EXPECT_GE(l.at.h, 1);
    }
}

TEST(InfoBlocks, HeightCountsLinesAndGaps) {
    EXPECT_FLOAT_EQ(info_blocks_height({}, 300, 10), 0);
    const std::vector<InfoBlock> empty_text{InfoText{""}};
    EXPECT_FLOAT_EQ(info_blocks_height(empty_text, 300, 10), 1);
    // 100 characters at 300 / 7.2 = 41.6 a line: 3 lines.
    const std::vector<InfoBlock> blocks{
        InfoPairs{{{"a", "1"}, {"b", "2"}}}, layout_table_of(4, {{"", 1, false}}),
        layout_table_of(4, {{"T", 1, false}}), InfoText{std::string(100, 'x')}};
    // The sum is 2 + 5.3 + 6.3 + 3 + 1.8 = 18.4 lines. Two pairs take a line each, both tables add
    // 1.3 to their 4 rows, the table with a visible heading adds 1 more, and 4 blocks have 3 gaps
    // of 0.6 between them.
    EXPECT_FLOAT_EQ(info_blocks_height(blocks, 300, 10),
                    2 + (4 + 1.3f) + (4 + 1.3f + 1) + 3 + 3 * 0.6f);
}

TEST(InfoBlocks, PairsShowAsManyAsFitOnTheirPanel) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int k = 0; k < 6; ++k)
        pairs.emplace_back("L" + std::to_string(k), "-$" + std::to_string(k));
    const std::vector<InfoBlock> blocks{InfoPairs{pairs}, InfoText{"never reached"}};
    LayoutTree tree;
    // A height of 90 at 20 a line holds four pairs; a fifth would end at 100. The text block
    // behind them then adds nothing.
    add_info_blocks(tree.tree, tree.root, blocks, 0, 0, 200, 4 * 20 + 10, 20, 12);
    const std::vector<LaidWidget> laid = tree.laid();
    // After the panel come label and value by turns, so pair k sits at 1 + 2k and 2 + 2k.
    ASSERT_EQ(laid.size(), 1u + 2 * 4);
    EXPECT_TRUE(laid[0].panel);
    EXPECT_FLOAT_EQ(laid[0].at.h, 4 * 20 + 4);
    EXPECT_EQ(laid[1].text, "L0");
    EXPECT_EQ(laid[1].colour, INFO_MUTED_TEXT);
    EXPECT_EQ(laid[2].colour, INFO_NEGATIVE_MONEY);
    EXPECT_EQ(laid[2].align, ui::TextAlign::Right);
    EXPECT_FLOAT_EQ(laid[2].at.x, 90);
    EXPECT_EQ(laid[7].text, "L3");
}

TEST(InfoPage, SideBySideFromAPanelOf860AndAPageNameIsExact) {
    InfoPage page;
    page.left = {InfoPairs{{{"a", "1"}}}};
    page.right = {InfoText{"r"}};
    for (const float panel : {859.0f, 860.0f}) {
        LayoutTree tree;
        // The page width stays 900 in both runs, so the panel width alone switches the
        // arrangement.
        add_info_page(tree.tree, tree.root, page, 0, 0, 900, 1000, panel);
        const std::vector<LaidWidget> laid = tree.laid();
        const LaidWidget& text = laid.back();
        ASSERT_EQ(text.text, "r");
        if (panel < 860) {
            EXPECT_FLOAT_EQ(text.at.x, 4);
            EXPECT_GT(text.at.y, 25);
        } else {
            // Weights 2 and 1: the left share is clamped to 0.58.
            EXPECT_FLOAT_EQ(text.at.x, (900 - 24) * 0.58f + 24 + 4);
            EXPECT_FLOAT_EQ(text.at.y, 0);
        }
        EXPECT_FLOAT_EQ(text.size, 16);  // line height 25 fits
    }
    EXPECT_EQ(parse_info_page("territories"), 12);
    // The suffixes add 256 and 512 to the 12 of the plain name. Matching is exact, so a capital
    // letter or a trailing space yields nullopt.
    EXPECT_EQ(parse_info_page("territories-access"), 268);
    EXPECT_EQ(parse_info_page("territories-goodwill"), 524);
    EXPECT_EQ(parse_info_page("player"), 15);
    EXPECT_EQ(parse_info_page("Territories"), std::nullopt);
    EXPECT_EQ(parse_info_page("finance "), std::nullopt);
}

TEST(InfoDocuments, ColumnsAndPairTextsAreCopiedInOrder) {
    const InfoColumnSpec specs[] = {
        {"Name", 3.0f, false}, {"Company", 3.0f, false}, {"Cash", 1.8f, true}};
    EXPECT_EQ(info_columns(specs),
              (std::vector<InfoColumn>{
                  {"Name", 3.0f, false}, {"Company", 3.0f, false}, {"Cash", 1.8f, true}}));
    const std::pair<std::string, std::string> pairs[] = {{"Cash", "$5"}, {"Debt", "-$2"}};
    EXPECT_EQ(pair_text_blocks(pairs),
              (std::vector<InfoBlock>{InfoText{"Cash: $5"}, InfoText{"Debt: -$2"}}));
}

}  // namespace
}  // namespace kelbo::game
