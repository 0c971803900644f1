#pragma once
// The classic main window drawn around the map while a game runs: the
// frame, the radar, the toolbar and view buttons, the compass, the speed
// strip, the list box or overview selector or build panel, the message area
// and the hint line.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "game/state/mainwin/main_window_nodes.hpp"
#include "game/view/radar.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

struct App;

struct ViewButtonRow {
    std::string_view hint;
    std::uint64_t icon = 0;
    std::uint32_t id = 0;
    std::uint32_t text_id = 0;
    std::string_view label;
};

inline constexpr std::array<ViewButtonRow, 4> VIEW_BUTTONS{{
    {"Rotate the map clockwise", 0, 310, 1789, "R+"},
    {"Rotate the map counter clockwise", 2, 311, 1790, "R-"},
    {"Zoom out (view a larger section of the map)", 4, 312, 1791, "-"},
    {"Zoom in (view a smaller section of the map)", 6, 313, 1792, "+"},
}};

// Adds the main window's two roots to the tree and returns the record of its
// nodes; nothing without a game session or with the editor open.
MainWindowNodes draw_main_window(App& app, ui::UiTree& tree);

// The build panel of the construction tools inside the list area.
void draw_build_panel(App& app, ui::UiTree& tree, ui::NodeIndex parent, float width, float height,
                      float s, std::vector<std::pair<ui::NodeIndex, std::string>>& hints);

}  // namespace kelbo::game
