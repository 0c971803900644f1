/*
 * Encodes a network message as a type byte followed by its payload, and decodes it again. The type
 * byte comes from MESSAGE_TYPE_BYTES by the variant's position, and the reader searches the same
 * array to find which payload to read. Most payloads are a plain list of fields given by
 * wire_fields, which put_field and get_field carry one at a time; Hello and Snapshot have their
 * own code, and Chat adds a length check. A decoded message must use up its input exactly.
 */
#include "net/codec/message.hpp"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "net/codec/command_codec.hpp"
#include "sim/network/state_digest.hpp"

namespace kelbo::net {
namespace msg {

Snapshot::Snapshot(SnapshotKind kind, SnapshotRecord record)
    : kind(kind), record(std::make_unique<SnapshotRecord>(std::move(record))) {}

// The record is owned through a unique_ptr, so a copy needs a record of its own. A source without
// one yields a copy without one.
Snapshot::Snapshot(const Snapshot& other)
    : kind(other.kind),
      record(other.record ? std::make_unique<SnapshotRecord>(*other.record) : nullptr) {}

Snapshot& Snapshot::operator=(const Snapshot& other) {
    // Copies first and then moves the copy in, so this object keeps its old record if the copy
    // throws. The class must keep its move assignment: without it this line would call itself.
    if (this != &other) *this = Snapshot(other);
    return *this;
}

bool operator==(const Snapshot& a, const Snapshot& b) {
    if (a.kind != b.kind) return false;
    // With at least one record absent the pointers themselves are compared, which is true only if
    // both are null.
    if (!a.record || !b.record) return a.record == b.record;
    return *a.record == *b.record;
}

bool operator==(const SeatGrant& a, const SeatGrant& b) {
    return std::ranges::equal(a.token.bytes(), b.token.bytes());
}

bool operator==(const SeatClaim& a, const SeatClaim& b) {
    return std::ranges::equal(a.token.bytes(), b.token.bytes());
}

}  // namespace msg

namespace {

using formats::Bytes;

template <typename T>
using MessageRead = std::expected<T, NetError>;
using FieldRead = std::expected<void, NetError>;

NetError malformed_message(std::string_view text) {
    return NetError::malformed(text);
}

// The fields of the messages beyond the primitives: the digest, the player
// list, a command, a batch's commands, a seat token and the seat keys.
template <typename T>
void put_field(NetWriter& out, const T& v) {
    // The general case, for types the writer handles itself. For the types below, the overloads
    // win because a plain function is preferred to a template on an equal match.
    out.put(v);
}
void put_field(NetWriter& out, const sim::StateDigest& v) {
    out.put(sim::digest_to_wire(v));
}
void put_field(NetWriter& out, const std::vector<PeerInfo>& v) {
    write_players(out, v);
}
void put_field(NetWriter& out, const sim::WorldCommand& v) {
    encode_command(v, out);
}
void put_field(NetWriter& out, const std::vector<PendingCommand>& v) {
    // The count goes first, then for each entry its seat and its command. Commands carry no
    // length, so the reader finds the next entry only by decoding the one before.
    out.count(v.size());
    for (const PendingCommand& c : v) {
        out.put(c.seat);
        encode_command(c.command, out);
    }
}
void put_field(NetWriter& out, const sim::SeatToken& v) {
    // Written raw, without a length, because the reader takes exactly SEAT_TOKEN_LEN bytes.
    out.raw(v.bytes());
}
void put_field(NetWriter& out, const std::vector<sim::SeatKey>& v) {
    out.count(v.size());
    for (const sim::SeatKey& key : v)
        out.put_all(key.person, key.hash.bytes);
}

template <typename T>
FieldRead get_field(NetCursor& in, T& v) {
    return in.get(v);
}
template <typename T>
FieldRead take_field(MessageRead<T> value, T& out) {
    // Adapts readers that return a value to the form get_field needs, which fills a reference and
    // returns only a status. On failure the target is left untouched.
    if (!value) return std::unexpected(std::move(value.error()));
    out = std::move(*value);
    return {};
}
FieldRead get_field(NetCursor& in, sim::StateDigest& v) {
    auto wire = in.raw(sim::STATE_DIGEST_WIRE_LEN);
    if (!wire) return std::unexpected(std::move(wire.error()));
    // Dereferenced without a test: this relies on digest_from_wire accepting any run of
    // STATE_DIGEST_WIRE_LEN bytes, the length just taken from the cursor.
    v = *sim::digest_from_wire(*wire);
    return {};
}
FieldRead get_field(NetCursor& in, std::vector<PeerInfo>& v) {
    return take_field(read_players(in), v);
}
FieldRead get_field(NetCursor& in, sim::WorldCommand& v) {
    return take_field(decode_command(in), v);
}
FieldRead get_field(NetCursor& in, std::vector<PendingCommand>& v) {
    // The limit is applied to the count before any room is set aside, so a huge number in a short
    // message is refused early.
    auto count = in.count(MAX_BATCH_COMMANDS, BATCH_TOO_LARGE);
    if (!count) return std::unexpected(std::move(count.error()));
    v.reserve(list_reserve(*count));
    for (std::uint32_t i = 0; i < *count; ++i) {
        // Each entry is added first and filled in place. The list must be empty at the start,
        // which holds because get_payload reads into a fresh message. If an entry fails, the
        // partly filled list is discarded with that message.
        PendingCommand& c = v.emplace_back();
        if (auto status = in.get(c.seat); !status) return status;
        if (auto status = get_field(in, c.command); !status) return status;
    }
    return {};
}
FieldRead get_field(NetCursor& in, sim::SeatToken& v) {
    auto bytes = in.raw(sim::SEAT_TOKEN_LEN);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    v = *sim::SeatToken::from_bytes(*bytes);
    return {};
}
FieldRead get_field(NetCursor& in, std::vector<sim::SeatKey>& v) {
    auto count = in.count(MAX_SEAT_KEYS, TOO_MANY_SEAT_KEYS);
    if (!count) return std::unexpected(std::move(count.error()));
    v.reserve(list_reserve(*count));
    for (std::uint32_t i = 0; i < *count; ++i) {
        sim::SeatKey& key = v.emplace_back();
        if (auto status = in.get_all(key.person, key.hash.bytes); !status) return status;
    }
    return {};
}

// The payload of each message in wire order, where it is a plain run of
// fields.
auto wire_fields(RecordOf<msg::Welcome> auto& m) {
    // As with commands, this order is the wire order for both writing and reading.
    return std::tie(m.your_id, m.host_id, m.in_game, m.players);
}
auto wire_fields(RecordOf<msg::Refuse> auto& m) {
    return std::tie(m.reason);
}
auto wire_fields(RecordOf<msg::Roster> auto& m) {
    return std::tie(m.host_id, m.players);
}
auto wire_fields(RecordOf<msg::Command> auto& m) {
    return std::tie(m.command);
}
auto wire_fields(RecordOf<msg::CommandBatch> auto& m) {
    return std::tie(m.seq, m.at_minute, m.until_minute, m.commands);
}
auto wire_fields(RecordOf<msg::KeepAlive> auto&) {
    return std::tie();
}
auto wire_fields(RecordOf<msg::Probe> auto&) {
    return std::tie();
}
auto wire_fields(RecordOf<msg::Leave> auto&) {
    return std::tie();
}
auto wire_fields(RecordOf<msg::Ping> auto& m) {
    return std::tie(m.sent_ms);
}
auto wire_fields(RecordOf<msg::Pong> auto& m) {
    return std::tie(m.sent_ms);
}
auto wire_fields(RecordOf<msg::StateCheck> auto& m) {
    return std::tie(m.minute, m.digest);
}
auto wire_fields(RecordOf<msg::StateMismatch> auto& m) {
    return std::tie(m.minute, m.digest, m.sections);
}
// The save is a byte string: it is not checked as text.
auto wire_fields(RecordOf<msg::StateReport> auto& m) {
    return std::tie(m.minute, m.digest, m.save);
}
auto wire_fields(RecordOf<msg::SnapshotLoaded> auto&) {
    return std::tie();
}
auto wire_fields(RecordOf<msg::HostChange> auto& m) {
    return std::tie(m.host_id);
}
auto wire_fields(RecordOf<msg::Chat> auto& m) {
    return std::tie(m.text);
}
auto wire_fields(RecordOf<msg::LinkKey> auto& m) {
    return std::tie(m.key);
}
auto wire_fields(RecordOf<msg::MemberProof> auto& m) {
    return std::tie(m.proof);
}
auto wire_fields(RecordOf<msg::SeatGrant> auto& m) {
    return std::tie(m.token);
}
auto wire_fields(RecordOf<msg::SeatClaim> auto& m) {
    return std::tie(m.token);
}
auto wire_fields(RecordOf<msg::SeatKeyList> auto& m) {
    return std::tie(m.keys);
}

template <typename T>
concept TableMessage = requires(T& m) {
    wire_fields(m);
};

template <TableMessage T>
void put_payload(NetWriter& out, const T& m) {
    // The comma fold runs from left to right, so the fields are written in the order of the tuple.
    std::apply([&](const auto&... field) { (put_field(out, field), ...); }, wire_fields(m));
}
void put_payload(NetWriter& out, const msg::Hello& m) {
    out.put(HELLO_MAGIC);
    // The flag and the id are both written in every case; without a member id they go as false and
    // 0. The reader can therefore take the same run of fields each time.
    out.put_all(m.protocol, m.compat_hash, m.identity, m.name, m.addr, m.member_id.has_value(),
                m.member_id.value_or(0));
}
void put_payload(NetWriter& out, const msg::Snapshot& m) {
    out.put(static_cast<std::uint8_t>(m.kind));
    // A moved-from snapshot has no record: it goes as an empty one. (Spelt
    // out, since a conditional expression would copy the record.)
    if (m.record) {
        write_snapshot_record(out, *m.record);
    } else {
        write_snapshot_record(out, SnapshotRecord{});
    }
}

// Reading each payload; the caller checks that nothing follows it.
template <TableMessage T>
MessageRead<T> get_payload(NetCursor& in) {
    T m{};
    FieldRead status;
    // The fold over && stops at the first field that fails, and status keeps that error. For a
    // message without fields nothing runs and status keeps its initial success.
    std::apply([&](auto&... field) { (void)((status = get_field(in, field)).has_value() && ...); },
               wire_fields(m));
    if (!status) return std::unexpected(std::move(status.error()));
    return m;
}

// The number of Unicode scalar values of a valid UTF-8 text: every byte but
// the continuation bytes starts one.
std::size_t scalar_count(std::string_view text) {
    // For example, "é" is the bytes C3 A9. C3 masked with C0 is C0 and counts, A9 masked is 80 and
    // does not, so the text has one character.
    return static_cast<std::size_t>(std::ranges::count_if(
        text, [](char c) { return (static_cast<std::uint8_t>(c) & 0xc0) != 0x80; }));
}

template <typename T>
MessageRead<T> get_message_payload(NetCursor& in) {
    // The default for messages that need no more than their field list. Hello and Snapshot have no
    // such list, so they could not be read without their specialisations below.
    return get_payload<T>(in);
}

template <>
MessageRead<msg::Chat> get_message_payload(NetCursor& in) {
    // The text is checked as UTF-8 first, then its characters are counted.
    auto chat = get_payload<msg::Chat>(in);
    // The limit is on characters, not bytes, so a text in a non-Latin script may be as long as one
    // in ASCII.
    if (chat && scalar_count(chat->text) > MAX_CHAT_CHARS)
        return std::unexpected(malformed_message(CHAT_TEXT_TOO_LONG));
    return chat;
}

template <>
MessageRead<msg::Hello> get_message_payload(NetCursor& in) {
    // A wrong magic is refused whatever follows it.
    auto magic = in.raw(HELLO_MAGIC.size());
    if (!magic) return std::unexpected(std::move(magic.error()));
    if (!std::ranges::equal(*magic, HELLO_MAGIC))
        return std::unexpected(malformed_message(NOT_A_PEER));
    msg::Hello m;
    bool member = false;
    std::uint32_t member_id = 0;
    auto status =
        in.get_all(m.protocol, m.compat_hash, m.identity, m.name, m.addr, member, member_id);
    if (!status) return std::unexpected(std::move(status.error()));
    // The id was read whatever the flag says, to keep the cursor in step; without the flag its
    // value is ignored.
    if (member) m.member_id = member_id;
    return m;
}

template <>
MessageRead<msg::Snapshot> get_message_payload(NetCursor& in) {
    // The kind is judged before anything else is read.
    auto kind = in.u8();
    if (!kind) return std::unexpected(std::move(kind.error()));
    // The upper bound works only while Resync is the last enumerator and the values run from 0
    // without gaps. A new kind after it must move this bound.
    if (*kind > static_cast<std::uint8_t>(SnapshotKind::Resync))
        return std::unexpected(malformed_message(UNKNOWN_SNAPSHOT_KIND));
    auto record = read_snapshot_record(in);
    if (!record) return std::unexpected(std::move(record.error()));
    return msg::Snapshot(static_cast<SnapshotKind>(*kind), std::move(*record));
}

using MessageVariant = decltype(NetMessage::value);

template <std::size_t I>
MessageRead<NetMessage> get_message(NetCursor& in) {
    auto payload = get_message_payload<std::variant_alternative_t<I, MessageVariant>>(in);
    if (!payload) return std::unexpected(std::move(payload.error()));
    return NetMessage{MessageVariant{std::in_place_index<I>, std::move(*payload)}};
}

template <std::size_t... I>
MessageRead<NetMessage> get_by_type(NetCursor& in, std::uint8_t type, std::index_sequence<I...>) {
    using Reader = MessageRead<NetMessage> (*)(NetCursor&);
    // One reader per alternative, in the variant's order. The position found in MESSAGE_TYPE_BYTES
    // indexes this table, so array and variant must stay in the same order, as type_byte() needs
    // too.
    static constexpr std::array<Reader, sizeof...(I)> readers = {&get_message<I>...};
    for (std::size_t i = 0; i < MESSAGE_TYPE_BYTES.size(); ++i) {
        if (MESSAGE_TYPE_BYTES[i] == type) return readers[i](in);
    }
    return std::unexpected(malformed_message(UNKNOWN_MESSAGE_TYPE));
}

}  // namespace

std::uint8_t NetMessage::type_byte() const {
    return MESSAGE_TYPE_BYTES[value.index()];
}

Bytes NetMessage::encode() const {
    // A snapshot is mostly its save: room for it up front spares the copies
    // of a growing buffer.
    std::size_t reserve = 64;
    if (const auto* snapshot = std::get_if<msg::Snapshot>(&value); snapshot && snapshot->record)
        reserve += snapshot->record->world.save.size() + 1024;
    // The size is only an estimate to avoid regrowth: a save of 100000 bytes reserves 64 + 100000
    // + 1024 = 101088.
    NetWriter out(reserve);
    out.put(type_byte());
    std::visit([&](const auto& m) { put_payload(out, m); }, value);
    return out.take();
}

std::expected<NetMessage, NetError> NetMessage::decode(formats::ByteView bytes) {
    NetCursor in(bytes);
    auto type = in.u8();
    if (!type) return std::unexpected(std::move(type.error()));
    auto message = get_by_type(in, *type, std::make_index_sequence<MESSAGE_TYPE_BYTES.size()>{});
    if (!message) return message;
    // Checked once for all messages, since the payload readers stop after their last field. Bytes
    // left over make the whole message malformed, even though its fields were read without error.
    if (!in.at_end()) return std::unexpected(malformed_message(TRAILING_BYTES));
    return message;
}

}  // namespace kelbo::net
