#pragma once
// The map overview: switching it on and off, the data its layers draw from
// (recomputed at most once a game day or map change), the company list of
// the Track by Company layer, and the selector the main window shows in its
// list area with the layer buttons, the cargo selector and the legends.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/settings/lang.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

struct App;

using NodeHints = std::vector<std::pair<ui::NodeIndex, std::string>>;
// The (node, cargo) pairs of a cargo selector's buttons.
using CargoLegendNodes = std::vector<std::pair<ui::NodeIndex, std::uint32_t>>;

void toggle_overview(App& app);
bool refresh_overview(App& app);
// The active companies of the running game, in company list order.
std::vector<std::pair<std::uint32_t, std::string>> world_name_list(const App& app);

CargoLegendNodes add_cargo_selector(App& app, ui::UiTree& tree, ui::NodeIndex parent, float x,
                                    float y, float width, float height, float s, NodeHints& hints);
void add_note_label(ui::UiTree& tree, ui::NodeIndex parent, float x, float y, float w, float h,
                    float s, const std::string& text);
// The title and five colour rows of a layer's legend within w x h.
void add_legend(ui::UiTree& tree, ui::NodeIndex parent, float x, float y, float w, float h, float s,
                const std::string& title, const std::array<std::uint32_t, 5>& colours,
                const std::array<std::string, 5>& rows);

// The selector inside the list area (width x height) at frame scale s, with
// its cargo buttons.
CargoLegendNodes add_overview_selector(App& app, ui::UiTree& tree, ui::NodeIndex parent,
                                       float width, float height, float s, NodeHints& hints);

}  // namespace kelbo::game
