/*
 * Checks a purchase of the player's company against its rights, its cash and the scenario, then
 * sends it as a build command. The buying functions ask ready_player_company first and reach into
 * the game, its Sim and the data tables only after that succeeds, so this order must stay. A
 * failed check of rights, cash, scenario or owner puts a text in the session status and sends
 * nothing. Rights and buildings finish through submit_purchase, which rebuilds the UI once
 * accepted; station improvements submit on their own, because there acceptance has to pop the
 * dialog.
 */
#include "game/state/build_dialogs/purchases.hpp"

#include "game/app/app.hpp"
#include "game/buildtools/building_price.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/info/money.hpp"
#include "game/state/build_dialogs/train_actions.hpp"
#include "game/state/build_ui/apply_tool.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/build_ui/result_texts.hpp"
#include "sim/build/sites/improve.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/industries/industry_record.hpp"

namespace kelbo::game {
namespace {

// Bits 0 to 3, one for each of the four rights.
constexpr std::uint8_t PU_ALL_RIGHTS = 15;
// Bit 2 of the rights mask: right 2 gives 1 << 2 = 4.
constexpr std::uint8_t PU_RIGHT_BUY_BUILDINGS = 4;
// The code passed to command_refusal_text when the owner check here refuses and there is no
// command result to take a code from.
constexpr std::uint8_t PU_CODE_REFUSED = 7;
// The same text id that buy_industry shows for its own cash check.
constexpr std::uint32_t PU_MONEY_TEXT_BUILDING = 2289;

// Without a session the text is dropped, so callers need no test of their own.
void purchase_status(App& app, std::string text) {
    if (GameSession* g = app.game()) g->set_status(std::move(text));
}

// Submits the command; refused, its text with that money text shows.
bool submit_purchase(App& app, const sim::BuildCommand& command, std::uint32_t money_text) {
    // One value carries both outcomes: build_refused has to be asked before build_refusal_code is
    // taken from it.
    const std::uint64_t result = submit_build_command(app, command);
    if (build_refused(result)) {
        purchase_status(app, command_refusal_text(app, build_refusal_code(result), money_text));
        return false;
    }
    app.rebuild_ui();
    return true;
}

// One right's price buys all four where the territory sells them together,
// as the rights command accepts.
std::uint8_t rights_mask_bought(const formats::Map& map, std::int32_t territory,
                                std::int32_t right) {
    // No record is looked up for 0 or a negative territory; buy_territory_rights sets the price to
    // 0 for the same range.
    if (territory <= 0) return PU_ALL_RIGHTS;
    // A missing record, a missing field and a stored 0 all lead to the full mask.
    const auto t = sim::find_record<sim::TerritoryRecord>(map, territory);
    if (!t || !t->has(sim::TerritoryRecord::separate_rights) ||
        t->get(sim::TerritoryRecord::separate_rights) == 0)
        return PU_ALL_RIGHTS;
    // Right 2 gives 1 << 2 = 4. The cast before the remainder keeps the shift within 0 to 7 even
    // for a negative number: -1 becomes 7, not an undefined shift.
    return static_cast<std::uint8_t>(1u << (static_cast<std::uint32_t>(right) % 8));
}

}  // namespace

void buy_territory_rights(App& app, std::int32_t territory, std::int32_t right) {
    const auto company = ready_player_company(app);
    if (!company) return;
    const sim::Sim& sim = *app.game()->world.sim;
    const std::int32_t price =
        territory <= 0 ? 0 : territory_rights_price(sim.map, *company, territory, right);
    // Cash is a double, so the whole-number price is widened for the comparison.
    const double cash = sim_company_cash(sim, *company);
    // A price equal to the cash passes. With negative cash even a price of 0 is refused.
    if (static_cast<double>(price) > cash) {
        // One pass: an amount that holds "%2" stays as it is.
        purchase_status(
            app, fill_placeholders(
                     lng_text(app.lang, 2287,
                              "Those rights will cost you %1, but your company only has a cash "
                              "balance of %2."),
                     {format_money(price), format_money(cash)}));
        return;
    }
    // The command carries the price worked out above together with the mask, so both must come
    // from the same territory and right.
    submit_purchase(app,
                    {sim::build_cmd::TerritoryRights{
                        *company, territory, rights_mask_bought(sim.map, territory, right), price}},
                    MONEY_TEXT_STATION);
}

// Only buying is checked for rights and cash here; a sale goes straight to the command, which
// takes the direction from the same flag.
void buy_industry(App& app, std::int32_t building, bool buy) {
    const auto company = ready_player_company(app);
    if (!company) return;
    const sim::Sim& sim = *app.game()->world.sim;
    if (buy) {
        // A record without the byte stands in territory 0.
        const auto b = sim::find_record<sim::IndustryRecord>(sim.map, building);
        const std::int32_t territory = b ? b->get_or_zero(sim::IndustryRecord::territory) : 0;
        const std::uint8_t rights = company_territory_rights(sim, *company, territory);
        if ((rights & PU_RIGHT_BUY_BUILDINGS) == 0) {
            purchase_status(
                app, lng_text(app.lang, 2288,
                              "Your company doesn't have access rights to buy buildings in this "
                              "territory."));
            return;
        }
        // Worked out only after the rights check, so a company without the right sees that message
        // even when it is also short of money.
        const std::int32_t price =
            building_purchase_price(*app.data_tables, sim, *company, building);
        if (static_cast<double>(price) > sim_company_cash(sim, *company)) {
            purchase_status(app, lng_text(app.lang, 2289,
                                          "Your company doesn't have enough money to buy this."));
            return;
        }
    }
    submit_purchase(app, {sim::build_cmd::TradeIndustry{*company, building, buy}},
                    PU_MONEY_TEXT_BUILDING);
}

std::int64_t station_improvements_price(const App& app, std::uint32_t station, std::uint32_t mask) {
    if (!ready_player_company(app)) return 0;
    const sim::Sim& sim = *app.game()->world.sim;
    const auto s =
        station >= 1 ? sim::find_record<sim::StationRecord>(sim.map, station) : std::nullopt;
    // A station id of 0 or a station without a record costs 0.
    if (!s) return 0;
    // The construction's own price: the station owner's factors, the bits
    // 30 and 31 left out.
    return sim::improvement_total(sim.map, app.data_tables->data_image, mask,
                                  s->get_or_zero(sim::StationRecord::owner),
                                  s->get_or_zero(sim::StationRecord::territory));
}

void buy_station_improvements(App& app, std::uint32_t station, std::uint32_t mask) {
    const auto company = ready_player_company(app);
    // Fetched early because two branches show it: no ready company, and too little cash.
    const std::string no_money =
        lng_text(app.lang, 345, "Your company doesn't have enough money to build that!");
    if (!company) {
        purchase_status(app, no_money);
        return;
    }
    const sim::Sim& sim = *app.game()->world.sim;
    // A field that is absent reads as 0 and so also forbids improvements.
    if (sim::state_block(sim.map).get_or_zero(formats::StateBlock::allow_improvements) == 0) {
        purchase_status(app,
                        lng_text(app.lang, 23, "That action is not allowed in this scenario."));
        return;
    }
    const auto s =
        station >= 1 ? sim::find_record<sim::StationRecord>(sim.map, station) : std::nullopt;
    // The improvement command charges the station's owner: only the
    // player's own station is offered it.
    if (s && s->get_or_zero(sim::StationRecord::owner) != *company) {
        purchase_status(app, command_refusal_text(app, PU_CODE_REFUSED, MONEY_TEXT_STATION));
        return;
    }
    // For a missing station this is 0 and the owner check above was passed over, so with cash of 0
    // or more the command itself decides.
    const std::int64_t price = station_improvements_price(app, station, mask);
    // Cash equal to the price is enough.
    if (!(sim_company_cash(sim, *company) >= static_cast<double>(price))) {
        purchase_status(app, no_money);
        return;
    }
    const std::uint64_t result = submit_build_command(
        app, {sim::build_cmd::Improve{static_cast<std::int32_t>(station), mask}});
    if (build_refused(result)) {
        purchase_status(app,
                        command_refusal_text(app, build_refusal_code(result), MONEY_TEXT_STATION));
        return;
    }
    // Reached only on acceptance; every refusal returns earlier and leaves the dialog open with
    // its ticks.
    app.pop_dialog();
}

}  // namespace kelbo::game
