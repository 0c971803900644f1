#include "game/later/app_later_services.hpp"
#include "game/options/options_draw.hpp"
#include "game/state/editor_options_ui.hpp"
#include "game/state/saves_ui/saves_ui.hpp"

#include <algorithm>
#include <array>

#include "formats/latin1.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/rosters.hpp"
#include "sim/saves/ruleset.hpp"
#include "sim/tick/clock.hpp"

namespace kelbo::game {

void draw_overlay_window(App& app, ui::UiTree& tree) {
    if (app.overlay == OverlayWindow::SaveLoad) draw_saves_browser(app, tree);
    if (app.overlay == OverlayWindow::Options) draw_options_window(app, tree);
}

std::vector<MapLabel> place_label_candidates(const App&, const GameSession&, const formats::Map&) {
    // TODO: the place-label builder of the map renderer (towns, industries,
    // stations with their dates); until it exists no name is offered.
    return {};
}

}  // namespace kelbo::game
