// Starting a game and bringing a player's World to the host's: the start,
// join and resync snapshots, the seat tokens that let a player take its
// person back when it rejoins, and the seat keys the host shares so that the
// next host guards the same seats.

#include <algorithm>
#include <utility>

#include "net/session.hpp"
#include "sim/network/seats.hpp"
#include "sim/saves/snapshot.hpp"

namespace kelbo::net {

namespace {

constexpr std::string_view kOnlyHostStarts = "only the host in the lobby can start";
constexpr std::string_view kCannotLoadStart = "cannot load the start state: ";
constexpr std::string_view kCannotStart = "cannot start";
constexpr std::string_view kCannotLoadSnapshot = "cannot load the snapshot: ";

std::vector<sim::SessionPeer> start_session_peers(const std::vector<PeerInfo>& peers) {
    std::vector<sim::SessionPeer> out;
    out.reserve(peers.size());
    for (const PeerInfo& peer : peers)
        out.push_back(sim::SessionPeer{peer.name, peer.id, peer.identity});
    return out;
}

// A World that keeps a full copy of the game with each daily state check,
// which a desync report needs.
void start_keep_saves(sim::World& world) {
    if (world.session) world.session->keep_saves = true;
}

}  // namespace

template <typename Transport>
std::expected<void, NetError> Session<Transport>::start_game() {
    if (!is_host() || state != SessionState::Lobby)
        return std::unexpected(NetError::other(std::string(kOnlyHostStarts)));
    const sim::WorldSnapshot start = sim::to_snapshot(world());
    // The host's own start comes first: a start state it cannot load goes to
    // nobody, so no player loads a game the host does not run.
    if (auto installed = install_start_snapshot(start); !installed)
        return std::unexpected(
            NetError::refused(std::string(kCannotLoadStart) + installed.error()));
    std::vector<std::uint32_t> seats;
    for (const auto& [seat, link] : links)
        seats.push_back(seat);
    for (std::uint32_t seat : seats) {
        SnapshotRecord record;
        record.world = start;
        record.players = peers;
        record.host_id = host_id;
        record.your_id = seat;
        send_to_peer(seat, NetMessage{msg::Snapshot(SnapshotKind::Start, std::move(record))});
        links[seat].awaited = true;
    }
    grant_seat_tokens();
    state = SessionState::Starting;
    raise({ev::GameStarted{}});
    return {};
}

template <typename Transport>
msg::Snapshot Session<Transport>::make_snapshot(SnapshotKind kind, std::uint32_t your_id,
                                                std::vector<PeerInfo> players) const {
    SnapshotRecord record{.world = sim::to_snapshot(world()),
                          .players = std::move(players),
                          .host_id = host_id,
                          .your_id = your_id,
                          .applied_seq = applied_seq,
                          .until_minute = until_minute,
                          .announced_until = announced_until,
                          .scheduled = {scheduled.begin(), scheduled.end()}};
    return msg::Snapshot(kind, std::move(record));
}

template <typename Transport>
std::expected<void, std::string> Session<Transport>::install_start_snapshot(
    const sim::WorldSnapshot& snapshot) {
    auto loaded = sim::from_snapshot(snapshot, game_data);
    if (!loaded) return std::unexpected(std::move(loaded.error()));
    sim::set_peers(*loaded, start_session_peers(peers), local_id);
    start_keep_saves(*loaded);
    world() = std::move(*loaded);
    scheduled.clear();
    // Commands queued before the start belong to no batch of this game.
    pending.clear();
    sent_seq = 0;
    applied_seq = 0;
    until_minute = 0;
    announced_until = 0;
    return {};
}

template <typename Transport>
void Session<Transport>::on_snapshot(const msg::Snapshot& snapshot) {
    if (!snapshot.record) return;
    const SnapshotRecord& record = *snapshot.record;
    local_id = record.your_id;
    host_id = record.host_id;
    peers = record.players;
    std::ranges::sort(peers, {}, &PeerInfo::id);
    note_ids();

    if (snapshot.kind == SnapshotKind::Start) {
        if (!install_start_snapshot(record.world)) {
            // Without the game the others play there is nothing to take part
            // in; leaving frees the host from waiting for this player.
            raise({ev::Error{std::string(kCannotStart)}});
            leave();
            return;
        }
        state = SessionState::InGame;
        clock_ms = now_ms;
        raise({ev::GameStarted{}});
        send_to_peer(host_id, NetMessage{msg::SnapshotLoaded{}});
        apply_ready_batches();
        return;
    }

    auto loaded = sim::from_snapshot(record.world, game_data);
    if (!loaded) {
        raise({ev::Error{std::string(kCannotLoadSnapshot) + loaded.error()}});
        return;
    }
    // In place: a game record that holds the World sees the new one.
    world() = std::move(*loaded);
    sim::set_session(world(), record.world, local_id);
    start_keep_saves(world());
    scheduled.assign(record.scheduled.begin(), record.scheduled.end());
    applied_seq = record.applied_seq;
    until_minute = record.until_minute;
    std::erase_if(batches, [this](const auto& entry) { return entry.first <= applied_seq; });
    state = SessionState::InGame;
    if (snapshot.kind == SnapshotKind::Join) {
        clock_ms = now_ms;
        raise({ev::GameStarted{}});
    } else {
        raise({ev::Resynced{}});
    }
    apply_ready_batches();
}

template <typename Transport>
void Session<Transport>::on_seat_grant(const msg::SeatGrant& grant) {
    seat_token = grant.token;
}

template <typename Transport>
void Session<Transport>::grant_seat_tokens() {
    auto grants = sim::issue_seat_tokens(world(), seat_keys);
    if (!grants) {
        raise({ev::Error{grants.error()}});
        return;
    }
    // Each token goes to its own peer and nowhere else; the host's own stays
    // here, for the day it rejoins under another host.
    for (const sim::SeatGrant& grant : *grants) {
        if (grant.net_id == local_id)
            seat_token = grant.token;
        else
            send_to_peer(grant.net_id, NetMessage{msg::SeatGrant{grant.token}});
    }
    if (!grants->empty()) broadcast(NetMessage{msg::SeatKeyList{seat_keys.keys}});
}

#define KELBO_SESSION_START_MEMBERS(T)                                             \
    template std::expected<void, NetError> Session<T>::start_game();               \
    template msg::Snapshot Session<T>::make_snapshot(SnapshotKind, std::uint32_t,  \
                                                     std::vector<PeerInfo>) const; \
    template std::expected<void, std::string> Session<T>::install_start_snapshot(  \
        const sim::WorldSnapshot&);                                                \
    template void Session<T>::on_snapshot(const msg::Snapshot&);                   \
    template void Session<T>::on_seat_grant(const msg::SeatGrant&);                \
    template void Session<T>::grant_seat_tokens();

KELBO_SESSION_START_MEMBERS(TcpTransport)
KELBO_SESSION_START_MEMBERS(MemEndpoint)
#undef KELBO_SESSION_START_MEMBERS

}  // namespace kelbo::net
