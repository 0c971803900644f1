// Peers leaving over the in-memory hub with the clock driven by hand: the
// ways out of a game, the departure at one minute on every World, the host
// passing to the lowest id, and a peer removed by the host.

#include <gtest/gtest.h>

#include <algorithm>

#include "net/session.hpp"
#include "session/game_fixture.hpp"
#include "session/hub_game.hpp"
#include "session/session_fixture.hpp"
#include "session/start_hub.hpp"
#include "sim/network/seats.hpp"

namespace kelbo::net {
namespace {

using fixtures::events_of;
using fixtures::find_message;
using fixtures::HubGame;
using fixtures::StartHub;

std::vector<std::uint32_t> roster_ids(const std::vector<PeerInfo>& peers) {
    std::vector<std::uint32_t> ids;
    for (const auto& peer : peers)
        ids.push_back(peer.id);
    return ids;
}

const sim::WorldCommand kLeftThree{sim::cmd::NetPlayerLeft{3}};

TEST(SessionLeave, EachWayOutOfAGameOfThreeEndsInOneDeparture) {
    struct Case {
        const char* what;
        std::function<void(StartHub&)> go;  // player three goes
        LeaveReason reason;
    };
    const std::vector<Case> cases{
        {"its connection ends", [](StartHub& h) { h.ends[1].close(h.raws[1].conn); },
         LeaveReason::Dropped},
        {"it says goodbye", [](StartHub& h) { h.raws[1].send(NetMessage{msg::Leave{}}); },
         LeaveReason::Left},
        {"it falls silent",
         [](StartHub& h) {
             // Player two keeps talking; 90,001 ms of silence are allowed.
             h.raws[0].send(NetMessage{msg::KeepAlive{}});
             h.host.poll(90001);
             EXPECT_EQ(h.host.peers.size(), 3u);
             h.raws[0].send(NetMessage{msg::KeepAlive{}});
             h.now = 90002;
         },
         LeaveReason::TimedOut},
    };
    for (const auto& c : cases) {
        StartHub hub;
        hub.join("two");
        hub.join("three");
        ASSERT_TRUE(hub.host.start_game());
        for (auto& raw : hub.raws)
            raw.send(NetMessage{msg::SnapshotLoaded{}});
        hub.host.poll(0);
        ASSERT_EQ(hub.host.state, SessionState::InGame) << c.what;
        for (auto& raw : hub.raws)
            raw.messages();
        c.go(hub);
        const auto events = hub.host.poll(hub.now);
        EXPECT_EQ(events_of<ev::PlayerLeft>(events),
                  (std::vector<ev::PlayerLeft>{{"three", 3, c.reason}}))
            << c.what;
        EXPECT_EQ(roster_ids(hub.host.peers), (std::vector<std::uint32_t>{1, 2})) << c.what;
        EXPECT_FALSE(hub.host.links.contains(3)) << c.what;
        // The host queues the departure for every World; player two hears
        // of it in the roster and in the batch.
        const auto queued = fixtures::host_queued(hub.host);
        ASSERT_EQ(queued.size(), 1u) << c.what;
        EXPECT_EQ(queued[0], (PendingCommand{1, kLeftThree})) << c.what;
        const auto to_two = hub.raws[0].messages();
        const auto* roster = find_message<msg::Roster>(to_two);
        ASSERT_NE(roster, nullptr) << c.what;
        EXPECT_EQ(roster_ids(roster->players), (std::vector<std::uint32_t>{1, 2})) << c.what;
        // Its person is still the departed player's until that minute.
        EXPECT_TRUE(sim::person_of_peer(hub.host.world(), 3)) << c.what;
    }
}

TEST(SessionLeave, ADepartureHandsThePersonOverAtOneMinuteOnEveryPeer) {
    HubGame game(fixtures::seat_world(3));
    game.add_player("two");
    game.add_player("three");
    game.start();
    const auto person = sim::person_of_peer(game.host.world(), 3);
    ASSERT_TRUE(person);
    game.clear_events();
    game.players[1].leave();
    game.run_to(5000);
    const ev::PlayerLeft left{"three", 3, LeaveReason::Left};
    EXPECT_EQ(events_of<ev::PlayerLeft>(game.host_events), std::vector<ev::PlayerLeft>{left});
    EXPECT_EQ(events_of<ev::PlayerLeft>(game.player_events[0]), std::vector<ev::PlayerLeft>{left});
    const ev::PersonReleased released{3, static_cast<std::uint32_t>(*person)};
    EXPECT_EQ(events_of<ev::PersonReleased>(game.host_events),
              std::vector<ev::PersonReleased>{released});
    EXPECT_EQ(events_of<ev::PersonReleased>(game.player_events[0]),
              std::vector<ev::PersonReleased>{released});
    EXPECT_FALSE(sim::person_of_peer(game.host.world(), 3));
    EXPECT_FALSE(sim::person_of_peer(game.players[0].world(), 3));
    // The departure is hashed with the minute it took effect: equal hashes,
    // equal minutes.
    EXPECT_EQ(game.players[0].world().session->command_hash,
              game.host.world().session->command_hash);
    EXPECT_EQ(game.players[0].world().session->peers, game.host.world().session->peers);
    // The one who left: its first poll after leaving said Closed, the later
    // ones nothing.
    EXPECT_EQ(game.player_events[1], (SessionEvents{{ev::Closed{}}}));
}

TEST(SessionLeave, ATwoPeerGameWhosePlayerTimesOutPlaysOnAlone) {
    StartHub hub;
    auto& raw = fixtures::start_with_one(hub);
    raw.messages();
    // A command of the player still waiting for its minute, and one of the
    // host's for the next batch.
    const sim::WorldCommand build{
        sim::cmd::Build{sim::BuildCommand{sim::build_cmd::DeleteTrain{9}}}};
    hub.host.scheduled.push_back(ScheduledCommand{build, 1'000'000, 2});
    const std::uint64_t hash = hub.host.world().session->command_hash;
    hub.host.poll(90001);
    EXPECT_EQ(hub.host.peers.size(), 2u);
    hub.host.pending.push_back(PendingCommand{1, fixtures::set_speed(5)});
    const auto events = hub.host.poll(90002);
    EXPECT_EQ(events_of<ev::PlayerLeft>(events),
              (std::vector<ev::PlayerLeft>{{"two", 2, LeaveReason::TimedOut}}));
    EXPECT_TRUE(hub.host.scheduled.empty());
    EXPECT_TRUE(hub.host.pending.empty());
    EXPECT_EQ(hub.host.world().speed, 5);
    EXPECT_NE(hub.host.world().session->command_hash, hash);
    EXPECT_EQ(hub.host.host_id, 1u);
    EXPECT_EQ(hub.host.world().session->peers.size(), 1u);
    EXPECT_FALSE(sim::person_of_peer(hub.host.world(), 2));
    // From now on every command applies at once.
    hub.host.submit_command(fixtures::set_speed(2));
    EXPECT_EQ(hub.host.world().speed, 2);
}

TEST(SessionLeave, WhenTheHostLeavesTheLowestIdTakesOverWithAnExtendedGrant) {
    HubGame game(fixtures::seat_world(3));
    game.add_player("two");
    // Ids 3 and 4 were given and their players left again.
    game.host.peers.push_back({"gone", "mem:gone3", 3, 0});
    game.host.peers.push_back({"gone", "mem:gone4", 4, 0});
    game.add_player("five");
    retain_not_id(game.host.peers, 3);
    retain_not_id(game.host.peers, 4);
    game.host.broadcast_roster();
    MemSession& two = game.players[0];
    MemSession& five = game.players[1];
    ASSERT_EQ(five.local_id, 5u);
    game.settle();
    game.start();
    game.run_to(1000);
    ASSERT_EQ(five.state, SessionState::InGame);
    game.clear_events();

    game.host.leave();
    const std::int64_t clock = two.world().clock;
    game.settle();
    for (const auto& events : game.player_events) {
        EXPECT_EQ(events_of<ev::PlayerLeft>(events),
                  (std::vector<ev::PlayerLeft>{{"host", 1, LeaveReason::Left}}));
        // Five ignores the HostChange{2}: 2 already is its host.
        EXPECT_EQ(events_of<ev::HostChanged>(events), (std::vector<ev::HostChanged>{{2}}));
    }
    EXPECT_TRUE(two.is_host());
    EXPECT_EQ(five.host_id, 2u);
    // Two's first batch carries the extra grant and the old host's
    // departure, and the numbering goes on. The extra grant stays within
    // three seconds of play (9,600 minutes at this speed), so that nobody
    // hurries or jumps to it.
    EXPECT_FALSE(two.extend_lead);
    EXPECT_GT(static_cast<std::int64_t>(two.announced_until), clock + 6400 + 1);
    EXPECT_LE(static_cast<std::int64_t>(two.announced_until), clock + 3 * 3200);
    EXPECT_EQ(two.sent_seq, five.applied_seq);
    const std::int64_t before_step = two.world().clock;
    game.run_to(1100);
    EXPECT_LE(two.world().clock - before_step, 2 * 320);
    game.run_to(4000);
    EXPECT_EQ(two.world().session->peers.size(), 2u);
    EXPECT_EQ(five.world().session->peers, two.world().session->peers);
    EXPECT_EQ(five.world().session->command_hash, two.world().session->command_hash);
    EXPECT_TRUE(events_of<ev::Error>(game.player_events[1]).empty());
}

TEST(SessionLeave, InTheLobbyADepartureQueuesNothingAndTheRosterGoesAgain) {
    StartHub hub;
    hub.join("two");
    hub.join("three");
    hub.raws[0].messages();
    hub.raws[1].send(NetMessage{msg::Leave{}});
    hub.host.poll(0);
    EXPECT_TRUE(hub.host.pending.empty());
    const auto to_two = hub.raws[0].messages();
    const auto* roster = find_message<msg::Roster>(to_two);
    ASSERT_NE(roster, nullptr);
    EXPECT_EQ(roster_ids(roster->players), (std::vector<std::uint32_t>{1, 2}));
    // Down to the host alone, the roster still goes to whoever is linked:
    // nobody.
    hub.raws[0].send(NetMessage{msg::Leave{}});
    hub.host.poll(0);
    EXPECT_EQ(roster_ids(hub.host.peers), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(hub.host.state, SessionState::Lobby);
}

TEST(SessionLeave, ADepartureInABatchRemovesOnlyThePeerItNames) {
    struct Case {
        const char* what;
        std::uint32_t net_id;
        SessionEvents events;
        SessionState state;
        std::vector<std::uint32_t> roster;
    };
    const std::vector<Case> cases{
        {"a stale one for a departed id", 3, {}, SessionState::InGame, {1, 2, 4}},
        {"another player",
         4,
         {{ev::PlayerLeft{"four", 4, LeaveReason::Dropped}}},
         SessionState::InGame,
         {1, 2}},
        {"this peer",
         2,
         {{ev::Disconnected{"removed from the game"}}},
         SessionState::Closed,
         {1, 2, 4}},
    };
    for (const auto& c : cases) {
        MemHub mem;
        sim::World world = fixtures::seat_world(3);
        sim::set_peers(world, {{"host", 1, 7}, {"two", 2, 7}, {"four", 4, 7}}, 2);
        auto two = MemSession::new_host(fixtures::session_settings("two"), mem.endpoint("two"),
                                        std::move(world), fixtures::game_tables());
        two.peers = {fixtures::roster_entry(1, "host"), fixtures::roster_entry(2, "two"),
                     fixtures::roster_entry(4, "four")};
        two.local_id = 2;
        two.host_id = 1;
        two.state = SessionState::InGame;
        const auto at = static_cast<std::uint32_t>(two.world().clock);
        two.receive_batch(
            {{{1, sim::WorldCommand{sim::cmd::NetPlayerLeft{c.net_id}}}}, 1, at, at + 10});
        auto events = two.poll(100);
        std::erase_if(events, [](const SessionEvent& e) {
            return std::holds_alternative<ev::PersonReleased>(e.value);
        });
        EXPECT_EQ(events, c.events) << c.what;
        EXPECT_EQ(two.state, c.state) << c.what;
        EXPECT_EQ(roster_ids(two.peers), c.roster) << c.what;
    }
}

}  // namespace
}  // namespace kelbo::net
