#pragma once
// The add-station tool's build panel drawn over the classic add-station
// artwork: the picture with the chosen style, the strip under it and the
// clickable areas of the sizes, styles and directions laid over them.

#include <string>
#include <utility>
#include <vector>

#include "ui/ui.hpp"

namespace kelbo::game {

struct App;

// Adds the form under the parent, scaled to fit the rectangle; false, with
// nothing added, while the picture or the strip is missing.
bool draw_station_form(App& app, ui::UiTree& tree, ui::NodeIndex parent, float width, float height,
                       std::vector<std::pair<ui::NodeIndex, std::string>>& hints);

}  // namespace kelbo::game
