// List selections and pointer positions on pictures.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "formats/bytes.hpp"
#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "game/app/app.hpp"
#include "game/app/app_overlay.hpp"
#include "game/app/app_save.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/buildtools/train_stops.hpp"
#include "game/dispatch/app_dispatch.hpp"
#include "game/gamedir/map_preview.hpp"
#include "game/options/options_actions.hpp"
#include "game/state/build_dialogs/purchases.hpp"
#include "game/state/build_dialogs/train_actions.hpp"
#include "game/state/build_ui/apply_tool.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/build_ui/hover_preview.hpp"
#include "game/state/build_ui/map_fingerprint.hpp"
#include "game/state/build_ui/tool_by_name.hpp"
#include "game/state/buy_ui/engine_purchase.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/dialogs/fin/finance_apply.hpp"
#include "game/state/dialogs/founding/founding.hpp"
#include "game/state/dialogs/notices/event_history.hpp"
#include "game/state/editor/editor_file_windows.hpp"
#include "game/state/editor/modals/place_window.hpp"
#include "game/state/editor/modals/rules_window.hpp"
#include "game/state/editor/options/editor_options_ui.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/mainwin/frame_geometry.hpp"
#include "game/state/mainwin/list_box.hpp"
#include "game/state/mainwin/main_window.hpp"
#include "game/state/menus/game_start.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/menus/saved_game_start.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "game/state/saves_ui/saves_ui.hpp"
#include "game/view/place_labels.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/newgame/newgame.hpp"

