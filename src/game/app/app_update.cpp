#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/bytes.hpp"
#include "formats/map/map.hpp"
#include "game/app/app.hpp"
#include "game/app/app_lobby.hpp"
#include "game/app/app_overlay.hpp"
#include "game/app/app_save.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/info/local_player.hpp"
#include "game/options/options_actions.hpp"
#include "game/state/build_dialogs/session_answers.hpp"
#include "game/state/build_ui/apply_tool.hpp"
#include "game/state/build_ui/map_fingerprint.hpp"
#include "game/state/build_ui/tool_by_name.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/dialogs/founding/founding.hpp"
#include "game/state/dialogs/notices/event_history.hpp"
#include "game/state/dialogs/notices/notice_drain.hpp"
#include "game/state/editor/editor_ui.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/mainwin/frame_geometry.hpp"
#include "game/state/mainwin/main_window.hpp"
#include "game/state/mainwin/status_bar.hpp"
#include "game/state/mainwin/view_camera.hpp"
#include "game/state/mainwin/view_moves.hpp"
#include "game/state/menus/credits.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/mp/mp_game.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "game/state/reports_ui/reports_ui.hpp"
#include "game/view/key_pan.hpp"
#include "game/view/place_labels.hpp"
#include "sim/newgame/newgame.hpp"
#include "sim/tick/clock.hpp"

