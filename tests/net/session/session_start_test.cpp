// Starting a game over the in-memory hub with the clock driven by hand: the
// host's start snapshots and its wait for the loaded players, a player's
// start, join and resync snapshots, and the seat tokens.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "net/session.hpp"
#include "net/session_hello.hpp"
#include "session/game_fixture.hpp"
#include "session/session_fixture.hpp"
#include "session/start_hub.hpp"
#include "sim/network/seats.hpp"
#include "sim/saves/snapshot.hpp"

namespace kelbo::net {
namespace {

using fixtures::find_message;
using fixtures::holds;
using fixtures::RawEnd;
using fixtures::set_speed;
using fixtures::StartHub;

bool contains_bytes(const formats::Bytes& haystack, std::span<const std::uint8_t> needle) {
    return std::ranges::search(haystack, needle).begin() != haystack.end();
}

TEST(SessionStart, TheHostStartsThreePlayersAndWaitsForTheThirdLoaded) {
    StartHub hub;
    for (const char* name : {"two", "three", "four"})
        hub.join(name);
    hub.host.pending.push_back(PendingCommand{1, set_speed(3)});  // a lobby leftover
    const sim::WorldSnapshot before = sim::to_snapshot(hub.host.world());
    ASSERT_TRUE(hub.host.start_game());
    EXPECT_EQ(hub.host.state, SessionState::Starting);
    EXPECT_TRUE(hub.host.pending.empty());
    EXPECT_EQ(hub.host.poll(hub.now), (SessionEvents{{ev::GameStarted{}}}));
    ASSERT_TRUE(hub.host.world().session);
    EXPECT_EQ(hub.host.world().session->peers.size(), 4u);
    EXPECT_TRUE(hub.host.world().session->keep_saves);
    std::vector<std::vector<NetMessage>> got;
    for (auto& raw : hub.raws)
        got.push_back(raw.messages());
    for (std::uint32_t k = 0; k < 3; ++k) {
        const std::uint32_t id = k + 2;
        const auto* snapshot = find_message<msg::Snapshot>(got[k]);
        ASSERT_NE(snapshot, nullptr) << id;
        EXPECT_EQ(snapshot->kind, SnapshotKind::Start);
        const SnapshotRecord& record = *snapshot->record;
        EXPECT_EQ(record.your_id, id);
        EXPECT_EQ(record.host_id, 1u);
        EXPECT_EQ(record.players, hub.host.peers);
        EXPECT_EQ(record.applied_seq + record.until_minute + record.announced_until, 0u);
        EXPECT_TRUE(record.scheduled.empty());
        // The game as it was before the host bound the seats, which every
        // peer then binds alike.
        EXPECT_EQ(record.world, before);
        EXPECT_TRUE(hub.host.links.at(id).awaited);

        // Each player's token opens the seat the start bound it to, and
        // travels only to that player, never inside a snapshot.
        const auto* grant = find_message<msg::SeatGrant>(got[k]);
        ASSERT_NE(grant, nullptr) << id;
        const auto person = sim::person_of_peer(hub.host.world(), id);
        ASSERT_TRUE(person) << id;
        const sim::SeatKey* key = hub.host.seat_keys.find(static_cast<std::uint32_t>(*person));
        ASSERT_NE(key, nullptr) << id;
        EXPECT_TRUE(sim::seat_token_matches(grant->token, key->hash)) << id;
        for (std::uint32_t other = 0; other < 3; ++other) {
            if (other == k) continue;
            EXPECT_FALSE(*find_message<msg::SeatGrant>(got[other]) == *grant);
            const auto* their = find_message<msg::Snapshot>(got[other]);
            EXPECT_FALSE(contains_bytes(NetMessage{*their}.encode(), grant->token.bytes()));
        }
        EXPECT_FALSE(contains_bytes(NetMessage{*snapshot}.encode(), grant->token.bytes()));
        // Every player holds what the host keeps, the hashes and no token.
        const auto* keys = find_message<msg::SeatKeyList>(got[k]);
        ASSERT_NE(keys, nullptr) << id;
        EXPECT_EQ(keys->keys, hub.host.seat_keys.keys) << id;
    }
    // The host's own seat is keyed too; its token stays with the host.
    EXPECT_EQ(hub.host.seat_keys.keys.size(), 4u);
    const auto own = sim::person_of_peer(hub.host.world(), 1);
    ASSERT_TRUE(own && hub.host.seat_token);
    const sim::SeatKey* own_key = hub.host.seat_keys.find(static_cast<std::uint32_t>(*own));
    ASSERT_NE(own_key, nullptr);
    EXPECT_TRUE(sim::seat_token_matches(*hub.host.seat_token, own_key->hash));
    for (const auto& messages : got)
        for (const NetMessage& message : messages)
            EXPECT_FALSE(contains_bytes(message.encode(), hub.host.seat_token->bytes()));

    // Not InGame until the third player has loaded: no batch, no clock.
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(hub.host.state, SessionState::Starting) << k;
        hub.raws[k].send(NetMessage{msg::SnapshotLoaded{}});
        hub.now += 100;
        hub.host.poll(hub.now);
    }
    EXPECT_EQ(hub.host.state, SessionState::InGame);
    EXPECT_EQ(hub.host.clock_ms, hub.now);
}

TEST(SessionStart, AStartOnlyTheHostInTheLobbyMakesAndOneItCannotLoadGoesToNobody) {
    struct Case {
        const char* what;
        std::function<void(StartHub&)> change;
        NetError error;
    };
    const std::vector<Case> cases{
        {"not the host", [](StartHub& h) { h.host.host_id = 2; },
         NetError::other("only the host in the lobby can start")},
        {"already in the game", [](StartHub& h) { h.host.state = SessionState::InGame; },
         NetError::other("only the host in the lobby can start")},
        {"no game data", [](StartHub& h) { h.host.game_data = nullptr; },
         NetError::refused(
             "cannot load the start state: a snapshot with a save needs the game data")},
    };
    for (const auto& c : cases) {
        StartHub hub;
        hub.join("two");
        c.change(hub);
        const auto state_before = hub.host.state;
        const auto clock_before = hub.host.world().clock;
        const auto started = hub.host.start_game();
        ASSERT_FALSE(started) << c.what;
        EXPECT_EQ(started.error(), c.error) << c.what;
        EXPECT_EQ(hub.host.state, state_before) << c.what;
        EXPECT_EQ(hub.host.world().clock, clock_before) << c.what;
        EXPECT_TRUE(hub.host.poll(hub.now).empty()) << c.what;
        EXPECT_EQ(find_message<msg::Snapshot>(hub.raws.front().messages()), nullptr) << c.what;
        EXPECT_FALSE(hub.host.links.at(2).awaited) << c.what;
        EXPECT_TRUE(hub.host.seat_keys.keys.empty()) << c.what;
    }
}

TEST(SessionStart, ALateJoinerGetsTheRunningGameWithItsScheduledCommands) {
    StartHub hub;
    hub.join("two");
    ASSERT_TRUE(hub.host.start_game());
    const auto to_two = hub.raws.front().messages();
    const auto* grant = find_message<msg::SeatGrant>(to_two);
    ASSERT_NE(grant, nullptr);
    const sim::SeatToken token = grant->token;
    hub.raws.front().send(NetMessage{msg::SnapshotLoaded{}});
    hub.host.poll(hub.now);
    ASSERT_EQ(hub.host.state, SessionState::InGame);
    // Player two's departure, applied, leaves its seat free for its token.
    hub.host.world().net_player_left(2);
    // The lockstep's position as the host's batches left it; ids up to 6 were
    // given before.
    hub.host.largest_id = 6;
    hub.host.sent_seq = 4;
    hub.host.applied_seq = 4;
    hub.host.until_minute = 900;
    hub.host.announced_until = 1200;
    const std::vector<ScheduledCommand> waiting{
        {set_speed(2), 900, 2}, {sim::WorldCommand{sim::cmd::TogglePause{}}, 900, 1}};
    hub.host.scheduled.assign(waiting.begin(), waiting.end());

    const auto messages = hub.join("late", token);
    ASSERT_GE(messages.size(), 4u);
    ASSERT_TRUE(holds<msg::Welcome>(messages[0]));
    const auto& welcome = std::get<msg::Welcome>(messages[0].value);
    EXPECT_EQ(welcome.your_id, 7u);
    EXPECT_TRUE(welcome.in_game);
    ASSERT_TRUE(holds<msg::LinkKey>(messages[1]));
    ASSERT_TRUE(holds<msg::Snapshot>(messages[2]));
    const auto& snapshot = std::get<msg::Snapshot>(messages[2].value);
    EXPECT_EQ(snapshot.kind, SnapshotKind::Join);
    const SnapshotRecord& record = *snapshot.record;
    EXPECT_EQ(record.your_id, 7u);
    EXPECT_EQ(record.players, hub.host.peers);
    EXPECT_EQ(record.applied_seq, 4u);
    EXPECT_EQ(record.until_minute, 900u);
    EXPECT_EQ(record.announced_until, 1200u);
    EXPECT_EQ(record.scheduled, waiting);
    EXPECT_EQ(record.world, sim::to_snapshot(hub.host.world()));
    // The seats the host guards, should the newcomer come to host the game.
    ASSERT_TRUE(holds<msg::SeatKeyList>(messages[3]));
    EXPECT_EQ(std::get<msg::SeatKeyList>(messages[3].value).keys, hub.host.seat_keys.keys);
    EXPECT_EQ(hub.host.seat_keys.keys.size(), 2u);
    const auto queued = fixtures::host_queued(hub.host);
    ASSERT_EQ(queued.size(), waiting.size() + 1);
    const auto* joined = std::get_if<sim::cmd::NetPlayerJoined>(&queued.back().command.value);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->net_id, 7u);
    // Player two's person, the second of the roster.
    EXPECT_EQ(joined->person, 2);
}

