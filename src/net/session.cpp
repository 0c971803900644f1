/*
 * Runs one peer's part in a shared game, as host or member. The owner calls poll with its own
 * time; poll drains the transport, reads frames through their connection's reliability channel,
 * dispatches the decoded messages, then runs resends, timers and the game clock, and returns the
 * gathered events. conns holds the state of a connection, links leads from a seat to its
 * connection, and peers is the roster sorted by id. A connection starts unbound and gets its seat
 * through admit, on_welcome, link_member or on_member_proof; until then dispatch heeds few of its
 * messages.
 */
#include "net/session.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "net/reliable/reliable_frame.hpp"
#include "net/session_hello.hpp"
#include "sim/network/seat_token.hpp"

namespace kelbo::net {

namespace {

// A difference of two session times; one that would be negative is no time.
std::uint64_t session_elapsed(std::uint64_t now, std::uint64_t then) {
    // Without the clamp a time that steps back would wrap to a huge unsigned value, and timeouts
    // would fire at once: now 100 and then 150 gives 0, not 2^64 - 50.
    return now >= then ? now - then : 0;
}

void session_sort_peers(std::vector<PeerInfo>& peers) {
    std::ranges::sort(peers, {}, &PeerInfo::id);
}

// The pointer leads into the vector, so it is valid only until the roster is changed; null means
// that no peer has the id.
const PeerInfo* session_find_peer(const std::vector<PeerInfo>& peers, std::uint32_t id) {
    auto found = std::ranges::find(peers, id, &PeerInfo::id);
    return found == peers.end() ? nullptr : &*found;
}

constexpr std::string_view kHostClosed = "the host closed the connection";

bool session_holds_id(const std::vector<PeerInfo>& peers, std::uint32_t id) {
    return session_find_peer(peers, id) != nullptr;
}

// The name field of a NetPlayerJoined: the first 30 bytes of the roster's
// name, the rest zero.
sim::Name31 session_name_field(std::string_view name) {
    sim::Name31 field{};
    std::memcpy(field.data(), name.data(), std::min<std::size_t>(name.size(), NAME_CHARS));
    return field;
}

}  // namespace

// These messages go without a number, are not acknowledged and are not sent again; everything else
// is sequenced by send_to. A repeated Pong, for one, would overwrite the round trip time with the
// age of an old measurement.
bool travels_plain(const NetMessage& message) {
    return std::holds_alternative<msg::KeepAlive>(message.value) ||
           std::holds_alternative<msg::Probe>(message.value) ||
           std::holds_alternative<msg::Ping>(message.value) ||
           std::holds_alternative<msg::Pong>(message.value) ||
           std::holds_alternative<msg::Chat>(message.value);
}

template <typename Transport>
Session<Transport> Session<Transport>::new_host(SessionSettings settings, Transport transport,
                                                sim::World world, sim::SharedTables game_data) {
    // The parameters are moved from here on, so the lines below read the session's own settings
    // and transport.
    Session session(std::move(settings), std::move(transport), std::move(world),
                    std::move(game_data));
    session.peers.push_back(PeerInfo{.name = session.settings.player_name,
                                     .addr = session.transport.local_addr(),
                                     .id = 1,
                                     .identity = session.settings.identity});
    session.local_id = 1;
    session.host_id = 1;
    session.largest_id = 1;
    session.state = SessionState::Lobby;
    // The key is filled in a local first and stored only on success, so link_key being set means
    // that there is a usable key to hand to joiners in admit.
    msg::LinkKey key;
    if (auto made = sim::os_random_bytes(key.key); made)
        session.link_key = key;
    else
        // Without a key no member can prove a link: the players stay linked
        // to the host only.
        session.raise({ev::Error{made.error()}});
    return session;
}

// Opens the connection and introduces this player; the answer arrives through poll, as a Welcome
// or a Refuse. connect runs before the transport is moved into the session, so a failed connect
// returns its error without building one. The conns entry has to exist before the first send_to,
// which ignores unknown connections, and host_conn marks the one unbound connection whose Welcome
// is accepted. The seat claim goes ahead of the hello because the host judges both when the hello
// arrives.
template <typename Transport>
std::expected<Session<Transport>, NetError> Session<Transport>::join(
    Transport transport, SessionSettings settings, std::string_view host_addr, sim::World world,
    sim::SharedTables game_data,
    std::optional<sim::SeatToken> seat_token) requires std::same_as<Transport, TcpTransport> {
    auto conn = transport.connect(host_addr);
    if (!conn) return std::unexpected(conn.error());
    Session session(std::move(settings), std::move(transport), std::move(world),
                    std::move(game_data));
    session.state = SessionState::Joining;
    session.conns[*conn] = ConnState{};
    session.host_conn = *conn;
    session.seat_token = std::move(seat_token);
    if (session.seat_token) session.send_to(*conn, NetMessage{msg::SeatClaim{*session.seat_token}});
    session.send_to(*conn, NetMessage{session.make_hello(std::nullopt)});
    return session;
}

// Moves the world into storage owned by the caller and works on it there from then on. The session
// keeps a pointer to home, so home must outlive that use. The early return avoids moving a world
// onto itself and then pointing at what is left.
template <typename Transport>
void Session<Transport>::move_world_to(sim::World& home) {
    if (&home == &world()) return;
    home = std::move(world());
    world_ = sim::World{};
    home_ = &home;
}

// Worked out afresh on each call from the settings and the current world. handle_hello refuses a
// peer whose value differs.
template <typename Transport>
std::uint64_t Session<Transport>::own_compat_hash() const {
    return compat_hash(settings.compat_word, world().fix_bits());
}

// Without a member_id this is a request to join, which only the host grants. With one it is a
// claim to be that roster member, which on_member_proof must confirm.
template <typename Transport>
msg::Hello Session<Transport>::make_hello(std::optional<std::uint32_t> member_id) const {
    return msg::Hello{.protocol = PROTOCOL_VERSION,
                      .compat_hash = own_compat_hash(),
                      .identity = settings.identity,
                      .name = cut_to_chars(settings.player_name, NAME_CHARS),
                      .addr = transport.local_addr(),
                      .member_id = member_id};
}

// ---- sending ----

template <typename Transport>
void Session<Transport>::send_to(ConnId conn, const NetMessage& message) {
    const formats::Bytes payload = message.encode();
    auto found = conns.find(conn);
    if (found == conns.end()) return;
    ConnState& entry = found->second;
    const formats::Bytes frame = travels_plain(message) ? ReliableFrame::plain(payload)
                                                        : entry.channel.sequenced(payload, now_ms);
    transport.send(conn, frame);
    // Traffic of any kind postpones the next keepalive. Only a bound connection has a seat to look
    // up; acknowledgements and resends go straight to the transport and do not count here.
    if (entry.bound == 1) {
        if (auto link = links.find(entry.seat); link != links.end())
            link->second.last_send_ms = now_ms;
    }
}

// Reaches bound seats only: a connection still waiting for admission or proof is not in links and
// gets nothing.
template <typename Transport>
void Session<Transport>::broadcast(const NetMessage& message) {
    std::vector<ConnId> targets;
    for (const auto& [seat, link] : links)
        targets.push_back(link.conn);
    for (ConnId conn : targets)
        send_to(conn, message);
}

// The message is sent before the entry is erased, as send_to needs that entry. A bound connection
// and the one to the host stay open here.
template <typename Transport>
void Session<Transport>::refuse(ConnId conn, const std::string& reason) {
    send_to(conn, NetMessage{msg::Refuse{reason}});
    // Nothing more is taken from a refused connection: it goes now, its
    // refusal still written before the end.
    if (conn == host_conn || !conns.contains(conn) || conns.at(conn).bound == 1) return;
    conns.erase(conn);
    transport.close(conn);
}

template <typename Transport>
void Session<Transport>::send_to_peer(std::uint32_t seat, const NetMessage& message) {
    auto link = links.find(seat);
    if (link == links.end()) return;
    send_to(link->second.conn, message);
}

// Gives a connection its seat and makes it the one used for that seat, replacing an earlier one.
// Both timestamps start at now, so a new link is not taken for a silent one. awaited is only ever
// raised here: binding the seat again with false leaves an earlier true in place, and host_start
// goes on waiting for it. The frame cap comes last because it is set on the link's new connection.
template <typename Transport>
void Session<Transport>::bind_seat(std::uint32_t seat, ConnId conn, bool awaited) {
    if (auto found = conns.find(conn); found != conns.end()) {
        found->second.bound = 1;
        found->second.seat = seat;
        found->second.claimed.reset();
    }
    PeerLink& link = links[seat];
    link.conn = conn;
    link.last_recv_ms = now_ms;
    link.last_send_ms = now_ms;
    if (awaited) link.awaited = true;
    cap_frames_by_role(seat);
}

// Two kinds of seat get the larger cap: the host's, seen from a member, and one that
// awaited_reports names. The result depends on host_id and awaited_reports at the time of the
// call, so both must be up to date before it. On the in-memory transport the call has no effect.
template <typename Transport>
void Session<Transport>::cap_frames_by_role(std::uint32_t seat) {
    auto link = links.find(seat);
    if (link == links.end()) return;
    const bool reporting = std::ranges::any_of(
        awaited_reports, [seat](const auto& pair) { return pair.second == seat; });
    const bool hosting = seat == host_id && !is_host();
    transport.set_frame_cap(link->second.conn,
                            hosting || reporting ? HOST_FRAME_CAP : MEMBER_FRAME_CAP);
}

// The roster is built once before sending, so the members are told the same list. A newcomer
// already bound by admit gets it too, after its Welcome.
template <typename Transport>
void Session<Transport>::broadcast_roster() {
    std::vector<ConnId> targets;
    for (const auto& [seat, link] : links)
        if (seat != local_id) targets.push_back(link.conn);
    const NetMessage roster{msg::Roster{host_id, peers}};
    for (ConnId conn : targets)
        send_to(conn, roster);
}

// Opens a direct link to another member. This side binds the seat at once, as it dialled the
// address from the roster; the other side binds only after the proof. The hello must go first,
// since on_member_proof ignores a proof on a connection without a claimed id. Without a link key
// no proof is sent and the far side keeps the connection unbound.
template <typename Transport>
void Session<Transport>::link_member(const PeerInfo& peer) {
    auto conn = transport.connect(peer.addr);
    if (!conn) {
        raise({ev::Error{"no route to player " + std::to_string(peer.id)}});
        return;
    }
    ConnState fresh;
    fresh.opened_ms = now_ms;
    conns.insert_or_assign(*conn, std::move(fresh));
    bind_seat(peer.id, *conn, false);
    send_to(*conn, NetMessage{make_hello(local_id)});
    if (link_key)
        send_to(*conn,
                NetMessage{msg::MemberProof{member_proof(link_key->key, local_id, peer.id)}});
}

// ---- the poll ----

template <typename Transport>
SessionEvents Session<Transport>::poll(std::uint64_t now) {
    now_ms = now;
    // A closed session no longer drains its transport, but events raised up to the closing are
    // still handed out.
    if (state == SessionState::Closed) return std::exchange(events, {});
    for (TransportEvent& event : transport.drain()) {
        switch (event.kind) {
            case TransportEvent::Kind::Connected: {
                ConnState fresh;
                // Starts the time limit that close_stale_unbound applies if this connection is
                // never given a seat.
                fresh.opened_ms = now_ms;
                conns.insert_or_assign(event.id, std::move(fresh));
                break;
            }
            case TransportEvent::Kind::Frame:
                on_frame(event.id, event.bytes);
                break;
            case TransportEvent::Kind::Closed:
                // The transport's own reason for ending it, when it had one.
                if (!event.reason.empty()) raise({ev::Error{std::move(event.reason)}});
                on_closed(event.id);
                break;
        }
    }
    resend_due();
    close_stale_unbound();
    if (state == SessionState::Lobby || state == SessionState::Starting ||
        state == SessionState::InGame)
        run_link_timers();
    // Starting is handled before the in-game steps, so a game that starts now gets its first batch
    // step and clock check in the same poll.
    if (is_host() && state == SessionState::Starting) host_start();
    if (is_host() && state == SessionState::InGame && peers.size() >= 2) batch_step();
    if (state == SessionState::InGame) {
        run_game_clock();
        settle_deferred_commands();
        take_network_log();
    }
    return std::exchange(events, {});
}

// Takes one transport frame through the channel, then decodes and dispatches its payload. A frame
// the channel cannot read is reported and dropped, and does not count as a sign of life.
template <typename Transport>
void Session<Transport>::on_frame(ConnId conn, const formats::Bytes& bytes) {
    auto found = conns.find(conn);
    if (found == conns.end()) return;
    auto received = found->second.channel.receive(bytes);
    if (!received) {
        raise({ev::Error{received.error().message()}});
        return;
    }
    // The acknowledgement goes out before the payload is decoded. A message that does not decode
    // is thereby still settled, and the sender does not repeat it.
    if (received->ack) transport.send(conn, *received->ack);
    // Acknowledgements and duplicates count as received traffic too, which is why this stands
    // before the payload check.
    if (found->second.bound == 1) {
        if (auto link = links.find(found->second.seat); link != links.end())
            link->second.last_recv_ms = now_ms;
    }
    if (!received->payload) return;
    auto message = NetMessage::decode(*received->payload);
    if (!message) {
        raise({ev::Error{message.error().message()}});
        // A joiner whose first words do not read (a name that is no UTF-8)
        // learns why instead of waiting for the end.
        if (is_host() && found->second.bound != 1) refuse(conn, message.error().message());
        return;
    }
    dispatch(conn, std::move(*message));
}

template <typename Transport>
void Session<Transport>::on_closed(ConnId conn) {
    auto found = conns.find(conn);
    if (found == conns.end()) return;
    // Moved out before the erase because the seat is still needed below. The entry goes first, so
    // nothing that follows can send on the ended connection.
    const ConnState removed = std::move(found->second);
    conns.erase(found);
    if (host_conn == conn && state == SessionState::Joining) {
        raise({ev::Disconnected{std::string(kHostClosed)}});
        state = SessionState::Closed;
        return;
    }
    if (removed.bound != 1) return;
    // The seat may have been bound to a newer connection meanwhile; the end of the old one must
    // then not remove the player.
    auto link = links.find(removed.seat);
    if (link != links.end() && link->second.conn == conn)
        player_left(removed.seat, LeaveReason::Dropped);
}

template <typename Transport>
bool Session<Transport>::speaks_for_host(ConnId conn, const ConnState& from) const {
    // The host never takes the host's messages from the wire, and a player
    // takes them only from the host's seat; while joining, only on the
    // connection it opened to the host.
    if (is_host() || host_id == 0) return false;
    // seat means something only while bound is 1, so bound is tested first. A host_id of 0 means
    // that no host is known yet.
    if (from.bound != 1 || from.seat != host_id) return false;
    return state != SessionState::Joining || host_conn == conn;
}

// Routes a message by what its connection may say. A hello is looked at first, whatever the
// binding. An unbound connection can then offer a member proof or a seat claim, and the one opened
// to the host can bring a Welcome or a Refuse. On a bound connection, messages that carry the
// host's authority need from_host, and those meant for the host need is_host().
template <typename Transport>
void Session<Transport>::dispatch(ConnId conn, NetMessage message) {
    auto found = conns.find(conn);
    if (found == conns.end()) return;
    ConnState& from = found->second;
    auto& value = message.value;

    if (const auto* hello = std::get_if<msg::Hello>(&value)) {
        handle_hello(conn, *hello);
        return;
    }
    if (from.bound != 1) {
        if (const auto* proof = std::get_if<msg::MemberProof>(&value)) {
            on_member_proof(conn, *proof);
            return;
        }
        // A rejoining peer's token comes just before its hello, which is
        // judged with it.
        if (const auto* claim = std::get_if<msg::SeatClaim>(&value)) {
            if (is_host()) found->second.seat_claim = claim->token;
            return;
        }
        if (host_conn != conn) return;
        if (auto* welcome = std::get_if<msg::Welcome>(&value)) {
            on_welcome(conn, std::move(*welcome));
        } else if (const auto* refused = std::get_if<msg::Refuse>(&value)) {
            // The reason is the other side's text, shown as data.
            raise({ev::Disconnected{printable_text(refused->reason)}});
            state = SessionState::Closed;
            transport.close(conn);
        }
        return;
    }

    // The sender is the seat bound to the connection, not something the message states. It is
    // copied, with from_host, before a handler runs, because handlers can change conns and
    // host_id.
    const std::uint32_t sender = from.seat;
    const bool from_host = speaks_for_host(conn, from);
    if (auto* roster = std::get_if<msg::Roster>(&value)) {
        if (from_host) update_roster(std::move(*roster));
    } else if (const auto* refused = std::get_if<msg::Refuse>(&value)) {
        // The host removing this player from its lobby.
        if (from_host && state == SessionState::Lobby) {
            raise({ev::Disconnected{printable_text(refused->reason)}});
            state = SessionState::Closed;
            transport.close(conn);
        }
    } else if (const auto* key = std::get_if<msg::LinkKey>(&value)) {
        if (from_host) {
            // The key completes the welcome: only now can member links be
            // proven, so they open now.
            link_key = *key;
            link_missing_peers();
        }
    } else if (const auto* command = std::get_if<msg::Command>(&value)) {
        if (is_host()) receive_command(sender, *command);
    } else if (auto* batch = std::get_if<msg::CommandBatch>(&value)) {
        if (from_host) receive_batch(std::move(*batch));
    } else if (std::holds_alternative<msg::Probe>(value)) {
        // The answer gives a quiet link fresh traffic, so the prober's silence count starts again.
        send_to_peer(sender, NetMessage{msg::KeepAlive{}});
    } else if (std::holds_alternative<msg::Leave>(value)) {
        player_left(sender, LeaveReason::Left);
    } else if (const auto* ping = std::get_if<msg::Ping>(&value)) {
        send_to_peer(sender, NetMessage{msg::Pong{ping->sent_ms}});
    } else if (const auto* pong = std::get_if<msg::Pong>(&value)) {
        // The Pong brings back the time that this peer put in its own Ping, so the two clocks need
        // not agree: sent at 5000 and answered at 5080 gives 80. The value comes from the wire, so
        // the result is limited to what rtt_ms can hold.
        if (auto link = links.find(sender); link != links.end())
            link->second.rtt_ms = static_cast<std::uint32_t>(std::min<std::uint64_t>(
                session_elapsed(now_ms, pong->sent_ms), std::numeric_limits<std::uint32_t>::max()));
    } else if (const auto* check = std::get_if<msg::StateCheck>(&value)) {
        if (is_host()) record_state_check(sender, check->minute, check->digest);
    } else if (const auto* mismatch = std::get_if<msg::StateMismatch>(&value)) {
        if (from_host) answer_mismatch(*mismatch);
    } else if (const auto* report = std::get_if<msg::StateReport>(&value)) {
        if (is_host()) write_desync_report(sender, *report);
    } else if (const auto* snapshot = std::get_if<msg::Snapshot>(&value)) {
        if (from_host) on_snapshot(*snapshot);
    } else if (const auto* grant = std::get_if<msg::SeatGrant>(&value)) {
        if (from_host) on_seat_grant(*grant);
    } else if (auto* list = std::get_if<msg::SeatKeyList>(&value)) {
        // The host's whole record: kept as it is, for the day this peer hosts.
        if (from_host) seat_keys.keys = std::move(list->keys);
    } else if (std::holds_alternative<msg::SnapshotLoaded>(value)) {
        // host_start waits for this flag on every awaited link.
        if (auto link = links.find(sender); link != links.end()) link->second.ready = true;
    } else if (const auto* change = std::get_if<msg::HostChange>(&value)) {
        on_host_change(sender, change->host_id);
    } else if (auto* chat = std::get_if<msg::Chat>(&value)) {
        // A sender missing from the roster still gets its chat shown, with an empty name and its
        // id.
        const PeerInfo* peer = session_find_peer(peers, sender);
        raise({ev::Chat{peer ? peer->name : std::string(), printable_text(chat->text), sender}});
    }
    // KeepAlive only counts as traffic, which the frame already did; Welcome
    // and Refuse on a bound connection, and the seat and link checks, are
    // dropped here.
}

// The ids must be in place before bind_seat, which sets the larger frame cap only when the seat
// equals host_id and this peer is not the host. note_ids needs the new roster for the same reason
// of order. With a game already running the session stays in Joining, where host messages count
// only on host_conn.
template <typename Transport>
void Session<Transport>::on_welcome(ConnId conn, msg::Welcome welcome) {
    local_id = welcome.your_id;
    host_id = welcome.host_id;
    peers = std::move(welcome.players);
    session_sort_peers(peers);
    note_ids();
    bind_seat(host_id, conn, true);
    state = welcome.in_game ? SessionState::Joining : SessionState::Lobby;
    raise({ev::Joined{local_id, host_id}});
    link_missing_peers();
}

template <typename Transport>
void Session<Transport>::on_host_change(std::uint32_t sender, std::uint32_t id) {
    // Only the peer that takes over announces it, and only when the roster
    // makes it the next host: the lowest id once the old host is gone. Gone
    // means gone for this peer: while its own link to the host lives, an
    // announcement is a member's word against the host's, and taking it
    // would split the game.
    if (is_host() || sender != id || id == host_id || links.contains(host_id)) return;
    // With players 1, 2 and 3 and host 1 gone, an announcement from 2 is accepted and one from 3
    // is ignored. If nobody but the old host is listed, lowest stays empty and differs from any
    // id.
    std::optional<std::uint32_t> lowest;
    for (const PeerInfo& peer : peers)
        if (peer.id != host_id && (!lowest || peer.id < *lowest)) lowest = peer.id;
    if (lowest != id) return;
    // The old host is removed the same way as a player whose connection dropped.
    player_left(host_id, LeaveReason::Dropped);
}

// Frames come back from the channel complete with tag and number, so they go straight to the
// transport. send_to would wrap them again and give them new numbers.
template <typename Transport>
void Session<Transport>::resend_due() {
    std::vector<std::pair<ConnId, formats::Bytes>> due;
    for (auto& [conn, entry] : conns)
        for (formats::Bytes& frame : entry.channel.due_resends(now_ms, settings.resend_ms))
            due.emplace_back(conn, std::move(frame));
    for (const auto& [conn, frame] : due)
        transport.send(conn, frame);
}

// The host watches every link, a member only its link to the host, so members do not time each
// other out. For a watched link the silence is checked first; probe, keepalive and ping then
// follow their own intervals.
template <typename Transport>
void Session<Transport>::run_link_timers() {
    std::vector<std::uint32_t> watched;
    if (is_host()) {
        for (const auto& [seat, link] : links)
            watched.push_back(seat);
    } else {
        watched.push_back(host_id);
    }
    std::vector<std::uint32_t> timed_out;
    for (std::uint32_t seat : watched) {
        auto found = links.find(seat);
        if (found == links.end()) continue;
        PeerLink& link = found->second;
        const std::uint64_t silence = session_elapsed(now_ms, link.last_recv_ms);
        // Silence of exactly timeout_ms is still tolerated. The seat is only noted here, because
        // player_left may change links while this loop is using them.
        if (silence > settings.timeout_ms) {
            timed_out.push_back(seat);
            continue;
        }
        if (silence >= settings.probe_after_ms &&
            session_elapsed(now_ms, link.last_probe_ms) >= settings.probe_every_ms) {
            link.last_probe_ms = now_ms;
            send_to_peer(seat, NetMessage{msg::Probe{}});
        }
        // A probe sent just above has set last_send_ms to now, so with a non-zero keepalive_ms no
        // keepalive follows it in the same pass.
        if (session_elapsed(now_ms, link.last_send_ms) >= settings.keepalive_ms)
            send_to_peer(seat, NetMessage{msg::KeepAlive{}});
        if (session_elapsed(now_ms, link.last_ping_ms) >= settings.ping_every_ms) {
            link.last_ping_ms = now_ms;
            send_to_peer(seat, NetMessage{msg::Ping{now_ms}});
        }
    }
    for (std::uint32_t seat : timed_out)
        player_left(seat, LeaveReason::TimedOut);
}

// Called on each poll while Starting, and returns without effect until every awaited link is
// ready. Links that are not awaited do not hold the game back.
template <typename Transport>
void Session<Transport>::host_start() {
    for (const auto& [seat, link] : links)
        if (link.awaited && !link.ready) return;
    state = SessionState::InGame;
    // The clock starts at the present, so the time spent waiting for players does not turn into
    // game steps.
    clock_ms = now_ms;
    last_batch_ms = 0;
    apply_ready_batches();
}

template <typename Transport>
void Session<Transport>::run_game_clock() {
    // The clock advances by whole ticks, so a remainder carries over to the next poll. With a tick
    // of 100 and 730 behind, five steps run and 230 remain for later; with 1200 behind, five steps
    // leave 700, which is at least 500, so the clock jumps to now.
    constexpr int kMaxSteps = 5;
    const std::uint64_t tick = settings.tick_ms;
    for (int step = 0; step < kMaxSteps; ++step) {
        if (session_elapsed(now_ms, clock_ms) < tick) break;
        clock_ms += tick;
        clock_step();
    }
    // A longer backlog is dropped, not caught up.
    if (session_elapsed(now_ms, clock_ms) >= kMaxSteps * tick) clock_ms = now_ms;
}

// Turns what the simulation logged into messages and events. The log is swapped for an empty one
// first, so an entry is handled once even if handling it adds new ones.
template <typename Transport>
void Session<Transport>::take_network_log() {
    if (!world().session) return;
    std::vector<sim::NetLogEntry> log = std::exchange(world().session->log, {});
    for (sim::NetLogEntry& entry : log) {
        if (auto* check = std::get_if<sim::DailySnapshot>(&entry.payload)) {
            // Minute and digest are copied before the entry is moved into recent_checks, as they
            // are needed again below.
            const std::uint32_t minute = check->minute;
            const sim::StateDigest digest = check->digest;
            recent_checks.push_back(std::move(*check));
            // At most the three latest checks remain.
            while (recent_checks.size() >= 4)
                recent_checks.pop_front();
            // With a single peer there is nobody to compare with; the check is kept but not sent
            // or recorded.
            if (peers.size() < 2) continue;
            if (is_host())
                record_state_check(local_id, minute, digest);
            else
                send_to_peer(host_id, NetMessage{msg::StateCheck{minute, digest}});
        } else if (const auto* left = std::get_if<sim::NetPlayerLeftEntry>(&entry.payload)) {
            raise({ev::PersonReleased{left->net_id, left->person}});
        } else if (const auto* joined = std::get_if<sim::NetPlayerJoinedEntry>(&entry.payload)) {
            raise({ev::PersonBound{joined->net_id, joined->person}});
        }
    }
}

// ---- handlers the later drafts fill in ----

template <typename Transport>
void Session<Transport>::note_ids() {
    for (const PeerInfo& peer : peers)
        largest_id = std::max(largest_id, peer.id);
}

// Judges an introduction and answers a failed test with its reason, in a fixed order: protocol,
// compatibility, member claim, host role, room, address. A hello that passes them all goes to
// admit.
template <typename Transport>
void Session<Transport>::handle_hello(ConnId conn, const msg::Hello& hello) {
    auto found = conns.find(conn);
    // A connection already carrying a peer's messages is not introduced again.
    if (found == conns.end() || found->second.bound == 1) return;
    if (hello.protocol != PROTOCOL_VERSION) {
        refuse(conn, std::string(refusal::kProtocol));
        return;
    }
    if (hello.compat_hash != own_compat_hash()) {
        refuse(conn, std::string(refusal::kCompat));
        return;
    }
    if (hello.member_id) {
        // The host is linked to every member by their admission; a member
        // hello to it is a claim nobody needs. Elsewhere the claim waits for
        // its proof.
        const std::uint32_t id = *hello.member_id;
        if (is_host() || id == local_id || id == host_id || !session_holds_id(peers, id)) return;
        // Only remembered for now: the connection stays unbound, and close_stale_unbound ends it
        // if no matching proof arrives in time.
        found->second.claimed = id;
        return;
    }
    if (!is_host()) {
        refuse(conn, std::string(refusal::kNotHost));
        return;
    }
    // The host counts as a player: with max_players at 8, seven others fit.
    if (peers.size() >= settings.max_players) {
        refuse(conn, settings.full_text.value_or(std::string(refusal::kFull)));
        return;
    }
    // The in-memory endpoint has no remote_addr, so this block is left out when the session is
    // built over it.
    if constexpr (requires { transport.remote_addr(conn); }) {
        // Only the host part: a computer opens as many ports as it likes.
        if (auto remote = transport.remote_addr(conn)) {
            const std::string_view from = address_host(*remote);
            if (kept_out.contains(from)) {
                refuse(conn, std::string(refusal::kRemoved));
                return;
            }
            // The host's own entry is not counted. With max_per_address at 2, two members from one
            // address are accepted and a third is refused.
            const auto same = std::ranges::count_if(peers, [&](const PeerInfo& peer) {
                return peer.id != local_id && address_host(peer.addr) == from;
            });
            if (static_cast<std::uint64_t>(same) >= settings.max_per_address) {
                refuse(conn, std::string(refusal::kSameAddress));
                return;
            }
        }
    }
    admit(conn, hello);
}

// Seats a joiner that passed handle_hello. Refusals come before the roster, links or largest_id
// are touched, so a refused joiner uses up no id and leaves nothing to undo.
template <typename Transport>
void Session<Transport>::admit(ConnId conn, const msg::Hello& hello) {
    const bool running = state == SessionState::Starting || state == SessionState::InGame;
    if (!running && state != SessionState::Lobby) {
        refuse(conn, std::string(refusal::kNotAccepting));
        return;
    }
    // One above the highest id present. With 1, 2 and 3 admitted and 3 gone, a lobby gives out 3
    // again, while a running game, where largest_id is still 3, gives 4.
    std::uint32_t id = 1;
    for (const PeerInfo& peer : peers)
        id = std::max(id, peer.id + 1);
    // Once a game runs an id names one peer for the game's whole life: a
    // departure still on its way in a batch must not name the newcomer.
    if (running) id = std::max(id, largest_id + 1);
    std::optional<std::string_view> remote;
    // Owns the characters that remote views, so it must live until joiner_addr has used them.
    std::optional<std::string> remote_text;
    if constexpr (requires { transport.remote_addr(conn); }) {
        remote_text = transport.remote_addr(conn);
        if (remote_text) remote = *remote_text;
    }
    PeerInfo joiner{.name = cut_to_chars(printable_text(hello.name), NAME_CHARS),
                    .addr = joiner_addr(hello.addr, remote),
                    .id = id,
                    .identity = hello.identity};

    // Stays 0 in the lobby, and also in a running game whose world has no simulation.
    std::int32_t person = 0;
    if (running) {
        if (!settings.late_join) {
            refuse(conn, std::string(refusal::kStarted));
            return;
        }
        if (world().sim) {
            // A token opens only the seat it was issued for; without one, or
            // when it opens none, the seat is chosen as for a newcomer.
            std::optional<std::int32_t> free;
            if (const auto& claim = conns.at(conn).seat_claim)
                free = sim::person_for_token(world(), seat_keys, *claim);
            if (!free) free = sim::person_for_identity(world(), seat_keys, hello.identity);
            if (!free) {
                refuse(conn, std::string(refusal::kNoSeat));
                return;
            }
            person = *free;
        }
    }
    peers.push_back(joiner);
    session_sort_peers(peers);
    largest_id = std::max(largest_id, id);
    bind_seat(id, conn, running);
    // A late joiner is marked ready at once, so one admitted while Starting does not hold up
    // host_start.
    if (running) links[id].ready = true;
    // The Welcome must be first: it makes the newcomer bind this connection to the host's seat,
    // and before that its dispatch ignores the key, snapshot and seat keys that follow.
    send_to(conn, NetMessage{msg::Welcome{id, host_id, running, peers}});
    if (link_key) send_to(conn, NetMessage{*link_key});
    if (running) {
        // The game as it is now, before the batch that seats the newcomer,
        // and the seats it guards should the newcomer come to host it.
        send_to(conn, NetMessage{make_snapshot(SnapshotKind::Join, id, peers)});
        send_to(conn, NetMessage{msg::SeatKeyList{seat_keys.keys}});
        // The seating is queued as a command rather than applied here, so it takes its place among
        // the other commands instead of changing the host's world alone.
        pending.push_back(PendingCommand{
            local_id, sim::WorldCommand{sim::cmd::NetPlayerJoined{
                          id, hello.identity, person, session_name_field(joiner.name)}}});
    }
    broadcast_roster();
    raise({ev::PlayerJoined{joiner.name, id}});
}

template <typename Transport>
void Session<Transport>::on_member_proof(ConnId conn, const msg::MemberProof& proof) {
    auto found = conns.find(conn);
    if (found == conns.end() || !found->second.claimed || !link_key) return;
    const std::uint32_t id = *found->second.claimed;
    // The roster may have changed since the hello: the claim is judged now.
    if (is_host() || id == local_id || id == host_id || !session_holds_id(peers, id)) return;
    // The sender's id comes first and the receiver's second, matching link_member: when 2 links to
    // 3, both sides compute over 2, then 3. A proof that does not match gets no answer, and the
    // connection stays unbound.
    if (!proof_matches(member_proof(link_key->key, id, local_id), proof.proof)) return;
    bind_seat(id, conn, false);
}

// Ends connections that have had no seat for unbound_limit_ms. The one to the host is exempt,
// since a joiner leaves it unbound until the Welcome arrives. They are collected first because
// erasing inside the loop would break the iteration over conns.
template <typename Transport>
void Session<Transport>::close_stale_unbound() {
    std::vector<ConnId> stale;
    for (const auto& [conn, entry] : conns)
        if (entry.bound != 1 && conn != host_conn &&
            session_elapsed(now_ms, entry.opened_ms) >= settings.unbound_limit_ms)
            stale.push_back(conn);
    for (ConnId conn : stale) {
        conns.erase(conn);
        transport.close(conn);
    }
}

// Replaces the roster with the host's and derives joins and departures by comparing ids in both
// directions. Peers missing from the new list have their links closed; new ones are announced,
// except this player itself. host_id is updated before links are opened, so they are opened with
// the current host known.
template <typename Transport>
void Session<Transport>::update_roster(msg::Roster roster) {
    std::vector<PeerInfo> old = std::move(peers);
    peers = std::move(roster.players);
    session_sort_peers(peers);
    host_id = roster.host_id;
    note_ids();
    for (const PeerInfo& before : old) {
        if (session_holds_id(peers, before.id)) continue;
        close_peer(before.id);
        // The departed peer is only in the old roster: its name comes from there.
        raise({ev::PlayerLeft{before.name, before.id, LeaveReason::Dropped}});
    }
    for (const PeerInfo& now : peers)
        if (now.id != local_id && !session_holds_id(old, now.id))
            raise({ev::PlayerJoined{now.name, now.id}});
    if (state == SessionState::Lobby || state == SessionState::InGame) link_missing_peers();
}

template <typename Transport>
Session<Transport>::Session(SessionSettings settings, Transport transport, sim::World world,
                            sim::SharedTables game_data)
    : settings(std::move(settings)),
      transport(std::move(transport)),
      game_data(std::move(game_data)),
      world_(std::move(world)) {}

template <typename Transport>
Session<Transport>::Session(Session&&) = default;
template <typename Transport>
Session<Transport>& Session<Transport>::operator=(Session&&) = default;
template <typename Transport>
Session<Transport>::~Session() = default;

// The member templates are defined in this source file, so a session over another transport needs
// its own line here to link. join is constrained to TcpTransport and therefore is not generated
// for MemEndpoint.
template struct Session<TcpTransport>;
template struct Session<MemEndpoint>;

}  // namespace kelbo::net
