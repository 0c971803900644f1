/*
 * Gathers the running game's Sim, data tables, language and date into the context that documents
 * are built from, and repacks the same values for map picking. info_ctx gives none when a part is
 * missing, and pick_context relies on that check. The context holds references, so it must not
 * outlive the App's game.
 */
#include "game/info/info_ctx.hpp"

#include "game/app/app.hpp"
#include "sim/tick/clock.hpp"

namespace kelbo::game {

InfoCtx InfoCtx::at(const sim::Sim& sim, const formats::ExeTables& data, const Lang& lang,
                    std::int32_t minutes) {
    // Integer division of the signed clock, as the classic date fields are.
    constexpr std::int32_t YEAR = sim::MINUTES_PER_YEAR, MONTH = sim::MINUTES_PER_MONTH,
                           DAY = sim::MINUTES_PER_DAY;
    // For a clock of 525600, dividing by 483840 gives year 1; the remaining 41760 minutes reach
    // into month 2, and the 1440 left in that month give day 2.
    return InfoCtx{sim,
                   data,
                   lang,
                   static_cast<std::uint16_t>(minutes / YEAR),
                   static_cast<std::uint8_t>(minutes % YEAR / MONTH + 1),
                   static_cast<std::uint8_t>(minutes % MONTH / DAY + 1),
                   minutes};
}

std::optional<InfoCtx> info_ctx(const App& app) {
    const GameSession* g = app.game();
    if (!g || !g->world.sim || !app.data_tables) return std::nullopt;
    return InfoCtx::at(*g->world.sim, *app.data_tables, app.lang, g->world.clock);
}

std::optional<PickContext> pick_context(const App& app) {
    const std::optional<InfoCtx> ctx = info_ctx(app);
    if (!ctx) return std::nullopt;
    return PickContext{ctx->sim.map, ctx->data, ctx->lang, ctx->year, ctx->month, ctx->day,
                       ctx->minutes};
}

}  // namespace kelbo::game
