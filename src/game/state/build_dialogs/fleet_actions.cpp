/*
 * Turns clicks in the construction and fleet dialogs into changed dialog records or commands for
 * the World. fleet_dialog_event copies the top of the session's dialog stack and passes it to the
 * handler for its kind. The handler edits its copy and stores it with replace_top_dialog, or
 * submits a command and shows a refusal as the status text, so what lasts between clicks lives in
 * the stack. In a network game a purchase runs in stages: await_session_answer leaves it pending,
 * and answer_train_purchase and answer_train_start carry on from the answer.
 */
#include "game/state/build_dialogs/fleet_actions.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "game/app/app.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/buildtools/dry_run.hpp"
#include "game/buildtools/owned_records.hpp"
#include "game/state/build_dialogs/fleet_dialog.hpp"
#include "game/state/build_dialogs/purchases.hpp"
#include "game/state/build_dialogs/train_actions.hpp"
#include "game/state/build_ui/apply_tool.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/build_ui/result_texts.hpp"
#include "game/state/buy_ui/engine_purchase.hpp"
#include "game/state/mp/mp_game.hpp"
#include "sim/core/records.hpp"
#include "sim/trainstep/consist_templates.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint32_t FA_CLOSE = 5199, FA_BUY_BUILDINGS = 5100;
// Improvement k, from 0 to 29, has two ids: its tick box is 5110 + k and its name 5400 + k.
constexpr std::uint32_t FA_CHECK = 5110, FA_NAME = 5400, FA_PURCHASE = 5140;
constexpr std::uint32_t FA_IMPROVEMENTS = 30;
constexpr std::uint32_t FA_BUY_ENGINE = 5152;
constexpr std::uint32_t FA_ADD_STOP = 5162, FA_INSERT_BEFORE = 5163, FA_DELETE_STOP = 5164,
                        FA_REPLACE_ENGINE = 5165, FA_RETIRE = 5166, FA_FLEET_MANAGER = 5168;
// These ids are written out a second time as the FD_ constants in fleet_dialog.cpp, which draws
// the controls. The two sets must stay equal, or a click is taken for another control or for none.
constexpr std::uint32_t FA_TAB = 5200, FA_ALL_MODELS = 5210, FA_REPLACE_FLEET = 5270;
constexpr std::uint32_t FA_TEMPLATE = 5275, FA_TEMPLATES = 10;
constexpr std::uint32_t FA_ALL_STOPS = 5286, FA_NEXT_STOP = 5287, FA_TO_FLEET = 5288;
constexpr std::uint32_t FA_RIGHTS = 5180, FA_RIGHT_COUNT = 4;
constexpr std::uint32_t FA_MONEY_TEXT_ENGINE = 354;
constexpr std::uint8_t FA_ALL_STOPS_INDEX = 255;
// The code reported for a train id that is too large to be sent, see apply_consist_template.
constexpr std::uint8_t FA_CODE_NO_SUCH_ID = 0x0B;

void fa_status(App& app, std::string text) {
    if (GameSession* g = app.game()) g->set_status(std::move(text));
}

void fa_refusal(App& app, std::uint64_t result, std::uint32_t money_text) {
    fa_status(app, command_refusal_text(app, build_refusal_code(result), money_text));
}

// The end is excluded, so ranges can lie close together: FA_CHECK with 30 ids ends at 5139, and
// 5140 is already the purchase button.
bool fa_in(std::uint32_t id, std::uint32_t first, std::uint32_t count) {
    return id >= first && id < first + count;
}

// The buildings that exclude each other: ticking one unticks the other.
constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 4> FA_EXCLUSIVE{
    {{1, 2}, {3, 4}, {5, 6}, {15, 16}}};

// The bit to clear when building k gets ticked: 3 gives 1 << 4, which is 16. A building without a
// rival gives 0, and clearing with that changes nothing.
std::uint32_t exclusive_partner_mask(std::uint32_t k) {
    for (const auto& [a, b] : FA_EXCLUSIVE) {
        if (k == a) return 1u << b;
        if (k == b) return 1u << a;
    }
    return 0;
}

