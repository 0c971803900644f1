// A joining player's session meeting its host's welcome, refusal or end,
// the host played by a raw endpoint on the in-memory hub.

#include <gtest/gtest.h>

#include "net/session.hpp"
#include "session/hub_game.hpp"
#include "session/session_fixture.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/person_record.hpp"

namespace kelbo::net {
namespace {

using fixtures::roster_entry;

TEST(SessionJoin, AWelcomeOnTheHostConnectionAdmitsThePlayer) {
    struct Case {
        bool in_game;
        SessionState state;
    };
    for (const auto& c : {Case{false, SessionState::Lobby}, Case{true, SessionState::Joining}}) {
        fixtures::JoinerAndHost pair;
        EXPECT_FALSE(pair.session.is_host());
        const auto events =
            pair.welcome(2, {roster_entry(3, "c"), roster_entry(1, "host"), roster_entry(2, "me")},
                         c.in_game, 250);
        EXPECT_EQ(events, (SessionEvents{{ev::Joined{2, 1}}}));
        EXPECT_EQ(pair.session.state, c.state);
        EXPECT_EQ(pair.session.local_id, 2u);
        EXPECT_EQ(pair.session.host_id, 1u);
        EXPECT_FALSE(pair.session.is_host());
        std::vector<std::uint32_t> ids;
        for (const auto& peer : pair.session.peers)
            ids.push_back(peer.id);
        EXPECT_EQ(ids, (std::vector<std::uint32_t>{1, 2, 3}));
        const ConnState& entry = pair.session.conns.at(pair.conn);
        EXPECT_EQ(entry.bound, 1u);
        EXPECT_EQ(entry.seat, 1u);
        PeerLink expected;
        expected.conn = pair.conn;
        expected.last_recv_ms = 250;
        expected.last_send_ms = 250;
        expected.awaited = true;
        EXPECT_EQ(pair.session.links, (std::map<std::uint32_t, PeerLink>{{1, expected}}));
    }
}

TEST(SessionJoin, AWelcomeOnABoundOrAForeignConnectionIsIgnored) {
    {
        fixtures::JoinerAndHost pair;
        pair.welcome(2, {roster_entry(1, "host"), roster_entry(2, "me")}, false);
        // Now bound: a second welcome changes nothing.
        EXPECT_TRUE(pair.welcome(9, {roster_entry(9, "x")}, true, 10).empty());
        EXPECT_EQ(pair.session.local_id, 2u);
        EXPECT_EQ(pair.session.peers.size(), 2u);
        EXPECT_EQ(pair.session.state, SessionState::Lobby);
    }
    {
        fixtures::JoinerAndHost pair;
        auto other = pair.another("stranger");
        fixtures::RawEnd<MemEndpoint> stranger(other.end, other.theirs);
        stranger.send(NetMessage{msg::Welcome{5, 5, false, {roster_entry(5, "s")}}});
        stranger.send(NetMessage{msg::Refuse{"go away"}});
        EXPECT_TRUE(pair.session.poll(10).empty());
        EXPECT_EQ(pair.session.state, SessionState::Joining);
        EXPECT_EQ(pair.session.local_id, 0u);
        EXPECT_TRUE(pair.session.links.empty());
        EXPECT_EQ(pair.session.conns.at(other.ours).bound, 0u);
    }
}

TEST(SessionJoin, TheHostClosingWhileJoiningDisconnectsAndLaterItIsTheHostLeaving) {
    {
        fixtures::JoinerAndHost pair;
        pair.host_end.close(2);
        EXPECT_EQ(pair.session.poll(10),
                  (SessionEvents{{ev::Disconnected{"the host closed the connection"}}}));
        EXPECT_EQ(pair.session.state, SessionState::Closed);
        EXPECT_TRUE(pair.session.poll(20).empty());
    }
    {
        fixtures::JoinerAndHost pair;
        pair.welcome(2, {roster_entry(1, "host"), roster_entry(2, "me")}, false);
        pair.host_end.close(2);
        // Alone, the player hosts what is left.
        EXPECT_EQ(pair.session.poll(10),
                  (SessionEvents{{ev::PlayerLeft{"host", 1, LeaveReason::Dropped}},
                                 {ev::HostChanged{2}}}));
        EXPECT_EQ(pair.session.state, SessionState::Lobby);
    }
}

TEST(SessionJoin, ARefusalEndsTheSessionWithItsReasonAsData) {
    fixtures::JoinerAndHost pair;
    pair.raw.send(NetMessage{msg::Refuse{"%1 is full {} %s"}});
    EXPECT_EQ(pair.session.poll(10), (SessionEvents{{ev::Disconnected{"%1 is full {} %s"}}}));
    EXPECT_EQ(pair.session.state, SessionState::Closed);
    // The refused player closed its side of the connection.
    const auto seen = pair.host_end.drain();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), TransportEvent::closed(2));
    EXPECT_TRUE(pair.session.poll(20).empty());
}

