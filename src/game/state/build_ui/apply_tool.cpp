/*
 * Turns a click with the selected construction tool into a build command and tells the player the
 * outcome. apply_build_tool checks the game, the company, the hovered tile and the preview, then
 * builds the command and passes it to submit_build_command. Submission either changes the World at
 * once or, in a network game, answers from a trial run and sends the command on. Both ways end in
 * refresh_after_build, which drops the preview, so whatever a command needs from it is read before
 * submitting. A station's window may have to wait; answer_station_build then finishes the work.
 */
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
#include "game/state/mp/mp_game.hpp"
#include "render/scene/live_objects.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry_record.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint8_t REFUSAL_NO_STATION_CASH = 23;

// Decodes the result word. For example 0x1701 has its low bit set and is refused with code 0x17,
// which is 23, while 0x138800000000 is accepted and puts 5000 in place of %1. money_text affects
// refusals alone.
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
    // A copy, because submitting the command resets the preview that owns the placement. The
    // caller has checked that both exist.
    const StationPlacement place = *g.build.preview->placement;
    if (!app.data_tables || !g.world.sim) return;
    // The negated comparison refuses a balance of exactly zero, and this happens before any
    // command is built.
    if (!(sim_company_cash(*g.world.sim, company) > 0)) {
        set_build_message(app, build_refusal_text(app, REFUSAL_NO_STATION_CASH), BUILD_REFUSAL);
        return;
    }
    // The size goes above the low three bits and the orientation into them: size 2 with
    // orientation 5 gives 2 * 8 + 5 = 21. The mask keeps a larger orientation from spilling into
    // the size.
    const auto shape =
        static_cast<std::uint8_t>(g.build.station_size * 8 + (place.orientation & 7));
    const auto [ax, ay] = station_anchor(*app.data_tables, shape, place.x, place.y);
    const sim::BuildCommand command{
        sim::build_cmd::Build{company, ax, ay, shape, architecture_hint(g.build.architecture)}};
    // In a network game this result comes from the trial run, so a refusal is known now although
    // an accepted station does not stand yet.
    const std::uint64_t result = submit_build_command(app, command);
    if (build_refused(result)) {
        set_build_message(app,
                          command_refusal_text(app, build_refusal_code(result), MONEY_TEXT_STATION),
                          BUILD_REFUSAL);
        return;
    }
    set_build_message(app, tr(app.lang, "Station built."), BUILD_SUCCESS);
    // The station stands only once the session applied the command; its
    // window opens then.
    if (await_session_answer(app, {.kind = MpAwaitKind::StationWindow, .command = command})) return;
    open_built_station(app, result);
}

// The message of a command that the session answered late: in the build
// panel while a tool shows it, else on the status line.
void late_build_message(App& app, std::string text, std::uint8_t kind) {
    GameSession* g = app.game();
    if (!g) return;
    if (g->build.tool != TOOL_NONE)
        set_build_message(app, std::move(text), kind);
    else
        g->set_status(std::move(text));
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

void refresh_cash_figure(GameSession& g) {
    g.status_figures.reset();
    if (const auto [present, cash] = has_player_company(g.world); present) g.status_figures = cash;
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
    // A company here also proves that world.sim exists, since session_player_company tests it; the
    // dereference below depends on that.
    const auto company = session_player_company(*g);
    if (!company) return false;
    const std::int32_t minutes = g->world.clock;
    return electric_engine_available(
        *app.data_tables, *g->world.sim, *company, minutes / formats::MINUTES_PER_YEAR,
        minutes % formats::MINUTES_PER_YEAR / formats::MINUTES_PER_MONTH + 1);
}

std::uint64_t submit_build_command(App& app, const sim::BuildCommand& command) {
    return submit_build_commands(app, std::span(&command, 1)).front();
}

std::vector<std::uint64_t> submit_build_commands(App& app,
                                                 std::span<const sim::BuildCommand> commands) {
    GameSession* g = app.game();
    // One entry per command even without a game, which lets submit_build_command take front() and
    // callers match results by index.
    if (!g) return std::vector<std::uint64_t>(commands.size(), sim::NO_SIM);
    std::vector<std::uint64_t> results;
    if (g->mp) {
        // A network game applies the commands later, in the host's order:
        // the player is told the outcome of the same commands tried now on a
        // scratch copy of the game's World, and a refused one is not sent.
        results = build_dry_run_results(g->world, commands);
        // Refused commands keep their place in results, so the caller still gets the reason for
        // each.
        for (std::size_t i = 0; i < commands.size(); ++i)
            if (!build_refused(results[i])) app.send_world_command({sim::cmd::Build{commands[i]}});
    } else {
        results.reserve(commands.size());
        for (const sim::BuildCommand& command : commands)
            results.push_back(g->world.apply_build(command));
    }
    refresh_after_build(app);
    return results;
}

bool session_applies_later(const GameSession& g) {
    return g.mp && g.mp->session;
}

bool await_session_answer(App& app, MpAwaited awaited) {
    GameSession* g = app.game();
    if (!g || !session_applies_later(*g)) return false;
    awaited.sent_ms = app.clock_ms;
    g->mp->awaited.push_back(std::move(awaited));
    return true;
}

std::string no_session_answer_text(const App& app) {
    return tr(app.lang, "The host did not confirm the command: it may not have been carried out.");
}

void open_built_station(App& app, std::uint64_t result) {
    GameSession* g = app.game();
    if (!g || !g->world.sim) return;
    const auto station = record_word_at_8(*g->world.sim, build_result_value(result));
    // For a station id of 0 the tool stays selected and no window opens.
    if (!station || *station < 1) return;
    cancel_build_tool(*g);
    app.push_dialog(station_dialog(*station));
}

void answer_station_build(App& app, std::optional<std::uint64_t> result) {
    if (!result) {
        late_build_message(app, no_session_answer_text(app), BUILD_REFUSAL);
    } else if (build_refused(*result)) {
        late_build_message(
            app, command_refusal_text(app, build_refusal_code(*result), MONEY_TEXT_STATION),
            BUILD_REFUSAL);
    } else {
        // The building id is read from this late result, because the await entry made by
        // apply_station keeps the command and not the trial run's id.
        open_built_station(app, *result);
    }
}

void refresh_after_build(App& app) {
    GameSession* g = app.game();
    if (!g) return;
    if (g->world.sim) {
        app.live_objects = render::collect_live_objects(*g->world.sim);
        app.live_objects_reset = true;
        // The moving objects are collected anew on each call, but the scene is marked dirty just
        // when the fingerprint of the object pool has changed.
        const std::uint64_t fp = object_pool_fingerprint(*g->world.sim);
        if (fp != g->objects_fingerprint) {
            g->objects_fingerprint = fp;
            app.scene_dirty = true;
        }
    }
    refresh_cash_figure(*g);
    // The old preview describes the World before the change. Until a new one is made,
    // apply_build_tool returns early, so a second click cannot reuse it.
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
            // Track needs a start as well as the hovered end; without one the click is ignored.
            if (!b.drag_start) return;
            // The electric flag of the command is the player's, checked now.
            sim::BuildCommand command = track_command(app, *g, *company);
            // std::get throws unless track_command has returned a LayTrack. The option may be set
            // while electric track is unavailable, and ordinary track is then laid.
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