bool building_purchase_event(App& app, BuildingPurchaseDialog d, std::uint32_t id) {
    if (fa_in(id, FA_CHECK, FA_IMPROVEMENTS)) {
        const std::uint32_t k = id - FA_CHECK;
        // The partner goes only when this click has set the tick; removing a tick leaves the rest
        // alone. With building 1 ticked (binary 0010) a click on 2 gives 0110, and clearing the
        // partner leaves 0100.
        d.checked ^= 1u << k;
        if ((d.checked >> k & 1u) != 0) d.checked &= ~exclusive_partner_mask(k);
        replace_top_dialog(app, std::move(d));
    } else if (fa_in(id, FA_NAME, FA_IMPROVEMENTS)) {
        d.selected_building = id - FA_NAME;
        replace_top_dialog(app, std::move(d));
    } else if (id == FA_PURCHASE) {
        // The building shown in detail is bought along with the ticked ones: building 2 ticked and
        // 5 selected give 4 + 32 = 36. A selection of 30 or more stands for no building, and the
        // bound also keeps the shift inside 32 bits.
        std::uint32_t mask = d.checked;
        if (d.selected_building < FA_IMPROVEMENTS) mask |= 1u << d.selected_building;
        if (mask == 0)
            app.pop_dialog();
        else
            buy_station_improvements(app, d.station, mask);
    } else {
        return false;
    }
    return true;
}

// The player's station at the window's pick, inserted at the position.
void insert_picked_stop(App& app, const TrainWindowDialog& d,
                        std::optional<std::uint64_t> position) {
    // Without a station of the company at the pick nothing is sent, yet train_window_button still
    // reports the click as handled.
    const auto station = company_station_at(app, d.station_pick);
    if (!station) return;
    // No position means the end of the list: a train with 3 stops gets the new one at position 3,
    // and an unknown count falls back to 0. The cap comes before the narrowing, because a position
    // of 2^32 would otherwise wrap round to 0.
    const std::uint64_t at = position ? *position : train_stop_count(app, d.train).value_or(0);
    add_train_stop(app, d.train, static_cast<std::uint32_t>(std::min<std::uint64_t>(at, INT32_MAX)),
                   *station);
}

// Changes go into d, a copy, and count only once replace_top_dialog stores it. A refused command
// returns before that, so the window keeps its selected stop and its armed state.
bool train_window_button(App& app, TrainWindowDialog d, std::uint32_t id) {
    const auto train = static_cast<std::int32_t>(d.train);
    switch (id) {
        case FA_ADD_STOP:
            insert_picked_stop(app, d, std::nullopt);
            return true;
        case FA_INSERT_BEFORE:
            insert_picked_stop(app, d, d.stop);
            return true;
        case FA_DELETE_STOP: {
            const auto stop = static_cast<std::int32_t>(std::min<std::uint64_t>(d.stop, INT32_MAX));
            const std::uint64_t r =
                submit_build_command(app, {sim::build_cmd::DeleteStop{train, stop}});
            if (build_refused(r)) {
                fa_refusal(app, r, MONEY_TEXT_STATION);
                return true;
            }
            // The selection moves to the stop before the deleted one, 4 to 3 for example. Stop 0
            // stays 0, as there is nothing before it. Deleting a stop also disarms the retire
            // button.
            d.stop = d.stop > 0 ? d.stop - 1 : 0;
            d.retire_armed = 0;
            replace_top_dialog(app, std::move(d));
            return true;
        }
        case FA_REPLACE_ENGINE:
            open_engine_replacement(app, d.train);
            return true;
        case FA_RETIRE: {
            // Selling takes two clicks. The first only stores retire_armed in the dialog's record,
            // and the second finds it set and submits the command.
            if (d.retire_armed == 0) {
                d.retire_armed = 1;
                replace_top_dialog(app, std::move(d));
                return true;
            }
            const std::uint64_t r = submit_build_command(app, {sim::build_cmd::DeleteTrain{train}});
            if (build_refused(r)) {
                fa_refusal(app, r, MONEY_TEXT_STATION);
                return true;
            }
            app.pop_dialog();
            fa_status(app, tr(app.lang, "The train was sold (there is no refund)."));
            return true;
        }
        case FA_FLEET_MANAGER: {
            const GameSession* g = app.game();
            const auto company = g ? session_player_company(*g) : std::nullopt;
            // Pushed rather than put in place of the top, so the train window stays beneath and
            // shows again when Fleet Management closes.
            app.push_dialog(
                fleet_dialog(1, d.train, 0, static_cast<std::uint32_t>(company.value_or(0))));
            return true;
        }
        default:
            return false;
    }
}

