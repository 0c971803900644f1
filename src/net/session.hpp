#pragma once
// One multiplayer lobby or game on this computer: the settings it was made
// with, the transport endpoint, the game's World, the roster, the state of
// every connection and of every remote peer, the lockstep's queues and the
// events for the application. Written once over a transport type and built
// for TcpTransport (games between computers) and MemEndpoint (a lobby on one
// computer); both builds behave alike.
//
// Used by the main thread only; no operation waits.

#include <array>
#include <concepts>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "net/codec/message.hpp"
#include "net/codec/peer_info.hpp"
#include "net/codec/queued_command.hpp"
#include "net/mem/mem_hub.hpp"
#include "net/reliable/reliable_link.hpp"
#include "net/state_check_book.hpp"
#include "net/tcp/tcp_transport.hpp"
#include "net/tcp/transport_event.hpp"
#include "sim/network/digest.hpp"
#include "sim/network/seats.hpp"
#include "sim/tick/clock.hpp"
#include "sim/world/world.hpp"

namespace kelbo::net {

// Writes a desync report file whole (path, text); an error text when it
// could not. The application gives one that never leaves a half-written file
// in place of a whole one.
using DesyncWriter =
    std::function<std::expected<void, std::string>(const std::string&, const std::string&)>;

// Every timing and limit of the protocol, fixed for a session's life. Times
// are milliseconds of the session clock (the `now_ms` of each poll).
struct SessionSettings {
    std::string player_name;                   // at most 30 characters
    std::optional<std::string> desync_folder;  // none: no desync report file
    DesyncWriter desync_writer;                // none: no desync report file
    std::uint64_t compat_word = 0;             // folded into the hello's hash
    std::uint64_t batch_interval_ms = 1000;
    std::uint64_t keepalive_ms = 10000;    // quiet this long: a KeepAlive
    std::uint64_t probe_after_ms = 23000;  // silent this long: a Probe
    std::uint64_t probe_every_ms = 5000;   // at most one Probe per peer this often
    // Silent for longer than this (strictly): the peer is dropped. One more
    // than a round ninety seconds, so that exactly 90000 ms of silence stays.
    std::uint64_t timeout_ms = 90001;
    std::uint64_t resend_ms = 3000;  // an unacknowledged frame goes again
    std::uint64_t ping_every_ms = 5000;
    std::uint64_t max_players = 32;
    // What a hello is told when max_players are in: none, "the game is
    // full"; a lobby says how many players its map has room for.
    std::optional<std::string> full_text;
    // A hello is refused while this many players of the roster already came
    // from the same address, so that one computer cannot fill the lobby.
    std::uint64_t max_per_address = 4;
    // An accepted connection that has not become a peer's this long after it
    // came is closed: it holds a reader and a socket for nobody.
    std::uint64_t unbound_limit_ms = 10000;
    std::uint32_t identity = 0;
    // Game speed factors, index = game speed 0 to 10.
    std::array<float, sim::SPEED_COUNT> speed_factors{};
    std::uint32_t tick_ms = 100;  // the game clock runs in steps of this
    std::uint32_t lead_ms = 2000;
    std::uint32_t start_lead_ms = 8000;
    bool late_join = true;
    bool resync = true;

