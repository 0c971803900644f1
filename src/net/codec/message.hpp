#pragma once
// The messages of multiplayer. Each becomes one byte string: its type byte,
// then its payload field by field with the primitives of wire.hpp. The type
// bytes are not in declaration order and have gaps. The writer cannot fail;
// the reader takes the whole byte string as exactly one message, enforces
// every limit and names every malformed input.

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formats/bytes.hpp"
#include "net/codec/net_error.hpp"
#include "net/codec/peer_info.hpp"
#include "net/codec/queued_command.hpp"
#include "net/codec/snapshot_record.hpp"
#include "sim/network/digest.hpp"
#include "sim/network/seat_token.hpp"
#include "sim/world/command.hpp"

namespace kelbo::net {

inline constexpr std::array<std::uint8_t, 4> HELLO_MAGIC = {'K', 'B', '3', 'N'};
inline constexpr std::uint16_t PROTOCOL_VERSION = 1;
inline constexpr std::uint32_t MAX_BATCH_COMMANDS = 100000;
inline constexpr std::size_t MAX_CHAT_CHARS = 900;
// The secret payload of the seat and link messages.
inline constexpr std::size_t SECRET_LEN = 32;

inline constexpr std::string_view NOT_A_PEER = "not an KB3 network peer";
inline constexpr std::string_view UNKNOWN_MESSAGE_TYPE = "unknown message type";
inline constexpr std::string_view TRAILING_BYTES = "trailing bytes";
inline constexpr std::string_view BATCH_TOO_LARGE = "batch too large";
inline constexpr std::string_view UNKNOWN_SNAPSHOT_KIND = "unknown snapshot kind";
inline constexpr std::string_view CHAT_TEXT_TOO_LONG = "chat text too long";
// A seat key list holds at most one key per person of a game, as many as a
// ballot's voters.
inline constexpr std::uint32_t MAX_SEAT_KEYS = MAX_BALLOT_VOTERS;
inline constexpr std::string_view TOO_MANY_SEAT_KEYS = "too many seat keys";

enum class SnapshotKind : std::uint8_t {
    Start = 0,   // a new game
    Join = 1,    // admission into a running game
    Resync = 2,  // after a state mismatch
};

namespace msg {

// A joiner to the host on connecting, or a member to another member when
// linking (then with its own seat id). The protocol number and the
// compatibility hash are judged by the join step, not by the reader.
struct Hello {
    std::uint16_t protocol = PROTOCOL_VERSION;
    std::uint64_t compat_hash = 0;
    std::uint32_t identity = 0;
    std::string name;
    std::string addr;
    std::optional<std::uint32_t> member_id;
    friend bool operator==(const Hello&, const Hello&) = default;
};
struct Welcome {
    std::uint32_t your_id = 0;
    std::uint32_t host_id = 0;
    bool in_game = false;  // a Join snapshot follows
    std::vector<PeerInfo> players;
    friend bool operator==(const Welcome&, const Welcome&) = default;
};
struct Refuse {
    std::string reason;
    friend bool operator==(const Refuse&, const Refuse&) = default;
};
struct Roster {
    std::uint32_t host_id = 0;
    std::vector<PeerInfo> players;
    friend bool operator==(const Roster&, const Roster&) = default;
};
struct Command {
    sim::WorldCommand command;
    friend bool operator==(const Command&, const Command&) = default;
};
struct CommandBatch {
    std::vector<PendingCommand> commands;  // in the order the host queued them
    std::uint32_t seq = 0;
    std::uint32_t at_minute = 0;
    std::uint32_t until_minute = 0;
    friend bool operator==(const CommandBatch&, const CommandBatch&) = default;
};
struct KeepAlive {
    friend bool operator==(const KeepAlive&, const KeepAlive&) = default;
};
struct Probe {
    friend bool operator==(const Probe&, const Probe&) = default;
};
struct Leave {
    friend bool operator==(const Leave&, const Leave&) = default;
};
struct Ping {
    std::uint64_t sent_ms = 0;
    friend bool operator==(const Ping&, const Ping&) = default;
};
struct Pong {
    std::uint64_t sent_ms = 0;  // the Ping's, unchanged
    friend bool operator==(const Pong&, const Pong&) = default;
};
struct StateCheck {
    std::uint32_t minute = 0;
    sim::StateDigest digest;
    friend bool operator==(const StateCheck&, const StateCheck&) = default;
};
struct StateMismatch {
    std::uint32_t minute = 0;
    sim::StateDigest digest;  // the host's
    std::uint8_t sections = 0;
    friend bool operator==(const StateMismatch&, const StateMismatch&) = default;
};
struct StateReport {
    std::uint32_t minute = 0;
    sim::StateDigest digest;
    formats::Bytes save;  // empty when the player kept none
    friend bool operator==(const StateReport&, const StateReport&) = default;
};
// The record lives on the heap, which keeps every message small; copies are
// deep.
struct Snapshot {
    SnapshotKind kind = SnapshotKind::Start;
    std::unique_ptr<SnapshotRecord> record = std::make_unique<SnapshotRecord>();

