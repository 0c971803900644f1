#include "game/state/mp/mp_game.hpp"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

namespace kelbo::game {
namespace {

// Counts a timer down by the frame; true once it ran out.
bool mp_timer_ran_out(float& seconds_left, float d) {
    seconds_left -= d;
    return seconds_left <= 0;
}

std::string mp_joined_sections(const std::vector<std::string>& sections) {
    std::string text;
    for (const std::string& s : sections) {
        if (!text.empty()) text += ", ";
        text += s;
    }
    return text;
}

// Shows one session event in the game record and names it for the shell.
MpEvent mp_take_event(MpGame& mp, const net::SessionEvent& event) {
    return std::visit(
        [&](const auto& e) -> MpEvent {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, net::ev::PlayerLeft>) {
                mp.left_notice = e.name;
                mp.left_notice_time = MP_LEFT_NOTICE_S;
                return {.kind = MpEvent::Kind::PlayerLeft, .name = e.name, .seat = e.id};
            } else if constexpr (std::is_same_v<E, net::ev::Desync>) {
                mp.desync_shown = true;
                mp.desync_minute = e.minute;
                mp.desync_time = MP_DESYNC_WARNING_S;
                return {.kind = MpEvent::Kind::OutOfSync,
                        .seat = e.id,
                        .minute = e.minute,
                        .detail = mp_joined_sections(e.sections)};
            } else if constexpr (std::is_same_v<E, net::ev::Chat>) {
                // In a running game setup and approval lines mean nothing:
                // every text is shown as it came.
                mp_push_chat_line(mp, e.name, e.text);
                return {.name = e.name, .seat = e.from, .detail = e.text};
            } else if constexpr (std::is_same_v<E, net::ev::HostChanged>) {
                return {.kind = MpEvent::Kind::HostMigrated, .seat = e.host_id};
            } else if constexpr (std::is_same_v<E, net::ev::Error>) {
                return {.detail = e.text};
            } else if constexpr (std::is_same_v<E, net::ev::Disconnected>) {
                return {.detail = e.reason};
            } else {
                return {};
            }
        },
        event.value);
}

}  // namespace

void MpGame::submit(const sim::WorldCommand& command) {
    if (session) std::visit([&](auto& s) { s.submit_command(command); }, *session);
}

std::vector<MpEvent> mp_game_pump(MpGame& mp, std::uint64_t clock_ms, float dt_ms) {
    // A frame that is not a number or runs backwards ages nothing.
    const float d = dt_ms > 0 ? dt_ms / 1000.0f : 0.0f;
    for (MpGame::ChatLine& line : mp.chat_lines)
        line.seconds_left -= d;
    std::erase_if(mp.chat_lines, [](const MpGame::ChatLine& l) { return l.seconds_left <= 0; });
    if (mp.desync_shown && mp_timer_ran_out(mp.desync_time, d)) mp.desync_shown = false;
    if (mp.left_notice && mp_timer_ran_out(mp.left_notice_time, d)) mp.left_notice.reset();

    std::vector<MpEvent> events;
    if (!mp.session) return events;
    const net::SessionEvents raised =
        std::visit([&](auto& s) { return s.poll(clock_ms); }, *mp.session);
    events.reserve(raised.size());
    for (const net::SessionEvent& e : raised)
        events.push_back(mp_take_event(mp, e));
    mp.seats = mp_roster_seats(mp);
    return events;
}

std::vector<MpAnswer> mp_take_answers(MpGame& mp, sim::World& world, std::uint64_t clock_ms) {
    std::vector<MpAnswer> answers;
    // Only this player's seat commands its own company, so an applied command
    // equal to the one sent is that one, or an earlier one equal to it that
    // answers an earlier wait.
    for (sim::AppliedBuild& done : std::exchange(world.applied_builds, {})) {
        const auto waiting = std::ranges::find(mp.awaited, done.command, &MpAwaited::command);
        if (waiting == mp.awaited.end()) continue;
        answers.push_back({std::move(*waiting), done.result});
        mp.awaited.erase(waiting);
    }
    std::erase_if(mp.awaited, [&](const MpAwaited& w) {
        // A clock that went back counts as no time passed.
        if (clock_ms < w.sent_ms || clock_ms - w.sent_ms < w.limit_ms) return false;
        answers.push_back({w, std::nullopt});
        return true;
    });
    return answers;
}

void mp_push_chat_line(MpGame& mp, const std::string& name, const std::string& text) {
    mp.chat_lines.push_back({name, text, MP_CHAT_LINE_S});
    if (mp.chat_lines.size() > MP_CHAT_LINES) mp.chat_lines.erase(mp.chat_lines.begin());
}

std::uint32_t mp_peer_rtt(const MpSession& session, std::uint32_t seat) {
    return std::visit(
        [&](const auto& s) -> std::uint32_t {
            const auto link = s.links.find(seat);
            return link == s.links.end() ? 0 : link->second.rtt_ms;
        },
        session);
}

std::uint32_t mp_peer_rtt(const MpGame& mp, std::uint32_t seat) {
    return mp.session ? mp_peer_rtt(*mp.session, seat) : 0;
}

std::vector<MpSeat> mp_roster_seats(const MpGame& mp) {
    std::vector<MpSeat> seats;
    if (!mp.session) return seats;
    std::visit(
        [&](const auto& s) {
            for (const net::PeerInfo& peer : s.peers) {
                const bool local = peer.id == s.local_id;
                // Keeps a description the seat had; the roster carries none.
                std::string description;
                for (const MpSeat& before : mp.seats)
                    if (before.id == peer.id) description = before.description;
                seats.push_back({peer.name, std::move(description), peer.id, local,
                                 local ? 0 : mp_peer_rtt(mp, peer.id)});
            }
        },
        *mp.session);
    return seats;
}

MpGame mp_game_from_lobby(MpLobby&& lobby, sim::World& home) {
    MpGame mp;
    mp.host_address = std::move(lobby.address);
    mp.session.emplace(std::move(lobby.session));
    std::visit([&](auto& s) { s.move_world_to(home); }, *mp.session);
    mp.seats = mp_roster_seats(mp);
    return mp;
}

}  // namespace kelbo::game