// The host's person, and a person once held by player 2 and now played by
// the computer.
sim::World free_seat_world() {
    return support::load_world(
        support::seat_map_builder({{.slot = 1, .human = true, .identity = 7, .net_id = 1},
                                   {.slot = 4, .human = false, .identity = 5, .net_id = 2}}));
}

TEST(SessionStart, ARejoinWithItsTokenGetsItsPersonAndAWrongTokenNone) {
    auto issued = sim::SeatToken::generate();
    auto wrong = sim::SeatToken::generate();
    ASSERT_TRUE(issued && wrong);
    struct Case {
        const char* what;
        std::optional<sim::SeatToken> claim;
        std::optional<std::int32_t> person;  // none: refused
    };
    const std::vector<Case> cases{
        {"its token", *issued, 4},
        {"a wrong token", *wrong, std::nullopt},
        {"no token", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        sim::World world = free_seat_world();
        sim::set_peers(world, {sim::SessionPeer{"host", 1, 7}}, 1);
        StartHub hub(std::move(world));
        hub.host.state = SessionState::InGame;
        hub.host.seat_keys.keys.push_back({4, sim::seat_token_hash(*issued)});
        const auto messages = hub.join("back", c.claim);
        if (!c.person) {
            const auto* refused = find_message<msg::Refuse>(messages);
            ASSERT_NE(refused, nullptr) << c.what;
            EXPECT_EQ(refused->reason, "no free seat in this game") << c.what;
            EXPECT_TRUE(fixtures::host_queued(hub.host).empty()) << c.what;
            continue;
        }
        const auto queued = fixtures::host_queued(hub.host);
        ASSERT_EQ(queued.size(), 1u) << c.what;
        const auto& joined = std::get<sim::cmd::NetPlayerJoined>(queued[0].command.value);
        EXPECT_EQ(joined.person, *c.person) << c.what;
        // Applied, the seat is the player's again; it keeps its token, so
        // the host issues none for that seat (only one of its own, which a
        // game that never started lacks).
        hub.host.apply_command(queued[0]);
        EXPECT_EQ(sim::person_of_peer(hub.host.world(), joined.net_id), *c.person) << c.what;
        EXPECT_EQ(hub.host.seat_keys.keys.size(), 2u) << c.what;
        EXPECT_TRUE(sim::seat_token_matches(*issued, hub.host.seat_keys.find(4)->hash)) << c.what;
        EXPECT_EQ(find_message<msg::SeatGrant>(hub.raws.back().messages()), nullptr) << c.what;
    }
}

TEST(SessionStart, ANewcomerSeatedInARunningGameIsGrantedItsTokenOnceItsJoinIsApplied) {
    sim::World world = free_seat_world();
    sim::set_peers(world, {sim::SessionPeer{"host", 1, 7}}, 1);
    StartHub hub(std::move(world));
    hub.host.state = SessionState::InGame;
    const auto messages = hub.join("new");
    EXPECT_EQ(find_message<msg::SeatGrant>(messages), nullptr);
    const auto queued = fixtures::host_queued(hub.host);
    ASSERT_EQ(queued.size(), 1u);
    hub.host.apply_command(queued[0]);
    const auto granted = hub.raws.back().messages();
    const auto* grant = find_message<msg::SeatGrant>(granted);
    ASSERT_NE(grant, nullptr);
    const sim::SeatKey* key = hub.host.seat_keys.find(4);
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(sim::seat_token_matches(grant->token, key->hash));
}

// ---- a player's side, the raw end playing the host ----

// The host's game as a start left it: loaded from a start snapshot.
sim::World started_game() {
    auto world =
        sim::from_snapshot(sim::to_snapshot(fixtures::seat_world(3)), fixtures::game_tables());
    EXPECT_TRUE(world) << world.error();
    return std::move(*world);
}

struct PlayerAndHost : fixtures::JoinerAndHost {
    sim::World game = started_game();
    std::vector<PeerInfo> roster{fixtures::roster_entry(1, "host"), fixtures::roster_entry(2, "me"),
                                 fixtures::roster_entry(3, "three")};

    PlayerAndHost() { session.game_data = fixtures::game_tables(); }

    // Welcomed as seat 2 and in the game from the start snapshot at 500 ms.
    void play() {
        welcome(2, roster, false);
        raw.send(NetMessage{snapshot(SnapshotKind::Start)});
        session.poll(500);
        ASSERT_EQ(session.state, SessionState::InGame);
    }

    msg::Snapshot snapshot(SnapshotKind kind) const {
        SnapshotRecord record;
        record.world = sim::to_snapshot(game);
        record.players = roster;
        record.host_id = 1;
        record.your_id = 2;
        return msg::Snapshot(kind, std::move(record));
    }
    std::vector<NetMessage> to_host() {
        std::vector<NetMessage> out;
        for (auto& message : raw.messages())
            out.push_back(std::move(message));
        return out;
    }
};

TEST(SessionStart, APlayerInstallsItsStartSnapshotAndReportsItLoaded) {
    PlayerAndHost t;
    t.welcome(2, t.roster, false);
    t.session.pending.push_back(PendingCommand{2, set_speed(1)});
    t.to_host();
    t.raw.send(NetMessage{t.snapshot(SnapshotKind::Start)});
    EXPECT_EQ(t.session.poll(500), (SessionEvents{{ev::GameStarted{}}}));
    EXPECT_EQ(t.session.state, SessionState::InGame);
    EXPECT_EQ(t.session.clock_ms, 500u);
    EXPECT_TRUE(t.session.pending.empty());
    EXPECT_EQ(t.session.local_id, 2u);
    ASSERT_TRUE(t.session.world().session);
    EXPECT_EQ(t.session.world().session->local_net_id, 2u);
    EXPECT_TRUE(t.session.world().session->keep_saves);
    EXPECT_EQ(t.session.world().session->peers.size(), 3u);
    // The seats are bound as on the host, each peer to one person.
    for (std::uint32_t id = 1; id <= 3; ++id)
        EXPECT_TRUE(sim::person_of_peer(t.session.world(), id)) << id;
    const auto sent = t.to_host();
    EXPECT_NE(find_message<msg::SnapshotLoaded>(sent), nullptr);
}

TEST(SessionStart, APlayerThatCannotLoadTheStartSaysSoAndLeaves) {
    PlayerAndHost t;
    t.welcome(2, t.roster, false);
    t.to_host();
    msg::Snapshot broken = t.snapshot(SnapshotKind::Start);
    broken.record->world.save.assign(64, 0xee);
    t.raw.send(NetMessage{broken});
    EXPECT_EQ(t.session.poll(500), (SessionEvents{{ev::Error{"cannot start"}}, {ev::Closed{}}}));
    EXPECT_EQ(t.session.state, SessionState::Closed);
    const auto sent = t.to_host();
    EXPECT_EQ(find_message<msg::SnapshotLoaded>(sent), nullptr);
    EXPECT_NE(find_message<msg::Leave>(sent), nullptr);
}

TEST(SessionStart, AJoinSnapshotTakesTheHostsPositionAndDropsTheBatchesItCovers) {
    PlayerAndHost t;
    t.welcome(2, t.roster, true);
    ASSERT_EQ(t.session.state, SessionState::Joining);
    for (std::uint32_t seq : {3u, 5u, 7u})
        t.session.batches[seq] = msg::CommandBatch{{}, seq, 0, 0};
    const std::vector<ScheduledCommand> waiting{{set_speed(2), 900, 3}};
    msg::Snapshot join = t.snapshot(SnapshotKind::Join);
    join.record->applied_seq = 5;
    join.record->until_minute = 900;
    join.record->announced_until = 1200;
    join.record->scheduled = waiting;
    t.raw.send(NetMessage{join});
    EXPECT_EQ(t.session.poll(700), (SessionEvents{{ev::GameStarted{}}}));
    EXPECT_EQ(t.session.state, SessionState::InGame);
    EXPECT_EQ(t.session.clock_ms, 700u);
    EXPECT_EQ(t.session.applied_seq, 5u);
    EXPECT_EQ(t.session.until_minute, 900u);
    EXPECT_EQ(std::vector<ScheduledCommand>(t.session.scheduled.begin(), t.session.scheduled.end()),
              waiting);
    std::vector<std::uint32_t> kept;
    for (const auto& [seq, batch] : t.session.batches)
        kept.push_back(seq);
    EXPECT_EQ(kept, (std::vector<std::uint32_t>{7}));
    ASSERT_TRUE(t.session.world().session);
    EXPECT_TRUE(t.session.world().session->keep_saves);
    EXPECT_EQ(t.session.world().session->local_net_id, 2u);
    EXPECT_EQ(fixtures::digest_of(t.session.world()), fixtures::digest_of(t.game));
    // A late joiner reports nothing loaded: the host counted it ready.
    EXPECT_EQ(find_message<msg::SnapshotLoaded>(t.to_host()), nullptr);
}

TEST(SessionStart, AResyncKeepsTheTimeBaseAndAnUnloadableSnapshotChangesNothing) {
    PlayerAndHost t;
    ASSERT_NO_FATAL_FAILURE(t.play());
    const std::uint64_t base = t.session.clock_ms;

    t.game.clock += 1440;
    msg::Snapshot broken = t.snapshot(SnapshotKind::Resync);
    broken.record->world.save.assign(64, 0xee);
    t.raw.send(NetMessage{broken});
    const auto failed = t.session.poll(base + 50);
    ASSERT_EQ(failed.size(), 1u);
    const auto* error = std::get_if<ev::Error>(&failed[0].value);
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->text.starts_with("cannot load the snapshot: ")) << error->text;
    EXPECT_NE(t.session.world().clock, t.game.clock);

    msg::Snapshot resync = t.snapshot(SnapshotKind::Resync);
    resync.record->applied_seq = 9;
    t.raw.send(NetMessage{resync});
    EXPECT_EQ(t.session.poll(base + 60), (SessionEvents{{ev::Resynced{}}}));
    EXPECT_EQ(t.session.clock_ms, base);
    EXPECT_EQ(t.session.applied_seq, 9u);
    EXPECT_EQ(t.session.world().clock, t.game.clock);
}