    Snapshot() = default;
    Snapshot(SnapshotKind kind, SnapshotRecord record);
    Snapshot(const Snapshot& other);
    Snapshot& operator=(const Snapshot& other);
    Snapshot(Snapshot&&) noexcept = default;
    Snapshot& operator=(Snapshot&&) noexcept = default;
    ~Snapshot() = default;
    friend bool operator==(const Snapshot& a, const Snapshot& b);
};
struct SnapshotLoaded {
    friend bool operator==(const SnapshotLoaded&, const SnapshotLoaded&) = default;
};
struct HostChange {
    std::uint32_t host_id = 0;
    friend bool operator==(const HostChange&, const HostChange&) = default;
};
struct Chat {
    std::string text;
    friend bool operator==(const Chat&, const Chat&) = default;
};
// The session's seat and link checks, each exactly 32 bytes after the type.
struct LinkKey {
    std::array<std::uint8_t, SECRET_LEN> key{};
    friend bool operator==(const LinkKey&, const LinkKey&) = default;
};
struct MemberProof {
    std::array<std::uint8_t, SECRET_LEN> proof{};
    friend bool operator==(const MemberProof&, const MemberProof&) = default;
};
// The host hands a seat's token to its peer (the host's record of it is
// sim::SeatGrant); a rejoining peer presents it back.
struct SeatGrant {
    sim::SeatToken token;
    friend bool operator==(const SeatGrant& a, const SeatGrant& b);
};
struct SeatClaim {
    sim::SeatToken token;
    friend bool operator==(const SeatClaim& a, const SeatClaim& b);
};
// The host's whole record of the seat tokens it issued, the hashes only, to
// every player whenever it changes: whoever hosts next guards the same seats.
struct SeatKeyList {
    std::vector<sim::SeatKey> keys;
    friend bool operator==(const SeatKeyList&, const SeatKeyList&) = default;
};

}  // namespace msg

struct NetMessage {
    std::variant<msg::Hello, msg::Welcome, msg::Refuse, msg::Roster, msg::Command,
                 msg::CommandBatch, msg::KeepAlive, msg::Probe, msg::Leave, msg::Ping, msg::Pong,
                 msg::StateCheck, msg::StateMismatch, msg::StateReport, msg::Snapshot,
                 msg::SnapshotLoaded, msg::HostChange, msg::Chat, msg::LinkKey, msg::MemberProof,
                 msg::SeatGrant, msg::SeatClaim, msg::SeatKeyList>
        value;

    // The first byte of the message's encoding.
    std::uint8_t type_byte() const;
    // The type byte and the payload.
    formats::Bytes encode() const;
    // The message the whole of `bytes` holds, or a Malformed error.
    static std::expected<NetMessage, NetError> decode(formats::ByteView bytes);

    friend bool operator==(const NetMessage&, const NetMessage&) = default;
};

// The type byte of each message, by declaration order.
inline constexpr std::array<std::uint8_t, 23> MESSAGE_TYPE_BYTES = {
    1, 2, 3, 4, 7, 8, 13, 14, 12, 10, 11, 15, 20, 21, 16, 17, 9, 22, 40, 41, 42, 43, 44};
static_assert(MESSAGE_TYPE_BYTES.size() == std::variant_size_v<decltype(NetMessage::value)>);

}  // namespace kelbo::net
