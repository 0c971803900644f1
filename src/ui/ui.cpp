/*
 * Builds a widget tree in flat vectors and computes a rectangle and an effective visibility for
 * its nodes. Nodes are added parent first, since a child needs its parent's index; layout then
 * walks down from the roots, passing each node's rectangle and visibility to its children.
 * Rectangles of new nodes stay empty until layout runs. The visible-node walks read the nodes' own
 * flags instead, so they do not depend on layout.
 */
#include "ui/ui.hpp"

#include <cmath>

#include "ui/check.hpp"

namespace kelbo::ui {
namespace {

// max(v, 0) that also gives 0 for NaN.
float non_negative(float v) {
    // The comparison is false for NaN, which std::max(v, 0.0f) would pass through.
    return v > 0.0f ? v : 0.0f;
}

struct Span {
    float pos = 0, size = 0;
};

// One axis of free placement: column or row 0 start, 1 middle, 2 end.
Span place_axis(float parent_pos, float parent_size, float offset, float size, int band) {
    if (!(size > 0.0f)) {  // stretch (NaN included): inset by |offset|
        const float inset = std::fabs(offset);
        return {parent_pos + inset, non_negative(parent_size - 2.0f * inset)};
    }
    // The offset points inwards at both ends. In a parent from 0 to 200, size 50 and offset 10
    // give position 10, 85 or 140.
    switch (band) {
        case 0:
            return {parent_pos + offset, size};
        case 1:
            return {parent_pos + (parent_size - size) / 2.0f + offset, size};
        default:
            return {parent_pos + parent_size - size - offset, size};
    }
}

}  // namespace

UiRect place_in(const Placement& p, const UiRect& parent) {
    // Fill ignores the placement's own size. Unlike a stretched axis it keeps the sign of the
    // offset, so a negative one reaches beyond the parent.
    if (p.anchor == Anchor::Fill)
        return {parent.x + p.x, parent.y + p.y, non_negative(parent.w - 2.0f * p.x),
                non_negative(parent.h - 2.0f * p.y)};
    // Right is 5, for example: column 2 (end) and row 1 (middle).
    const int a = static_cast<int>(p.anchor);
    const Span h = place_axis(parent.x, parent.w, p.x, p.w, a % 3);
    const Span v = place_axis(parent.y, parent.h, p.y, p.h, a / 3);
    return {h.pos, v.pos, h.size, v.size};
}

NodeIndex UiTree::push_node(Widget widget, const Placement& placement,
                            std::optional<NodeIndex> parent) {
    // The four per-node vectors grow together, so that one index is valid in all of them.
    UiNode& n = nodes.emplace_back();
    n.widget = std::move(widget);
    n.placement = placement;
    parents.push_back(parent);
    rects.push_back(UiRect{});
    visible.push_back(false);
    return nodes.size() - 1;
}

NodeIndex UiTree::add_root(Widget widget, const Placement& placement) {
    const NodeIndex index = push_node(std::move(widget), placement, std::nullopt);
    roots.push_back(index);
    return index;
}

NodeIndex UiTree::add_child(NodeIndex parent, Widget widget, const Placement& placement) {
    checked_index("UiTree::add_child", parent, nodes.size());
    const NodeIndex index = push_node(std::move(widget), placement, parent);
    // The parent is looked up again by index, because push_node may have reallocated `nodes` and a
    // reference taken earlier would dangle.
    nodes[parent].children.push_back(index);
    return index;
}

UiNode& UiTree::node(NodeIndex index) {
    return nodes[checked_index("UiTree::node", index, nodes.size())];
}

const UiNode& UiTree::node(NodeIndex index) const {
    return nodes[checked_index("UiTree::node", index, nodes.size())];
}

void UiTree::layout(std::uint32_t width, std::uint32_t height) {
    viewport_width = width == 0 ? 1 : width;
    viewport_height = height == 0 ? 1 : height;
    // At scale 150, a window 1920 pixels wide is laid out as 1280 logical units.
    const float k = static_cast<float>(scale) / 100.0f;
    const UiRect view{0, 0, static_cast<float>(viewport_width) / k,
                      static_cast<float>(viewport_height) / k};
    for (NodeIndex root : roots)
        layout_node(root, place_in(nodes[root].placement, view), true);
}

void UiTree::layout_node(NodeIndex index, const UiRect& rect, bool parent_visible) {
    checked_index("UiTree::layout_node", index, nodes.size());
    const UiNode& n = nodes[index];
    const bool shown = parent_visible && n.visible;
    rects[index] = rect;
    visible[index] = shown;

    if (n.layout == ChildLayout::Free) {
        for (NodeIndex child : n.children)
            layout_node(child, place_in(nodes[child].placement, rect), shown);
        return;
    }

    const bool row = n.axis == StackAxis::Row;
    const bool centred = n.layout == ChildLayout::StackCentred;
    const float s = n.spacing, p = n.padding;
    const float main = row ? rect.w : rect.h;
    const float cross = row ? rect.h : rect.w;
    std::size_t count = 0;
    float sum = 0;
    for (NodeIndex child : n.children) {
        const UiNode& c = nodes[child];
        if (!c.visible) continue;
        ++count;
        sum += row ? c.placement.w : c.placement.h;
    }
    const float gaps = static_cast<float>(count == 0 ? 0 : count - 1) * s;
    // Centring ignores the padding along the main axis. With main 300, sizes 100 and 60 and
    // spacing 10, the first child starts at 65 and the second at 175.
    float cursor = centred ? (main - (gaps + sum)) / 2.0f : p;

    for (NodeIndex child : n.children) {
        const UiNode& c = nodes[child];
        if (!c.visible) {
            // A hidden child takes no room and no gap, but its subtree is still visited so that
            // rectangles and visibility from an earlier layout are overwritten.
            layout_node(child, UiRect{}, shown);
            continue;
        }
        const float m = row ? c.placement.w : c.placement.h;
        const float cs = row ? c.placement.h : c.placement.w;
        // A child without a cross size starts at the padding even in a centred stack, since it
        // fills the space between both insets.
        const float cross_off = centred && cs > 0.0f ? (cross - cs) / 2.0f : p;
        const float cross_ext = cs > 0.0f ? cs : non_negative(cross - 2.0f * p);
        const float main_x = rect.x + (row ? cursor : cross_off) + c.placement.x;
        const float main_y = rect.y + (row ? cross_off : cursor) + c.placement.y;
        const UiRect r =
            row ? UiRect{main_x, main_y, m, cross_ext} : UiRect{main_x, main_y, cross_ext, m};
        layout_node(child, r, shown);
        // The child's own x and y are not added here, so they shift that child without moving its
        // later siblings.
        cursor += m + s;
    }
}

std::vector<NodeIndex> visible_children(const UiTree& tree,
                                        const std::vector<NodeIndex>& children) {
    std::vector<NodeIndex> out;
    for (NodeIndex child : children)
        if (tree.node(child).visible) out.push_back(child);
    return out;
}

std::vector<std::pair<std::size_t, NodeIndex>> UiTree::visible_nodes() const {
    std::vector<std::pair<std::size_t, NodeIndex>> out;
    for (std::size_t r = 0; r < roots.size(); ++r)
        collect_visible(r, roots[r], out);
    return out;
}

void UiTree::collect_visible(std::size_t root_position, NodeIndex index,
                             std::vector<std::pair<std::size_t, NodeIndex>>& out) const {
    const UiNode& n = node(index);
    // A hidden node cuts off its whole subtree. Parents are listed before their children, which
    // keeps the order from bottom to top.
    if (!n.visible) return;
    out.emplace_back(root_position, index);
    for (NodeIndex child : n.children)
        collect_visible(root_position, child, out);
}

void UiTree::set_node_image(NodeIndex index, SharedPixels pixels) {
    UiNode& n = node(index);
    if (auto* picture = std::get_if<Picture>(&n.widget)) picture->pixels = std::move(pixels);
    // Any other kind: the image is released with `pixels` here.
}

void UiTree::set_node_text(NodeIndex index, std::string text) {
    std::visit(
        [&](auto& w) {
            using W = std::decay_t<decltype(w)>;
            // The test must be made at compile time, as the branch has to compile only for widgets
            // with a `text` member.
            if constexpr (std::is_same_v<W, Label> || std::is_same_v<W, Button> ||
                          std::is_same_v<W, ToggleButton>)
                w.text = std::move(text);
        },
        node(index).widget);
}

void UiTree::set_node_str(NodeIndex index, std::string_view text) {
    set_node_text(index, std::string(text));
}

bool same_picture(const UiTree& a, const UiTree& b) {
    // The nodes come last because comparing them is the costliest step, and a difference in a
    // smaller field ends the test early.
    return a.hovered == b.hovered && a.pressed == b.pressed && a.focused == b.focused &&
           a.pointer == b.pointer && a.scale == b.scale && a.roots == b.roots && a.nodes == b.nodes;
}

}  // namespace kelbo::ui
