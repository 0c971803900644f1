#pragma once
// The open information panel drawn over the map on every rebuild: frame,
// title line, tabs, company sub-tabs, action buttons, the market's ticker,
// holdings and Buy/Sell, the document, and the key hints.

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/ui.hpp"

namespace kelbo::game {

struct App;

// The sizes of the panel for a window of W x H logical units.
struct InfoPanelGeometry {
    float panel_width = 0;   // clamp(W - 16, 300, 1400)
    float panel_height = 0;  // max(H - 64, 200)
    float inner_width = 0;   // panel width - 60
    float tab_width = 0;
    float row_height = 0;  // of the list tables
};
InfoPanelGeometry info_panel_geometry(float width, float height);

// Where n action buttons go in an inner width: their width, per row, rows.
struct ActionButtonRows {
    float width = 0;
    std::uint32_t per_row = 1;
    std::uint32_t rows = 0;
};
ActionButtonRows action_button_rows(float inner_width, std::uint32_t count);

// The text without its '&' shortcut marks.
std::string strip_ampersands(std::string_view text);

// Nothing off the game screen or with the panel closed; writes the clamped
// first row of a list back to the session.
void draw_info_panel(App& app, ui::UiTree& tree);

}  // namespace kelbo::game
