// The main window's widget tree: the frame geometry at several window
// sizes, the frame's rectangles over the map, the toolbar, the list box,
// the message area and the overview selector.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dispatch/input_fixture.hpp"
#include "formats/bytes.hpp"
#include "formats/map/map.hpp"
#include "formats/text/latin1.hpp"
#include "formats/text/utf8.hpp"
#include "game/app/app.hpp"
#include "game/app/app_overlay.hpp"
#include "game/app/app_rebuild.hpp"
#include "game/app/app_save.hpp"
#include "game/options/options_actions.hpp"
#include "game/state/build_ui/map_fingerprint.hpp"
#include "game/state/build_ui/tool_by_name.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/editor/editor_ui.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/mainwin/frame_geometry.hpp"
#include "game/state/mainwin/list_box.hpp"
#include "game/state/mainwin/main_window.hpp"
#include "game/state/mainwin/message_area.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "game/state/overview/tile_queries.hpp"
#include "game/view/place_labels.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/newgame/newgame.hpp"
#include "support/busy_world.hpp"
#include "ui/text/fonts.hpp"
#include "ui/text/text_case.hpp"
#include "ui/text/text_layout.hpp"

namespace kelbo::game {
namespace {

using Rect = std::array<float, 4>;

// Turns a placement into x, y, width and height in one array, so that a single comparison covers
// all four and a failure prints them together.
Rect rect_of(const ui::Placement& p) {
    return {p.x, p.y, p.w, p.h};
}

// Draws the main window into a fresh tree of the given size and stores the record of its nodes in
// the app. The layout is run again after drawing because the tests read the rectangles of nodes
// that the drawing has just added. The indexes in app.drawn.main_window belong to the tree
// returned here, until the next call replaces the record.
ui::UiTree tree_at(App& app, std::uint32_t w, std::uint32_t h) {
    app.window_width = w;
    app.window_height = h;
    ui::UiTree tree(app.ui_scale);
    tree.layout(w, h);
    app.drawn.main_window = draw_main_window(app, tree);
    tree.layout(w, h);
    return tree;
}

// The indexes come back in the order of the tree's nodes. The tests that compare lists of outline
// or swatch colours depend on that order.
template <typename W>
std::vector<ui::NodeIndex> nodes_of(const ui::UiTree& tree) {
    std::vector<ui::NodeIndex> out;
    for (ui::NodeIndex i = 0; i < tree.nodes.size(); ++i)
        if (std::holds_alternative<W>(tree.nodes[i].widget)) out.push_back(i);
    return out;
}

// Looks through the nodes from the start and gives the first widget with this id, or nothing if no
// widget has it. Tests use the empty result to tell that a row or button was not drawn.
std::optional<ui::NodeIndex> with_id(const ui::UiTree& tree, std::uint32_t id) {
    for (ui::NodeIndex i = 0; i < tree.nodes.size(); ++i) {
        const auto found = std::visit(
            [&](const auto& w) -> bool {
                // Not each widget type has an id. The check is made for each type at compile time,
                // and the branch that reads w.id is dropped where the member does not exist; an
                // ordinary if would not compile.
                if constexpr (requires { w.id; })
                    return w.id == id;
                else
                    return false;
            },
            tree.nodes[i].widget);
        if (found) return i;
    }
    return std::nullopt;
}

// In these cases the scale is the height over 768, but not less than 0.3: 1080 / 768 = 1.40625,
// while 150 / 768 would be 0.195 and is raised. What the scaled frame leaves over goes into the
// offsets: 1920 - 1024 * 1.40625 = 480 for dx, and 150 - 768 * 0.3 = -80.4, rounded to -80, for
// dy.
TEST(MainWindowFrame, GeometryAtWindowSizes) {
    struct Case {
        float w, h, s, dx, dy;
        Rect radar;
    };
    const Case cases[] = {
        {1024, 768, 1.0f, 0, 0, {21, 467, 236, 244}},
        {1920, 1080, 1.40625f, 480, 0, {30, 657, 331, 343}},
        {400, 300, 0.390625f, 0, 0, {8, 182, 92, 96}},
        {200, 150, 0.3f, 0, -80, {6, 60, 71, 73}},
    };
    for (const Case& c : cases) {
        const FrameGeometry g = frame_geometry(c.w, c.h);
        EXPECT_FLOAT_EQ(g.s, c.s) << c.w;
        EXPECT_EQ(g.dx, c.dx) << c.w;
        EXPECT_EQ(g.dy, c.dy) << c.w;
        // The box takes left, right, top and bottom edges. Each edge is rounded first and the size
        // is their difference: at 1.40625 the edges 21 and 257 become 30 and 361, which gives 331,
        // where rounding the scaled width of 331.875 would give 332.
        EXPECT_EQ(rect_of(g.box(21, 257, 467, 711)), c.radar) << c.w;
    }
    // At this size the scale is 1 and both offsets are 0, so the two flags make no difference and
    // the sizes follow from the edges alone: 1003 - 766 = 237 and 711 - 497 = 214. The second box,
    // 412 by 158, is the list box size used by the tests further down.
    const FrameGeometry one = frame_geometry(1024, 768);
    EXPECT_EQ(rect_of(one.box(766, 1003, 497, 711, true, true)), (Rect{766, 497, 237, 214}));
    EXPECT_EQ(rect_of(one.box(287, 699, 526, 684, false, true)), (Rect{287, 526, 412, 158}));
}

TEST(MainWindowFrame, RectanglesOverTheMap) {
    const auto at_1024 = mainwin_frame_rects(1024, 768);
    const std::vector<Rect> expected{{0, 470, 1024, 298},
                                     {0, 6, 85, 397},
                                     {954, 63, 70, 340},
                                     {780, 425, 244, 45},
                                     {699, 14, 325, 62}};
    EXPECT_EQ(at_1024, expected);
    const auto small = mainwin_frame_rects(200, 100);
    // The scale stays at 0.3, so the frame is 230.4 high in a window of 100 and is moved up by
    // 130.4, rounded to 130. The scaled offset of 1.8 rounds to 2, which puts the top of this
    // rectangle at -128.
    EXPECT_FLOAT_EQ(small[1][1], -130 + std::round(6 * 0.3f));  // above the window
    // The window is 2000 - 1024 = 976 wider than the frame at scale 1. The first two rectangles
    // stay at the left edge, the third moves by the whole 976, and the last two still end at the
    // right edge.
    const auto wide = mainwin_frame_rects(2000, 768);
    EXPECT_EQ(wide[0][0], 0);
    EXPECT_EQ(wide[1][0], 0);
    EXPECT_EQ(wide[2][0], 976 + 954);
    EXPECT_EQ(wide[3][0] + wide[3][2], 2000);
    EXPECT_EQ(wide[4][0] + wide[4][2], 2000);
}

TEST(MainWindow, RadarSpeedStripToolbarAndTexts) {
    Fixture f;
    App app = running(f);
    GameSession& g = *app.game();
    // The toolbar button of a tool has the id 300 plus the tool, so tool 1 makes 301 the one
    // selected button among the eight checked below.
    g.build.tool = 1;
    ui::UiTree tree = tree_at(app, 1024, 768);
    // This is a reference to the app's record and not a copy. The second tree_at below overwrites
    // it, so whatever is checked about the first tree has to come before that call.
    const MainWindowNodes& n = app.drawn.main_window;
    ASSERT_TRUE(n.radar);
    // The record names the radar node itself, while the frame's geometry applies to the box around
    // it, so the rectangle is taken from the parent. The speed label and the list box are checked
    // in the same way.
    const ui::NodeIndex radar_parent = *tree.parents[*n.radar];
    EXPECT_EQ(tree.rects[radar_parent], (ui::UiRect{21, 467, 236, 244}));
    ASSERT_TRUE(n.speed_label);
    const ui::NodeIndex strip = *tree.parents[*n.speed_label];
    EXPECT_EQ(tree.rects[strip], (ui::UiRect{703, 26, 220, 28}));
    for (std::uint32_t id = 300; id < 308; ++id) {
        const auto b = with_id(tree, id);
        ASSERT_TRUE(b) << id;
        EXPECT_EQ(std::get<ui::ArtButton>(tree.nodes[*b].widget).selected, id == 301) << id;
    }
    // Without classic texts every hint is the English one.
    std::set<std::string> hints;
    for (const auto& [node, text] : n.hints)
        hints.insert(text);
    EXPECT_TRUE(hints.contains("Radar area - click to recenter main view"));
    EXPECT_TRUE(hints.contains("File options (Load, Save, Quit, New Game)"));
    EXPECT_TRUE(hints.contains("Show trains in this list box."));
    EXPECT_TRUE(nodes_of_tree(n, app.rebuilds));
    // No art: the plain list panel and no compass.
    EXPECT_FALSE(n.compass);
    // A build tool leaves no list box.
    EXPECT_FALSE(app.drawn.main_window.list_box);
    // With no tool chosen the list box is back, and its box has the rectangle that the frame
    // geometry gives for the edges 287, 699, 526 and 684. The tree is drawn anew because the list
    // box is decided while drawing.
    g.build.tool = TOOL_NONE;
    tree = tree_at(app, 1024, 768);
    ASSERT_TRUE(app.drawn.main_window.list_box);
    EXPECT_EQ(tree.rects[*tree.parents[*app.drawn.main_window.list_box]],
              (ui::UiRect{287, 526, 412, 158}));
}

TEST(MainWindow, AnotherTreesRecordIsNotCurrent) {
    Fixture f;
    App app = running(f);
    app.rebuild_ui();
    EXPECT_TRUE(nodes_of_tree(app.drawn.main_window, app.rebuilds));
    // With the editor open the next rebuild draws another tree. The main window's record must then
    // stop counting as current, or its indexes would be looked up in a tree they were not made
    // for.
    app.game()->editor = std::make_unique<EditorState>();
    app.rebuild_ui();
    EXPECT_FALSE(nodes_of_tree(app.drawn.main_window, app.rebuilds));
}

TEST(UiTreeText, SetsTheTextOfTextWidgetsOnly) {
    ui::UiTree tree(100);
    const auto root = tree.add_root(ui::Panel{}, {});
    const auto label = tree.add_child(root, ui::Label{"a", {}, 0, false, ui::TextAlign::Left}, {});
    const auto button = tree.add_child(root, ui::Button{"b", ui::kNoShortcut, {}, 0, true}, {});
    const auto toggle = tree.add_child(root, ui::ToggleButton{"c", {}, 0, false, true}, {});
    tree.set_node_text(label, "one");
    tree.set_node_str(button, std::string_view("two"));
    tree.set_node_text(toggle, "three");
    EXPECT_EQ(std::get<ui::Label>(tree.node(label).widget).text, "one");
    EXPECT_EQ(std::get<ui::Button>(tree.node(button).widget).text, "two");
    EXPECT_EQ(std::get<ui::ToggleButton>(tree.node(toggle).widget).text, "three");
    // This is a copy of the widget, so the comparison after the call is with the panel's former
    // state and not with the panel itself.
    const auto before = tree.node(root).widget;
    // A panel has no text to set. The call must leave it alone and neither fail nor turn it into
    // another kind of widget.
    tree.set_node_text(root, "x");
    EXPECT_TRUE(std::holds_alternative<ui::Panel>(tree.node(root).widget));
    EXPECT_EQ(std::get<ui::Panel>(tree.node(root).widget).fill.kind,
              std::get<ui::Panel>(before).fill.kind);
}

// Builds a plain table for the list box. Column titles start with c and cells with r, so a test
// can count the header labels by their first letter. The row ids start at 1 and so differ from the
// row indexes, which start at 0.
ListBoxRows stations(std::size_t rows, std::size_t columns) {
    ListBoxRows t;
    for (std::size_t c = 0; c < columns; ++c)
        t.columns.push_back("c" + std::to_string(c));
    for (std::size_t r = 0; r < rows; ++r) {
        t.rows.emplace_back(columns, "r" + std::to_string(r));
        t.row_ids.push_back(static_cast<std::uint32_t>(r + 1));
    }
    return t;
}

TEST(ListBox, RowsFirstRowThumbAndColumns) {
    struct Case {
        std::size_t rows, columns;
        std::uint64_t first_row;
        std::optional<std::uint64_t> selection;
        std::size_t shown;
        std::optional<std::size_t> list_selection;
        bool thumb;
        std::size_t header_labels;
    };
    // The box shows seven rows. For twelve rows the first row can be at most 12 - 7 = 5, so 10 is
    // brought down to 5 and the selected row 3 lies above the rows shown. In the second case row 3
    // is visible and keeps its index. Seven rows fit exactly and need no thumb. Of seven columns
    // just four get a header.
    const Case cases[] = {
        {12, 7, 10, 3, 7, std::nullopt, true, 4},  // first 5: row 3 hidden
        {12, 7, 0, 3, 7, 3, true, 4},
        {7, 1, 0, std::nullopt, 7, std::nullopt, false, 1},
    };
    for (const Case& c : cases) {
        ui::UiTree tree(100);
        const auto root = tree.add_root(ui::Panel{}, {});
        ListBoxInput in;
        in.table = stations(c.rows, c.columns);
        in.first_row = c.first_row;
        in.selection = c.selection;
        const auto list = add_list_box(tree, root, 412, 158, 1.0f, in);
        const auto& l = std::get<ui::List>(tree.node(list).widget);
        EXPECT_EQ(l.items.size(), c.shown);
        EXPECT_EQ(l.selection, c.list_selection);
        EXPECT_EQ(tree.node(list).placement.y, 22);  // under the 23-unit header
        std::size_t thumbs = 0, headers = 0;
        // The thumb has no id, so it is recognised by its fill colour; a change of that colour in
        // the list box has to be made here too.
        for (const auto i : nodes_of<ui::Panel>(tree))
            if (std::get<ui::Panel>(tree.nodes[i].widget).fill.color == 0xff78b4c8) ++thumbs;
        for (const auto i : nodes_of<ui::Label>(tree))
            if (std::get<ui::Label>(tree.nodes[i].widget).text.starts_with("c")) ++headers;
        EXPECT_EQ(thumbs, c.thumb ? 1u : 0u);
        EXPECT_EQ(headers, c.header_labels);
    }
    // The first argument is the tab. Tab 0 fits seven rows in this height, while tab 3, the
    // companies, has taller rows and fits three.
    EXPECT_EQ(list_box_geometry(0, 412, 158, 1).per_page, 7u);
    EXPECT_EQ(list_box_geometry(3, 412, 158, 1).per_page, 3u);
    EXPECT_EQ(list_box_geometry(9, 412, 158, 1).per_page, 3u);  // above 3 as 3
    // A height that is not a number must still give one row, so that the page size is usable in
    // later arithmetic.
    EXPECT_EQ(list_box_geometry(0, 412, std::nanf(""), 1).per_page, 1u);
}

// A column's cells share one size, the one at which its longest cell fits:
// a short owner's name is not drawn larger than a long one squeezed to fit.
TEST(ListBox, EachColumnsCellsAtTheSizeItsLongestFits) {
    auto fonts = ui::FontSystem::create(ui::embedded_fonts());
    ASSERT_TRUE(fonts.has_value());
    ui::UiTree tree(100);
    const auto root = tree.add_root(ui::Panel{}, {});
    ListBoxInput in;
    in.table = stations(3, 2);
    // The names replace the cells of the second column. The long one has to be squeezed to fit,
    // and the two short ones then have to follow its size.
    in.table.rows[0][1] = "Ashford Rail";
    in.table.rows[1][1] = "Great Northern and Pacific Railroad";
    in.table.rows[2][1] = "Erie";
    add_list_box(tree, root, 412, 158, 1.0f, in);
    std::vector<std::pair<const ui::Label*, const ui::UiNode*>> owners;
    // The labels are found by their text, which works because the first column keeps its r cells.
    // The pointers lead into tree.nodes and hold just as long as no node is added to the tree,
    // which is why the list box is complete before this loop.
    for (const auto i : nodes_of<ui::Label>(tree)) {
        const auto& l = std::get<ui::Label>(tree.nodes[i].widget);
        for (std::size_t r = 0; r < 3; ++r)
            if (l.text == in.table.rows[r][1]) owners.emplace_back(&l, &tree.nodes[i]);
    }
    ASSERT_EQ(owners.size(), 3u);
    for (const auto& [label, node] : owners) {
        EXPECT_EQ(label->style.size, owners[0].first->style.size) << label->text;
        // Text drawn in capitals is wider than its source text, so it is converted before it is
        // measured; measuring the original could pass a name that is too wide on screen.
        const std::string shown =
            label->style.uppercase ? ui::to_upper_text(label->text) : label->text;
        const ui::TextLayoutOptions options{
            .font_size = std::round(label->style.size),
            .line_height = std::round(label->style.size * 1.25f),
            .width = node->placement.w,
            .family = ui::font_family_name(ui::FontScript::Latin, label->style.family),
            .weight = label->style.weight};
        const auto lines = ui::shape_text(*fonts, formats::utf8_decode(shown), options).lines;
        // The text is shaped with the label's own width as the limit, so a name that did not fit
        // would wrap. One line that is no wider than the label shows that the shared size is small
        // enough for the longest name.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_LE(lines[0].width, node->placement.w) << label->text;
    }
}

TEST(ListBox, CompanyRows) {
    ui::UiTree tree(100);
    const auto root = tree.add_root(ui::Panel{}, {});
    ListBoxInput in;
    in.tab = 3;
    in.table = stations(3, 1);
    // The third and fourth values of each entry are the cash and the profit. They are shown in
    // thousands with the minus sign before the dollar sign: 1500000 becomes $1,500K and -25000
    // becomes -$25K. The first entry is the one with its flag set.
    in.companies = {{"Alpha Lines", 0, 1500000, -25000, 1, true},
                    {"Beta Rail", 0, 2000, 3000, 2, false},
                    {"Gamma", 0, 0, 0, 3, false}};
    add_list_box(tree, root, 412, 158, 1.0f, in);
    std::vector<std::uint32_t> outlines;
    for (const auto i : nodes_of<ui::Panel>(tree)) {
        const auto& p = std::get<ui::Panel>(tree.nodes[i].widget);
        if (p.fill.kind == ui::PanelFillKind::Outline) outlines.push_back(p.fill.color);
    }
    // The outlines come in row order. The flagged company has a colour of its own and the other
    // two share one.
    EXPECT_EQ(outlines, (std::vector<std::uint32_t>{0xc0a4b45a, 0x60000000, 0x60000000}));
    std::optional<std::uint32_t> loss;
    bool cash = false;
    for (const auto i : nodes_of<ui::Label>(tree)) {
        const auto& l = std::get<ui::Label>(tree.nodes[i].widget);
        // The colour is kept and not just the match, because a loss is drawn in a colour of its
        // own and that is what is checked.
        if (l.text == "Profits -$25K") loss = l.color;
        if (l.text == "Cash $1,500K") cash = true;
    }
    EXPECT_EQ(loss, 0xff889aff);
    EXPECT_TRUE(cash);
}

TEST(ListBox, APickSetsTheAbsoluteSelection) {
    Fixture f;
    App app = running(f);
    // No tree is drawn in this test, so the window size that tree_at would set has to be set by
    // hand before the event is handled.
    app.window_width = 1024;
    app.window_height = 768;
    app.dispatch_ui_events({ui::UiEvent{ui::UiEventKind::Changed, 340, 2}});
    EXPECT_EQ(app.game()->list_box.selection, 2u);
}

// Sets the two texts alone. The shown flag keeps its default, and the message tests rely on such
// an entry being shown.
EventHistoryEntry entry(std::string date, std::string headline) {
    EventHistoryEntry e;
    e.date = std::move(date);
    e.headline = std::move(headline);
    return e;
}

TEST(MessageArea, MetricsAndLines) {
    // At full size a line holds 31 characters. In the small window it holds 32, so the count does
    // not shrink with the window but stays about the same as the font is scaled.
    const MessageMetrics one = message_metrics(frame_geometry(1024, 768));
    EXPECT_EQ(one.font, 11);
    EXPECT_EQ(one.chars_per_line, 31u);
    EXPECT_EQ(one.line_height, 14);
    EXPECT_EQ(message_metrics(frame_geometry(200, 150)).chars_per_line, 32u);
    const std::vector<EventHistoryEntry> history{
        entry("May 2, 1901", "Fourth"), entry("May 1, 1901", "Third"),
        entry("Apr 9, 1901", "Second"), entry("Apr 1, 1901", "First")};
    // The limit of 3 counts entries and not lines. Each entry gives its text and an empty line
    // after it, so three entries make six lines. The longest text has 19 characters, well under
    // the limit of 31, so nothing is wrapped here.
    EXPECT_EQ(message_lines(history, 3, 31),
              (std::vector<std::string>{"May 2, 1901: Fourth", "", "May 1, 1901: Third", "",
                                        "Apr 9, 1901: Second", ""}));
    // A limit above the number of entries is harmless: the four entries there are give 4 * 2 = 8
    // lines.
    EXPECT_EQ(message_lines(history, 50, 31).size(), 8u);
    // An entry the Notices options keep out of the messages is skipped, and
    // the next ones fill its place.
    std::vector<EventHistoryEntry> hidden = history;
    hidden[1].shown = false;
    EXPECT_EQ(message_lines(hidden, 3, 31),
              (std::vector<std::string>{"May 2, 1901: Fourth", "", "Apr 9, 1901: Second", "",
                                        "Apr 1, 1901: First", ""}));
}

TEST(MessageArea, ExpandedButtons) {
    Fixture f;
    App app = running(f);
    app.game()->messages_expanded = true;
    ui::UiTree tree = tree_at(app, 1024, 768);
    const std::array<std::uint32_t, 3> ids{342, 13000, 343};
    // The message box starts at 766 and is 237 wide. Three buttons with four gaps of 10 leave (237
    // - 40) / 3 = 65.67 for each button, and each next button starts one width and one gap further
    // right.
    const std::array<float, 3> xs{766 + 10.0f, 766 + 20 + 65.666664f, 766 + 30 + 2 * 65.666664f};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto b = with_id(tree, ids[i]);
        ASSERT_TRUE(b);
        const auto& p = tree.node(*b).placement;
        EXPECT_NEAR(p.x, xs[i], 1e-3);
        EXPECT_NEAR(p.w, 65.67f, 1e-2);
        EXPECT_EQ(p.h, 24);
        // The box runs from 497 to 497 + 214 = 711, and the buttons start 42 above its lower edge,
        // at 669.
        EXPECT_EQ(p.y, 497 + 214 - 42);
    }
    EXPECT_EQ(std::get<ui::Button>(tree.node(*with_id(tree, 342)).widget).text, "Briefing");
}

TEST(OverviewSelector, LayoutLegendsAndCompanies) {
    Fixture f;
    App app = running(f);
    app.overview.on = true;
    struct Case {
        std::uint8_t layer;
        ColorblindMode mode;
        std::string first_row;
    };
    // The second case uses another colour mode, so that the swatches are checked against the
    // palette of that mode too. Layer 4 has no legend label to look for, as it lists companies
    // instead of colours.
    const Case cases[] = {{2, ColorblindMode::Off, "< 1%"},
                          {3, ColorblindMode::Tritanopia, "Very light"},
                          {4, ColorblindMode::Off, ""}};
    for (const Case& c : cases) {
        app.overview.mode = c.layer;
        app.config.accessibility.colorblind = c.mode;
        ui::UiTree tree = tree_at(app, 1024, 768);
        const auto b0 = with_id(tree, 12000), b7 = with_id(tree, 12007);
        ASSERT_TRUE(b0 && b7);
        const auto& p0 = tree.node(*b0).placement;
        EXPECT_EQ(p0.y, 32);
        EXPECT_NEAR(p0.w, 88.64f, 1e-3);
        EXPECT_NEAR(p0.h, 23.2f, 1e-3);
        // The eight layer buttons stand four to a column. Button 7 is in the fourth row, three
        // steps down, and a step is the button's height of 23.2 plus a gap of 2.
        EXPECT_NEAR(tree.node(*b7).placement.y, 32 + 3 * 25.2f, 1e-3);
        EXPECT_EQ(
            std::get<ui::ToggleButton>(tree.node(*with_id(tree, 12000 + c.layer)).widget).selected,
            true);
        if (c.layer == 4) {
            // No running companies: the note alone.
            bool note = false;
            // The results are collected with an or, so one matching label among all of them is
            // enough.
            for (const auto i : nodes_of<ui::Label>(tree))
                note |= std::get<ui::Label>(tree.nodes[i].widget).text == "No companies.";
            EXPECT_TRUE(note);
            continue;
        }
        const auto palette = overview_palette(c.layer, c.mode);
        std::vector<std::uint32_t> swatches;
        std::optional<float> lx;
        for (const auto i : nodes_of<ui::Label>(tree)) {
            const auto& l = std::get<ui::Label>(tree.nodes[i].widget);
            if (l.text == c.first_row) lx = tree.node(i).placement.x;
        }
        // The swatches have no id and are told apart from other panels by their width of exactly
        // 30. Their colours must come in palette order, as the legend's rows do.
        for (const auto i : nodes_of<ui::Panel>(tree))
            if (tree.node(i).placement.w == 30)
                swatches.push_back(std::get<ui::Panel>(tree.nodes[i].widget).fill.color);
        EXPECT_EQ(swatches, (std::vector<std::uint32_t>(palette.begin(), palette.end())));
        ASSERT_TRUE(lx);
        // The legend begins at 197.28, and its text stands 38 further right, which leaves room for
        // the swatch.
        EXPECT_NEAR(*lx, 197.28f + 38, 1e-3);
    }
}

TEST(OverviewSelector, CargoGrids) {
    Fixture f;
    App app = running(f);
    struct Case {
        std::set<std::uint8_t> supplied, demanded;
        std::size_t columns, rows;
    };
    // One cargo takes a single cell. Ten cargoes, five on each side, are set in three columns and
    // need four rows.
    const Case cases[] = {{{7}, {}, 1, 1}, {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, 3, 4}};
    for (const Case& c : cases) {
        app.game()->caches.overview.supplied = c.supplied;
        app.game()->caches.overview.demanded = c.demanded;
        ui::UiTree tree(100);
        const auto root = tree.add_root(ui::Panel{}, {});
        NodeHints hints;
        const CargoLegendNodes legend =
            add_cargo_selector(app, tree, root, 0, 0, 300, 100, 1.0f, hints);
        EXPECT_EQ(hints.size(), 2u);
        const std::size_t n = c.supplied.size() + c.demanded.size();
        ASSERT_EQ(legend.size(), n);
        // Each entry's position is put into the sets, so equal positions fall together and the
        // sizes of the sets are the numbers of columns and rows.
        std::set<float> xs, ys;
        for (const auto& [node, cargo] : legend) {
            xs.insert(tree.node(node).placement.x);
            ys.insert(tree.node(node).placement.y);
        }
        EXPECT_EQ(xs.size(), c.columns);
        EXPECT_EQ(ys.size(), c.rows);
        const auto last = legend.back();
        // The legend records the first node of an entry, and the name's label is the node right
        // after it. Adding a node between the two would make this read the wrong widget.
        const auto& name = std::get<ui::Label>(tree.node(last.first + 1).widget);
        // Supplied cargoes come before demanded ones, so the last entry is a demanded one whenever
        // there are any, and demanded names have a colour of their own.
        EXPECT_EQ(name.color, c.demanded.empty() ? 0xffffffffu : 0xff28dcffu);
        if (n == 1) {
            // The installation's cargo 7, "meat", with its first letter raised.
            EXPECT_EQ(name.text, "Meat");
            EXPECT_EQ(tree.node(last.first).placement.h, 25);
        }
    }
}

TEST(Overview, ToggleDropsTheToolAndRefreshesOnceADay) {
    Fixture f;
    App app = running(f);
    ASSERT_TRUE(app.load_data_tables());
    GameSession& g = *app.game();
    // Sets up a tool in use with a drag begun. Opening the overview has to put away both, so that
    // a later click on the map does not go on building.
    g.build.tool = 0;
    g.build.drag_start = std::pair{1, 1};
    toggle_overview(app);
    EXPECT_TRUE(app.overview.on);
    EXPECT_EQ(g.build.tool, TOOL_NONE);
    EXPECT_FALSE(g.build.drag_start);
    EXPECT_FALSE(refresh_overview(app));  // the toggle refreshed already
    // One day on the clock makes the data stale. The first call refreshes and says so, and a
    // second call on the same day does nothing.
    g.world.clock += 1440;
    EXPECT_TRUE(refresh_overview(app));
    EXPECT_FALSE(refresh_overview(app));
    // Closing the overview keeps the chosen layer, so that opening it again can return to it.
    app.overview.mode = 3;
    toggle_overview(app);
    EXPECT_FALSE(app.overview.on);
    EXPECT_EQ(app.overview.mode, 3);
    // While the editor is open the toggle has no effect and the overview stays off.
    g.editor = std::make_unique<EditorState>();
    toggle_overview(app);
    EXPECT_FALSE(app.overview.on);
}

TEST(Overview, AllCargosAndCompanyPicks) {
    Fixture f;
    App app = running(f);
    app.overview.on = true;
    // The first two sets of each industry are its cargoes. All cargoes means the union over both
    // sets of both industries, and the 5 that occurs twice is taken once, which gives 1, 3, 5 and
    // 9.
    app.game()->caches.overview.industries = {{{3, 5}, {9}, 0, 0, 1, 1}, {{5}, {1}, 2, 2, 3, 3}};
    app.dispatch_ui_events({click(12010)});
    EXPECT_EQ(app.overview.cargos, (std::set<std::uint32_t>{1, 3, 5, 9}));
    const auto companies = world_name_list(app);
    // Company rows have the ids from 12200 on, so this id is one past the last row and must not
    // pick anything.
    app.dispatch_ui_events({click(12200 + static_cast<std::uint32_t>(companies.size()))});
    EXPECT_FALSE(app.overview.company);
    if (!companies.empty()) {
        app.dispatch_ui_events({click(12200)});
        EXPECT_EQ(app.overview.company, companies.front().first);
    }
}

TEST(TileQueries, TerritoryByIndexAndCoveringObjects) {
    sim::World w = support::busy_world(
        {.side = 64, .companies = 2, .towns = 0, .industries = 0, .stations = 0, .trains = 0});
    sim::Sim& sim = *w.sim;
    formats::Map& m = sim.map;
    using T = sim::TerritoryRecord;
    // Adds a zeroed record of the pool's own record size and writes the name from byte 4 on in
    // Latin-1. No end mark is written: the zeros left in the record end the name, so a name has to
    // be shorter than its field.
    const auto add_territory = [&](std::string_view name, std::uint8_t group) {
        const auto id =
            *sim::pool_alloc(m, T::pool, formats::Bytes(m.pool(T::pool).record_size, 0));
        auto t = *sim::find_record_mut<T>(m, id);
        const formats::Bytes bytes = formats::string_to_latin1(name);
        std::copy(bytes.begin(), bytes.end(), t.bytes().begin() + 4);
        t.set(T::group, group);
        return id;
    };
    const auto first = add_territory("Ontario", 2);
    // The literal is split because b, e and c are hexadecimal digits and would otherwise be read
    // as part of the escape before them.
    const auto second = add_territory(
        "Qu\xc3\xa9"
        "bec",
        2);  // remapped to the first's group
    using R = std::optional<std::pair<std::uint32_t, std::string>>;
    // Both territories are in group 2, yet each index gives its own id and name. The lookup
    // therefore has to go by the record and not by the group.
    EXPECT_EQ(tile_territory(sim, static_cast<std::uint8_t>(first)),
              (R{{static_cast<std::uint32_t>(first), "Ontario"}}));
    EXPECT_EQ(tile_territory(sim, static_cast<std::uint8_t>(second)),
              (R{{static_cast<std::uint32_t>(second),
                  "Qu\xc3\xa9"
                  "bec"}}));
    // No record has this index, so the result is empty and not some neighbouring territory.
    EXPECT_EQ(tile_territory(sim, 200), std::nullopt);

    using I = sim::IndustryRecord;
    const auto obj = *sim::pool_alloc(m, I::pool, formats::Bytes(m.pool(I::pool).record_size, 0));
    auto o = *sim::find_record_mut<I>(m, obj);
    // The values are the left, top, right and bottom tiles, and the last column and row belong to
    // the object: (12, 21) is covered, while (13, 21) is one column too far and (11, 19) one row
    // too high. Negative coordinates are simply not covered.
    const std::array<std::int16_t, 4> rect{10, 20, 12, 21};
    for (std::size_t k = 0; k < 4; ++k)
        o.set(I::rect[k], rect[k]);
    struct Case {
        std::int32_t x, y;
        bool covered;
    };
    for (const Case c : {Case{10, 20, true}, Case{12, 21, true}, Case{13, 21, false},
                         Case{11, 19, false}, Case{-1, -1, false}})
        EXPECT_EQ(object_covers_tile(sim, c.x, c.y), c.covered) << c.x << "," << c.y;
}

TEST(OverviewSelector, TrackByCompanyRowsOfActiveCompanies) {
    Fixture f;
    App app = running(f);
    ASSERT_TRUE(app.load_data_tables());
    GameSession& g = *app.game();
    g.world = support::busy_world(
        {.side = 64, .companies = 12, .towns = 0, .industries = 0, .stations = 0, .trains = 0});
    auto ids = sim::pool_ids(g.world.sim->map.pool(sim::CompanyRecord::pool));
    ASSERT_EQ(ids.size(), 12u);
    // A retired company drops out, so the rows and the picks stay aligned.
    sim::find_record_mut<sim::CompanyRecord>(g.world.sim->map, ids[1])
        ->set(sim::CompanyRecord::active, 0);
    const auto names = world_name_list(app);
    ASSERT_EQ(names.size(), 11u);
    // With the second company retired the list closes up, so row 1 now stands for the third
    // company of the pool.
    EXPECT_EQ(names[1].first, ids[2]);
    app.overview.mode = 4;
    app.overview.company = static_cast<std::uint32_t>(ids[2]);
    // The last value of a tile is the company that owns its track. Two tiles for the first company
    // give its row a count of 2 and leave the others at 0.
    app.game()->caches.overview.tiles = {{1, 1, 0, 0, static_cast<std::uint8_t>(ids[0])},
                                         {2, 1, 0, 0, static_cast<std::uint8_t>(ids[0])}};
    ui::UiTree tree(100);
    const auto root = tree.add_root(ui::Panel{}, {});
    NodeHints hints;
    add_overview_selector(app, tree, root, 412, 130, 1.0f, hints);  // room for 4 rows
    std::vector<std::pair<std::string, bool>> rows;
    // All twelve possible ids are tried, though just the rows with room in the box exist, so the
    // comparison below also checks how many were drawn.
    for (std::uint32_t k = 0; k < 12; ++k)
        if (const auto n = with_id(tree, 12200 + k)) {
            const auto& t = std::get<ui::ToggleButton>(tree.node(*n).widget);
            // The text is cut at the three spaces after the company's name, which keeps the
            // generated names out of the comparison.
            rows.emplace_back(t.text.substr(t.text.find("   ")), t.selected);
        }
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, bool>>{{"   2 track tiles", false},
                                                               {"   0 track tiles", true},
                                                               {"   0 track tiles", false},
                                                               {"   0 track tiles", false}}));
    app.dispatch_ui_events({click(12201)});
    EXPECT_EQ(app.overview.company, ids[2]);
}

