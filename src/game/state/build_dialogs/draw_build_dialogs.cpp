#include "game/state/build_dialogs/draw_build_dialogs.hpp"

#include "game/app/app.hpp"
#include "game/state/build_dialogs/train_window.hpp"
#include "game/state/buy_ui/engine_purchase.hpp"

namespace kelbo::game {

void draw_build_dialogs(App& app, ui::UiTree& tree, const Dialog& dialog) {
    switch (dialog.kind) {
        case DIALOG_ENGINE_PURCHASE:
            engine_purchase_screen(app, tree, dialog.engine, dialog.first_row, dialog.car_weight,
                                   dialog.mode);
            return;
        case DIALOG_TRAIN_WINDOW:
            draw_train_window(app, tree, dialog.train, dialog.stop, dialog.station_pick,
                              dialog.retire_armed);
            return;
        // TODO: the station dialog, the building purchase, Fleet Management
        // and the territory rights (kinds 2, 3, 6 and 7; fleet screens);
        // until they are drawn the backdrop alone shows.
        default:
            return;
    }
}

}  // namespace kelbo::game