namespace kelbo::game {
namespace {

// value_changed picks between these two cues by whether the selection came from a click or not.
constexpr std::uint8_t CUE_LIST_MOUSE = 2;
constexpr std::uint8_t CUE_LIST_KEYS = 3;

// Unpacks two floats from one 64-bit event value, x in the low half and y in the high half. The
// bits are reinterpreted, not converted: 0x3F0000003E800000 gives x = 0.25 and y = 0.5.
std::pair<float, float> fractions(std::uint64_t value) {
    return {std::bit_cast<float>(static_cast<std::uint32_t>(value)),
            std::bit_cast<float>(static_cast<std::uint32_t>(value >> 32))};
}

// The route map's point becomes the train's new last stop: the player's
// station nearest to it.
void route_map_pick(App& app, const GameSession& g, std::uint32_t train, float fx, float fy) {
    const formats::Map* map = g.world.sim ? &g.world.sim->map : nullptr;
    const auto company = player_company_id(app);
    // Without a simulated world, a recent enough map, a player company or the thumbnail that holds
    // the map's size, the pick is ignored and the train keeps its stops.
    if (!map || map->version < formats::MAP_VERSION_2348 || !company || !g.save_thumbnail) return;
    // The picture's fractions over the map the minimap shows.
    const float px = fx * static_cast<float>(g.save_thumbnail->map_width);
    const float py = fy * static_cast<float>(g.save_thumbnail->map_height);
    std::vector<std::int32_t> own;
    // Collects the company's own stations in pool order. That order matters for ties, as
    // nearest_station keeps the earlier of two equally distant ones.
    for (const std::uint64_t id : map->pool(sim::StationRecord::pool).order) {
        const auto st = sim::find_record<sim::StationRecord>(*map, id);
        if (st && st->get(sim::StationRecord::owner) == *company)
            own.push_back(static_cast<std::int32_t>(id));
    }
    const auto best = nearest_station(own, *map, px, py);
    if (!best) return;
    // The current number of stops is used as the index of the new one, which puts it at the end: a
    // train with stops 0 to 2 gets index 3.
    const std::size_t stops = train_stops(*g.world.sim, static_cast<std::int32_t>(train)).size();
    add_train_stop(app, train, static_cast<std::uint32_t>(stops),
                   static_cast<std::uint32_t>(best->first));
}

// Some numbers here, such as 10, 450 and 490, are also click ids on the front end. They don't
// clash, because selections arrive through value_changed and clicks through widget_activated.
void changed_by_id(App& app, const ui::UiEvent& e) {
    GameSession* g = app.game();
    switch (e.id) {
        case 5160:
        case 5161:
            if (TrainWindowDialog* d = g ? top_dialog<TrainWindowDialog>(g->dialogs) : nullptr) {
                (e.id == 5160 ? d->stop : d->station_pick) = e.value;
                // Picking another row disarms a pending retire, so a confirmation begun before the
                // selection changed doesn't carry over.
                d->retire_armed = 0;
                app.rebuild_ui();
            }
            return;
        case 13002:
            if (EventHistoryDialog* d = g ? top_dialog<EventHistoryDialog>(g->dialogs) : nullptr) {
                d->selected = e.value;
                app.rebuild_ui();
            }
            return;
        case 7500:
            // The two windows below that write to the session check for the editor here; the
            // remaining editor lists pass the row straight to their own functions.
            if (g && g->editor) {
                rules_editor_select(app, e.value);
                app.rebuild_ui();
            }
            return;
        case 7550:
            rules_editor_select_effect(app, e.value);
            return;
        case 7624:
            place_editor_select_weight(app, e.value);
            return;
        case 7700:
            map_options_select_player(app, e.value);
            return;
        case 7981:
            map_options_select_building_type(app, e.value);
            return;
        case OPEN_MAP_LIST_ID:
            open_map_select(app, e.value);
            return;
        case 7210:
        case 7211:
            if (g && g->editor) {
                (e.id == 7210 ? g->editor->add_row : g->editor->territory) = e.value;
                app.rebuild_ui();
            }
            return;
        case 340:
            // The event's row is translated by list_row_picked before it's stored, so the
            // selection isn't necessarily the row number. In the editor the selection is left
            // alone, but the screen is still rebuilt.
            if (g && !g->editor) g->list_box.selection = list_row_picked(app, e.value);
            app.rebuild_ui();
            return;
        case 490:
            if (FrontEndState* fe = app.front_end()) {
                fe->campaign_row = e.value;
                fe->starting_bonus = 0;
                // The preview is read from the chosen row's file. A row beyond the list clears it,
                // so the previous map's picture doesn't stay beside the new selection.
                fe->preview = e.value < fe->rows.size() ? read_map_preview_file(fe->rows[e.value])
                                                        : std::nullopt;
            }
            app.rebuild_ui();
            return;
        case 450:
            select_setup_map(app, e.value);
            return;
        case 9000:
            saves_browser_select(app, e.value);
            return;
        case 10:
            if (app.front_end()) {
                select_front_end_save(app, e.value);
                app.rebuild_ui();
            }
            return;
        default:
            return;
    }
}

}  // namespace

void value_changed(App& app, const ui::UiEvent& e) {
    if (e.id == 120) {
        // A row of this list is activated, not just selected, so moving through it without a click
        // does nothing and plays no cue.
        if (!app.click_dispatch) return;
        app.audio_requests.push_back(AudioRequest::play_cue(CUE_LIST_MOUSE));
        info_row_activate(app, e.value);
        return;
    }
    // The Options window gets the first chance at the event, and the id switch sees only what it
    // declines. The cue below is queued either way, even for an id that nobody handles.
    if (!options_row_command(app, e)) changed_by_id(app, e);
    app.audio_requests.push_back(
        AudioRequest::play_cue(app.click_dispatch ? CUE_LIST_MOUSE : CUE_LIST_KEYS));
}

// Each branch ends the search, so their order decides who gets a point. The event's value holds
// the position as fractions of the picture, which each branch scales to its own units.
void picture_point(App& app, const ui::UiEvent& e) {
    const auto [fx, fy] = fractions(e.value);
    GameSession* g = app.game();
    if (e.id == 320 && g && g->save_thumbnail) {
        // The camera is in tiles: a large map's radar has fewer pixels than
        // the map has tiles, so the fractions go over the map's size.
        g->camera.x = fx * static_cast<float>(g->save_thumbnail->map_width);
        g->camera.y = fy * static_cast<float>(g->save_thumbnail->map_height);
        return;
    }
    // The whole span belongs to the Options window: the result is ignored, and a point it doesn't
    // take goes no further.
    if (e.id >= 8000 && e.id <= 8999) {
        options_row_command(app, e);
        return;
    }
    if (e.id == 14090) {
        if (ReportsDialog* d = g ? top_dialog<ReportsDialog>(g->dialogs) : nullptr)
            d->readout = std::isfinite(fx) ? std::clamp(fx, 0.0f, 1.0f) : 0;
        app.rebuild_ui();
        return;
    }
    const TrainWindowDialog* window = g ? top_dialog<TrainWindowDialog>(g->dialogs) : nullptr;
    // Each accepted point appends a stop, so one is taken only during a click and with a train
    // window on top.
    if (e.id == 5167 && app.click_dispatch && window) {
        route_map_pick(app, *g, window->train, fx, fy);
        return;
    }
    if (e.id == CAPITAL_PLAYER_BAR_ID || e.id == CAPITAL_OUTSIDE_BAR_ID) {
        if (StartCompanyDialog* d = g ? top_dialog<StartCompanyDialog>(g->dialogs) : nullptr) {
            CapitalForm& form = d->capital;
            if (e.id == CAPITAL_PLAYER_BAR_ID) {
                // The slider gives an absolute step but capital_step takes a change, so the
                // current step is subtracted: pointing at 23 while the form is at 20 moves it by
                // +3.
                capital_step(form, investment_slider_target(form.cash, fx) - form.player_step);
            } else {
                // Positions count from 0, so the last one is the count less 1. With 11 positions,
                // a pointer at 0.5 aims at step 5, and the form again gets only the difference.
                const double last = static_cast<double>(capital_outside_range(form).positions) - 1;
                capital_outside_step(
                    form, saturating_round(static_cast<double>(fx) * last) - form.outside_step);
            }
        }
        app.rebuild_ui();
        return;
    }
    if (e.id == INFO_TERRITORY_MAP_ID) info_territory_map_point(app, fx, fy);
}

}  // namespace kelbo::game