namespace kelbo::game {
namespace {

constexpr float MAX_FRAME_MS = 250.0f;
constexpr float SLICE_MS = 100.0f;
constexpr int MAX_SLICES = 5;

std::uint64_t whole_ms(float dt) {
    if (!(dt > 0)) return 0;  // negative and not-a-number add nothing
    if (dt >= 18446744073709551615.0f) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(dt);
}

// Keyboard and edge panning; true when a rebuild is wanted. Each direction
// pans for its time in this frame (a held key the whole frame, a tap its
// step), so the distance follows the time the keys are held and not the
// frame rate; the pointer at a window edge pans the whole frame.
bool pan_camera(App& app, GameSession& g, float dt) {
    PanTimes t = take_pan_times(app.pan_presses, app.key_map, app.held_keys, dt);
    if (app.overlay == OverlayWindow::None && app.config.gameplay.edge_scroll && !app.ui.hovered &&
        app.pointer) {
        const auto [px, py] = *app.pointer;
        const float w = static_cast<float>(app.window_width);
        const float h = static_cast<float>(app.window_height);
        const float frame = dt > 0 ? dt : 0;
        if (px <= 4) t.left = std::max(t.left, frame);
        if (px >= w - 5) t.right = std::max(t.right, frame);
        if (py <= 4) t.up = std::max(t.up, frame);
        if (py >= h - 5) t.down = std::max(t.down, frame);
    }
    const float x_ms = t.right - t.left;
    const float y_ms = t.up - t.down;
    if ((x_ms == 0 && y_ms == 0) || app.ctrl_held || app.overlay != OverlayWindow::None ||
        g.info_panel_open() || !g.dialogs.empty() || app.text_field_focused())
        return false;
    // 900 pixels a second at 100 per cent.
    const float per_ms = static_cast<float>(app.config.gameplay.pan_speed) / 100.0f * 0.9f;
    const render::Camera from = g.camera;
    g.camera.pan_pixels(x_ms * per_ms, y_ms * per_ms);
    keep_camera_on_map(app, g, from);
    return g.build.tool != TOOL_NONE || app.overview.on;
}

void take_live_objects(App& app, GameSession& g, bool reset) {
    if (!g.world.sim) return;
    app.live_objects = render::collect_live_objects(*g.world.sim);
    app.live_objects_reset = reset;
    const std::uint64_t fp = object_pool_fingerprint(*g.world.sim);
    if (fp != g.objects_fingerprint) {
        g.objects_fingerprint = fp;
        app.scene_dirty = true;
    }
}

void editor_redraw_step(App& app, GameSession& g, float dt) {
    EditorState& e = *g.editor;
    e.redraw_timer_ms = std::max(0.0f, e.redraw_timer_ms - dt);
    if (e.redraw_timer_ms > 0 || !e.scene_redraw) return;
    e.scene_redraw = false;
    e.redraw_timer_ms = 250;
    bool minimap = false;
    if (!app.mouse_button_held && !e.height_drag && e.minimap_redraw) {
        e.minimap_redraw = false;
        minimap = true;
    }
    if (g.world.sim) {
        g.objects_fingerprint = object_pool_fingerprint(*g.world.sim);
        if (minimap) g.save_thumbnail = build_radar_image(g.world.sim->map);
        app.live_objects = render::collect_live_objects(*g.world.sim);
        app.live_objects_reset = true;
    }
    app.scene_dirty = true;
    app.rebuild_ui();
}

void count_down(std::optional<std::string>& text, float& timer, float dt) {
    if (!text) return;
    timer -= dt / 1000.0f;
    if (timer <= 0) text.reset();
}

void append_history(App& app, GameSession& g, std::string text) {
    std::string headline = text;
    add_event_history(g, app.lang, app.config.notices, NoticeCategory::FinanceStocks, std::nullopt,
                      std::move(headline), std::move(text));
}

// A seat that holds a person without a company is offered the founding
// dialog once per person: at the start, after a join into a running game
// (whose seat is bound a few steps after the snapshot) and after a rejoin
// whose company has gone. A player who closes it is not asked again.
void offer_seat_founding(App& app, GameSession& g) {
    MpGame& mp = *g.mp;
    const std::optional<std::int32_t> me = local_person(g.world);
    if (!me || mp.founding_offered_to == *me) return;
    const bool open =
        std::ranges::any_of(g.dialogs, [](const Dialog& d) { return d.is<StartCompanyDialog>(); });
    if (!open && !player_company_id(g.world)) {
        std::optional<StartCompanyDialog> proposed = propose_company(app);
        if (!proposed) return;
        app.push_dialog(std::move(*proposed));
        app.rebuild_ui();
    }
    mp.founding_offered_to = *me;
}

void multiplayer_step(App& app, GameSession& g, float dt) {
    MpGame& mp = *g.mp;
    // The host grants a joined seat its token just after the start; it is
    // kept once the session holds it.
    if (mp.session) remember_seat_token(app, mp.host_address, *mp.session);
    const bool warned = mp.desync_shown;
    const std::vector<MpSeat> seats_before = mp.seats;
    std::vector<MpEvent> events = mp_game_pump(mp, app.clock_ms, dt);
    // What the session brought shows at once: a paused game draws no new
    // day, so a host that left, the seat that hosts now or a player gone
    // would otherwise stay unseen until the clock ran again.
    const auto ids = [](const std::vector<MpSeat>& seats) {
        std::vector<std::uint32_t> out;
        for (const MpSeat& seat : seats)
            out.push_back(seat.id);
        return out;
    };
    if (!events.empty() || ids(mp.seats) != ids(seats_before)) app.rebuild_ui();
    for (MpEvent& e : events) {
        switch (e.kind) {
            case MpEvent::Kind::PlayerLeft:
                append_history(app, g,
                               "Player " + mp_player_label(e.name, e.seat) +
                                   " has exited the game.\n\nHis position will be assumed by a "
                                   "computer player.");
                break;
            case MpEvent::Kind::HostMigrated: {
                if (mp.session) follow_host_change(app, *mp.session);
                auto seat = std::find_if(mp.seats.begin(), mp.seats.end(),
                                         [&](const MpSeat& s) { return s.id == e.seat; });
                append_history(
                    app, g,
                    "Host migrated to " +
                        (seat != mp.seats.end() ? seat->name : "Player " + std::to_string(e.seat)));
                break;
            }
            case MpEvent::Kind::OutOfSync:
                append_history(
                    app, g, "Out of Synch at minute " + std::to_string(e.minute) + ": " + e.detail);
                break;
            case MpEvent::Kind::Other:
                break;
        }
    }
    // Only the dialog the out-of-sync event pushed goes with the warning.
    if (warned && !mp.desync_shown && mp.out_of_sync_dialog) {
        std::erase_if(g.dialogs,
                      [&](const Dialog& d) { return d.serial == *mp.out_of_sync_dialog; });
        mp.out_of_sync_dialog.reset();
    }
    // The player's own stations and trains that the poll applied open their
    // windows now.
    answer_session_commands(app);
    offer_seat_founding(app, g);
    take_live_objects(app, g, false);
}

void single_player_step(App& app, GameSession& g) {
    if (g.sim_accum_ms < SLICE_MS) return;
    int steps = 0;
    while (g.sim_accum_ms >= SLICE_MS) {
        g.sim_accum_ms -= SLICE_MS;
        if (steps < MAX_SLICES) {
            const std::int64_t minutes = sim::game_speed_rate(g.speed_factors, g.world.speed);
            g.world.tick(static_cast<std::uint32_t>(
                std::clamp<std::int64_t>(minutes, 0, std::numeric_limits<std::uint32_t>::max())));
            ++steps;
        }
    }
    take_live_objects(app, g, false);
}

// The lobby's seats with the delay of each, as the lobby screen shows them.
std::vector<std::uint32_t> lobby_delays(const MpLobby& lobby) {
    std::vector<std::uint32_t> delays;
    std::visit(
        [&](const auto& s) {
            for (const net::PeerInfo& peer : s.peers) {
                delays.push_back(peer.id);
                delays.push_back(mp_peer_rtt(lobby.session, peer.id));
            }
        },
        lobby.session);
    return delays;
}

}  // namespace

void App::update(float dt) {
    clock_ms += whole_ms(dt);
    GameSession* g = game();
    if (!g) {
        overview.on = false;
        // No view to pan: a tap in the menus must not move the next game's.
        pan_presses.clear();
        if (front_end()->menu_screen == MENU_CREDITS) roll_credits(*this, dt);
    }
    video_step(dt);
    if (refresh_overview(*this)) rebuild_ui();
    if (!g) {
        if (front_end()->menu_screen == MENU_LOBBY && lobby) {
            // What the session brought in (players, approvals, the host's
            // setup, chat, a delay) shows at once: a screen left as it was
            // would keep the host's Start Game disabled after the last
            // approval came.
            const std::vector<std::uint32_t> delays = lobby_delays(*lobby);
            const bool news = !mp_lobby_pump(*lobby, clock_ms).empty();
            const bool over = std::visit(
                [](const auto& s) { return s.state == net::SessionState::Closed; }, lobby->session);
            if (over) {
                // Refused or removed: the screen leaves the lobby, the reason
                // stays in sight on the main menu.
                std::string why = lobby->status.value_or("Disconnected from host");
                lobby.reset();
                open_front_end_screen(MENU_MAIN);
                if (FrontEndState* fe = front_end()) fe->pending_message = std::move(why);
                rebuild_ui();
                return;
            }
            if (news || lobby_delays(*lobby) != delays) rebuild_ui();
            const bool begun = std::visit(
                [](const auto& s) { return s.state == net::SessionState::InGame; }, lobby->session);
            if (begun) start_network_game();
        }
        return;
    }

    bool rebuild = pan_camera(*this, *g, dt);
    if (g->editor) {
        g->sim_accum_ms = 0;
        if (rebuild) rebuild_ui();
        editor_redraw_step(*this, *g, dt);
        return;
    }

    const bool paused = g->world.speed == 0;
    const float owed = std::min(dt, MAX_FRAME_MS);
    if (g->mp) {
        if (!paused) g->sim_accum_ms = std::min(g->sim_accum_ms + owed, SLICE_MS);
        multiplayer_step(*this, *g, dt);
    } else {
        if (overlay == OverlayWindow::None && g->dialogs.empty() && !paused)
            g->sim_accum_ms += owed;
        single_player_step(*this, *g);
    }
    blend = std::clamp(g->sim_accum_ms / SLICE_MS, 0.0f, 1.0f);
    g->refresh_timer_ms -= dt;

    drain_notices(*this);
    g = game();  // the notices may end the game
    if (!g) return;
    run_autosave();
    record_history_sample(*this);
    if (g->refresh_timer_ms <= 0) {
        g->refresh_timer_ms = 500;
        refresh_cash_figure(*g);
    }
    count_down(g->status_text, g->status_timer, dt);
    count_down(g->caption_text, g->caption_timer, dt);
    const std::int32_t year = sim::clock_year(g->world.clock);
    if (g->current_year < year) {
        g->current_year = static_cast<std::uint16_t>(year);
        announce_annual_report(*this, year - 1);
    }
    if (view_changed(*this) || rebuild) rebuild_ui();
    draw_status_bar(*this);
    rebuild_on_new_day(*this);
    refresh_info_panel_daily(*this);
    timed_rebuild(*this, dt);
}

void App::advance_days(std::uint32_t days) {
    GameSession* g = game();
    if (!g) return;
    const std::uint64_t total = std::uint64_t{days} * 1440;
    for (std::uint64_t done = 0; done < total;) {
        const auto chunk = static_cast<std::uint32_t>(std::min<std::uint64_t>(total - done, 320));
        g->world.tick(chunk);
        record_history_sample(*this);
        // As a frame would: the notices reach the history and their
        // pop-ups stack up; an outcome may end the game.
        drain_notices(*this);
        g = game();
        if (!g) return;
        done += chunk;
    }
    g->current_year = static_cast<std::uint16_t>(sim::clock_year(g->world.clock));
    take_live_objects(*this, *g, true);
    refresh_cash_figure(*g);
}

}  // namespace kelbo::game
