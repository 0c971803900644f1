/*
 * Sends a dialog to the function that draws its kind, with either the whole record or just a few
 * of its fields. Nothing is kept here from one call to the next.
 */
#include "game/state/build_dialogs/draw_build_dialogs.hpp"

#include "game/app/app.hpp"
#include "game/state/build_dialogs/fleet_dialog.hpp"
#include "game/state/build_dialogs/rights_dialog.hpp"
#include "game/state/build_dialogs/station_dialog.hpp"
#include "game/state/build_dialogs/train_window.hpp"
#include "game/state/buy_ui/engine_purchase.hpp"

namespace kelbo::game {

void draw_build_dialogs(App& app, ui::UiTree& tree, const Dialog& dialog) {
    switch (dialog.kind) {
        case DIALOG_STATION:
            draw_station_dialog(app, tree, dialog.station);
            return;
        case DIALOG_BUILDING_PURCHASE:
            draw_building_purchase(app, tree, dialog);
            return;
        case DIALOG_ENGINE_PURCHASE:
            engine_purchase_screen(app, tree, dialog.engine, dialog.first_row, dialog.car_weight,
                                   dialog.mode);
            return;
        case DIALOG_TRAIN_WINDOW:
            draw_train_window(app, tree, dialog.train, dialog.stop, dialog.station_pick,
                              dialog.retire_armed);
            return;
        case DIALOG_FLEET:
            draw_fleet_dialog(app, tree, dialog);
            return;
        case DIALOG_TERRITORY_RIGHTS:
            draw_rights_dialog(app, tree, dialog.territory);
            return;
        // Another kind adds nothing to the tree here and reports nothing, so a new construction or
        // fleet dialog stays undrawn until it has a case above.
        default:
            return;
    }
}

}  // namespace kelbo::game