TEST(SessionJoin, APlayerWatchesOnlyTheHostsLink) {
    fixtures::JoinerAndHost pair;
    pair.welcome(3, {roster_entry(1, "host"), roster_entry(2, "b"), roster_entry(3, "me")}, false);
    auto other = pair.another("b");
    pair.session.bind_seat(2, other.ours, false);  // as a member hello binds it
    pair.raw.send(NetMessage{msg::KeepAlive{}});
    pair.session.poll(90000);
    // Seat 2 has been silent past the time-out, yet only the host drops it.
    EXPECT_TRUE(pair.session.poll(90002).empty());
    EXPECT_TRUE(pair.session.links.contains(1));
    EXPECT_TRUE(pair.session.links.contains(2));
    // The host's own silence past the time-out is noticed.
    // The lowest remaining id takes over.
    EXPECT_EQ(
        pair.session.poll(180002),
        (SessionEvents{{ev::PlayerLeft{"host", 1, LeaveReason::TimedOut}}, {ev::HostChanged{2}}}));
}

TEST(SessionJoin, AJoinerDuringAnOpenMergerVoteAwaitsItAndItResolvesAlikeOnBoth) {
    // The host plays alone; the second person's player left, so its seat is
    // free for a newcomer of the same identity.
    fixtures::HubGame game(fixtures::company_world(2));
    game.start();
    game.run_to(500);
    sim::World& world = game.host.world();
    auto second = *sim::find_record_mut<sim::PersonRecord>(world.sim->map, 2);
    second.set(sim::PersonRecord::human, 0);
    second.set(sim::PersonRecord::net_id, 9);
    second.set(sim::PersonRecord::identity, 7);
    // Company 1 has offered for company 2; the host's person, a holder of
    // company 2, has not voted yet.
    world.merger_proposals.push_back({.voters = {.persons = {1}, .waiting = {0}, .yes = {0}},
                                      .id = 1,
                                      .buyer = 1,
                                      .target = 2,
                                      .offer = 40});
    MemSession& joiner = game.add_player("two");
    game.run_to(1500);
    ASSERT_EQ(joiner.state, SessionState::InGame);
    EXPECT_EQ(joiner.world().merger_proposals, game.host.world().merger_proposals);

    game.host.submit_command(sim::WorldCommand{
        sim::cmd::Finance{sim::FinanceCommand{sim::finance_cmd::MergerVote{1, 1, false}}}});
    game.run_to(6000);
    // The vote reached both Worlds at the same minute and was counted alike
    // (in this small world the companies are no market's, so the ballot
    // stays open with no vote awaited): one ballot, the same on both.
    const auto& host_ballots = game.host.world().merger_proposals;
    ASSERT_EQ(host_ballots.size(), 1u);
    EXPECT_EQ(host_ballots[0].voters.waiting, (std::vector<std::uint8_t>{1}));
    EXPECT_EQ(joiner.world().merger_proposals, host_ballots);
    EXPECT_EQ(joiner.world().session->command_hash, game.host.world().session->command_hash);
}

}  // namespace
}  // namespace kelbo::net
