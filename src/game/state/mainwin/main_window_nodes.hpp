#pragma once
// What a build of the main window leaves behind for the updates and the
// input between rebuilds: the nodes whose contents change every frame, the
// hint text of each node that has one, the list box and the overview
// legend's cargo buttons.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/ui.hpp"

namespace kelbo::game {

struct MainWindowNodes {
    // The interface rebuild that made the tree these nodes belong to; a
    // record of an earlier tree (editor, front end, an older build) names
    // nodes that may be something else now.
    std::uint64_t built_in = 0;
    std::optional<ui::NodeIndex> date_label;
    std::optional<ui::NodeIndex> cash_label;
    std::optional<ui::NodeIndex> speed_label;
    std::optional<ui::NodeIndex> pause_button;
    std::optional<ui::NodeIndex> status_label;
    std::optional<ui::NodeIndex> caption_label;
    std::optional<ui::NodeIndex> hint_line;
    std::optional<ui::NodeIndex> radar;
    std::optional<ui::NodeIndex> compass;
    std::optional<ui::NodeIndex> tab_tooltip;
    ui::NodeIndex tab_tooltip_label = 0;
    std::vector<ui::NodeIndex> tabs;
    std::vector<std::pair<ui::NodeIndex, std::string>> hints;
    std::uint8_t compass_rotation = 0;
    // The list box; none while the overview or a tool holds its area.
    std::optional<ui::NodeIndex> list_box;
    // The overview legend's (node, cargo) pairs, whose hover lights the
    // cargo's industries on the map.
    std::vector<std::pair<ui::NodeIndex, std::uint32_t>> overview_legend;
};

// Whether the record was built in the tree of the given rebuild.
inline bool nodes_of_tree(const MainWindowNodes& nodes, std::uint64_t rebuild) {
    return nodes.built_in == rebuild && nodes.built_in != 0;
}

}  // namespace kelbo::game