    // The settings every session of the application runs with: the name cut
    // to 30 characters, the identity and the speed factors given, every
    // other field as above (no desync report folder nor writer).
    static SessionSettings create(std::string_view name, std::uint32_t identity,
                                  const std::array<float, sim::SPEED_COUNT>& speed_factors);
};

// The most seat commands the host keeps waiting for its World to catch up;
// one more is refused at once.
inline constexpr std::size_t MAX_DEFERRED_COMMANDS = 256;

// A batch whose minutes lie beyond what the host could have granted.
inline constexpr std::string_view BATCH_BEYOND_GRANT = "batch beyond the host's grant";

// The longest frame a peer may send in its role. A member's largest message
// (a chat line of 900 characters, a command, a state check, a hello) comes
// to a few KiB; only the host sends snapshots, and a member sends a save
// only in the report the host asked it for, which it may send as long.
inline constexpr std::uint32_t MEMBER_FRAME_CAP = 64 * 1024;
inline constexpr std::uint32_t HOST_FRAME_CAP = 256u << 20;

enum class SessionState : std::uint8_t {
    Joining = 0,   // hello sent, waiting for the welcome (or the join snapshot)
    Lobby = 1,     // before the game starts
    Starting = 2,  // host: the start snapshot went out, waiting for the loaded peers
    InGame = 3,
    Closed = 4,  // over: polls only hand out the remaining events
};

enum class LeaveReason : std::uint8_t {
    Left = 0,      // the peer said so
    TimedOut = 1,  // silent too long
    Dropped = 2,   // connection lost, removed by the host, or gone from a roster
};

// One connection of the transport.
struct ConnState {
    std::uint32_t bound = 0;  // 1 once the connection carries one peer's messages
    std::uint32_t seat = 0;   // that peer's id when bound
    ReliableLink channel;
    // The seat a member hello named on this connection, bound once its proof
    // holds.
    std::optional<std::uint32_t> claimed;
    std::uint64_t opened_ms = 0;  // when the connection came
    // The seat token a rejoining peer presented before its hello; the
    // admission of that hello seats it by the token.
    std::optional<sim::SeatToken> seat_claim;
};

// One remote peer this peer exchanges messages with.
struct PeerLink {
    std::uint64_t last_recv_ms = 0;
    std::uint64_t last_send_ms = 0;
    std::uint64_t last_probe_ms = 0;
    std::uint64_t last_ping_ms = 0;
    ConnId conn = 0;
    std::uint32_t rtt_ms = 0;
    bool awaited = false;  // the host waits for its SnapshotLoaded
    bool ready = false;    // its SnapshotLoaded has arrived
    friend bool operator==(const PeerLink&, const PeerLink&) = default;
};

// What a poll hands the application, in the order raised.
namespace ev {
struct Joined {
    std::uint32_t local_id = 0;
    std::uint32_t host_id = 0;
    friend bool operator==(const Joined&, const Joined&) = default;
};
struct PlayerJoined {
    std::string name;
    std::uint32_t id = 0;
    friend bool operator==(const PlayerJoined&, const PlayerJoined&) = default;
};
struct PlayerLeft {
    std::string name;  // empty when the roster no longer held it
    std::uint32_t id = 0;
    LeaveReason reason = LeaveReason::Left;
    friend bool operator==(const PlayerLeft&, const PlayerLeft&) = default;
};
struct GameStarted {
    friend bool operator==(const GameStarted&, const GameStarted&) = default;
};
struct HostChanged {
    std::uint32_t host_id = 0;
    friend bool operator==(const HostChanged&, const HostChanged&) = default;
};
struct PersonReleased {
    std::uint32_t net_id = 0;
    std::uint32_t person = 0;  // 0 when the peer had none
    friend bool operator==(const PersonReleased&, const PersonReleased&) = default;
};
struct PersonBound {
    std::uint32_t net_id = 0;
    std::uint32_t person = 0;
    friend bool operator==(const PersonBound&, const PersonBound&) = default;
};
struct Desync {
    std::vector<std::string> sections;  // names of the differing digest sections
    std::uint32_t minute = 0;
    std::uint32_t id = 0;
    friend bool operator==(const Desync&, const Desync&) = default;
};
struct DesyncReport {
    std::vector<std::string> lines;
    std::optional<std::string> path;  // the file written, none without a folder
    std::uint32_t minute = 0;
    std::uint32_t id = 0;
    friend bool operator==(const DesyncReport&, const DesyncReport&) = default;
};
struct Resynced {
    friend bool operator==(const Resynced&, const Resynced&) = default;
};
struct Chat {
    std::string name;  // the sender's roster name, empty when unknown
    std::string text;
    std::uint32_t from = 0;
    friend bool operator==(const Chat&, const Chat&) = default;
};
struct Disconnected {
    std::string reason;
    friend bool operator==(const Disconnected&, const Disconnected&) = default;
};
struct Error {
    std::string text;
    friend bool operator==(const Error&, const Error&) = default;
};
struct Closed {
    friend bool operator==(const Closed&, const Closed&) = default;
};
}  // namespace ev

struct SessionEvent {
    std::variant<ev::Joined, ev::PlayerJoined, ev::PlayerLeft, ev::GameStarted, ev::HostChanged,
                 ev::PersonReleased, ev::PersonBound, ev::Desync, ev::DesyncReport, ev::Resynced,
                 ev::Chat, ev::Disconnected, ev::Error, ev::Closed>
        value;
    friend bool operator==(const SessionEvent&, const SessionEvent&) = default;
};

using SessionEvents = std::vector<SessionEvent>;

// Removes every roster entry with the id, keeping the order of the others.
void retain_not_id(std::vector<PeerInfo>& peers, std::uint32_t id);

// The frame mode of a message: true for the few whose loss or repetition does
// no harm (KeepAlive, Probe, Ping, Pong, Chat), which go as plain frames;
// every other message is sequenced, acknowledged and resent.
bool travels_plain(const NetMessage& message);

template <typename Transport>
struct Session {
    SessionSettings settings;
    Transport transport;
    // The game data tables a snapshot's World is rebuilt with; none when no
    // tables are loaded.
    sim::SharedTables game_data;
    std::vector<PeerInfo> peers;  // the roster, by ascending id; the host's includes itself
    SessionEvents events;
    std::vector<PendingCommand> pending;  // host: commands for the next batch
    // Host: seat commands about what the sender's World already shows from a
    // batch the host sent but its own World has not reached yet, with the
    // last minute the host had granted when each came; judged again as the
    // host's World moves on. At most MAX_DEFERRED_COMMANDS.
    std::vector<std::pair<PendingCommand, std::uint32_t>> deferred;
    std::deque<ScheduledCommand> scheduled;
    std::deque<sim::DailySnapshot> recent_checks;  // at most 3
    // Host: the digests of every peer per checked minute, and the pairs
    // already reported as differing, both within STATE_CHECK_WINDOW.
    StateCheckBook state_check_book;
    CheckPairs reported_mismatches;
    // Host: the pairs whose StateMismatch went out and whose StateReport has
    // not come; a report for any other pair is not asked for and dropped.
    CheckPairs awaited_reports;
    std::optional<ConnId> host_conn;  // a joiner's connection to the host
    std::map<ConnId, ConnState> conns;
    std::map<std::uint32_t, PeerLink> links;  // by peer id
    std::uint64_t now_ms = 0;
    std::uint64_t last_batch_ms = 0;
    std::map<std::uint32_t, msg::CommandBatch> batches;  // received, not yet applied
    std::uint64_t clock_ms = 0;
    std::uint32_t local_id = 0;
    std::uint32_t host_id = 0;
    // The largest id ever given or seen; a game that runs gives the next one
    // above it, so that no id of a departed peer comes back.
    std::uint32_t largest_id = 0;
    // The host's record of the seat tokens it issued; on a player, the copy
    // the host last shared, with which it guards the seats once it hosts.
    sim::SeatKeys seat_keys;
    // Host: the addresses (host parts) of the players it removed. A hello
    // from any of them is refused for the rest of the session, so that a
    // removed joiner cannot take its place again at once.
    std::set<std::string, std::less<>> kept_out;
    // This peer's token of its seat, as the host granted it (the host's own
    // made by itself at the start, or as the application passed it to
    // `join` for a rejoin). Kept in memory only.
    std::optional<sim::SeatToken> seat_token;
    // The key every member proves its member links with; the host makes it,
    // the players receive it after their welcome. None until then.
    std::optional<msg::LinkKey> link_key;
    std::uint32_t sent_seq = 0;
    std::uint32_t applied_seq = 0;
    std::uint32_t until_minute = 0;  // 0: nothing granted yet
    std::uint32_t announced_until = 0;
    bool extend_lead = false;
    SessionState state = SessionState::Closed;

