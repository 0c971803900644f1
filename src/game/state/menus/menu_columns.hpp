#pragma once
// The two menu columns at the left of the main menu, the single-player,
// editor-start and multiplayer screens (and of the scenario setup in wide
// windows).

#include <cstdint>

#include "game/state/menus/front_end_draw.hpp"

namespace kelbo::game {

struct MenuPanelGeometry {
    float left = 0;
    float top = 0;
    float width = 0;
    float row_height = 0;
    float gap = 0;
    friend bool operator==(const MenuPanelGeometry&, const MenuPanelGeometry&) = default;
};

// The columns of a window of w x h logical units at factor s with header
// height t: six rows, five gaps and a bottom margin under the top.
MenuPanelGeometry menu_panel_geometry(float w, float h, float s, float t);

// Where the main menu's column ends in the canvas: the x at which the
// column beside it starts (its right edge and the gap) and its last row's
// bottom edge.
struct MainMenuExtent {
    float next_column_x = 0;
    float bottom = 0;
};
MainMenuExtent main_menu_extent(const FrontEndCanvas& c);

// The six main-menu rows (400 to 404 and Quit, 3); the row whose id is
// `highlighted` is selected when `highlight` is set.
void draw_main_menu(FrontEndCanvas& c, bool highlight, std::uint32_t highlighted);
// The four single-player rows (410 to 413) beside the main menu.
void draw_single_player_menu(FrontEndCanvas& c);

}  // namespace kelbo::game
