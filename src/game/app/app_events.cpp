// The application's side of the interface's events: the widget tree's
// input turned into events and each event sent to its screen, and a world
// command sent to the running game (through its network session in a
// network game).
#include <utility>
#include <vector>

#include "game/app/app.hpp"
#include "game/dispatch/app_dispatch.hpp"
#include "game/state/mp/mp_game.hpp"
#include "sim/world/world.hpp"

namespace kelbo::game {

void App::ui_input(const ui::UiInput& input) {
    dispatch_ui_events(ui.handle_input(input));
}

void App::send_world_command(const sim::WorldCommand& command) {
    GameSession* g = game();
    if (!g) return;
    // A network game's command goes to its session, which applies it to
    // the same World (at once with one seat, else in the host's order).
    if (g->mp && g->mp->session)
        g->mp->submit(command);
    else
        g->world.apply(command);
}

void App::dispatch_ui_events(std::vector<ui::UiEvent> events) {
    for (const ui::UiEvent& e : events) {
        switch (e.kind) {
            case ui::UiEventKind::Activated:
                widget_activated(*this, e.id);
                break;
            case ui::UiEventKind::Changed:
                value_changed(*this, e);
                break;
            case ui::UiEventKind::PicturePoint:
                picture_point(*this, e);
                break;
        }
    }
}

}  // namespace kelbo::game
