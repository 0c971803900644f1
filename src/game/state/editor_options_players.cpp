// The Map Options window's Players page.
#include "game/app/app.hpp"
#include "game/state/editor_options_pages.hpp"

namespace kelbo::game {

std::string players_cash_text(const GameSession&, const MapOptionsWindow&) {
    // TODO: the selected player's cash.
    return {};
}

void players_store_cash(GameSession&, const MapOptionsWindow&, std::string_view) {
    // TODO: the selected player's cash typed in.
}

bool players_page_command(App&, std::uint32_t, MapOptionsWindow&, bool&) {
    // TODO: the Players page's roster buttons (7700..7710).
    return false;
}

}  // namespace kelbo::game
