/*
 * Turns clicks in the train window and in a stop's car list into build commands, and holds the
 * small station and engine lookups that go with them. A click enters at train_window_event, which
 * picks the handler by the dialog on top. The stop buttons read the train's present state from the
 * simulation, work out the next value and submit it through submit_train_order. The car list is
 * edited inside its dialog first and reaches the simulation as one command on OK. Refused commands
 * end as text on the status line.
 */
#include "game/state/build_dialogs/train_actions.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "game/app/app.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/buildtools/owned_records.hpp"
#include "game/buildtools/train_stops.hpp"
#include "game/info/documents.hpp"
#include "game/info/info_ctx.hpp"
#include "game/info/transport/train_facts.hpp"
#include "game/options/options_actions.hpp"
#include "game/state/build_dialogs/purchases.hpp"
#include "game/state/build_dialogs/train_window_ids.hpp"
#include "game/state/build_ui/apply_tool.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/build_ui/hover_preview.hpp"
#include "game/state/build_ui/result_texts.hpp"
#include "game/state/buy_ui/engine_purchase.hpp"
#include "game/state/dialogs/consist_editor.hpp"
#include "game/state/dialogs/fin/finance_apply.hpp"
#include "game/state/dialogs/notices/event_history.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/saves_ui/saves_ui.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"