// A network game's Replace Fleet: the World's own replacement run on a
// scratch copy names the trains that the cash covers now, one ReplaceEngine
// goes to the session for each, and the host's order applies them.
void send_fleet_replacement(App& app, const FleetDialog& d) {
    GameSession* g = app.game();
    std::vector<sim::BuildCommand> commands;
    if (d.company <= 0xFF) {
        // Only the train ids are taken from the run on the copy. The session's own world must not
        // change before the host's orders arrive.
        sim::World copy = scratch_world(g->world);
        for (const std::int32_t id :
             copy.replace_engine_trains(static_cast<std::uint8_t>(d.company), d.model_chosen,
                                        d.replace_model, d.new_model))
            commands.push_back({sim::build_cmd::ReplaceEngine{id, d.new_model}});
    }
    for (const sim::BuildCommand& command : commands)
        app.send_world_command({sim::cmd::Build{command}});
    // The number shown is that of the commands sent, since the engines change only when the orders
    // are applied. With no command, eligible trains mean that the cash was short; a company id
    // above 255 also ends up without commands.
    if (!commands.empty()) {
        fa_status(app, tr_fmt(app.lang, "Replacement of %1 locomotive(s) sent to the host.",
                              {std::to_string(commands.size())}));
    } else if (fleet_eligible_trains(count_fleet(app, d.company), d) > 0) {
        fa_status(app, tr(app.lang, "Not enough cash to replace engines."));
    } else {
        fa_status(app, tr(app.lang, "No eligible trains to replace."));
    }
    refresh_after_build(app);
}

// The start order (TrainMark) of a bought train, which puts it on the track;
// a network game waits for it to come back applied.
void start_bought_train(App& app, std::int32_t train) {
    const sim::BuildCommand mark{sim::build_cmd::TrainMark{train}};
    const std::uint64_t marked = submit_build_command(app, mark);
    // The purchase is already done at this point. A refused start only shows its text, and
    // show_bought_train still opens the train's window.
    if (build_refused(marked)) {
        fa_refusal(app, marked, FA_MONEY_TEXT_ENGINE);
        return;
    }
    await_session_answer(app, {.kind = MpAwaitKind::TrainStart, .command = mark});
}

void replace_fleet(App& app, const FleetDialog& d) {
    // Used without a null check: the clicks arrive through fleet_dialog_event, which returns early
    // when there is no session.
    GameSession* g = app.game();
    if (g->mp) {
        send_fleet_replacement(app, d);
        return;
    }
    // The World takes a company byte: a larger id is not narrowed onto
    // another company, it replaces nothing.
    std::uint64_t result = 0;
    if (d.company <= 0xFF)
        result = g->world.replace_engines(static_cast<std::uint8_t>(d.company), d.model_chosen,
                                          d.replace_model, d.new_model);
    if (build_refused(result)) {
        fa_refusal(app, result, FA_MONEY_TEXT_ENGINE);
        return;
    }
    // The upper 32 bits of the result hold the number of engines replaced, so 3 << 32 reads as 3.
    const std::uint64_t replaced = result >> 32;
    if (replaced > 0) {
        fa_status(app, tr_fmt(app.lang, "Replaced %1 locomotive(s).", {std::to_string(replaced)}));
    } else if (fleet_eligible_trains(count_fleet(app, d.company), d) > 0) {
        // Trains were there to replace: the cash ran out before the first.
        fa_status(app, tr(app.lang, "Not enough cash to replace engines."));
    } else {
        fa_status(app, tr(app.lang, "No eligible trains to replace."));
    }
    refresh_after_build(app);
}

void apply_chosen_template(App& app, const FleetDialog& d, std::uint32_t one_train,
                           std::uint8_t stop) {
    const std::vector<sim::ConsistTemplate> templates = sim::default_consist_templates();
    // The click range has room for ten templates whatever the length of the list, so an index past
    // the end is dropped here before it is used.
    if (d.template_index >= templates.size()) return;
    apply_consist_template(app, one_train, d.train, stop, templates[d.template_index].cargos);
}

// Branches that only change a choice run on to replace_top_dialog at the end, which stores d and
// redraws. Branches that act on trains return before it, as they leave the record as it was. The
// id ranges do not overlap: the last low model id is 5269, and 5270 is the Replace Fleet button.
bool fleet_management_event(App& app, FleetDialog d, std::uint32_t id) {
    if (fa_in(id, FA_TAB, 2)) {
        d.tab = id - FA_TAB;
    } else if (id == FA_ALL_MODELS) {
        d.model_chosen = 0;
    } else if (const auto pick = fleet_model_of_id(id)) {
        // Picking a model to replace also ends the All Models choice, which is model_chosen 0.
        // Picking a new model leaves that choice alone.
        if (pick->replace) {
            d.model_chosen = 1;
            d.replace_model = pick->engine;
        } else {
            d.new_model = pick->engine;
        }
    } else if (fa_in(id, FA_TEMPLATE, FA_TEMPLATES)) {
        d.template_index = id - FA_TEMPLATE;
    } else if (id == FA_REPLACE_FLEET) {
        replace_fleet(app, d);
        return true;
    } else if (id == FA_ALL_STOPS || id == FA_NEXT_STOP) {
        // Next Stop is sent as stop 0 and All Stops as 255.
        apply_chosen_template(app, d, d.one_train, id == FA_ALL_STOPS ? FA_ALL_STOPS_INDEX : 0);
        return true;
    } else if (id == FA_TO_FLEET) {
        // The 0 overrides the record's one_train, so this button reaches every train of the
        // company even when the dialog was opened for one.
        apply_chosen_template(app, d, 0, FA_ALL_STOPS_INDEX);
        return true;
    } else {
        return false;
    }
    replace_top_dialog(app, std::move(d));
    return true;
}

}  // namespace

