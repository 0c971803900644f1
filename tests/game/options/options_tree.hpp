#pragma once
// Looking up the Options window's widgets in a built tree.

#include <optional>
#include <string_view>
#include <variant>

#include "ui/ui.hpp"

namespace kelbo::game::options_tree {

// The node of the widget of kind W with the id; none when absent.
template <typename W>
std::optional<ui::NodeIndex> node_of(const ui::UiTree& tree, std::uint32_t id) {
    for (ui::NodeIndex i = 0; i < tree.nodes.size(); ++i)
        if (const auto* w = std::get_if<W>(&tree.nodes[i].widget); w && w->id == id) return i;
    return std::nullopt;
}

template <typename W>
const W* widget_of(const ui::UiTree& tree, std::uint32_t id) {
    const auto i = node_of<W>(tree, id);
    return i ? &std::get<W>(tree.nodes[*i].widget) : nullptr;
}

// The first label whose text begins with `start`.
inline const ui::Label* label_starting(const ui::UiTree& tree, std::string_view start) {
    for (const ui::UiNode& n : tree.nodes)
        if (const auto* l = std::get_if<ui::Label>(&n.widget); l && l->text.starts_with(start))
            return l;
    return nullptr;
}

}  // namespace kelbo::game::options_tree
