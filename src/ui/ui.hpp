#pragma once
// The widget tree of one screen build. It is rebuilt from application state
// after every change, laid out in logical units (pixels divided by the UI
// scale) and fed pointer and keyboard input. Nodes live in flat vectors and
// are addressed by index, the order of creation.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/input.hpp"
#include "ui/widget.hpp"

namespace kelbo::ui {

using NodeIndex = std::size_t;

struct UiRect {
    float x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

// A 3 x 3 grid (column = value mod 3, row = value div 3), and Fill.
enum class Anchor : std::uint8_t {
    TopLeft = 0,
    Top = 1,
    TopRight = 2,
    Left = 3,
    Centre = 4,
    Right = 5,
    BottomLeft = 6,
    Bottom = 7,
    BottomRight = 8,
    Fill = 9,  // covers the parent, inset by x left and right and y top and bottom
};

// Where a node sits in its parent. A width or height of zero or less
// stretches the node along that axis.
struct Placement {
    float x = 0, y = 0, w = 0, h = 0;
    Anchor anchor = Anchor::TopLeft;
    friend bool operator==(const Placement&, const Placement&) = default;
};

enum class StackAxis : std::uint8_t { Row = 0, Column = 1 };

enum class ChildLayout : std::uint8_t {
    StackStart = 0,
    StackCentred = 1,
    Free = 2,  // each child by its own anchor
};

struct UiNode {
    Widget widget;
    std::vector<NodeIndex> children;  // later children lie above earlier ones
    float spacing = 0;                // stack: gap between visible children
    float padding = 0;                // stack: start offset and cross inset
    StackAxis axis = StackAxis::Row;
    ChildLayout layout = ChildLayout::Free;
    Placement placement;
    bool visible = true;  // the node's own flag
    friend bool operator==(const UiNode&, const UiNode&) = default;
};

// Places a rectangle by its placement in a parent rectangle (free layout).
UiRect place_in(const Placement& placement, const UiRect& parent);

struct UiTree {
    std::optional<NodeIndex> hovered;
    std::optional<NodeIndex> pressed;
    std::optional<NodeIndex> focused;
    std::vector<UiNode> nodes;
    std::vector<NodeIndex> roots;  // later roots lie above earlier ones
    std::vector<std::optional<NodeIndex>> parents;
    std::vector<UiRect> rects;  // written by layout
    std::vector<bool> visible;  // effective visibility, written by layout
    std::uint32_t viewport_width = 1;
    std::uint32_t viewport_height = 1;
    std::pair<float, float> pointer{-1.0f, -1.0f};  // logical units
    std::uint32_t scale = 100;                      // percent

    explicit UiTree(std::uint32_t ui_scale) : scale(ui_scale) {}

    NodeIndex add_root(Widget widget, const Placement& placement);
    NodeIndex add_child(NodeIndex parent, Widget widget, const Placement& placement);
    NodeIndex push_node(Widget widget, const Placement& placement, std::optional<NodeIndex> parent);

    // The node at an index; an index out of range stops the program.
    UiNode& node(NodeIndex index);
    const UiNode& node(NodeIndex index) const;

    // Lays the whole tree out for a window of width x height pixels.
    void layout(std::uint32_t width, std::uint32_t height);
    void layout_node(NodeIndex node, const UiRect& rect, bool parent_visible);

    // (root position, node) of every effectively visible node, in tree order.
    std::vector<std::pair<std::size_t, NodeIndex>> visible_nodes() const;
    void collect_visible(std::size_t root_position, NodeIndex node,
                         std::vector<std::pair<std::size_t, NodeIndex>>& out) const;

    // Replaces a Picture's pixels (same size); for other kinds the image is
    // only released.
    void set_node_image(NodeIndex node, SharedPixels pixels);
    // Replaces the text of a Label, Button or ToggleButton in place; any
    // other kind is left as it is.
    void set_node_text(NodeIndex node, std::string text);
    void set_node_str(NodeIndex node, std::string_view text);

    // Input, hit testing and focus.
    std::vector<UiEvent> handle_input(const UiInput& input);
    std::optional<NodeIndex> hit_test(NodeIndex node, float x, float y) const;
    void move_focus(std::int32_t delta);
    bool focus_enabled() const;

  private:
    // The effective visibility of a node the tree holds on to (hovered,
    // pressed, focused); checked, since screens may set these fields.
    bool shown(NodeIndex index) const;
    void press(std::vector<UiEvent>& events);
    void release(std::vector<UiEvent>& events);
    void wheel(float notches);
    void key(const UiKey& key, std::vector<UiEvent>& events);
    void list_key(List& list, NodeIndex node, NamedKey key, std::vector<UiEvent>& events);
    void picture_point(NodeIndex node, std::vector<UiEvent>& events) const;
};

// Whether two trees draw the same picture at one viewport size: the same
// nodes with the same widgets and the same pointer state (the layout
// follows from those).
bool same_picture(const UiTree& a, const UiTree& b);

// The children in `children`, in order, whose own visible flag is true.
std::vector<NodeIndex> visible_children(const UiTree& tree, const std::vector<NodeIndex>& children);

// The id of the first visible enabled Button whose shortcut, with A-Z folded
// to a-z, equals the character (typed keys arrive here already folded).
std::optional<std::uint32_t> find_shortcut(const UiTree& tree, char32_t character);

// Widgets that take the keyboard focus, and widgets the pointer can hit.
bool is_focusable(const Widget& widget);
bool is_hit_testable(const Widget& widget);

}  // namespace kelbo::ui