void replace_top_dialog(App& app, Dialog dialog) {
    if (GameSession* g = app.game(); g && !g->dialogs.empty()) {
        // The serial names the window, which stays the same one.
        dialog.serial = g->dialogs.back().serial;
        g->dialogs.back() = std::move(dialog);
    }
    app.rebuild_ui();
}

bool fleet_dialog_event(App& app, std::uint32_t id) {
    const GameSession* g = app.game();
    if (!g || g->dialogs.empty()) return false;
    // A copy, because handlers replace or pop the real top while the pointers taken below are
    // still in use; they point into this copy and stay valid.
    const Dialog top = g->dialogs.back();
    // Tested before the kind, so this id closes whichever dialog is on top.
    if (id == FA_CLOSE) {
        app.pop_dialog();
        return true;
    }
    // The purchase dialog takes the station dialog's place, so closing it does not lead back to
    // the station.
    if (const auto* station = top.as<StationDialog>(); station && id == FA_BUY_BUILDINGS) {
        replace_top_dialog(app, building_purchase_dialog(station->station));
        return true;
    }
    if (const auto* purchase = top.as<BuildingPurchaseDialog>())
        return building_purchase_event(app, *purchase, id);
    if (const auto* engines = top.as<EnginePurchaseDialog>()) {
        if (id == FA_BUY_ENGINE) {
            buy_or_replace_engine(app, engines->engine, engines->mode, engines->train);
            return true;
        }
        // Every id other than the buy button is left to the engine list, which also decides
        // whether the click counted.
        return engine_list_navigate(app, id);
    }
    if (const auto* window = top.as<TrainWindowDialog>())
        return train_window_button(app, *window, id);
    if (const auto* fleet = top.as<FleetDialog>()) return fleet_management_event(app, *fleet, id);
    if (const auto* rights = top.as<TerritoryRightsDialog>()) {
        // The four ids 5180 to 5183 become the rights 0 to 3.
        if (!fa_in(id, FA_RIGHTS, FA_RIGHT_COUNT)) return false;
        buy_territory_rights(app, static_cast<std::int32_t>(rights->territory),
                             static_cast<std::int32_t>(id - FA_RIGHTS));
        return true;
    }
    return false;
}

void apply_consist_template(App& app, std::uint32_t one_train, std::uint32_t train,
                            std::uint8_t stop, std::span<const std::uint8_t> cars) {
    GameSession* g = app.game();
    if (!g) return;
    std::vector<std::uint32_t> trains;
    if (one_train == 1) {
        trains.push_back(train);
    } else if (g->world.sim) {
        const auto company = session_player_company(*g);
        trains = owned_train_ids(g->world.sim->map, company.value_or(0));
        // The caller's stop belongs to a single train's list and says nothing about the others, so
        // the whole company gets all stops.
        stop = FA_ALL_STOPS_INDEX;
    }
    // A train id beyond 16 bits is no train the World can be asked about.
    const auto askable = [](std::uint32_t id) { return id <= 0xFFFF; };
    std::vector<sim::BuildCommand> commands;
    for (const std::uint32_t id : trains)
        if (askable(id))
            commands.push_back(
                sim::consist_cars_command(static_cast<std::int32_t>(id), stop, cars));
    // Through the session in a network game, like every construction command.
    const std::vector<std::uint64_t> results = submit_build_commands(app, commands);
    std::optional<std::uint64_t> first_refusal;
    // Only askable ids were sent, so next counts results, not trains. For the trains 5, 70000 and
    // 9 two commands go out: 5 reads results[0], 70000 gets the made-up refusal and 9 reads
    // results[1]. This needs one result per command, in the order sent.
    std::size_t next = 0;
    for (const std::uint32_t id : trains) {
        // The made-up value is 0x0B01: the code sits above the low byte and the lowest bit marks
        // the refusal, so it is read like a result of the World.
        const std::uint64_t r =
            askable(id) ? results[next++] : (std::uint64_t{FA_CODE_NO_SUCH_ID} << 8 | 1);
        // A stop out of range comes back unflagged but with its code: that
        // train did not take the template either.
        if ((build_refused(r) || build_refusal_code(r) != 0) && !first_refusal) first_refusal = r;
    }
    if (first_refusal)
        fa_refusal(app, *first_refusal, FA_MONEY_TEXT_ENGINE);
    else
        fa_status(app, tr(app.lang, "Template applied."));
    // Needed after a refusal too, since other trains may have taken the template.
    refresh_after_build(app);
}

