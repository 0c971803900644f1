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

void refresh_info_panel_daily(App&) {
    // TODO: the information panels' daily refresh.
}

void draw_info_panel(App&, ui::UiTree&) {
    // TODO: the information panels.
}

void draw_overlay_window(App&, ui::UiTree&) {
    // TODO: the Save/Load and Options windows.
}

std::vector<MapLabel> place_label_candidates(const App&, const GameSession&, const formats::Map&) {
    // TODO: the place-label builder of the map renderer (towns, industries,
    // stations with their dates); until it exists no name is offered.
    return {};
}

void open_connect_prompt(App&) {
    // TODO: the "Connect (IP:port)" prompt (front-end screens).
}

void open_character_profile(App&) {
    // TODO: the "Character Profile" editor (front-end screens).
}

bool open_options_tab(App&, std::string_view) {
    // TODO: the Options window's tabs (front-end screens).
    return false;
}

bool open_info_panel_named(App&, std::string_view) {
    // TODO: the information panels by name.
    return false;
}

bool open_saves_browser_by_name(App&, std::string_view) {
    // TODO: the Save/Load browser (front-end screens).
    return false;
}

std::vector<MpEvent> mp_game_pump(MpGame& mp, std::uint64_t, float) {
    // TODO: the network session's per-frame pump.
    std::vector<MpEvent> events = std::move(mp.pending_events);
    mp.pending_events.clear();
    return events;
}

void MpGame::submit(const sim::WorldCommand& command) {
    // TODO: relayed commands travel to the host in lockstep batches.
    if (seats.size() < 2)
        world.apply(command);
    else
        outgoing.push_back(command);
}

void mp_push_chat_line(MpGame& mp, const std::string& name, const std::string& text) {
    mp.chat_lines.push_back({name, text, 14});
    if (mp.chat_lines.size() > 6) mp.chat_lines.erase(mp.chat_lines.begin());
}

bool open_finance_by_name(App&, std::string_view) {
    // TODO: the finance dialogs by name ("fin-...").
    return false;
}

}  // namespace kelbo::game