    // The host's session of a new lobby: itself as the one peer, id 1.
    static Session new_host(SessionSettings settings, Transport transport, sim::World world,
                            sim::SharedTables game_data);
    // A joiner's session: connects to the host (5 s at most) and sends its
    // hello; the welcome or refusal comes in later polls. Joining is over
    // TCP only. A peer rejoining with the token of its former seat presents
    // it before the hello, and the host seats it on that person again.
    static std::expected<Session, NetError> join(
        Transport transport, SessionSettings settings, std::string_view host_addr, sim::World world,
        sim::SharedTables game_data,
        std::optional<sim::SeatToken> seat_token =
            std::nullopt) requires std::same_as<Transport, TcpTransport>;

    // The hello this side sends: a joiner's without a member id, a member
    // link's with this peer's id.
    msg::Hello make_hello(std::optional<std::uint32_t> member_id) const;
    // From the settings' compat word and this side's World as it is now.
    std::uint64_t own_compat_hash() const;

    // The game every command of the session reaches.
    sim::World& world() { return home_ ? *home_ : world_; }
    const sim::World& world() const { return home_ ? *home_ : world_; }
    // Moves this session's World into `home` and works on that one from now
    // on: a running game's record holds the one World of the game, which
    // this session steps and replaces, and no second copy exists. `home`
    // must outlive the session (the game record owns both).
    void move_world_to(sim::World& home);