void buy_or_replace_engine(App& app, std::uint64_t engine_index, std::uint32_t mode,
                           std::uint32_t train) {
    // This check has to come first: the lines below follow app.game() and its sim without testing
    // them again.
    const auto company = ready_player_company(app);
    if (!company) return;
    // The list is built anew for each click, and engine_index is a position in it, not an engine
    // type. An index past the end does nothing.
    const std::vector<EngineOffer> offers = purchase_engine_list(app);
    if (engine_index >= offers.size()) return;
    const EngineOffer& offer = offers[engine_index];
    const sim::Sim& sim = *app.game()->world.sim;
    // Applies to replacing an engine as well as to buying a train. A state block without the field
    // reads as 0 and so forbids both.
    if (sim::state_block(sim.map).get_or_zero(formats::StateBlock::allow_train_buy) == 0) {
        fa_status(app, lng_text(app.lang, 23, "That action is not allowed in this scenario."));
        return;
    }
    const double cash = sim_company_cash(sim, *company);
    // A company with no cash or in debt is turned away even from an engine priced at 0, which the
    // second comparison alone would let through with cash of exactly 0.
    if (cash <= 0 || cash < static_cast<double>(offer.price)) {
        fa_status(app,
                  lng_text(app.lang, 353, "Your company doesn't have enough money to build that!"));
        return;
    }
    if (mode == PURCHASE_MODE_REPLACE) {
        const std::uint64_t r = submit_build_command(
            app, {sim::build_cmd::ReplaceEngine{static_cast<std::int32_t>(train), offer.engine}});
        // A refusal leaves the purchase dialog open for another choice; only an accepted
        // replacement closes it.
        if (build_refused(r))
            fa_refusal(app, r, FA_MONEY_TEXT_ENGINE);
        else
            app.pop_dialog();
        return;
    }
    const sim::BuildCommand buy{sim::build_cmd::BuyTrain{*company, 0, offer.engine, 0}};
    const std::uint64_t r = submit_build_command(app, buy);
    if (build_refused(r)) {
        fa_refusal(app, r, FA_MONEY_TEXT_ENGINE);
        return;
    }
    // The scratch copy's train id is only a guess of what the host's order
    // makes: the train is started and its window opens once it exists.
    if (await_session_answer(app, {.kind = MpAwaitKind::TrainWindow, .command = buy})) {
        // The purchase dialog closes while the answer is still due. The train's window follows
        // later, from answer_train_purchase.
        app.pop_dialog();
        return;
    }
    show_bought_train(app, build_result_value(r), true);
}

void show_bought_train(App& app, std::int32_t train, bool close_purchase) {
    start_bought_train(app, train);
    // The pop must come before the push, or it would take away the train window just opened and
    // leave the purchase dialog.
    if (close_purchase) app.pop_dialog();
    app.push_dialog(train_window_dialog(static_cast<std::uint32_t>(train)));
}

// No result means that the session gave no answer. The false at the end matters: the purchase
// dialog was closed when the wait began, so a second pop would remove some other dialog.
void answer_train_purchase(App& app, std::optional<std::uint64_t> result) {
    if (!result)
        fa_status(app, no_session_answer_text(app));
    else if (build_refused(*result))
        fa_refusal(app, *result, FA_MONEY_TEXT_ENGINE);
    else
        show_bought_train(app, build_result_value(*result), false);
}

// An accepted start needs nothing more, because show_bought_train opened the window without
// waiting for this answer.
void answer_train_start(App& app, const MpAnswer& answer) {
    if (!answer.result)
        fa_status(app, no_session_answer_text(app));
    else if (build_refused(*answer.result))
        fa_refusal(app, *answer.result, FA_MONEY_TEXT_ENGINE);
}

}  // namespace kelbo::game
