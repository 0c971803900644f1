/*
 * Hands each answer taken from the network session to the handler for the kind of command that was
 * waiting.
 */
#include "game/state/build_dialogs/session_answers.hpp"

#include "game/app/app.hpp"
#include "game/state/build_dialogs/fleet_actions.hpp"
#include "game/state/build_ui/apply_tool.hpp"
#include "game/state/mp/mp_game.hpp"

namespace kelbo::game {

void answer_session_commands(App& app) {
    GameSession* g = app.game();
    if (!g || !g->mp) return;
    for (const MpAnswer& answer : mp_take_answers(*g->mp, g->world, app.clock_ms)) {
        // Looked up again before each answer: a handler receives the whole app, and the session
        // must still exist for the next one.
        if (!app.game()) return;
        switch (answer.awaited.kind) {
            case MpAwaitKind::StationWindow:
                answer_station_build(app, answer.result);
                break;
            case MpAwaitKind::TrainWindow:
                answer_train_purchase(app, answer.result);
                break;
            case MpAwaitKind::TrainStart:
                answer_train_start(app, answer);
                break;
        }
    }
}

}  // namespace kelbo::game
