/*
 * Reads the local player's id and single fields of company records from the session's World, for
 * the dialog code that draws and applies finance actions.
 */
#include "game/state/dialogs/fin/finance_actions.hpp"

#include <fmt/format.h>

#include "formats/bytes.hpp"
#include "game/app/app.hpp"
#include "game/info/local_player.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"

namespace kelbo::game {

void open_finance_dialog(App& app, FinanceActionKind action, std::uint32_t company) {
    // TODO: the action's check and its finance dialog (finance dialogs);
    // until then the request is only noted.
    app.unbuilt_calls.push_back(
        fmt::format("open_finance_dialog {} {}", static_cast<int>(action), company));
}

std::optional<std::uint32_t> local_player_id(const App& app) {
    const GameSession* g = app.game();
    if (!g || !g->world.sim) return std::nullopt;
    const std::optional<LocalPlayerInfo> info = local_player_info(*g->world.sim);
    // A player who is not human gives no id, which keeps the finance dialogs from being drawn or
    // applied for one.
    if (!info || !info->human) return std::nullopt;
    return info->person;
}

std::uint32_t company_record_u32(const App& app, std::uint32_t company, std::size_t position) {
    const GameSession* g = app.game();
    if (!g || !g->world.sim) return 0;
    const auto r = sim::find_record<sim::CompanyRecord>(g->world.sim->map, company);
    if (!r) return 0;
    // A read that fails gives 0, like a missing record, so callers cannot tell it from a stored 0.
    return formats::load_le<std::uint32_t>(r->bytes(), position).value_or(0);
}

}  // namespace kelbo::game
