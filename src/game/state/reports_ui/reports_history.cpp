// The companies' figures sampled once a game month, so that cash, debt and
// book value have a past for the charts and their files.
#include "game/app/app.hpp"
#include "game/info/info_ctx.hpp"
#include "game/state/reports_ui/reports_ui.hpp"
#include "sim/tick/clock.hpp"

namespace kelbo::game {

void record_history_sample(App& app) {
    GameSession* g = app.game();
    if (!g || g->editor) return;
    const sim::GameDate date = sim::minutes_to_date(g->world.clock);
    // The frames of a month after its sample cost this one comparison.
    if (!g->history.samples.empty() && g->history.samples.back().year == date.year &&
        g->history.samples.back().month == date.month)
        return;
    const std::optional<InfoCtx> ctx = info_ctx(app);
    if (!ctx) return;
    g->history.push(date.year, date.month, date.day, figures_of_summaries(company_summary(*ctx)));
}

}  // namespace kelbo::game
