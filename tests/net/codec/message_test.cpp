/*
 * Checks the wire form of NetMessage from both sides. Some tests compare encode() with bytes
 * written out by hand, some send a message through encode() and decode() and compare the result,
 * and others feed decode() damaged bytes and compare the error text. Small builders make fixed
 * keys, tokens, digests and a filled snapshot record, so the tests share no changing state and can
 * run in any order. The hand-made inputs and size sums rest on field order and widths, so a change
 * of the format has to be carried into several tests at once.
 */
#include "net/codec/message.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "net/codec/wire.hpp"
#include "sim/network/seat_token.hpp"

namespace kelbo::net {
namespace {

using formats::Bytes;
using sim::WorldCommand;
namespace wc = sim::cmd;

// Counts up from first, so secret_bytes(100) holds 100 to 131. Neighbouring bytes differ, which
// makes a shifted or reversed copy show up in a comparison. A start above 224 wraps past 255 to 0.
std::array<std::uint8_t, 32> secret_bytes(std::uint8_t first) {
    std::array<std::uint8_t, 32> bytes{};
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// The result of from_bytes is dereferenced at once, so callers must pass a start whose bytes it
// accepts; the tests use 3, 4 and 100.
sim::SeatToken token_from(std::uint8_t first) {
    const auto bytes = secret_bytes(first);
    return *sim::SeatToken::from_bytes(bytes);
}

sim::SeatKey seat_key(std::uint32_t person, std::uint8_t first) {
    return sim::SeatKey{person, sim::SeatTokenHash{secret_bytes(first)}};
}

// Two fields of 32 bits and seven of 64 make 8 + 56 = 64 bytes, the figure behind the StateCheck
// size of 69. Each field holds a different value, so a decoder that mixes two of them up returns a
// digest that compares unequal.
sim::StateDigest digest_sample() {
    return sim::StateDigest{0x01020304u,           0x05060708u,           0x1111111111111111ull,
                            0x2222222222222222ull, 0x3333333333333333ull, 0x4444444444444444ull,
                            0x5555555555555555ull, 0x6666666666666666ull, 0x7777777777777777ull};
}

// Gives a plain string for both outcomes, so a table row that decodes by mistake fails with
// "decoded" against the expected text and error() is not called on a good result. The kind is
// checked with EXPECT because the ASSERT macros need a function that returns void.
std::string decode_error_text(formats::ByteView bytes) {
    auto m = NetMessage::decode(bytes);
    if (m) return "decoded";
    EXPECT_EQ(m.error().kind, NetError::Kind::Malformed);
    return m.error().text;
}

// Builds expected bytes without NetWriter, so a byte order mistake in the writer cannot cancel
// itself out in the comparison. For example 1440, which is 0x5a0, becomes a0 05 00 00.
void put_u32_le(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Compares the encoder with literal bytes and leaves decoding to the later tests. A round trip
// alone would still pass if encoder and decoder changed in the same way; these rows would not.
TEST(NetMessage, GoldenBytes) {
    struct Case {
        const char* what;
        NetMessage message;
        Bytes bytes;
    };
    // The 32 bytes follow the type byte directly with no length in front, because their number is
    // fixed; the whole message is 33 bytes.
    auto secret = [](std::uint8_t type) {
        Bytes b = {type};
        const auto body = secret_bytes(100);
        b.insert(b.end(), body.begin(), body.end());
        return b;
    };
    // The count, then each key's person and its hash.
    Bytes key_list = {44, 1, 0, 0, 0, 3, 0, 0, 0};
    const auto hash = secret_bytes(100);
    key_list.insert(key_list.end(), hash.begin(), hash.end());
    const std::vector<Case> cases = {
        {"Ping 1000", NetMessage{msg::Ping{1000}}, {10, 232, 3, 0, 0, 0, 0, 0, 0}},
        {"Pong 1000", NetMessage{msg::Pong{1000}}, {11, 232, 3, 0, 0, 0, 0, 0, 0}},
        {"Chat abc", NetMessage{msg::Chat{"abc"}}, {22, 3, 0, 0, 0, 97, 98, 99}},
        {"Command TogglePause", NetMessage{msg::Command{WorldCommand{wc::TogglePause{}}}}, {7, 3}},
        {"Leave", NetMessage{msg::Leave{}}, {12}},
        {"KeepAlive", NetMessage{msg::KeepAlive{}}, {13}},
        {"Probe", NetMessage{msg::Probe{}}, {14}},
        {"SnapshotLoaded", NetMessage{msg::SnapshotLoaded{}}, {17}},
        {"HostChange 3", NetMessage{msg::HostChange{3}}, {9, 3, 0, 0, 0}},
        {"LinkKey", NetMessage{msg::LinkKey{secret_bytes(100)}}, secret(40)},
        {"MemberProof", NetMessage{msg::MemberProof{secret_bytes(100)}}, secret(41)},
        {"SeatGrant", NetMessage{msg::SeatGrant{token_from(100)}}, secret(42)},
        {"SeatClaim", NetMessage{msg::SeatClaim{token_from(100)}}, secret(43)},
        {"SeatKeyList of one", NetMessage{msg::SeatKeyList{{seat_key(3, 100)}}}, key_list},
        {"SeatKeyList empty", NetMessage{msg::SeatKeyList{}}, {44, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.message.encode(), c.bytes) << c.what;
        EXPECT_EQ(c.message.type_byte(), c.bytes[0]) << c.what;
    }
}

TEST(NetMessage, HelloFieldsSitAtTheirOffsets) {
    const NetMessage hello{msg::Hello{1, 0x0807060504030201ull, 0xa0b0c0d0u, "Al", "m:7", 5}};
    // The order is type, four magic bytes, a 16-bit 1, the 64-bit number, the 32-bit number, the
    // two texts each behind a 32-bit length, the presence byte and the member id. The 64-bit value
    // was chosen so that its bytes read 1 to 8 when the lowest is sent first.
    const Bytes expected = {1, 'K', 'B',  '3',  'N',  1,    0, 1, 2, 3, 4,   5,   6,
                            7, 8,   0xd0, 0xc0, 0xb0, 0xa0, 2, 0, 0, 0, 'A', 'l', 3,
                            0, 0,   0,    'm',  ':',  '7',  1, 5, 0, 0, 0};
    EXPECT_EQ(hello.encode(), expected);
    // Absent, the member id is written as 0 after a presence byte of 0.
    Bytes absent = expected;
    // Index 32 is the presence byte: 19 bytes come before the name, then 4 + 2 for "Al" and 4 + 3
    // for "m:7". Index 33 is the low byte of the member id 5, whose other three bytes are already
    // 0. The length stays the same, since the id keeps its four bytes when absent.
    absent[32] = 0;
    absent[33] = 0;
    EXPECT_EQ(
        (NetMessage{msg::Hello{1, 0x0807060504030201ull, 0xa0b0c0d0u, "Al", "m:7", {}}}.encode()),
        absent);
}

TEST(NetMessage, BatchWelcomeAndSnapshotFieldsSitInWireOrder) {
    Bytes batch = {8};
    // On the wire the three numbers 7, 1440 and 2880 come before the entry count, although the
    // initializer below names the entries first. The final 3 is the number stored with the single
    // entry, and its command follows.
    for (std::uint32_t v : {7u, 1440u, 2880u, 1u, 3u})
        put_u32_le(batch, v);
    batch.push_back(3);  // TogglePause
    // The extra parentheses around the message are needed: the preprocessor does not treat braces
    // as grouping, so the commas inside would otherwise split the macro argument.
    EXPECT_EQ((NetMessage{msg::CommandBatch{{{3, WorldCommand{wc::TogglePause{}}}}, 7, 1440, 2880}}
                   .encode()),
              batch);

    Bytes welcome = {2};
    put_u32_le(welcome, 4);
    put_u32_le(welcome, 1);
    welcome.push_back(1);
    put_u32_le(welcome, 1);
    // A player's two numbers, 1 and 9, are sent ahead of both texts, although the initializer
    // lists the texts first. The last 1 is the length of the name.
    for (std::uint32_t v : {1u, 9u, 1u})
        put_u32_le(welcome, v);
    welcome.push_back('A');
    put_u32_le(welcome, 1);
    welcome.push_back('m');
    EXPECT_EQ((NetMessage{msg::Welcome{4, 1, true, {{"A", "m", 1, 9}}}}.encode()), welcome);

    // Neighbouring fields get different values, so exchanging two of them in the encoder changes
    // the expected bytes. The values of this record are repeated by hand in the byte list below
    // and must be changed together with it.
    SnapshotRecord r;
    r.world.save = {0xee};
    r.world.clock = 0x01020304;
    r.world.speed = 5;
    r.world.saved_speed = 6;
    r.world.game_seed = 0x11;
    r.world.seed_word = 0x12;
    r.world.crt_rng = 0x13;
    r.world.command_hash = 0x1415;
    r.world.peers = {{"P", 2, 3}};
    r.world.roster = {{0x21, 4, 2}};
    r.host_id = 0x31;
    r.your_id = 0x32;
    r.applied_seq = 0x33;
    r.until_minute = 0x34;
    r.announced_until = 0x35;
    r.scheduled = {{WorldCommand{wc::TogglePause{}}, 0x41, 0x42}};
    r.world.step_scratch.car_serial_counter = 0x51;
    r.world.step_scratch.consist_refresh_count = 0x52;
    r.world.step_scratch.world_factor = 1.0f;
    r.world.step_scratch.freed_cars = {{0x53, {0xab}}};
    Bytes snapshot = {16, 2};
    put_u32_le(snapshot, 1);
    snapshot.push_back(0xee);
    put_u32_le(snapshot, 0x01020304);
    snapshot.insert(snapshot.end(), {5, 6});
    // The 64-bit hash 0x1415 appears as two 32-bit halves, low half first, which is why a 0 ends
    // this list.
    for (std::uint32_t v : {0x11u, 0x12u, 0x13u, 0x1415u, 0u})
        put_u32_le(snapshot, v);  // the command hash is a u64
    for (std::uint32_t v : {1u, 2u, 3u, 1u})
        put_u32_le(snapshot, v);  // peers: count, id, identity, name length
    snapshot.push_back('P');
    put_u32_le(snapshot, 1);
    put_u32_le(snapshot, 0x21);
    snapshot.insert(snapshot.end(), {4, 2});
    // A scheduled entry sends its two numbers, 0x41 and 0x42, before the command, the reverse of
    // the order in the initializer. The command's single byte is therefore added after this loop.
    for (std::uint32_t v : {0u, 0x31u, 0x32u, 0x33u, 0x34u, 0x35u, 1u, 0x41u, 0x42u})
        put_u32_le(snapshot, v);  // no players, the ids and numbers, one scheduled
    snapshot.push_back(3);
    for (std::uint32_t v : {0u, 0u})
        put_u32_le(snapshot, v);  // no open mergers, no open elections
    // The train step's car serial, consist mark, world factor (1.0f) and one
    // freed car: its id as a u64, then its bytes.
    for (std::uint32_t v : {0x51u, 0x52u, 0x3f800000u, 1u, 0x53u, 0u, 1u})
        put_u32_le(snapshot, v);
    snapshot.push_back(0xab);
    EXPECT_EQ((NetMessage{msg::Snapshot(SnapshotKind::Resync, r)}.encode()), snapshot);
}

// The save holds bytes that are not valid UTF-8 and one name holds a two-byte letter, so treating
// the save as text or counting letters instead of bytes would show. The ballots stay empty here.
// Any change to a list or text in this record also changes the record_size sum in the round trip
// test.
SnapshotRecord record_sample() {
    SnapshotRecord r;
    r.world.save = {0x00, 0xff, 0xc0, 0x80, 0x7f};
    r.world.clock = 123456;
    r.world.speed = 3;
    r.world.saved_speed = 4;
    r.world.game_seed = 0xdead;
    r.world.seed_word = 0xbeef;
    r.world.crt_rng = 0xfeedface;
    r.world.command_hash = 0x0123456789abcdefull;
    r.world.peers = {{"Ann", 1, 7}, {"B\xc3\xb6rje", 2, 1}};
    r.world.roster = {{10, 1, 0}, {11, 2, 1}, {12, 4, 2}};
    r.players = {{"Ann", "127.0.0.1:4000", 1, 7}, {"B\xc3\xb6rje", "127.0.0.1:4001", 2, 1}};
    r.host_id = 1;
    r.your_id = 2;
    r.applied_seq = 17;
    r.until_minute = 99000;
    r.announced_until = 101000;
    r.scheduled = {
        {WorldCommand{wc::SeedRng{5}}, 99100, 1},
        {WorldCommand{wc::Build{
             sim::BuildCommand{sim::build_cmd::LayTrack{1, 2, 3, 4, 5, 6, 7, true, false, -1}}}},
         99200, 2},
        {WorldCommand{wc::Finance{sim::FinanceCommand{sim::finance_cmd::MergerVote{3, 4, true}}}},
         99300, 2},
    };
    r.world.step_scratch.car_serial_counter = 70001;
    r.world.step_scratch.freed_cars = {{4, {1, 2, 3}}, {9, {4, 5}}};
    return r;
}

// Every message type: its type byte, its encoded size and the same message
// back.
TEST(NetMessage, EveryTypeSurvivesTheRoundTrip) {
    const std::vector<PeerInfo> players = {{"Ann", "m:1", 1, 7}, {"Bo", "127.0.0.1:9", 3, 2}};
    // The list count takes 4 bytes. Each player has 16 fixed bytes, two numbers and two text
    // lengths, plus the texts themselves: 3 + 3 for the first and 2 + 11 for the second. That
    // gives 4 + 22 + 29 = 55, so Welcome is 65 bytes and Roster 60.
    const std::size_t players_size = 4 + (16 + 3 + 3) + (16 + 2 + 11);
    const WorldCommand lay_track{wc::Build{sim::BuildCommand{
        sim::build_cmd::LayTrack{1, -2, 3, -4, 5, 6, 7, true, true, 0x7fffffff}}}};
    const WorldCommand trade{
        wc::Finance{sim::FinanceCommand{sim::finance_cmd::StockTrade{2, 3, false, true}}}};
    const SnapshotRecord record = record_sample();
    // Follows the wire order of record_sample(): save, clock, two speeds, three 32-bit values,
    // hash, peers, seat roster, players, five numbers and the scheduled commands, then the two
    // parts noted below. The second name counts 6 bytes because its accented letter takes two. The
    // sum is 320, and the message adds 2 for type and kind.
    const std::size_t record_size =
        (4 + 5) + 4 + 1 + 1 + 4 + 4 + 4 + 8 + (4 + (12 + 3) + (12 + 6)) + (4 + 3 * 6) +
        (4 + 16 + 3 + 14 + 16 + 6 + 14) + 20 + (4 + (8 + 5) + (8 + 36) + (8 + 11)) +
        (4 + 4) +                              // no open mergers, no open elections
        (12 + 4 + (8 + 4 + 3) + (8 + 4 + 2));  // the train step's values, two freed cars
    struct Case {
        const char* what;
        NetMessage message;
        std::uint8_t type;
        std::size_t size;
    };
    // The sizes are sums written by hand, not taken from the encoder, so an added or widened field
    // fails here even if it decodes correctly. "Hello joiner" shows the fixed part of 32 bytes
    // with both texts empty, and the Chat row counts 18 bytes although its last letter is a single
    // character.
    const std::vector<Case> cases = {
        {"Hello member",
         NetMessage{msg::Hello{1, 0xffffffffffffffffull, 4, "Ann", "127.0.0.1:4000", 9}}, 1,
         32 + 3 + 14},
        {"Hello joiner", NetMessage{msg::Hello{2, 7, 4, "", "", {}}}, 1, 32},
        {"Welcome", NetMessage{msg::Welcome{3, 1, true, players}}, 2, 10 + players_size},
        {"Refuse", NetMessage{msg::Refuse{"the game is full"}}, 3, 5 + 16},
        {"Roster", NetMessage{msg::Roster{1, players}}, 4, 5 + players_size},
        {"Roster empty", NetMessage{msg::Roster{1, {}}}, 4, 9},
        {"Command", NetMessage{msg::Command{lay_track}}, 7, 1 + 36},
        {"CommandBatch",
         NetMessage{
             msg::CommandBatch{{{1, lay_track}, {3, trade}, {1, WorldCommand{}}}, 8, 1440, 2880}},
         8, 17 + (4 + 36) + (4 + 12) + (4 + 2)},
        {"KeepAlive", NetMessage{msg::KeepAlive{}}, 13, 1},
        {"Probe", NetMessage{msg::Probe{}}, 14, 1},
        {"Leave", NetMessage{msg::Leave{}}, 12, 1},
        {"Ping", NetMessage{msg::Ping{0xfedcba9876543210ull}}, 10, 9},
        {"Pong", NetMessage{msg::Pong{1}}, 11, 9},
        {"StateCheck", NetMessage{msg::StateCheck{40320, digest_sample()}}, 15, 69},
        {"StateMismatch", NetMessage{msg::StateMismatch{40320, digest_sample(), 0x8a}}, 20, 70},
        {"StateReport", NetMessage{msg::StateReport{40320, digest_sample(), {0xff, 0xfe, 0}}}, 21,
         73 + 3},
        {"Snapshot", NetMessage{msg::Snapshot(SnapshotKind::Join, record)}, 16, 2 + record_size},
        {"Snapshot empty", NetMessage{msg::Snapshot(SnapshotKind::Resync, SnapshotRecord{})}, 16,
         2 + 4 + 26 + 4 + 4 + 4 + 20 + 4 + 8 + 16},
        {"SnapshotLoaded", NetMessage{msg::SnapshotLoaded{}}, 17, 1},
        {"HostChange", NetMessage{msg::HostChange{0xffffffffu}}, 9, 5},
        {"Chat", NetMessage{msg::Chat{"[MP_APPROVE:2] h\xc3\xa9"}}, 22, 5 + 18},
        {"LinkKey", NetMessage{msg::LinkKey{secret_bytes(1)}}, 40, 33},
        {"MemberProof", NetMessage{msg::MemberProof{secret_bytes(2)}}, 41, 33},
        {"SeatGrant", NetMessage{msg::SeatGrant{token_from(3)}}, 42, 33},
        {"SeatClaim", NetMessage{msg::SeatClaim{token_from(4)}}, 43, 33},
        {"SeatKeyList", NetMessage{msg::SeatKeyList{{seat_key(2, 5), seat_key(9, 6)}}}, 44,
         5 + 2 * 36},
    };
    // One flag for each alternative of the message variant, taken from the type itself. A new
    // alternative therefore fails the loop at the end until a row for it is added to the table.
    std::vector<bool> seen(std::variant_size_v<decltype(NetMessage::value)>, false);
    for (const Case& c : cases) {
        const Bytes bytes = c.message.encode();
        // Must stop the test on a mismatch, since the next check reads the first byte and an empty
        // result has none.
        ASSERT_EQ(bytes.size(), c.size) << c.what;
        EXPECT_EQ(bytes[0], c.type) << c.what;
        auto back = NetMessage::decode(bytes);
        // The streamed text is evaluated only when the assertion fails, so error() is not called
        // on a successful result.
        ASSERT_TRUE(back.has_value()) << c.what << ": " << back.error().message();
        EXPECT_EQ(*back, c.message) << c.what;
        seen[c.message.value.index()] = true;
    }
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_TRUE(seen[i]) << "message type " << i << " is not in the table";
}

TEST(NetMessage, MessagesWithoutPayloadAreOneByte) {
    const NetMessage leave{msg::Leave{}}, keep{msg::KeepAlive{}}, probe{msg::Probe{}},
        loaded{msg::SnapshotLoaded{}};
    for (const NetMessage& m : {leave, keep, probe, loaded}) {
        const Bytes one = {m.type_byte()};
        auto back = NetMessage::decode(one);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->value.index(), m.value.index());
        // 12 is the type byte of Leave, so this also shows that a second complete message in the
        // same buffer is refused and not read as the next one.
        for (std::uint8_t extra : {0, 12, 255}) {
            const Bytes two = {m.type_byte(), extra};
            EXPECT_EQ(decode_error_text(two), "trailing bytes");
        }
    }
}

TEST(NetMessage, HelloPresenceByteIsABool) {
    Bytes bytes = NetMessage{msg::Hello{1, 2, 3, "n", "a", 77}}.encode();
    // A Hello ends with the presence byte and the four bytes of the member id, so the presence
    // byte sits five from the end whatever the length of the texts. The value 2 has to count as
    // present, just like 1.
    bytes[bytes.size() - 5] = 2;
    auto back = NetMessage::decode(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(std::get<msg::Hello>(back->value).member_id, std::optional<std::uint32_t>(77));
    // Absent, the id that follows is read and ignored.
    bytes[bytes.size() - 5] = 0;
    back = NetMessage::decode(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(std::get<msg::Hello>(back->value).member_id, std::nullopt);
}

// The bytes of a Snapshot up to and including its peers count.
Bytes snapshot_bytes_to_peers(std::uint8_t kind, std::uint32_t peers) {
    Bytes b = {16, kind};
    put_u32_le(b, 0);            // save
    // The 26 bytes are 4 for the clock, 1 + 1 for the speeds, 3 * 4 for the seeds and the random
    // state, and 8 for the hash. If a field is added there, this number must grow, or the peers
    // count lands in the wrong place.
    b.resize(b.size() + 26, 0);  // clock .. command_hash
    put_u32_le(b, peers);
    return b;
}

TEST(NetMessage, MalformedMessagesNameTheirFault) {
    // The count alone is sent, with no entries behind it. At 100000 the decoder accepts the count
    // and then runs out of bytes, while at 100001 it refuses the count itself. The two different
    // texts prove that the limit is inclusive, without building a huge message.
    Bytes batch_at_limit = {8};
    for (std::uint32_t v : {1u, 0u, 0u, 100000u})
        put_u32_le(batch_at_limit, v);
    Bytes batch_above = {8};
    for (std::uint32_t v : {1u, 0u, 0u, 100001u})
        put_u32_le(batch_above, v);
    Bytes batch_bad_command = {8};
    for (std::uint32_t v : {1u, 0u, 0u, 1u, 2u})
        put_u32_le(batch_bad_command, v);
    // The entry starts with the number 2, then command tag 6 leads to a construction command,
    // whose own tag 11 is unknown. The error therefore comes from the inner tag and not from the
    // outer one.
    batch_bad_command.insert(batch_bad_command.end(), {6, 11});

    const Bytes check = NetMessage{msg::StateCheck{1, digest_sample()}}.encode();
    Bytes check_68(check.begin(), check.end() - 1);
    Bytes check_70 = check;
    check_70.push_back(0);
    // StateMismatch and StateReport begin with the same fields as StateCheck, so changing the type
    // byte is enough to make a short message. At 69 bytes the first lacks its final byte and the
    // second lacks the length of its save.
    Bytes mismatch_69 = check;
    mismatch_69[0] = 20;
    Bytes report_69 = check;
    report_69[0] = 21;

    Bytes roster_65 = {4, 1, 0, 0, 0};
    put_u32_le(roster_65, 65);
    Bytes welcome_9 = {2, 1, 0, 0, 0, 1, 0, 0, 0};

    Bytes snapshot_peers_65 = snapshot_bytes_to_peers(1, 65);
    Bytes seat_roster_65 = snapshot_bytes_to_peers(1, 0);
    put_u32_le(seat_roster_65, 65);
    Bytes scheduled_above =
        NetMessage{msg::Snapshot(SnapshotKind::Join, SnapshotRecord{})}.encode();
    // The scheduled count, then the counts of the open mergers and elections
    // and the train step's 16 bytes.
    scheduled_above.resize(scheduled_above.size() - 12 - 16);
    Bytes scheduled_at_limit = scheduled_above;
    put_u32_le(scheduled_above, 1000001);
    put_u32_le(scheduled_at_limit, 1000000);
    Bytes mergers_above = NetMessage{msg::Snapshot(SnapshotKind::Join, SnapshotRecord{})}.encode();
    // Cut before the two ballot counts and the train step's 16 bytes.
    mergers_above.resize(mergers_above.size() - 8 - 16);
    Bytes mergers_cut = mergers_above;
    put_u32_le(mergers_above, MAX_OPEN_BALLOTS + 1);
    put_u32_le(mergers_cut, 1);
    Bytes freed_above = NetMessage{msg::Snapshot(SnapshotKind::Join, SnapshotRecord{})}.encode();
    // The count of freed cars is the last field of an empty record, so removing four bytes and
    // appending another number replaces just that count.
    freed_above.resize(freed_above.size() - 4);
    Bytes freed_cut = freed_above;
    put_u32_le(freed_above, MAX_FREED_CARS + 1);
    put_u32_le(freed_cut, 1);
    Bytes save_too_long = {16, 0};
    put_u32_le(save_too_long, static_cast<std::uint32_t>(sim::MAX_SNAPSHOT_SAVE_LEN + 1));

    Bytes chat_901 = {22};
    put_u32_le(chat_901, 901);
    // All 901 letters are present, so the refusal comes from the character limit and not from
    // missing bytes.
    chat_901.resize(chat_901.size() + 901, 'a');
    Bytes link_32 = NetMessage{msg::LinkKey{}}.encode();
    // The label counts the type byte: 32 bytes are the type and 31 bytes of key, one too few.
    link_32.pop_back();
    Bytes link_34 = NetMessage{msg::LinkKey{}}.encode();
    link_34.push_back(0);
    Bytes grant_32 = NetMessage{msg::SeatGrant{}}.encode();
    grant_32.pop_back();
    Bytes keys_above = {44};
    put_u32_le(keys_above, MAX_SEAT_KEYS + 1);
    Bytes keys_at_limit = {44};
    put_u32_le(keys_at_limit, MAX_SEAT_KEYS);
    Bytes key_cut = NetMessage{msg::SeatKeyList{{seat_key(2, 5)}}}.encode();
    key_cut.pop_back();

    Bytes hello_bad_name = {1, 'K', 'B', '3', 'N', 1, 0};
    // Pads the 7 bytes up to here with zeros for the 64-bit and 32-bit numbers, 7 + 8 + 4 = 19, so
    // that the name length comes next. The name is refused before the missing rest of the message
    // is noticed.
    hello_bad_name.resize(19, 0);
    hello_bad_name.insert(hello_bad_name.end(), {1, 0, 0, 0, 0xff});

    struct Case {
        const char* what;
        Bytes bytes;
        std::string text;
    };
    // The unknown types lie at the edges of the gaps between used values, such as 5 and 6 between
    // 4 and 7. The Hello rows fix the order of the checks: the magic is judged as soon as its four
    // bytes are there, so a wrong one is reported even when the rest is missing, but a part of it
    // counts as truncated.
    const std::vector<Case> cases = {
        {"empty", {}, "truncated message"},
        {"type 0", {0}, "unknown message type"},
        {"type 5", {5}, "unknown message type"},
        {"type 6", {6}, "unknown message type"},
        {"type 18", {18}, "unknown message type"},
        {"type 19", {19}, "unknown message type"},
        {"type 23", {23, 0}, "unknown message type"},
        {"type 39", {39}, "unknown message type"},
        {"type 45", {45}, "unknown message type"},
        {"type 200", {200}, "unknown message type"},
        {"Hello of 2 bytes", {1, 'K'}, "truncated message"},
        {"Hello of 4 bytes", {1, 'K', 'B', '3'}, "truncated message"},
        {"Hello of 5 bytes, wrong magic", {1, 'K', 'B', '3', 'X'}, "not an KB3 network peer"},
        {"Hello with wrong magic and more",
         {1, 'k', 'B', '3', 'N', 1, 0, 0},
         "not an KB3 network peer"},
        {"Hello of 5 bytes, right magic", {1, 'K', 'B', '3', 'N'}, "truncated message"},
        {"Hello name not UTF-8", hello_bad_name, "text is not UTF-8"},
        {"Welcome of 9 bytes", welcome_9, "truncated message"},
        {"Refuse reason cut", {3, 5, 0, 0, 0, 'a'}, "truncated message"},
        {"Refuse not UTF-8", {3, 1, 0, 0, 0, 0xc3}, "text is not UTF-8"},
        {"Command with tag 0", {7, 0}, "unknown command tag"},
        {"Command without command", {7}, "truncated message"},
        {"Command with trailing byte", {7, 3, 3}, "trailing bytes"},
        {"batch of 100000 without entries", batch_at_limit, "truncated message"},
        {"batch of 100001", batch_above, "batch too large"},
        {"batch with an unknown construction", batch_bad_command, "unknown construction command"},
        {"Ping cut", {10, 1, 2, 3, 4, 5, 6, 7}, "truncated message"},
        {"StateCheck of 68 bytes", check_68, "truncated message"},
        {"StateCheck of 70 bytes", check_70, "trailing bytes"},
        {"StateMismatch of 69 bytes", mismatch_69, "truncated message"},
        {"StateReport of 69 bytes", report_69, "truncated message"},
        {"Snapshot of one byte", {16}, "truncated message"},
        {"Snapshot kind 3", {16, 3}, "unknown snapshot kind"},
        {"Snapshot kind 255", {16, 255, 0, 0}, "unknown snapshot kind"},
        {"Snapshot save above its limit", save_too_long, "truncated message"},
        {"Snapshot peers 65", snapshot_peers_65, "too many players"},
        {"Snapshot seat roster 65", seat_roster_65, "too many outcomes"},
        {"Snapshot scheduled 1000001", scheduled_above, "too many pending commands"},
        {"Snapshot scheduled 1000000 without entries", scheduled_at_limit, "truncated message"},
        {"Snapshot open mergers 1025", mergers_above, "too many open ballots"},
        {"Snapshot open merger without its voters", mergers_cut, "truncated message"},
        {"Snapshot freed cars 65536", freed_above, "too many freed cars"},
        {"Snapshot freed car without its id", freed_cut, "truncated message"},
        {"Roster players 65", roster_65, "too many players"},
        {"HostChange cut", {9, 1, 0, 0}, "truncated message"},
        {"Chat of 901 letters", chat_901, "chat text too long"},
        {"Chat with byte 255", {22, 1, 0, 0, 0, 255}, "text is not UTF-8"},
        {"LinkKey of 32 bytes", link_32, "truncated message"},
        {"LinkKey of 34 bytes", link_34, "trailing bytes"},
        {"SeatGrant of 32 bytes", grant_32, "truncated message"},
        {"SeatKeyList of 257 keys", keys_above, "too many seat keys"},
        {"SeatKeyList of 256 keys without entries", keys_at_limit, "truncated message"},
        {"SeatKeyList key cut", key_cut, "truncated message"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode_error_text(c.bytes), c.text) << c.what;
}

TEST(NetMessage, LimitsAcceptWhatTheyAllow) {
    std::vector<PeerInfo> players;
    // Fills the list to exactly 64 players, the counterpart of the refused count of 65 above. Here
    // the entries are present, so the whole message must decode.
    for (std::uint32_t id = 1; id <= 64; ++id)
        players.push_back({"p" + std::to_string(id), "127.0.0.1:" + std::to_string(id), id, id});
    const NetMessage roster{msg::Roster{1, players}};
    auto back = NetMessage::decode(roster.encode());
    ASSERT_TRUE(back.has_value()) << back.error().message();
    EXPECT_EQ(std::get<msg::Roster>(back->value).players.size(), 64u);

    const Bytes check = NetMessage{msg::StateCheck{1, digest_sample()}}.encode();
    ASSERT_EQ(check.size(), 69u);
    EXPECT_EQ(decode_error_text(check), "decoded");

    msg::SeatKeyList keys;
    for (std::uint32_t person = 1; person <= MAX_SEAT_KEYS; ++person)
        keys.keys.push_back(seat_key(person, static_cast<std::uint8_t>(person)));
    back = NetMessage::decode(NetMessage{keys}.encode());
    ASSERT_TRUE(back.has_value()) << back.error().message();
    EXPECT_EQ(std::get<msg::SeatKeyList>(back->value), keys);

    // 900 characters of three bytes each: the limit counts characters.
    std::string wide;
    // Gives 900 * 3 = 2700 bytes. A limit that counted bytes would refuse this text, and the size
    // check at the end shows that nothing was cut off.
    for (int i = 0; i < 900; ++i)
        wide += "\xe2\x82\xac";
    const NetMessage chat{msg::Chat{wide}};
    back = NetMessage::decode(chat.encode());
    ASSERT_TRUE(back.has_value()) << back.error().message();
    EXPECT_EQ(std::get<msg::Chat>(back->value).text.size(), 2700u);
}

// Read as text, these four bytes would be refused as invalid UTF-8. The save must come back
// unchanged because it is raw data.
TEST(NetMessage, StateReportSaveIsNotText) {
    const NetMessage report{msg::StateReport{7, digest_sample(), {0xff, 0xc0, 0x80, 0xfe}}};
    auto back = NetMessage::decode(report.encode());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(std::get<msg::StateReport>(back->value).save, (Bytes{0xff, 0xc0, 0x80, 0xfe}));
}

TEST(NetMessage, ACommandErrorShowsThroughTheDisplayText) {
    const Bytes bytes = {7, 15};
    auto m = NetMessage::decode(bytes);
    ASSERT_FALSE(m.has_value());
    // message() puts the prefix of the error kind in front, whereas the table above compares the
    // bare text field.
    EXPECT_EQ(m.error().message(), "malformed message: unknown command tag");
}

TEST(NetMessage, SnapshotCarriesTheRosterFlagAsItIs) {
    // The seat roster keeps 2 for "no outcome"; it must not arrive as 1.
    SnapshotRecord record;
    record.world.roster = {{5, 3, 2}, {6, 1, 1}, {7, 2, 0}};
    // Also sends the Start kind, while the round trip table uses Join and Resync.
    const NetMessage snapshot{msg::Snapshot(SnapshotKind::Start, record)};
    auto back = NetMessage::decode(snapshot.encode());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(std::get<msg::Snapshot>(back->value).record->world.roster, record.world.roster);
}

// The record is reached through a pointer, so a copy that shared it would let the change to b
// appear in a as well. With separate records a keeps its 5 save bytes while b has 6.
TEST(NetMessage, SnapshotCopiesAreDeep) {
    msg::Snapshot a(SnapshotKind::Join, record_sample());
    msg::Snapshot b = a;
    b.record->world.save.push_back(1);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.record->world.save.size() + 1, b.record->world.save.size());
}

TEST(NetMessage, SnapshotCarriesTheOpenBallots) {
    // A merger put to two shareholders, one of whom has voted yes, and a
    // chairman election still awaiting its only voter.
    SnapshotRecord record = record_sample();
    record.world.merger_proposals = {
        {.voters = {.persons = {3, 7}, .waiting = {1, 0}, .yes = {1, 0}},
         .id = 41,
         .buyer = 2,
         .target = 5,
         .offer = 64}};
    record.world.elections = {{.voters = {.persons = {7}, .waiting = {0}, .yes = {0}},
                               .id = 42,
                               .company = 5,
                               .challenger = 3}};
    const NetMessage snapshot{msg::Snapshot(SnapshotKind::Join, record)};
    auto back = NetMessage::decode(snapshot.encode());
    ASSERT_TRUE(back.has_value()) << back.error().message();
    // Both sides are records, not pointers, so the contents are compared. The check covers the
    // train step values that follow the ballots on the wire, which would be shifted by a voter
    // list read at the wrong length.
    EXPECT_EQ(*std::get<msg::Snapshot>(back->value).record, record);
}

TEST(NetMessage, ASnapshotWithTooManyVotersIsRefused) {
    SnapshotRecord record = record_sample();
    sim::Election& e = record.world.elections.emplace_back();
    // The encoder writes the over-long list without complaint, and it is the decoder that enforces
    // the limit. Only the list of persons exceeds it; the other two voter lists stay empty.
    e.voters.persons.assign(MAX_BALLOT_VOTERS + 1, 3);
    auto back = NetMessage::decode(NetMessage{msg::Snapshot(SnapshotKind::Join, record)}.encode());
    ASSERT_FALSE(back.has_value());
    EXPECT_EQ(back.error().message(), "malformed message: too many voters");
}

}  // namespace
}  // namespace kelbo::net
