// Peers going: every way out (a goodbye, a lost connection, silence, the
// host's removal, a new host's announcement) ends in `player_left`, which
// removes the peer, tells the others and, in a game, hands its persons to the
// computer at one game minute on every peer. When the host goes, every
// remaining peer takes the lowest remaining id as the new host.

#include <algorithm>
#include <string>
#include <utility>

#include "net/session.hpp"
#include "net/session_hello.hpp"

namespace kelbo::net {

namespace {

const PeerInfo* leave_find_peer(const std::vector<PeerInfo>& peers, std::uint32_t id) {
    auto found = std::ranges::find(peers, id, &PeerInfo::id);
    return found == peers.end() ? nullptr : &*found;
}

}  // namespace

void retain_not_id(std::vector<PeerInfo>& peers, std::uint32_t id) {
    std::erase_if(peers, [id](const PeerInfo& peer) { return peer.id == id; });
}

template <typename Transport>
void Session<Transport>::leave() {
    if (state == SessionState::Closed) return;
    broadcast(NetMessage{msg::Leave{}});
    for (const auto& [conn, entry] : conns)
        transport.close(conn);
    conns.clear();
    links.clear();
    state = SessionState::Closed;
    raise({ev::Closed{}});
}

template <typename Transport>
void Session<Transport>::player_left(std::uint32_t id, LeaveReason reason) {
    const PeerInfo* peer = leave_find_peer(peers, id);
    if (!peer && !links.contains(id)) return;
    std::string name = peer ? peer->name : std::string();
    const std::size_t before = peers.size();
    const std::uint32_t old_host = host_id;
    retain_not_id(peers, id);
    close_peer(id);
    raise({ev::PlayerLeft{std::move(name), id, reason}});

    if (id == old_host && !peers.empty()) {
        // Every remaining peer agrees without a word: the lowest id hosts.
        host_id = peers.front().id;
        raise({ev::HostChanged{host_id}});
        if (host_id == local_id) {
            extend_lead = true;
            sent_seq = applied_seq;
            announced_until = until_minute;
            last_batch_ms = now_ms;
            for (auto& [seat, link] : links) {
                link.last_recv_ms = now_ms;
                link.awaited = true;
            }
            broadcast(NetMessage{msg::HostChange{local_id}});
        } else if (auto link = links.find(host_id); link != links.end()) {
            link->second.last_recv_ms = now_ms;
            cap_frames_by_role(host_id);  // it sends what a host sends now
        } else if (const PeerInfo* next = leave_find_peer(peers, host_id)) {
            link_member(*next);
        }
    }

    const bool running = state == SessionState::Starting || state == SessionState::InGame;
    if (before >= 3) {
        // The others hand the persons over when the host's batch brings the
        // departure, all at one minute. A lobby has no persons to hand over.
        if (is_host() && running) {
            pending.push_back(
                PendingCommand{local_id, sim::WorldCommand{sim::cmd::NetPlayerLeft{id}}});
            broadcast_roster();
        }
    } else {
        world().net_player_left(id);
        if (peers.size() <= 1) {
            // Alone now: what waited for a minute or a batch applies at once.
            while (!scheduled.empty()) {
                ScheduledCommand due = std::move(scheduled.front());
                scheduled.pop_front();
                apply_command(PendingCommand{due.seat, std::move(due.command)});
            }
            for (const PendingCommand& command : std::exchange(pending, {}))
                world().apply(command.command);
            host_id = local_id;
        }
    }
    if (state == SessionState::Lobby && is_host()) broadcast_roster();
}

template <typename Transport>
void Session<Transport>::kick(std::uint32_t id, const std::string& reason) {
    const PeerInfo* peer = leave_find_peer(peers, id);
    if (!is_host() || id == local_id || !peer) return;
    if (const std::string_view host = address_host(peer->addr); !host.empty())
        kept_out.emplace(host);
    if (state == SessionState::Lobby) {
        // The refusal goes out before the link closes: the player learns why.
        send_to_peer(id, NetMessage{msg::Refuse{reason}});
        player_left(id, LeaveReason::Dropped);
    } else if (state == SessionState::Starting || state == SessionState::InGame) {
        pending.push_back(PendingCommand{local_id, sim::WorldCommand{sim::cmd::NetPlayerLeft{id}}});
    }
}

template <typename Transport>
void Session<Transport>::close_peer(std::uint32_t id) {
    auto link = links.find(id);
    if (link == links.end()) return;
    const ConnId conn = link->second.conn;
    links.erase(link);
    if (conns.erase(conn) > 0) transport.close(conn);
    // Both members of a pair may have linked to each other: the connection
    // the link no longer used is the departed peer's too.
    std::vector<ConnId> also;
    for (const auto& [other, entry] : conns)
        if (entry.bound == 1 && entry.seat == id) also.push_back(other);
    for (ConnId other : also) {
        conns.erase(other);
        transport.close(other);
    }
}

template <typename Transport>
void Session<Transport>::link_missing_peers() {
    // A link nobody can prove would only be closed at the other end.
    if (!link_key) return;
    std::vector<PeerInfo> missing;
    for (const PeerInfo& peer : peers)
        if (peer.id != local_id && peer.id != host_id && !links.contains(peer.id))
            missing.push_back(peer);
    for (const PeerInfo& peer : missing)
        link_member(peer);
}

template <typename Transport>
void Session<Transport>::apply_command(const PendingCommand& command) {
    world().apply(command.command);
    if (const auto* left = std::get_if<sim::cmd::NetPlayerLeft>(&command.command.value)) {
        if (left->net_id == local_id) {
            raise({ev::Disconnected{std::string(refusal::kRemoved)}});
            state = SessionState::Closed;
        } else if (const PeerInfo* peer = leave_find_peer(peers, left->net_id)) {
            std::string name = peer->name;
            retain_not_id(peers, left->net_id);
            close_peer(left->net_id);
            raise({ev::PlayerLeft{std::move(name), left->net_id, LeaveReason::Dropped}});
        }
    } else if (is_host() &&
               std::holds_alternative<sim::cmd::NetPlayerJoined>(command.command.value)) {
        // A newcomer's seat is bound now: the host hands it its token.
        grant_seat_tokens();
    }
}

#define KELBO_SESSION_LEAVE_MEMBERS(T)                                 \
    template void Session<T>::leave();                                 \
    template void Session<T>::player_left(std::uint32_t, LeaveReason); \
    template void Session<T>::kick(std::uint32_t, const std::string&); \
    template void Session<T>::close_peer(std::uint32_t);               \
    template void Session<T>::link_missing_peers();                    \
    template void Session<T>::apply_command(const PendingCommand&);

KELBO_SESSION_LEAVE_MEMBERS(TcpTransport)
KELBO_SESSION_LEAVE_MEMBERS(MemEndpoint)
#undef KELBO_SESSION_LEAVE_MEMBERS

}  // namespace kelbo::net