TEST(Overview, OpenedOnALayerByName) {
    struct Case {
        std::string_view name;
        bool opens;
        std::uint8_t mode;
        std::set<std::uint32_t> cargos;
    };
    // With "all" the selection is the union of the supplied and demanded cargoes set up below, 2,
    // 4 and 6. The resource and supply layers replace the selection, and without a list they empty
    // it, while the other layers keep the 1 that was there before. A number such as 300 is too
    // large for a cargo id and drops out.
    const Case cases[] = {
        {"traffic", true, 3, {1}},
        {"company", true, 4, {1}},
        {"resource:3,5", true, 0, {3, 5}},
        {"resource:all", true, 0, {2, 4, 6}},
        {"resource:3,", true, 0, {3}},
        {"resource:300", true, 0, {}},
        {"heights", false, 0, {}},
        // Pieces that are no cargo id drop out; the other layers keep the
        // selection as it was; the names are exact.
        {"resource:3, 7,x,300", true, 0, {3, 7}},
        {"resource: +9 ,2", true, 0, {2, 9}},
        {"resource:99999999999", true, 0, {}},
        {"resource", true, 0, {}},
        {"supplydemand", true, 5, {}},
        {"supply:4", true, 5, {4}},
        {"demand:all", true, 5, {2, 4, 6}},
        {"traffic:5", true, 3, {1}},
        {"stations:", true, 1, {1}},
        {"profit", true, 6, {1}},
        {"congestion", true, 7, {1}},
        {"Supply", false, 0, {}},
        {"Resource", false, 0, {}},
    };
    // Each case gets a new app, because the layer and the cargoes of one case would otherwise
    // still be set in the next.
    for (const Case& c : cases) {
        Fixture f;
        App app = running(f);
        ASSERT_TRUE(app.load_data_tables());
        // The overview is opened before the cargo sets are filled in. Opening it refreshes its
        // data for the day, so a refresh within the same day does not replace the sets written
        // here.
        toggle_overview(app);
        app.game()->caches.overview.supplied = {2, 4};
        app.game()->caches.overview.demanded = {6};
        // A selection that no list in the table produces by itself, so the result shows whether a
        // layer kept it or replaced it.
        app.overview.cargos = {1};
        EXPECT_EQ(set_map_overlay_by_name(app, c.name), c.opens) << c.name;
        if (!c.opens) continue;
        EXPECT_TRUE(app.overview.on);
        EXPECT_EQ(app.overview.mode, c.mode) << c.name;
        EXPECT_EQ(app.overview.cargos, c.cargos) << c.name;
    }
    Fixture f;
    // This app has no game running, so there is no map to show a layer on and even a known name is
    // refused. The editor below refuses it as well.
    App app = f.app();
    EXPECT_FALSE(set_map_overlay_by_name(app, "traffic"));  // no game
    App editing = running(f);
    editing.game()->editor = std::make_unique<EditorState>();
    EXPECT_FALSE(set_map_overlay_by_name(editing, "traffic"));
}

}  // namespace
}  // namespace kelbo::game