namespace kelbo::game {
namespace {

// Fills the places of a StopCargo command behind the last listed car, so a short list still sends
// the full array.
constexpr std::uint8_t TA_NO_CARGO = 255;
constexpr std::uint64_t TA_TAB_TEMPLATES = 1;
// Used when the train's status can't be read; a click on the class button then asks for 3.
constexpr std::uint8_t TA_NORMAL_CLASS = 2;

// Submits the command; accepted it rebuilds once more, refused its text
// shows on the status line.
bool submit_train_order(App& app, const sim::BuildCommand& command) {
    const std::uint64_t result = submit_build_command(app, command);
    if (build_refused(result)) {
        show_command_refusal(app, build_refusal_code(result));
        return false;
    }
    app.rebuild_ui();
    return true;
}

// The selected stop comes from the dialog, not from the simulation, so it may lie past the end of
// the route. That is why within is checked before each read of stops.
void train_stop_button(App& app, const TrainWindowDialog& top, std::uint32_t id) {
    const GameSession& g = *app.game();
    const auto train = static_cast<std::int32_t>(top.train);
    const std::vector<TrainStopInfo> stops =
        g.world.sim ? train_stops(*g.world.sim, train) : std::vector<TrainStopInfo>{};
    const std::uint64_t s = top.stop;
    // The dialog keeps a 64-bit index while the commands take a signed 32-bit one. Clamping keeps
    // a huge index huge, where a bare cast could wrap it to a small or negative stop.
    const auto stop = static_cast<std::int32_t>(std::min<std::uint64_t>(s, INT32_MAX));
    const bool within = s < stops.size();
    switch (id) {
        case TRAIN_GO_TO_STOP_ID:
            submit_train_order(app, {sim::build_cmd::TrainGotoStop{train, stop}});
            return;
        case TRAIN_WAIT_ID: {
            // Steps 0, 1, 2 and back to 0. A stored 3 gives (3 + 1) % 3 = 1, the same as from 0,
            // which fits the window showing 3 as no wait.
            const auto mode = static_cast<std::int8_t>(within ? (stops[s].wait_mode + 1) % 3 : 1);
            submit_train_order(app, {sim::build_cmd::StopWait{train, stop, mode}});
            return;
        }
        case TRAIN_SELL_ID: {
            const auto stored =
                g.world.sim ? train_stop_sell_mode(*g.world.sim, top.train, s) : std::nullopt;
            // Four modes here, so 3 wraps to 0. Without a readable mode the stop is taken to stand
            // at 0 and goes to 1.
            const auto mode = static_cast<std::uint8_t>(stored ? (*stored + 1) % 4 : 1);
            submit_train_order(app, {sim::build_cmd::StopSell{train, stop, mode}});
            return;
        }
        case TRAIN_CLASS_ID: {
            const std::optional<InfoCtx> ctx = info_ctx(app);
            const std::optional<TrainStatus> status =
                ctx ? train_status(*ctx, top.train) : std::nullopt;
            const std::uint8_t current = status ? status->speed_setting : TA_NORMAL_CLASS;
            // The class belongs to the whole train, so the selected stop plays no part. After 3
            // comes 0, which the window shows as Halted.
            submit_train_order(app, {sim::build_cmd::TrainClass{
                                        train, static_cast<std::int8_t>((current + 1) % 4)}});
            return;
        }
        case TRAIN_CAR_LIST_ID:
            app.push_dialog(car_list_dialog(within ? stops[s].cargo : std::vector<std::uint8_t>{},
                                            s, top.train));
            return;
        default:
            return;
    }
}

// Works on its own copy of the dialog. The edits run on to the end, where the copy replaces the
// body of the top dialog; the branches that open or close a dialog return before that.
void car_list_button_click(App& app, ConsistEditorDialog top, std::uint32_t id) {
    std::vector<std::uint8_t>& cars = top.cars;
    if (id >= CONSIST_SLOT_ID && id < CONSIST_SLOT_ID + CONSIST_MAX_CARS) {
        // Removing a car moves the later ones up, so the same slot id then means the next car. A
        // slot past the last car changes nothing.
        if (id - CONSIST_SLOT_ID < cars.size()) cars.erase(cars.begin() + (id - CONSIST_SLOT_ID));
    } else if (id >= CONSIST_ADD_ID && id <= CONSIST_ADD_LAST_ID) {
        // A full list takes no more, silently.
        if (cars.size() < CONSIST_MAX_CARS)
            cars.push_back(static_cast<std::uint8_t>(id - CONSIST_ADD_ID));
    } else if (id == CONSIST_CLEAR_ID) {
        cars.clear();
    } else if (id == CONSIST_OK_ID) {
        std::array<std::uint8_t, CONSIST_MAX_CARS> cargo{};
        cargo.fill(TA_NO_CARGO);
        std::copy_n(cars.begin(), std::min(cars.size(), CONSIST_MAX_CARS), cargo.begin());
        const std::uint64_t result = submit_build_command(
            app,
            {sim::build_cmd::StopCargo{
                static_cast<std::int32_t>(top.train),
                static_cast<std::int32_t>(std::min<std::uint64_t>(top.stop, INT32_MAX)), cargo}});
        // The list closes only once the command is accepted; after a refusal it stays open with
        // its cars, ready to be changed.
        if (build_refused(result))
            show_command_refusal(app, build_refusal_code(result));
        else
            app.pop_dialog();
        // Has to return here: after the pop another dialog may be on top, and the write-back below
        // would replace its body with this car list.
        return;
    } else if (id == CONSIST_CANCEL_ID) {
        app.pop_dialog();
        return;
    } else if (id == CONSIST_TEMPLATES_ID) {
        const GameSession* g = app.game();
        const auto company = g ? session_player_company(*g) : std::nullopt;
        // Nothing needs storing first, since each earlier edit was written back by its own click.
        // The list waits unchanged below the new dialog.
        app.push_dialog(fleet_dialog(1, top.train, TA_TAB_TEMPLATES,
                                     static_cast<std::uint32_t>(company.value_or(0))));
        return;
    } else {
        return;
    }
    // Comes before the rebuild so that the new list is what gets drawn. The move empties top, and
    // cars refers into it, so neither may be read after this.
    if (GameSession* g = app.game(); g && !g->dialogs.empty())
        g->dialogs.back().body = std::move(top);
    app.rebuild_ui();
}

}  // namespace

void show_command_refusal(App& app, std::uint8_t code) {
    const std::string text = command_refusal_text(app, code, MONEY_TEXT_STATION);
    if (GameSession* g = app.game()) g->set_status(text);
}

// Both the type of the top dialog and the id range must match, so an id that belongs to a dialog
// further down the stack does nothing.
void train_window_event(App& app, std::uint32_t id) {
    const GameSession* g = app.game();
    if (!g || g->dialogs.empty()) return;
    // A copy, because the handlers push and pop dialogs while window and cars still point into it;
    // a reference to the top entry could dangle.
    const Dialog top = g->dialogs.back();
    if (const auto* window = top.as<TrainWindowDialog>();
        window && id >= TRAIN_WINDOW_FIRST_ID && id <= TRAIN_WINDOW_LAST_ID)
        train_stop_button(app, *window, id);
    else if (const auto* cars = top.as<ConsistEditorDialog>();
             cars && id >= CONSIST_FIRST_ID && id <= CONSIST_LAST_ID)
        car_list_button_click(app, *cars, id);
}

void add_train_stop(App& app, std::uint32_t train, std::uint32_t position, std::uint32_t station) {
    submit_train_order(
        app, {sim::build_cmd::InsertStop{static_cast<std::int32_t>(train),
                                         static_cast<std::int32_t>(position),
                                         static_cast<std::int32_t>(station), false, 0, 0}});
}

// The index counts in the order of owned_station_ids, which also fills the train window's station
// list, so a row there picks the station it shows. The company check comes first because the game
// and simulation are dereferenced without another test.
std::optional<std::uint32_t> company_station_at(const App& app, std::uint64_t index) {
    const auto company = ready_player_company(app);
    if (!company) return std::nullopt;
    const auto own = owned_station_ids(app.game()->world.sim->map, *company);
    if (index >= own.size()) return std::nullopt;
    return own[index];
}

// None means no ready company, while a route without stops gives 0, so a caller can tell the two
// apart.
std::optional<std::size_t> train_stop_count(const App& app, std::uint32_t train) {
    if (!ready_player_company(app)) return std::nullopt;
    return train_stops(*app.game()->world.sim, static_cast<std::int32_t>(train)).size();
}

void open_station(App& app, std::int32_t station) {
    const GameSession* g = app.game();
    const auto company = g ? session_player_company(*g) : std::nullopt;
    if (company && station >= 1) {
        const auto st = sim::find_record<sim::StationRecord>(g->world.sim->map, station);
        if (st && st->get_or_zero(sim::StationRecord::owner) == *company) {
            app.push_dialog(station_dialog(static_cast<std::uint32_t>(station)));
            return;
        }
    }
    // The panel key holds the station in its upper 32 bits and the page kind in the lower ones:
    // station 7 gives 7 << 32 | INFO_STATION.
    open_info_panel(app, std::uint64_t{static_cast<std::uint32_t>(station)} << 32 | INFO_STATION);
}

// The name needs a text number for the engine, a loaded text table and an entry in it. If one of
// them is missing, engine 12 becomes "Engine 12".
std::string engine_type_name(const App& app, const formats::ExeTables& tables,
                             std::uint32_t engine) {
    const auto number = formats::Map::engine_name_id(tables.data_image, engine);
    if (number && app.lang.merged)
        if (const auto text = app.lang.merged->get(*number)) return std::string(*text);
    return "Engine " + std::to_string(engine);
}

}  // namespace kelbo::game
