/*
 * Checks the rectangles that layout works out from placements, anchors and stacks, then
 * visibility, shared images and the stop on a bad node index. A layout test builds its tree, calls
 * layout, which fills rects and visible, and reads these by node index. All trees but the one in
 * the viewport test use scale 100, where a pixel equals a logical unit, so the expected rectangles
 * can be worked out by hand.
 */
#include "ui/ui.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace kelbo::ui;

Widget panel() {
    return Panel{};
}

Placement at(float x, float y, float w, float h, Anchor a = Anchor::TopLeft) {
    return Placement{x, y, w, h, a};
}

// A root covering a 500 x 300 viewport at scale 100, to hang children on.
struct Screen {
    UiTree tree{100};
    NodeIndex root = tree.add_root(panel(), at(0, 0, 0, 0, Anchor::Fill));
};

// A stack node at (0, 0) of the given size with children of the given main
// sizes (w for a row); the child at `hidden` (if any) is made invisible.
struct Stack {
    Screen s;
    NodeIndex stack;
    std::vector<NodeIndex> kids;
    Stack(ChildLayout how, float w, float h, float padding, float spacing,
          std::vector<Placement> children, int hidden = -1) {
        stack = s.tree.add_child(s.root, panel(), at(0, 0, w, h));
        // Not used again once children are added, so the reference need not survive growth of the
        // node list.
        UiNode& n = s.tree.node(stack);
        n.layout = how;
        n.padding = padding;
        n.spacing = spacing;
        for (const Placement& p : children)
            kids.push_back(s.tree.add_child(stack, panel(), p));
        // Hidden before layout runs, since layout decides which children take up room.
        if (hidden >= 0) s.tree.node(kids[hidden]).visible = false;
        s.tree.layout(500, 300);
    }
};

