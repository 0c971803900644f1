/*
 * Turns one input at a time into changes of the tree's state and a list of events for the caller.
 * A pointer move finds the hovered node; press, release and wheel then act on that stored node
 * without searching again, so a move has to come first. A press remembers its node until the
 * release or until the pointer leaves. Keys go to a shortcut, to the focused widget or to moving
 * the focus, and both lists and text boxes keep their own scroll position.
 */
#include "ui/input.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "formats/numeric.hpp"
#include "formats/overload.hpp"
#include "ui/check.hpp"
#include "ui/ui.hpp"

namespace kelbo::ui {
namespace {

using formats::saturating_cast;

// Folds A to Z only; other letters, accented ones included, come back unchanged.
char32_t fold_ascii(char32_t c) {
    return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
}

std::int64_t to_i64(std::size_t v) {
    return static_cast<std::int64_t>(
        std::min<std::size_t>(v, std::numeric_limits<std::int64_t>::max()));
}

// a + b, held at the ends of the range instead of wrapping.
std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
    std::int64_t sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // A sum can overflow only when both terms have the same sign, so the sign of b tells which end
    // was passed.
    return b > 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
}

// Whole rows (or lines) a box of `height` shows at `step` each: at least 1.
std::int64_t rows_shown(float height, float step) {
    // A height of 100 at a step of 16 gives 6.25, so 6 rows; a height of 10 gives 0, raised to 1
    // so that paging still moves.
    const std::int64_t rows = saturating_cast<std::int64_t>(std::floor(height / step));
    return rows > 0 ? rows : 1;
}

// A click or key on the widget: the id it activates, if it reacts at all.
std::optional<std::uint32_t> activation_id(const Widget& w) {
    return std::visit(formats::Overload{
                          [](const Button& b) -> std::optional<std::uint32_t> {
                              return b.enabled ? std::optional(b.id) : std::nullopt;
                          },
                          [](const ToggleButton& b) -> std::optional<std::uint32_t> {
                              return b.enabled ? std::optional(b.id) : std::nullopt;
                          },
                          [](const ArtButton& b) -> std::optional<std::uint32_t> { return b.id; },
                          [](const Hotspot& h) -> std::optional<std::uint32_t> {
                              return h.enabled ? std::optional(h.id) : std::nullopt;
                          },
                          [](const auto&) -> std::optional<std::uint32_t> { return std::nullopt; },
                      },
                      w);
}

}  // namespace

// Packs the bits of fx into the low half and those of fy into the high half, so both floats come
// back exactly from picture_point_fractions. For example, 1.0 and 0.5 give 0x3F0000003F800000.
std::uint64_t picture_point_value(float fx, float fy) {
    return std::uint64_t{std::bit_cast<std::uint32_t>(fx)} |
           std::uint64_t{std::bit_cast<std::uint32_t>(fy)} << 32;
}

std::pair<float, float> picture_point_fractions(std::uint64_t value) {
    return {std::bit_cast<float>(static_cast<std::uint32_t>(value)),
            std::bit_cast<float>(static_cast<std::uint32_t>(value >> 32))};
}

// Wider than activation_id: a list takes the focus though it has no id there, because its keys and
// presses are handled separately.
bool is_focusable(const Widget& w) {
    return std::visit(formats::Overload{
                          [](const Button& b) { return b.enabled; },
                          [](const ToggleButton& b) { return b.enabled; },
                          [](const Hotspot& h) { return h.enabled; },
                          [](const List&) { return true; },
                          [](const ArtButton&) { return true; },
                          [](const auto&) { return false; },
                      },
                      w);
}

// Images, labels and panels with other fills let the pointer through to whatever lies beneath
// them.
bool is_hit_testable(const Widget& w) {
    if (const auto* panel = std::get_if<Panel>(&w))
        return panel->fill.kind == PanelFillKind::Frame || panel->fill.kind == PanelFillKind::Solid;
    return !std::holds_alternative<Image>(w) && !std::holds_alternative<Label>(w);
}

// Children are tried last to first and before their parent, so the last of two overlapping
// siblings wins. An invisible node hides its whole subtree, while a child outside its parent's
// rectangle can still be hit. Right and bottom edges are excluded, so a point on the border of two
// adjoining boxes belongs to one.
std::optional<NodeIndex> UiTree::hit_test(NodeIndex index, float x, float y) const {
    const UiNode& n = node(index);
    if (!visible[index]) return std::nullopt;
    for (auto it = n.children.rbegin(); it != n.children.rend(); ++it)
        if (auto hit = hit_test(*it, x, y)) return hit;
    const UiRect& r = rects[index];
    if (is_hit_testable(n.widget) && x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h)
        return index;
    return std::nullopt;
}

