/*
 * Feeds pointer, wheel and key input to a UiTree and compares the events it returns, and its
 * hover, press, focus and scroll state, with expected values. Small builders make the widgets,
 * inputs and events, so that a case fits on a few lines of a table. A tree is built first, then
 * laid out, and only then given input, since the pointer is matched against the rectangles that
 * layout computes. Node indices follow the order of adding: a scene's root is 0 and its first
 * child 1, so some checks name an index directly.
 */
#include "ui/ui.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace kelbo::ui;

// A width or height of 0 does not make an empty box: that axis stretches over the parent, less the
// offset on both sides. Scene's root relies on this.
Placement box(float x, float y, float w, float h) {
    return Placement{x, y, w, h, Anchor::TopLeft};
}

Widget button(std::uint32_t id, bool enabled = true, std::uint32_t shortcut = kNoShortcut) {
    Button b;
    b.id = id;
    b.enabled = enabled;
    b.shortcut = shortcut;
    return b;
}

Widget panel(PanelFillKind kind) {
    return Panel{PanelFill{kind, 0xff000000}};
}

// first_row is stored as given, not limited to the items, so a test can start from SIZE_MAX. With
// rows of 20 units, the boxes 100 units high used below show 5 rows.
Widget list(std::uint32_t id, std::size_t items, std::size_t first_row = 0) {
    List l;
    l.id = id;
    for (std::size_t i = 0; i < items; ++i)
        l.items.push_back("row " + std::to_string(i));
    l.first_row = first_row;
    l.row_height = 20;
    return l;
}

UiInput move(float x, float y) {
    return input::PointerMoved{x, y};
}
UiInput press(std::uint8_t button = 0) {
    return input::ButtonPressed{button};
}
UiInput release(std::uint8_t button = 0) {
    return input::ButtonReleased{button};
}
// Positive notches scroll towards the first row, negative ones towards the last.
UiInput wheel(float notches) {
    return input::Wheel{notches};
}
UiInput key(NamedKey k) {
    return input::Key{k};
}
UiInput typed(char32_t c) {
    return input::Key{c};
}

UiEvent activated(std::uint32_t id) {
    return {UiEventKind::Activated, id, 0};
}
UiEvent changed(std::uint32_t id, std::uint64_t row) {
    return {UiEventKind::Changed, id, row};
}
// Both fractions are packed into one value, so they have to match exactly. In float, 10 / 50 and
// 20 / 50 give just 0.2f and 0.4f.
UiEvent point(std::uint32_t id, float fx, float fy) {
    return {UiEventKind::PicturePoint, id, picture_point_value(fx, fy)};
}

// A 500 x 300 screen at the given scale with one empty root under everything.
struct Scene {
    UiTree tree;
    NodeIndex root;
    explicit Scene(std::uint32_t scale = 100)
        : tree(scale), root(tree.add_root(panel(PanelFillKind::None), box(0, 0, 0, 0))) {}
    NodeIndex add(Widget w, Placement p) { return tree.add_child(root, std::move(w), p); }
};

const List& list_at(const UiTree& t, NodeIndex n) {
    return std::get<List>(t.nodes[n].widget);
}