TEST(SessionStart, AWorldMovedOutIsTheOneTheSessionRunsAndAResyncReplacesItInPlace) {
    PlayerAndHost t;
    ASSERT_NO_FATAL_FAILURE(t.play());
    const std::int32_t started = t.session.world().clock;

    sim::World home;
    t.session.move_world_to(home);
    EXPECT_EQ(&t.session.world(), &home);
    EXPECT_EQ(home.clock, started);
    ASSERT_TRUE(home.session);
    EXPECT_EQ(home.session->local_net_id, 2u);
    t.session.move_world_to(home);  // already there: nothing changes
    EXPECT_EQ(home.clock, started);

    // The moved session keeps its place; the resync lands in the home World.
    MemSession moved = std::move(t.session);
    t.game.clock += 2880;
    t.raw.send(NetMessage{t.snapshot(SnapshotKind::Resync)});
    EXPECT_EQ(moved.poll(560), (SessionEvents{{ev::Resynced{}}}));
    EXPECT_EQ(&moved.world(), &home);
    EXPECT_EQ(home.clock, t.game.clock);
    ASSERT_TRUE(home.session);
    EXPECT_EQ(home.session->local_net_id, 2u);
}

TEST(SessionStart, AJoiningPlayerTakesASnapshotOnlyFromTheHostOnItsOwnConnection) {
    for (const std::uint32_t seat : {3u, 1u}) {
        PlayerAndHost t;
        t.welcome(2, t.roster, true);
        auto other = t.another("other");
        // Bound as if its member link were proven, even to the host's seat.
        t.session.bind_seat(seat, other.ours, false);
        RawEnd<MemEndpoint> raw_other(other.end, other.theirs);
        raw_other.send(NetMessage{t.snapshot(SnapshotKind::Join)});
        EXPECT_TRUE(t.session.poll(100).empty()) << seat;
        EXPECT_EQ(t.session.state, SessionState::Joining) << seat;
        EXPECT_FALSE(t.session.world().sim) << seat;
    }
}

}  // namespace
}  // namespace kelbo::net
