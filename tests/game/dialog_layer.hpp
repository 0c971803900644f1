#pragma once
// Where the dialog layer starts in a game screen's tree: its dimming
// backdrop, which every widget of the in-game window itself comes before.

#include <variant>

#include "ui/ui.hpp"

namespace kelbo::test {

inline constexpr std::uint32_t DIALOG_BACKDROP_COLOR = 0x96000000u;

// The backdrop's node, or 0 when no dialog is drawn.
inline ui::NodeIndex dialog_backdrop_node(const ui::UiTree& tree) {
    for (const ui::NodeIndex r : tree.roots) {
        const auto* p = std::get_if<ui::Panel>(&tree.nodes[r].widget);
        if (p && p->fill.kind == ui::PanelFillKind::Solid && p->fill.color == DIALOG_BACKDROP_COLOR)
            return r;
    }
    return 0;
}

}  // namespace kelbo::test