// The events of a whole sequence are compared as one list, which shows their order and number but
// not which input caused each.
TEST(UiInput, Sequences) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> build;
        std::vector<UiInput> inputs;
        std::vector<UiEvent> want;
        std::function<void(const UiTree&)> check = [](const UiTree&) {};
    };
    auto one_button = [](Scene& s) { s.add(button(1), box(10, 10, 50, 20)); };
    auto with_list = [](std::size_t items, std::size_t first_row) {
        // Captures by value, since the returned function runs in the loop below, after items and
        // first_row have gone out of scope.
        return [=](Scene& s) { s.add(list(5, items, first_row), box(0, 10, 100, 100)); };
    };
    const std::vector<UiInput> click_button = {move(20, 20), press(), release()};
    // In the list cases, y = 50.5 with first row 4 gives (50.5 - 11) / 20 = 1.975, the second row
    // in view, so item 5; counted from the list's top at 10 it would be item 6. A notch is three
    // rows, and 20 items with 5 shown end at first row 15: one notch down from 14 would reach 17
    // and stops at 15. From SIZE_MAX a plain addition would wrap round to a small row.
    const Case cases[] = {
        {"a click activates", one_button, click_button, {activated(1)}},
        {"press on one button, release over another",
         [](Scene& s) {
             s.add(button(1), box(10, 10, 50, 20));
             s.add(button(2), box(100, 10, 50, 20));
         },
         {move(20, 20), press(), move(110, 20), release()},
         {}},
        {"a label over a button does not hide it",
         [](Scene& s) {
             s.add(button(1), box(10, 10, 50, 20));
             s.add(Label{}, box(10, 10, 50, 20));
         },
         click_button,
         {activated(1)}},
        {"None and Overlay panels let the pointer through",
         [](Scene& s) {
             s.add(button(1), box(10, 10, 50, 20));
             s.add(panel(PanelFillKind::None), box(0, 0, 100, 100));
             s.add(panel(PanelFillKind::Overlay), box(0, 0, 100, 100));
         },
         click_button,
         {activated(1)}},
        {"a Solid panel blocks",
         [](Scene& s) {
             s.add(button(1), box(10, 10, 50, 20));
             s.add(panel(PanelFillKind::Solid), box(0, 0, 100, 100));
         },
         click_button,
         {},
         [](const UiTree& t) { EXPECT_EQ(t.hovered, NodeIndex{2}); }},
        {"a disabled button blocks silently and takes no focus",
         [](Scene& s) {
             // The hotspot lies under the disabled button and would get the click if the button
             // let it through. Node 2 being hovered shows that the button took the pointer itself.
             Hotspot h;
             h.id = 9;
             s.add(h, box(10, 10, 50, 20));
             s.add(button(2, false), box(10, 10, 50, 20));
         },
         click_button,
         {},
         [](const UiTree& t) {
             EXPECT_EQ(t.hovered, NodeIndex{2});
             EXPECT_EQ(t.focused, std::nullopt);
         }},
        {"the later root wins",
         [](Scene& s) {
             s.tree.add_root(button(1), box(10, 10, 50, 20));
             s.tree.add_root(button(2), box(10, 10, 50, 20));
         },
         click_button,
         {activated(2)}},
        {"a click focuses an enabled button",
         one_button,
         click_button,
         {activated(1)},
         [](const UiTree& t) { EXPECT_TRUE(t.focus_enabled()); }},
        {"the right button changes neither press nor focus",
         one_button,
         {move(20, 20), press(1), release(1)},
         {},
         [](const UiTree& t) {
             EXPECT_EQ(t.pressed, std::nullopt);
             EXPECT_EQ(t.focused, std::nullopt);
         }},
        {"leaving the window forgets the press",
         one_button,
         {move(20, 20), press(), input::PointerLeft{}, move(20, 20), release()},
         {}},
        {"list: Changed, then Activated on the selected row, then Changed",
         with_list(10, 0),
         // Row k is drawn from 11 + 20k: 51.5 is in row 2, 71.5 in row 3.
         {move(50, 51.5f), press(), release(), press(), release(), move(50, 71.5f), press()},
         {changed(5, 2), activated(5), changed(5, 3)}},
        {"list rows count from one unit below the list's top",
         with_list(10, 4),
         {move(50, 50.5f), press()},
         {changed(5, 5)}},
        {"a click below the last item does nothing", with_list(2, 0), {move(50, 60), press()}, {}},
        {"wheel up one notch scrolls three rows",
         with_list(20, 10),
         {move(50, 50), wheel(1)},
         {},
         [](const UiTree& t) { EXPECT_EQ(list_at(t, 1).first_row, 7u); }},
        {"wheel down stops at the last full page",
         with_list(20, 14),
         {move(50, 50), wheel(-1)},
         {},
         [](const UiTree& t) { EXPECT_EQ(list_at(t, 1).first_row, 15u); }},
        {"wheel of huge notches is clamped",
         with_list(20, 3),
         {move(50, 50), wheel(std::numeric_limits<float>::infinity()), wheel(-1e30f)},
         {},
         [](const UiTree& t) { EXPECT_EQ(list_at(t, 1).first_row, 15u); }},
        {"wheel from the largest scroll position does not wrap",
         [](Scene& s) { s.add(list(5, 20, SIZE_MAX), box(0, 10, 100, 100)); },
         {move(50, 50), wheel(-1e30f)},
         {},
         [](const UiTree& t) { EXPECT_EQ(list_at(t, 1).first_row, 15u); }},
        {"wheel over a text box",
         [](Scene& s) {
             // Eight lines of 10 units in a box of 50 leave 3 out of view, so 3 is the furthest
             // scroll.
             TextBox b;
             b.lines.assign(8, "line");
             b.line_height = 10;
             s.add(b, box(0, 0, 100, 50));
         },
         {move(5, 5), wheel(-2)},
         {},
         [](const UiTree& t) { EXPECT_EQ(std::get<TextBox>(t.nodes[1].widget).scroll, 3u); }},
        {"typed Q activates the first enabled match, skipping a disabled one",
         [](Scene& s) {
             // Q and q both pass over button 2, which is disabled, and button 3, whose shortcut
             // differs, and stop at button 1. Button 4 matches too but comes later.
             s.add(button(2, false, 'Q'), box(0, 0, 10, 10));
             s.add(button(3, true, 'x'), box(0, 0, 10, 10));
             s.add(button(1, true, 'q'), box(0, 0, 10, 10));
             s.add(button(4, true, 'Q'), box(0, 0, 10, 10));
         },
         {typed(U'Q'), typed(U'q'), typed(U'z')},
         {activated(1), activated(1)}},
        {"a hidden button's shortcut does nothing",
         [](Scene& s) {
             s.tree.node(s.add(button(1, true, 'q'), box(0, 0, 9, 9))).visible = false;
         },
         {typed(U'q')},
         {}},
        {"dragging from a picture reports clamped fractions",
         [](Scene& s) {
             // 16 bytes are 2 x 2 pixels of 4 bytes. Within the 50 x 50 box at (100, 100), the
             // pointer at (300, 50) has the fractions 4 and -1, reported as 1 and 0. Moves report
             // even outside the box while the button is held, and no longer after the release.
             auto pixels = std::make_shared<const std::vector<std::uint8_t>>(16, 0);
             s.add(Picture{pixels, 2, 2, 7}, box(100, 100, 50, 50));
         },
         {move(110, 120), press(), move(300, 50), move(0, 400), release(), move(120, 120)},
         {point(7, 0.2f, 0.4f), point(7, 1, 0), point(7, 0, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        c.build(s);
        // Has to come after build and before the first input, so that the nodes have rectangles to
        // be hit.
        s.tree.layout(500, 300);
        std::vector<UiEvent> got;
        for (const UiInput& in : c.inputs)
            for (const UiEvent& e : s.tree.handle_input(in))
                got.push_back(e);
        EXPECT_EQ(got, c.want);
        c.check(s.tree);
    }
}

// A box includes its left and top edges but not its right and bottom ones: the button from (10,
// 10) to (60, 30) is hit at x = 10 and missed at x = 60. The point (110, 10) would be inside
// button 2, but that button's parent is hidden.
TEST(UiInput, HitTestEdgesAndHiddenSubtrees) {
    Scene s;
    const NodeIndex b = s.add(button(1), box(10, 10, 50, 20));
    const NodeIndex group = s.add(panel(PanelFillKind::None), box(100, 0, 100, 100));
    s.tree.add_child(group, button(2), box(0, 0, 50, 50));
    s.tree.node(group).visible = false;
    s.tree.layout(500, 300);
    struct Case {
        float x, y;
        std::optional<NodeIndex> hit;
    };
    for (const Case& c :
         {Case{10, 10, b}, Case{59.9f, 29.9f, b}, Case{60, 20, std::nullopt},
          Case{20, 30, std::nullopt}, Case{9.9f, 20, std::nullopt}, Case{110, 10, std::nullopt}})
        EXPECT_EQ(s.tree.hit_test(s.root, c.x, c.y), c.hit) << c.x << ", " << c.y;
}

// Only the button's shortcut is folded here. A caller has to fold the typed character first, or a
// capital Q would find nothing.
TEST(UiInput, FindShortcutComparesWithTheFoldedShortcut) {
    Scene s;
    s.add(button(1, true, 'Q'), box(0, 0, 9, 9));
    EXPECT_EQ(find_shortcut(s.tree, U'q'), 1u);
    EXPECT_EQ(find_shortcut(s.tree, U'Q'), std::nullopt);
}

// Layout and pointer input are given in pixels, while placements and tree.pointer are in logical
// units. At scale 150 the pixel (300, 150) becomes (200, 100), the middle of the button; taken
// unscaled it would miss.
TEST(UiInput, PointerInLogicalUnits) {
    Scene s(150);
    const NodeIndex b = s.add(button(1), box(190, 90, 20, 20));
    s.tree.layout(750, 450);
    s.tree.handle_input(move(300, 150));
    EXPECT_EQ(s.tree.pointer, (std::pair{200.0f, 100.0f}));
    EXPECT_EQ(s.tree.hovered, b);
}

// Keyboard focus over: a button, a disabled button, a list of 10 rows (5
// shown), a hotspot.
struct FocusScene : Scene {
    // These members are initialised after the Scene base has made the root, and in the order
    // declared, which is also the Tab order. Reordering them changes what the focus tests expect.
    NodeIndex ok = add(button(1), box(0, 0, 50, 20));
    NodeIndex off = add(button(2, false), box(0, 30, 50, 20));
    NodeIndex rows = add(list(5, 10), box(0, 60, 100, 100));
    NodeIndex spot = add(Hotspot{9, false, true}, box(200, 0, 50, 20));
    FocusScene() { tree.layout(500, 300); }
    std::vector<UiEvent> keys(std::vector<UiInput> in) {
        std::vector<UiEvent> out;
        for (const UiInput& i : in)
            for (const UiEvent& e : tree.handle_input(i))
                out.push_back(e);
        return out;
    }
};

// With the disabled button skipped, the cycle is ok, rows, spot and back to ok. Without a focus,
// Tab takes the first of them and BackTab the last.
TEST(UiInput, TabOrderWrapsAndSkipsDisabled) {
    FocusScene s;
    s.keys({key(NamedKey::Tab)});
    EXPECT_EQ(s.tree.focused, s.ok);
    s.keys({key(NamedKey::Tab)});
    EXPECT_EQ(s.tree.focused, s.rows);
    s.keys({key(NamedKey::Tab), key(NamedKey::Tab)});
    EXPECT_EQ(s.tree.focused, s.ok);  // wrapped from the hotspot
    s.keys({key(NamedKey::BackTab)});
    EXPECT_EQ(s.tree.focused, s.spot);

    FocusScene fresh;
    fresh.keys({key(NamedKey::BackTab)});
    EXPECT_EQ(fresh.tree.focused, fresh.spot);

    // Down, Home and End on a button move the focus as Tab does; Up as BackTab.
    FocusScene arrows;
    arrows.keys({key(NamedKey::Down)});
    EXPECT_EQ(arrows.tree.focused, arrows.ok);
    arrows.keys({key(NamedKey::End)});
    EXPECT_EQ(arrows.tree.focused, arrows.rows);
    // Set by hand, because on the list Home would move the selection rather than the focus.
    arrows.tree.focused = arrows.spot;
    arrows.keys({key(NamedKey::Home)});
    EXPECT_EQ(arrows.tree.focused, arrows.ok);
    arrows.keys({key(NamedKey::Up)});
    EXPECT_EQ(arrows.tree.focused, arrows.spot);

    // A focus that became hidden restarts from the first.
    FocusScene hidden;
    hidden.tree.focused = hidden.rows;
    hidden.tree.node(hidden.rows).visible = false;
    // Needed after the flag is cleared, because it is layout that brings tree.visible up to date.
    hidden.tree.layout(500, 300);
    EXPECT_FALSE(hidden.tree.focus_enabled());
    hidden.keys({key(NamedKey::Tab)});
    EXPECT_EQ(hidden.tree.focused, hidden.ok);
}

TEST(UiInput, EnterAndSpaceActOnTheFocus) {
    FocusScene s;
    s.tree.focused = s.ok;
    EXPECT_EQ(s.keys({key(NamedKey::Enter), key(NamedKey::Space)}),
              (std::vector{activated(1), activated(1)}));
    s.tree.focused = s.spot;
    EXPECT_EQ(s.keys({key(NamedKey::Space)}), std::vector{activated(9)});
    s.tree.focused = s.rows;  // no selection yet: Enter does nothing
    EXPECT_EQ(s.keys({key(NamedKey::Enter)}), std::vector<UiEvent>{});
    // Three keys, two events: Down selects row 0, and Space and Enter together activate the list
    // just once.
    EXPECT_EQ(s.keys({key(NamedKey::Down), key(NamedKey::Space), key(NamedKey::Enter)}),
              (std::vector{changed(5, 0), activated(5)}));
    s.tree.focused.reset();
    EXPECT_EQ(s.keys({key(NamedKey::Enter), key(NamedKey::Reserved)}), std::vector<UiEvent>{});
}

// With 10 rows and 5 in view, the first row can be at most 5. The view moves only as far as the
// selection needs: going from 4 to 5 with rows 0 to 4 in view makes the first row 1. The limit
// applies after the step: PageUp from SIZE_MAX goes back 5, is still beyond the items and becomes
// 9, where limiting first would give 4.
TEST(UiInput, ListKeysMoveTheSelectionAndTheView) {
    struct Case {
        const char* name;
        std::optional<std::size_t> selection;
        std::size_t first_row;
        NamedKey key;
        std::size_t want_selection, want_first_row;
    };
    const Case cases[] = {
        {"Down without a selection selects row 0", std::nullopt, 0, NamedKey::Down, 0, 0},
        {"Up on row 0 stays", 0, 0, NamedKey::Up, 0, 0},
        {"Up without a selection gives row 0", std::nullopt, 3, NamedKey::Up, 0, 0},
        {"Down to below the view scrolls one row", 4, 0, NamedKey::Down, 5, 1},
        {"Down inside the view keeps it", 2, 0, NamedKey::Down, 3, 0},
        {"PageDown moves by the rows shown", 0, 0, NamedKey::PageDown, 5, 1},
        {"PageDown stops at the last row", 7, 3, NamedKey::PageDown, 9, 5},
        {"PageUp stops at row 0", 3, 3, NamedKey::PageUp, 0, 0},
        {"End selects the last row, shown at the bottom", 1, 0, NamedKey::End, 9, 5},
        {"Home selects row 0 and scrolls to it", 8, 5, NamedKey::Home, 0, 0},
        {"a selection beyond the items is clamped", 1000, 0, NamedKey::Down, 9, 5},
        {"the largest selection does not wrap", SIZE_MAX, 0, NamedKey::Down, 9, 5},
        {"PageUp from the largest selection", SIZE_MAX, 0, NamedKey::PageUp, 9, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FocusScene s;
        auto& l = std::get<List>(s.tree.node(s.rows).widget);
        l.selection = c.selection;
        l.first_row = c.first_row;
        s.tree.focused = s.rows;
        // One Changed event is expected in each case, even for Up on row 0, where the selection
        // stays the same.
        EXPECT_EQ(s.keys({key(c.key)}), std::vector{changed(5, c.want_selection)});
        EXPECT_EQ(l.selection, c.want_selection);
        EXPECT_EQ(l.first_row, c.want_first_row);
    }
}

// With no rows there is nothing to select, so no event is due. The focus stays on the list, while
// on a button End would move it.
TEST(UiInput, ListKeysOnAnEmptyListDoNothing) {
    Scene s;
    const NodeIndex n = s.add(list(5, 0), box(0, 0, 100, 100));
    s.tree.layout(500, 300);
    s.tree.focused = n;
    EXPECT_TRUE(s.tree.handle_input(key(NamedKey::End)).empty());
    EXPECT_EQ(list_at(s.tree, n).selection, std::nullopt);
    EXPECT_EQ(s.tree.focused, n);
}

// 0.25 and 1 are exact in binary, so they can be compared for equality after the round trip.
TEST(UiInput, PicturePointPacksBothFractions) {
    const auto [fx, fy] = picture_point_fractions(picture_point_value(0.25f, 1.0f));
    EXPECT_EQ(fx, 0.25f);
    EXPECT_EQ(fy, 1.0f);
}

}  // namespace
