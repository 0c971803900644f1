// The dialog stack of a running game: pushing and popping its records, and
// the answer to a scenario's choice question.
#include <string>
#include <utility>

#include "game/app/app.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "sim/world/world.hpp"

namespace kelbo::game {

void App::push_dialog(Dialog dialog) {
    if (GameSession* g = game()) {
        dialog.serial = g->next_dialog_serial++;
        g->dialogs.push_back(std::move(dialog));
    }
    rebuild_ui();
}

void App::pop_dialog() {
    GameSession* g = game();
    if (!g || g->dialogs.empty()) return;
    // Kept until after the rebuild: the interface is rebuilt without it.
    const Dialog removed = std::move(g->dialogs.back());
    g->dialogs.pop_back();
    if (removed.is<GameOverDialog>())
        return_to_main_menu();
    else
        rebuild_ui();
}

void App::answer_choice(std::uint32_t message_id, std::uint8_t button) {
    if (const GameSession* g = game()) {
        const sim::World& world = g->world;
        if (world.pending_choice && world.pending_id == message_id) {
            send_world_command({sim::cmd::AnswerChoice{message_id, button}});
            return;
        }
    }
    pending_choice_answers.emplace_back(message_id, button);
}

}  // namespace kelbo::game
