#include "game/later/app_later_services.hpp"
#include "game/state/editor_options_ui.hpp"

#include <algorithm>
#include <array>

#include "formats/latin1.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/rosters.hpp"
#include "sim/saves/ruleset.hpp"
#include "sim/tick/clock.hpp"

namespace kelbo::game {

void draw_overlay_window(App&, ui::UiTree&) {
    // TODO: the Save/Load and Options windows.
}

std::vector<MapLabel> place_label_candidates(const App&, const GameSession&, const formats::Map&) {
    // TODO: the place-label builder of the map renderer (towns, industries,
    // stations with their dates); until it exists no name is offered.
    return {};
}

bool open_options_tab(App&, std::string_view) {
    // TODO: the Options window's tabs (front-end screens).
    return false;
}

bool open_saves_browser_by_name(App&, std::string_view) {
    // TODO: the Save/Load browser (front-end screens).
    return false;
}

}  // namespace kelbo::game