    // `local_id` is set and is the host's.
    bool is_host() const { return local_id != 0 && local_id == host_id; }

    // Host, in the lobby: installs the start state of this side's World,
    // sends every linked player its start snapshot, its seat token and the
    // seat keys, keeps the token of its own seat, and waits in Starting
    // until each player reports it loaded.
    std::expected<void, NetError> start_game();
    // The snapshot of the running game for one player (a join or a resync):
    // the World as it is now and the session's position in the lockstep.
    msg::Snapshot make_snapshot(SnapshotKind kind, std::uint32_t your_id,
                                std::vector<PeerInfo> players) const;
    // Rebuilds the World from a start snapshot and resets the lockstep to
    // its beginning; on failure the World and the session stay as they were.
    std::expected<void, std::string> install_start_snapshot(const sim::WorldSnapshot& snapshot);

    // The local player's command: applied at once with fewer than two
    // peers, else queued for the host's next batch (on the host) or sent to
    // the host. Dropped outside the game.
    void submit_command(const sim::WorldCommand& command);

    // Takes in what arrived, answers, runs the link timers and the game clock
    // and hands out the events raised since the last poll.
    SessionEvents poll(std::uint64_t now);

    // The one send path: encodes, frames plain or sequenced on the
    // connection's channel, sends, and notes the time on the seat's link.
    // A connection the session does not know gets nothing.
    void send_to(ConnId conn, const NetMessage& message);
    // To every linked seat in ascending order, each on its link's connection.
    void broadcast(const NetMessage& message);
    void refuse(ConnId conn, const std::string& reason);
    // Sends to a peer's link; nothing without one.
    void send_to_peer(std::uint32_t seat, const NetMessage& message);

