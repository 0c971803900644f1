#include "game/state/build_ui/apply_tool.hpp"

#include <cmath>

#include "game/app/app.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/buildtools/dry_run.hpp"
#include "game/buildtools/engine_offers.hpp"
#include "game/info/money.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/build_ui/hover_preview.hpp"
#include "game/state/build_ui/map_fingerprint.hpp"
#include "game/state/build_ui/result_texts.hpp"
#include "render/scene/live_objects.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry_record.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint8_t REFUSAL_NO_STATION_CASH = 23;

void report(App& app, std::uint64_t result, std::uint32_t money_text, std::string_view success) {
    if (build_refused(result)) {
        set_build_message(app, command_refusal_text(app, build_refusal_code(result), money_text),
                          BUILD_REFUSAL);
        return;
    }
    set_build_message(app, tr_fmt(app.lang, success, {format_money(build_result_value(result))}),
                      BUILD_SUCCESS);
}

void apply_station(App& app, GameSession& g, std::int32_t company) {
    const StationPlacement place = *g.build.preview->placement;
    if (!app.data_tables || !g.world.sim) return;
    if (!(sim_company_cash(*g.world.sim, company) > 0)) {
        set_build_message(app, build_refusal_text(app, REFUSAL_NO_STATION_CASH), BUILD_REFUSAL);
        return;
    }
    const auto shape =
        static_cast<std::uint8_t>(g.build.station_size * 8 + (place.orientation & 7));
    const auto [ax, ay] = station_anchor(*app.data_tables, shape, place.x, place.y);
    const std::uint64_t result = submit_build_command(
        app, sim::BuildCommand{sim::build_cmd::Build{company, ax, ay, shape,
                                                     architecture_hint(g.build.architecture)}});
    if (build_refused(result)) {
        set_build_message(app,
                          command_refusal_text(app, build_refusal_code(result), MONEY_TEXT_STATION),
                          BUILD_REFUSAL);
        return;
    }
    set_build_message(app, tr(app.lang, "Station built."), BUILD_SUCCESS);
    GameSession* now = app.game();
    if (!now || !now->world.sim) return;
    const auto station = record_word_at_8(*now->world.sim, build_result_value(result));
    if (!station || *station < 1) return;
    cancel_build_tool(*now);
    app.push_dialog(station_dialog(*station));
}

}  // namespace

std::pair<bool, double> has_player_company(const sim::World& world) {
    const auto company = player_company_id(world);
    if (!company || !world.sim) return {false, 0.0};
    const sim::Sim& sim = *world.sim;
    // The cash query already reads a value that is not finite as 0.
    const double cash = sim_company_cash(sim, static_cast<std::int32_t>(*company));
    return {std::isfinite(cash), cash};
}

std::optional<std::uint16_t> record_word_at_8(const sim::Sim& sim, std::int32_t building) {
    using I = sim::IndustryRecord;
    const auto r = sim::find_record<I>(sim.map, building);
    if (!r) return std::nullopt;
    // A record that ends inside the word holds only its low byte.
    if (r->size() == I::station.at + 1)
        return r->get_or_zero(formats::Field<I, std::uint8_t>{I::station.at});
    return r->get_or_zero(I::station);
}

bool player_electric_available(const App& app) {
    const GameSession* g = app.game();
    if (!g || !app.data_tables) return false;
    const auto company = session_player_company(*g);
    if (!company) return false;
    const std::int32_t minutes = g->world.clock;
    return electric_engine_available(
        *app.data_tables, *g->world.sim, *company, minutes / formats::MINUTES_PER_YEAR,
        minutes % formats::MINUTES_PER_YEAR / formats::MINUTES_PER_MONTH + 1);
}

std::uint64_t submit_build_command(App& app, const sim::BuildCommand& command) {
    GameSession* g = app.game();
    if (!g) return sim::NO_SIM;
    std::uint64_t result = 0;
    if (g->mp) {
        // A network game applies the command later, in the host's order:
        // the player is told the outcome of the same command tried now on a
        // scratch copy of the game's World, and a refused one is not sent.
        result = build_dry_run(g->world, 0, command).result;
        if (!build_refused(result)) app.send_world_command({sim::cmd::Build{command}});
    } else {
        result = g->world.apply_build(command);
    }
    refresh_after_build(app);
    return result;
}

void refresh_after_build(App& app) {
    GameSession* g = app.game();
    if (!g) return;
    if (g->world.sim) {
        app.live_objects = render::collect_live_objects(*g->world.sim);
        app.live_objects_reset = true;
        const std::uint64_t fp = object_pool_fingerprint(*g->world.sim);
        if (fp != g->objects_fingerprint) {
            g->objects_fingerprint = fp;
            app.scene_dirty = true;
        }
    }
    g->status_figures.reset();
    if (g->world.sim)
        if (const auto [present, cash] = has_player_company(g->world); present)
            g->status_figures = cash;
    g->build.preview.reset();
    app.rebuild_ui();
}

void apply_build_tool(App& app) {
    GameSession* g = app.game();
    if (!g) return;
    const auto company = session_player_company(*g);
    if (!company) return;
    BuildToolState& b = g->build;
    if (b.tool == TOOL_NONE || !b.hover || !b.preview) return;
    if (b.preview->refusal) {
        set_build_message(app, *b.preview->refusal, BUILD_REFUSAL);
        return;
    }
    switch (b.tool) {
        case TOOL_TRACK: {
            if (!b.drag_start) return;
            // The electric flag of the command is the player's, checked now.
            sim::BuildCommand command = track_command(app, *g, *company);
            std::get<sim::build_cmd::LayTrack>(command.value).electric =
                b.electric && player_electric_available(app);
            report(app, submit_build_command(app, command), MONEY_TEXT_TRACK, "Track laid for %1.");
            break;
        }
        case TOOL_STATION:
            if (b.preview->placement) apply_station(app, *g, *company);
            break;
        case TOOL_BULLDOZE: {
            const auto [x, y] = *b.hover;
            const sim::BuildCommand command{
                sim::build_cmd::Bulldoze{*company, x, y, bulldozer_half_size(b.bulldozer_size)}};
            report(app, submit_build_command(app, command), MONEY_TEXT_BULLDOZE,
                   "Bulldozed for %1.");
            break;
        }
        default:
            break;
    }
}

}  // namespace kelbo::game