void UiTree::move_focus(std::int32_t delta) {
    std::vector<NodeIndex> order;
    for (const auto& [root, index] : visible_nodes())
        if (is_focusable(nodes[index].widget)) order.push_back(index);
    if (order.empty()) return;
    const auto e = static_cast<std::int64_t>(order.size());
    // Without a usable focus, going forward starts at the first node and going back at the last.
    std::int64_t next = delta < 0 ? e - 1 : 0;
    if (focus_enabled()) {
        const auto at = std::find(order.begin(), order.end(), *focused);
        if (at != order.end()) {
            const std::int64_t i = at - order.begin();
            // The remainder of a negative number is negative, hence the second round: from 0 back
            // by 1 among 4 nodes, -1 + 4 gives 3.
            next = ((i + delta) % e + e) % e;
        }
    }
    focused = order[static_cast<std::size_t>(next)];
}

bool UiTree::shown(NodeIndex index) const {
    return visible[checked_index("UiTree::shown", index, visible.size())];
}

bool UiTree::focus_enabled() const {
    // The focus may stay on a node that was since hidden or disabled. shown comes before nodes is
    // indexed because it stops the program on an index out of range.
    return focused && shown(*focused) && is_focusable(nodes[*focused].widget);
}

// The character must already be folded, as key does; just the button's side is folded here. The
// first match in the order of visible_nodes wins.
std::optional<std::uint32_t> find_shortcut(const UiTree& tree, char32_t character) {
    for (const auto& [root, index] : tree.visible_nodes()) {
        const auto* b = std::get_if<Button>(&tree.nodes[index].widget);
        if (b && b->enabled && b->shortcut != kNoShortcut &&
            fold_ascii(static_cast<char32_t>(b->shortcut)) == character)
            return b->id;
    }
    return std::nullopt;
}

void UiTree::picture_point(NodeIndex index, std::vector<UiEvent>& events) const {
    const auto* picture = std::get_if<Picture>(&node(index).widget);
    if (!picture) return;
    const UiRect& r = rects[index];
    // The position as a fraction of the picture: with x = 100 and w = 200, a pointer at 150 gives
    // 0.25. Clamping pins a drag beyond the edge to 0 or 1, and the least width of 1 avoids
    // dividing by zero.
    const float fx = std::clamp((pointer.first - r.x) / std::max(r.w, 1.0f), 0.0f, 1.0f);
    const float fy = std::clamp((pointer.second - r.y) / std::max(r.h, 1.0f), 0.0f, 1.0f);
    events.push_back({UiEventKind::PicturePoint, picture->id, picture_point_value(fx, fy)});
}

std::vector<UiEvent> UiTree::handle_input(const UiInput& in) {
    std::vector<UiEvent> events;
    std::visit(formats::Overload{
                   [&](const input::PointerMoved& m) {
                       // The scale is a percentage: at 150, a pointer at 300 becomes 200 in the
                       // tree's own units.
                       const float k = static_cast<float>(scale) / 100.0f;
                       pointer = {m.x / k, m.y / k};
                       hovered.reset();
                       for (auto it = roots.rbegin(); it != roots.rend() && !hovered; ++it)
                           hovered = hit_test(*it, pointer.first, pointer.second);
                       // The pressed node stays the target while the pointer is dragged, even off
                       // the picture; for other widgets this adds no event.
                       if (pressed) picture_point(*pressed, events);
                   },
                   [&](const input::PointerLeft&) {
                       hovered.reset();
                       // Dropping the press means that a release after the pointer returns
                       // activates nothing.
                       pressed.reset();
                   },
                   [&](const input::ButtonPressed& b) {
                       if (b.button == 0) press(events);
                   },
                   [&](const input::ButtonReleased& b) {
                       if (b.button == 0) release(events);
                   },
                   [&](const input::Wheel& w) { wheel(w.notches); },
                   [&](const input::Key& k) { key(k.key, events); },
               },
               in);
    return events;
}

void UiTree::press(std::vector<UiEvent>& events) {
    pressed = hovered;
    if (!hovered) return;
    const NodeIndex index = *hovered;
    UiNode& n = node(index);
    // A press on something that cannot take the focus leaves the focus where it was.
    if (shown(index) && is_focusable(n.widget)) focused = index;
    if (auto* list = std::get_if<List>(&n.widget)) {
        // Rows are drawn from one unit below the list's top; count them from
        // there so that the click selects the row under the pointer.
        const UiRect& r = rects[index];
        // With the top at 50, rows of 20 and the pointer at 95, (95 - 51) / 20 gives row 2. The
        // lower bound of 0 covers the one unit above the first row.
        const std::int64_t row = std::max<std::int64_t>(
            saturating_cast<std::int64_t>(
                std::floor((pointer.second - (r.y + 1.0f)) / list->row_height)),
            0);
        const std::size_t count = list->items.size();
        // The first test guards the unsigned subtraction in the second. A press below the last
        // item changes no selection.
        if (list->first_row >= count || row >= to_i64(count - list->first_row)) return;
        const std::size_t picked = list->first_row + static_cast<std::size_t>(row);
        // A press on the row already selected activates it, however long ago it was selected.
        if (list->selection == picked) {
            events.push_back({UiEventKind::Activated, list->id, 0});
        } else {
            list->selection = picked;
            events.push_back({UiEventKind::Changed, list->id, picked});
        }
        return;
    }
    picture_point(index, events);
}