    // Marks the connection (when known) as carrying the seat's messages,
    // caps its frames by the seat's role, and points the seat's link
    // (made when missing) at it, as heard from and sent to now; `awaited`
    // marks the link as one the host waits for (a mark once set stays).
    void bind_seat(std::uint32_t seat, ConnId conn, bool awaited);
    // Sets the frame cap of the seat's link to what the seat may send now:
    // HOST_FRAME_CAP for the host's link on a player and for a seat whose
    // report the host awaits, MEMBER_FRAME_CAP otherwise.
    void cap_frames_by_role(std::uint32_t seat);
    // Host: the roster to every linked seat but its own, in ascending order.
    void broadcast_roster();
    // Opens a direct link to another member: connects, binds and introduces
    // itself with a member hello and its proof.
    void link_member(const PeerInfo& peer);

    void player_left(std::uint32_t id, LeaveReason reason);
    // Host: removes a player and keeps its address out from now on. In the
    // lobby it is told the reason (a Refuse) and leaves at once; in a running
    // game a NetPlayerLeft in the next batch removes it from every peer's
    // game at one minute. Nothing for this peer's own id or an id the roster
    // does not hold.
    void kick(std::uint32_t id, const std::string& reason);
    void close_peer(std::uint32_t id);
    void link_missing_peers();
    // Host: stores a peer's digest of a checked minute and, once the host's
    // own digest of that minute is in, compares every seat's with it; a
    // seat that differs is reported once (Desync), told so and, with
    // `resync` set, sent the game again.
    void record_state_check(std::uint32_t seat, std::uint32_t minute,
                            const sim::StateDigest& digest);
    // Host: the player's view of a minute it was told differs, compared with
    // the host's own into the report lines, written to `desync_folder` when
    // set (DesyncReport).
    void write_desync_report(std::uint32_t seat, const msg::StateReport& report);
    void leave();
    void apply_command(const PendingCommand& command);
    // A batch from the host (or the host's own): stored unless already
    // applied, then every batch next in order is applied.
    void receive_batch(msg::CommandBatch batch);
    // In the game only: takes the batches in number order, applying the
    // speed commands at once and scheduling the others for the batch's
    // minute; stops at a gap.
    void apply_ready_batches();

    // Defined with the session's other members, so that a file that holds
    // or moves a session does not compile them again.
    Session(Session&&);
    Session& operator=(Session&&);
    ~Session();

  private:
    Session(SessionSettings settings, Transport transport, sim::World world,
            sim::SharedTables game_data);

    sim::World world_;
    sim::World* home_ = nullptr;  // where the World lives once moved out

    void raise(SessionEvent event) { events.push_back(std::move(event)); }
    void on_frame(ConnId conn, const formats::Bytes& bytes);
    void on_closed(ConnId conn);
    void dispatch(ConnId conn, NetMessage message);
    void on_welcome(ConnId conn, msg::Welcome welcome);
    void on_host_change(std::uint32_t sender, std::uint32_t id);
    bool speaks_for_host(ConnId conn, const ConnState& from) const;
    void resend_due();
    void run_link_timers();
    void host_start();
    void run_game_clock();
    void take_network_log();

    void handle_hello(ConnId conn, const msg::Hello& hello);
    void admit(ConnId conn, const msg::Hello& hello);
    void on_member_proof(ConnId conn, const msg::MemberProof& proof);
    void close_stale_unbound();
    void note_ids();
    void update_roster(msg::Roster roster);
    void receive_command(std::uint32_t seat, const msg::Command& command);
    void queue_seat_command(PendingCommand command);
    void settle_deferred_commands();
    void batch_step();
    void clock_step();
    void apply_due_scheduled();
    std::int64_t minutes_for(std::uint32_t milliseconds) const;
    void on_snapshot(const msg::Snapshot& snapshot);
    void on_seat_grant(const msg::SeatGrant& grant);
    void grant_seat_tokens();
    void answer_mismatch(const msg::StateMismatch& mismatch);
};

extern template struct Session<TcpTransport>;
extern template struct Session<MemEndpoint>;
using TcpSession = Session<TcpTransport>;
using MemSession = Session<MemEndpoint>;

}  // namespace kelbo::net
