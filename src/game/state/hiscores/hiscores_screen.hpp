#pragma once
// The high-scores screen (7) of the front end: the App's high-score table,
// best first, in six columns (four when the panel is narrower than 720), the
// entry of the last finished game highlighted.

#include <string>
#include <vector>

#include "game/saves/hiscore.hpp"
#include "game/state/menus/front_end_draw.hpp"

namespace kelbo::game {

struct Lang;

struct HiscoreColumn {
    std::string title;
    float x = 0;      // fraction of the panel width
    float width = 0;  // fraction of the panel width
    ui::TextAlign align = ui::TextAlign::Left;
};

// The columns of a panel `panel_width` wide: rank, company, (scenario),
// medal, (date), score.
std::vector<HiscoreColumn> hiscore_columns(float panel_width, const Lang& lang);

// The cells of one row at rank i (0-based), in the order of the columns.
std::vector<std::string> hiscore_cells(const HiscoreEntry& entry, std::size_t i, bool wide,
                                       const Lang& lang);

void draw_hiscores_screen(FrontEndCanvas& c);

}  // namespace kelbo::game