TEST(UiLayout, RectanglesOfPlacementsAndStacks) {
    struct Case {
        const char* name;
        std::function<std::pair<UiTree, NodeIndex>()> build;
        UiRect want;
    };
    // Offsets count inwards from the anchored edge: 10 from the right at width 100 gives x = 500 -
    // 100 - 10 = 390. When centred, the offset is added: (500 - 100) / 2 + 5 = 205. A size that is
    // not above 0, NaN included, stretches and ignores the anchor on that axis: 500 - 2 x 10 =
    // 480.
    auto root_in_500x300 = [](Placement p) {
        // Copies p, because the function runs in the loop below, after this call has returned.
        return [p] {
            UiTree t(100);
            const NodeIndex n = t.add_root(panel(), p);
            t.layout(500, 300);
            return std::pair{std::move(t), n};
        };
    };
    // Fill takes x and y as insets on both sides and ignores the size: 4 and 5 give the origin 10
    // + 4 = 14, 10 + 5 = 15 and the size 100 - 8 = 92, 50 - 10 = 40. An inset of 60 would leave
    // 100 - 120 = -20, which becomes 0, with the origin still moved to 70.
    auto child_of_100x50_at_10_10 = [](Placement p) {
        return [p] {
            UiTree t(100);
            const NodeIndex parent = t.add_root(panel(), at(10, 10, 100, 50));
            const NodeIndex n = t.add_child(parent, panel(), p);
            t.layout(500, 300);
            return std::pair{std::move(t), n};
        };
    };
    // In a start row each shown child follows the last after the gap: 5 + 10 + 3 = 18 for the
    // third, as the second is hidden. A centred row leaves the padding out along the row: children
    // of 10 and 20 with a gap of 4 take 34, so they start at (100 - 34) / 2 = 33 and 33 + 10 + 4 =
    // 47. Across the row the padding counts: 40 - 2 x 9 = 22.
    auto stack_child = [](ChildLayout how, float w, float h, float pad, float gap,
                          std::vector<Placement> kids, int hidden, int pick) {
        return [=] {
            Stack st(how, w, h, pad, gap, kids, hidden);
            // kids holds indices, not pointers, so the picked one still fits the tree after the
            // move.
            return std::pair{std::move(st.s.tree), st.kids[pick]};
        };
    };
    const Case cases[] = {
        {"stretch both axes", root_in_500x300(at(10, 20, 0, 0)), {10, 20, 480, 260}},
        {"bottom-right",
         root_in_500x300(at(0, 0, 100, 50, Anchor::BottomRight)),
         {400, 250, 100, 50}},
        {"bottom-right offset",
         root_in_500x300(at(10, 20, 100, 50, Anchor::BottomRight)),
         {390, 230, 100, 50}},
        {"centre offset", root_in_500x300(at(5, 0, 100, 50, Anchor::Centre)), {205, 125, 100, 50}},
        {"top centre", root_in_500x300(at(0, 7, 100, 50, Anchor::Top)), {200, 7, 100, 50}},
        {"right middle", root_in_500x300(at(3, 0, 100, 50, Anchor::Right)), {397, 125, 100, 50}},
        {"stretch ignores the column",
         root_in_500x300(at(10, 0, -1, 50, Anchor::BottomRight)),
         {10, 250, 480, 50}},
        {"NaN size stretches",
         root_in_500x300(at(0, 0, std::numeric_limits<float>::quiet_NaN(), 50)),
         {0, 0, 500, 50}},
        {"fill", child_of_100x50_at_10_10(at(4, 5, 999, 999, Anchor::Fill)), {14, 15, 92, 40}},
        {"fill with a negative inset grows",
         child_of_100x50_at_10_10(at(-4, 0, 0, 0, Anchor::Fill)),
         {6, 10, 108, 50}},
        {"fill larger than the parent is empty",
         child_of_100x50_at_10_10(at(60, 30, 0, 0, Anchor::Fill)),
         {70, 40, 0, 0}},
        {"stretch uses |x|", child_of_100x50_at_10_10(at(-10, -5, 0, 0)), {20, 15, 80, 40}},
        {"start row, first child",
         stack_child(ChildLayout::StackStart, 200, 40, 5, 3,
                     {at(0, 0, 10, 8), at(0, 0, 50, 8), at(0, 0, 20, 8)}, 1, 0),
         {5, 5, 10, 8}},
        {"start row, hidden child takes no room",
         stack_child(ChildLayout::StackStart, 200, 40, 5, 3,
                     {at(0, 0, 10, 8), at(0, 0, 50, 8), at(0, 0, 20, 8)}, 1, 2),
         {18, 5, 20, 8}},
        {"start row, hidden child's rect is zero",
         stack_child(ChildLayout::StackStart, 200, 40, 5, 3,
                     {at(0, 0, 10, 8), at(0, 0, 50, 8), at(0, 0, 20, 8)}, 1, 1),
         {0, 0, 0, 0}},
        {"centred row starts without padding",
         stack_child(ChildLayout::StackCentred, 100, 40, 9, 4, {at(0, 0, 10, 0), at(0, 0, 20, 0)},
                     -1, 0),
         {33, 9, 10, 22}},
        {"centred row, second child",
         stack_child(ChildLayout::StackCentred, 100, 40, 0, 4, {at(0, 0, 10, 0), at(0, 0, 20, 0)},
                     -1, 1),
         {47, 0, 20, 40}},
        {"row child of height 0 fills the cross axis",
         stack_child(ChildLayout::StackStart, 100, 40, 5, 0, {at(0, 0, 10, 0)}, -1, 0),
         {5, 5, 10, 30}},
        {"centred row centres a sized child across",
         stack_child(ChildLayout::StackCentred, 100, 40, 5, 0, {at(0, 0, 10, 10)}, -1, 0),
         {45, 15, 10, 10}},
        {"stack adds the child's own x and y, ignores its anchor",
         stack_child(ChildLayout::StackStart, 100, 40, 0, 0,
                     {at(2, 3, 10, 10, Anchor::BottomRight)}, -1, 0),
         {2, 3, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [tree, n] = c.build();
        EXPECT_EQ(tree.rects[n], c.want);
    }
}

// In a column the axes change roles: a width of 0 fills across, 60 - 2 x 2 = 56, and the second
// child starts at y = 12 + 10 + 1 = 23.
TEST(UiLayout, ColumnStacksAlongY) {
    Screen s;
    const NodeIndex col = s.tree.add_child(s.root, panel(), at(10, 10, 60, 100));
    s.tree.node(col).layout = ChildLayout::StackStart;
    s.tree.node(col).axis = StackAxis::Column;
    s.tree.node(col).padding = 2;
    s.tree.node(col).spacing = 1;
    const NodeIndex a = s.tree.add_child(col, panel(), at(0, 0, 0, 10));
    const NodeIndex b = s.tree.add_child(col, panel(), at(0, 0, 20, 5));
    s.tree.layout(500, 300);
    EXPECT_EQ(s.tree.rects[a], (UiRect{12, 12, 56, 10}));
    EXPECT_EQ(s.tree.rects[b], (UiRect{12, 23, 20, 5}));
}

TEST(UiLayout, ViewportAndScale) {
    UiTree tree(200);
    const NodeIndex root = tree.add_root(panel(), at(0, 0, 0, 0, Anchor::Fill));
    // A viewport of 0 is raised to 1 pixel, which at scale 200 is half a logical unit.
    tree.layout(0, 0);
    EXPECT_EQ(tree.viewport_width, 1u);
    EXPECT_EQ(tree.viewport_height, 1u);
    EXPECT_EQ(tree.rects[root], (UiRect{0, 0, 0.5f, 0.5f}));
    tree.layout(1000, 600);
    EXPECT_EQ(tree.rects[root], (UiRect{0, 0, 500, 300}));
}

// A node counts as visible only if its own flag and those of its ancestors are set. visible_nodes
// pairs each node with the position of its root among the roots, not the root's node index: r1 is
// node 4 but is listed under 1.
TEST(UiLayout, HiddenSubtreesAreInvisibleAndNotListed) {
    UiTree tree(100);
    const NodeIndex r0 = tree.add_root(panel(), at(0, 0, 0, 0));
    const NodeIndex hidden = tree.add_child(r0, panel(), at(0, 0, 0, 0));
    const NodeIndex under_hidden = tree.add_child(hidden, panel(), at(0, 0, 0, 0));
    const NodeIndex shown = tree.add_child(r0, panel(), at(0, 0, 0, 0));
    const NodeIndex r1 = tree.add_root(panel(), at(0, 0, 0, 0));
    const NodeIndex r1_child = tree.add_child(r1, panel(), at(0, 0, 0, 0));
    tree.node(hidden).visible = false;
    tree.layout(100, 100);
    EXPECT_TRUE(tree.visible[r0]);
    EXPECT_FALSE(tree.visible[hidden]);
    EXPECT_FALSE(tree.visible[under_hidden]);  // its own flag is still true
    EXPECT_TRUE(tree.visible[shown]);
    using Pairs = std::vector<std::pair<std::size_t, NodeIndex>>;
    EXPECT_EQ(tree.visible_nodes(), (Pairs{{0, r0}, {0, shown}, {1, r1}, {1, r1_child}}));
    EXPECT_EQ(visible_children(tree, tree.node(r0).children), (std::vector<NodeIndex>{shown}));
    EXPECT_EQ(tree.parents[under_hidden], hidden);
    EXPECT_EQ(tree.parents[r1], std::nullopt);
}

// The use counts show who holds an image: the tree lets go of the old one and keeps one share of
// the new.
TEST(UiTree, SetNodeImageSharesAndReleases) {
    UiTree tree(100);
    auto first = std::make_shared<const std::vector<std::uint8_t>>(16, 1);
    const NodeIndex pic = tree.add_root(Picture{first, 2, 2, 7}, at(0, 0, 10, 10));
    Label x;
    x.text = "x";
    const NodeIndex label = tree.add_root(x, at(0, 0, 10, 10));
    auto second = std::make_shared<const std::vector<std::uint8_t>>(16, 2);
    tree.set_node_image(pic, second);
    EXPECT_EQ(first.use_count(), 1);   // the old image was released
    EXPECT_EQ(second.use_count(), 2);  // held by the test and the tree
    const auto& p = std::get<Picture>(tree.node(pic).widget);
    EXPECT_EQ(p.pixels, second);
    EXPECT_EQ(p.width, 2u);
    auto third = std::make_shared<const std::vector<std::uint8_t>>(4, 3);
    // A label has no image, so the call keeps no share of the pixels and leaves the text alone.
    tree.set_node_image(label, third);
    EXPECT_EQ(third.use_count(), 1);
    EXPECT_EQ(std::get<Label>(tree.node(label).widget).text, "x");
}

// One node makes 0 the only valid index, so 1 is the first that has to stop the program.
// EXPECT_DEATH runs its statement in a child process, so the tree here is the same from one check
// to the next.
TEST(UiTreeDeathTest, NodeIndexOutOfRangeStopsWithAMessage) {
    UiTree tree(100);
    tree.add_root(panel(), at(0, 0, 0, 0));
    EXPECT_DEATH(tree.add_child(1, panel(), at(0, 0, 0, 0)), "UiTree::add_child: node index 1");
    EXPECT_DEATH(tree.layout_node(5, UiRect{}, true), "node index 5 out of range");
    EXPECT_DEATH(tree.set_node_image(9, nullptr), "node index 9 out of range");
    EXPECT_DEATH(tree.node(1), "out of range \\(1 nodes\\)");
    EXPECT_DEATH(tree.hit_test(3, 0, 0), "node index 3 out of range");
    tree.focused = 7;  // a stale index set by hand
    EXPECT_DEATH(tree.handle_input(input::Key{NamedKey::Enter}), "node index 7 out of range");
}

}  // namespace