void UiTree::release(std::vector<UiEvent>& events) {
    const std::optional<NodeIndex> was = pressed;
    pressed.reset();
    // Activation needs press and release on the same node, and whether it is enabled is checked
    // now, not at the press.
    if (!was || !hovered || *was != *hovered) return;
    if (auto id = activation_id(node(*was).widget))
        events.push_back({UiEventKind::Activated, *id, 0});
}

void UiTree::wheel(float notches) {
    if (!hovered) return;
    UiNode& n = node(*hovered);
    const float h = rects[*hovered].h;
    // Three rows a notch, with positive notches going towards the start. The value is widened
    // before the sign is turned, so the smallest 32-bit number can be negated too.
    const std::int64_t delta =
        -std::int64_t{formats::saturating_round<std::int32_t>(3.0f * notches)};
    auto scroll = [&](std::size_t& position, std::size_t count, float step) {
        // The last position still fills the box: 50 items with 10 rows shown stop at 40. If
        // everything fits, the limit is 0.
        const std::int64_t max = std::max<std::int64_t>(to_i64(count) - rows_shown(h, step), 0);
        position = static_cast<std::size_t>(
            std::clamp(saturating_add(to_i64(position), delta), std::int64_t{0}, max));
    };
    if (auto* list = std::get_if<List>(&n.widget))
        scroll(list->first_row, list->items.size(), list->row_height);
    else if (auto* box = std::get_if<TextBox>(&n.widget))
        scroll(box->scroll, box->lines.size(), box->line_height);
}

void UiTree::key(const UiKey& k, std::vector<UiEvent>& events) {
    if (const auto* c = std::get_if<char32_t>(&k)) {
        if (auto id = find_shortcut(*this, fold_ascii(*c)))
            events.push_back({UiEventKind::Activated, *id, 0});
        return;
    }
    const NamedKey named = std::get<NamedKey>(k);
    // Visibility is enough here, because activation_id turns down disabled widgets itself.
    const bool has_focus = focused && shown(*focused);
    switch (named) {
        case NamedKey::Tab:
            move_focus(1);
            return;
        case NamedKey::BackTab:
            move_focus(-1);
            return;
        case NamedKey::Reserved:
            return;
        case NamedKey::Enter:
        case NamedKey::Space: {
            if (!has_focus) return;
            const Widget& w = nodes[*focused].widget;
            if (const auto* list = std::get_if<List>(&w)) {
                // Enter activates a list's selection; Space on a list does nothing.
                if (named == NamedKey::Enter && list->selection)
                    events.push_back({UiEventKind::Activated, list->id, 0});
            } else if (auto id = activation_id(w)) {
                events.push_back({UiEventKind::Activated, *id, 0});
            }
            return;
        }
        default:
            break;
    }
    if (has_focus) {
        if (auto* list = std::get_if<List>(&nodes[*focused].widget)) {
            // A focused list keeps these keys even when it is empty or does not use them, so it
            // takes Tab or BackTab to leave it by keyboard.
            list_key(*list, *focused, named, events);
            return;
        }
    }
    move_focus(named == NamedKey::Up || named == NamedKey::PageUp ? -1 : 1);
}

void UiTree::list_key(List& list, NodeIndex index, NamedKey k, std::vector<UiEvent>& events) {
    const std::int64_t count = to_i64(list.items.size());
    if (count == 0) return;
    const std::int64_t rows = rows_shown(rects[index].h, list.row_height);
    // No selection counts as -1, so Down picks row 0, and PageDown with 10 rows shown picks row 9.
    const std::int64_t start = list.selection ? to_i64(*list.selection) : -1;
    std::int64_t target = start;
    switch (k) {
        case NamedKey::Up:
            target = saturating_add(start, -1);
            break;
        case NamedKey::Down:
            target = saturating_add(start, 1);
            break;
        case NamedKey::PageUp:
            target = saturating_add(start, -rows);
            break;
        case NamedKey::PageDown:
            target = saturating_add(start, rows);
            break;
        case NamedKey::Home:
            target = 0;
            break;
        case NamedKey::End:
            target = count - 1;
            break;
        default:
            return;
    }
    const std::int64_t selection = std::clamp<std::int64_t>(target, 0, count - 1);
    const std::int64_t first = to_i64(list.first_row);
    // Scrolls no further than needed: with first_row 0 and 10 rows shown, selecting 12 sets
    // first_row to 3, so 12 is the last row shown.
    if (selection < first)
        list.first_row = static_cast<std::size_t>(selection);
    else if (selection - first >= rows)  // at or below the last row shown
        list.first_row = static_cast<std::size_t>(selection - rows + 1);
    list.selection = static_cast<std::size_t>(selection);
    // Sent even if the clamp left the selection as it was, such as Down on the last row.
    events.push_back({UiEventKind::Changed, list.id, static_cast<std::uint64_t>(selection)});
}

}  // namespace kelbo::ui
