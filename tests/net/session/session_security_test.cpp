// Only the host's link speaks for the host: the messages that steer the game
// are taken from the host's seat alone, and never by the host itself.

#include <gtest/gtest.h>

#include <functional>

#include "net/session.hpp"
#include "session/session_fixture.hpp"

namespace kelbo::net {
namespace {

using fixtures::holds;
using fixtures::roster_entry;

// Player 3 of a roster 1 (host), 2, 3, 4, with members 2 and 4 linked on
// connections of their own.
struct PlayerWithMembers {
    fixtures::JoinerAndHost pair;
    fixtures::JoinerAndHost::Other two;
    fixtures::JoinerAndHost::Other four;
    fixtures::RawEnd<MemEndpoint> raw_two;
    fixtures::RawEnd<MemEndpoint> raw_four;

    explicit PlayerWithMembers(bool in_game = false)
        : two(joined(in_game).another("two")),
          four(pair.another("four")),
          raw_two(two.end, two.theirs),
          raw_four(four.end, four.theirs) {
        pair.session.bind_seat(2, two.ours, false);  // as a member hello binds it
        pair.session.bind_seat(4, four.ours, false);
        sim::DailySnapshot check;
        check.minute = 1440;
        check.digest.rng = 99;
        pair.session.recent_checks.push_back(check);
    }
    fixtures::JoinerAndHost& joined(bool in_game) {
        pair.welcome(3,
                     {roster_entry(1, "host"), roster_entry(2, "two"), roster_entry(3, "me"),
                      roster_entry(4, "four")},
                     in_game);
        return pair;
    }
    fixtures::RawEnd<MemEndpoint>& from(std::uint32_t seat) {
        return seat == 1 ? pair.raw : seat == 2 ? raw_two : raw_four;
    }
    // Every message that reached any of the three others.
    std::vector<NetMessage> replies() {
        std::vector<NetMessage> all;
        for (auto* raw : {&pair.raw, &raw_two, &raw_four})
            for (auto& message : raw->messages())
                if (!holds<msg::Ping>(message) && !holds<msg::KeepAlive>(message))
                    all.push_back(std::move(message));
        return all;
    }
};

struct SteeringCase {
    const char* what;
    NetMessage message;
    // Whether the message took effect, from the session, its events and
    // the messages it sent in answer.
    std::function<bool(const MemSession&, const SessionEvents&, const std::vector<NetMessage>&)>
        took_effect;
};

std::vector<SteeringCase> steering_cases() {
    msg::CommandBatch batch;
    batch.seq = 1;
    batch.until_minute = 500;
    return {
        {"CommandBatch", NetMessage{batch},
         [](const MemSession& s, const SessionEvents&, const std::vector<NetMessage>&) {
             return s.batches.contains(1);
         }},
        {"Roster", NetMessage{msg::Roster{1, {roster_entry(1, "host"), roster_entry(3, "me")}}},
         [](const MemSession& s, const SessionEvents&, const std::vector<NetMessage>&) {
             return std::ranges::none_of(s.peers, [](const PeerInfo& p) { return p.id == 2; });
         }},
        {"StateMismatch", NetMessage{msg::StateMismatch{1440, {}, 1}},
         [](const MemSession&, const SessionEvents&, const std::vector<NetMessage>& sent) {
             return std::ranges::any_of(
                 sent, [](const NetMessage& m) { return holds<msg::StateReport>(m); });
         }},
        {"SeatKeyList", NetMessage{msg::SeatKeyList{{sim::SeatKey{3, sim::SeatTokenHash{{7}}}}}},
         [](const MemSession& s, const SessionEvents&, const std::vector<NetMessage>&) {
             return !s.seat_keys.keys.empty();
         }},
        {"Snapshot", NetMessage{msg::Snapshot{}},
         [](const MemSession& s, const SessionEvents&, const std::vector<NetMessage>& sent) {
             return s.state == SessionState::InGame ||
                    std::ranges::any_of(
                        sent, [](const NetMessage& m) { return holds<msg::SnapshotLoaded>(m); });
         }},
    };
}

TEST(SessionSecurity, TheHostsMessagesAreTakenFromTheHostsSeatOnly) {
    for (const auto& c : steering_cases()) {
        for (const std::uint32_t sender : {1u, 2u, 4u}) {
            PlayerWithMembers player;
            player.from(sender).send(c.message);
            const auto events = player.pair.session.poll(10);
            const auto sent = player.replies();
            const bool took = c.took_effect(player.pair.session, events, sent);
            EXPECT_EQ(took, sender == 1) << c.what << " from seat " << sender;
            if (sender != 1) {
                EXPECT_TRUE(events.empty()) << c.what;
                EXPECT_TRUE(sent.empty()) << c.what;
                EXPECT_EQ(player.pair.session.peers.size(), 4u) << c.what;
                EXPECT_EQ(player.pair.session.state, SessionState::Lobby) << c.what;
            }
        }
    }
}

TEST(SessionSecurity, AnAnswerToAStateMismatchCarriesTheKeptCheck) {
    PlayerWithMembers player;
    player.pair.raw.send(NetMessage{msg::StateMismatch{1440, {}, 1}});
    player.pair.session.poll(10);
    const auto sent = player.pair.raw.messages();
    ASSERT_EQ(sent.size(), 1u);
    const auto& report = std::get<msg::StateReport>(sent[0].value);
    EXPECT_EQ(report.minute, 1440u);
    EXPECT_EQ(report.digest.rng, 99u);
}

TEST(SessionSecurity, WhileJoiningASnapshotIsTakenOnlyOnTheHostConnection) {
    struct Case {
        const char* what;
        bool on_host_conn;
        std::uint32_t seat;  // of the other connection
    };
    for (const auto& c : {Case{"host connection", true, 1}, Case{"a member", false, 2},
                          Case{"another connection bound to the host's seat", false, 1}}) {
        fixtures::JoinerAndHost pair;
        pair.welcome(3, {roster_entry(1, "host"), roster_entry(2, "two"), roster_entry(3, "me")},
                     true);
        ASSERT_EQ(pair.session.state, SessionState::Joining);
        auto other = pair.another("other");
        fixtures::RawEnd<MemEndpoint> raw_other(other.end, other.theirs);
        if (!c.on_host_conn) {
            // A forged binding: the session's own link to the seat is left as it was.
            pair.session.conns.at(other.ours).bound = 1;
            pair.session.conns.at(other.ours).seat = c.seat;
        }
        (c.on_host_conn ? pair.raw : raw_other).send(NetMessage{msg::Snapshot{}});
        pair.session.poll(10);
        EXPECT_EQ(pair.session.state, c.on_host_conn ? SessionState::InGame : SessionState::Joining)
            << c.what;
    }
}

TEST(SessionSecurity, AHostChangeIsTakenOnlyOnceThisPeerLostTheHost) {
    struct Case {
        std::uint32_t sender;
        std::uint32_t new_host;
        bool host_lost;  // this peer's own link to the host ended first
    };
    // While the host's link lives no announcement is taken, not even from
    // the peer the roster would name; once it ended this peer has elected
    // the lowest id itself, and an announcement changes nothing more.
    const std::vector<Case> cases{
        {2, 2, false},  // the next host's own word against a living host
        {4, 4, false},  // not the lowest
        {4, 2, false},  // the right id from the wrong seat
        {1, 2, false},  // the old host does not hand over this way
        {2, 1, false},  // the host it already has
        {2, 2, true},   // already its host
        {4, 4, true},   // not the one this peer elected
    };
    for (const auto& c : cases) {
        PlayerWithMembers player;
        MemSession& session = player.pair.session;
        if (c.host_lost) {
            player.pair.host_end.close(player.pair.raw.conn);
            EXPECT_EQ(session.poll(5),
                      (SessionEvents{{ev::PlayerLeft{"host", 1, LeaveReason::Dropped}},
                                     {ev::HostChanged{2}}}));
        }
        const std::uint32_t host_before = session.host_id;
        player.from(c.sender).send(NetMessage{msg::HostChange{c.new_host}});
        const auto events = session.poll(10);
        EXPECT_TRUE(events.empty()) << c.sender << " " << c.new_host << " " << c.host_lost;
        EXPECT_EQ(session.host_id, host_before) << c.sender << " " << c.new_host;
        EXPECT_EQ(session.links.contains(1), !c.host_lost);
        EXPECT_EQ(session.peers.size(), c.host_lost ? 3u : 4u);
    }
}

TEST(SessionSecurity, TheHostTakesNoneOfTheHostsMessagesFromTheWire) {
    MemHub hub;
    auto session = MemSession::new_host(fixtures::session_settings(), hub.endpoint("host"), {}, {});
    auto a = hub.endpoint("a");
    auto b = hub.endpoint("b");
    fixtures::RawEnd<MemEndpoint> raw_a(a, *a.connect("mem:host"));
    fixtures::RawEnd<MemEndpoint> raw_b(b, *b.connect("mem:host"));
    session.poll(0);
    ASSERT_EQ(session.conns.size(), 2u);
    fixtures::seat_peer(session, session.conns.begin()->first, 2, "two");
    // A connection that claims the host's own seat.
    session.bind_seat(1, std::next(session.conns.begin())->first, false);
    std::vector<SteeringCase> cases = steering_cases();
    cases.push_back(
        {"HostChange", NetMessage{msg::HostChange{2}},
         [](const MemSession& s, const SessionEvents& events, const std::vector<NetMessage>&) {
             return !events.empty() || s.peers.size() != 2;
         }});
    session.recent_checks.push_back(sim::DailySnapshot{.digest = {}, .save = {}, .minute = 1440});
    for (const auto& c : cases) {
        for (auto* raw : {&raw_a, &raw_b}) {
            raw->send(c.message);
            const auto events = session.poll(10);
            std::vector<NetMessage> sent;
            for (auto& message : raw->messages())
                if (!holds<msg::Ping>(message)) sent.push_back(std::move(message));
            EXPECT_FALSE(c.took_effect(session, events, sent)) << c.what;
            EXPECT_TRUE(events.empty()) << c.what;
            EXPECT_EQ(session.state, SessionState::Lobby) << c.what;
            EXPECT_EQ(session.host_id, 1u) << c.what;
        }
    }
}

}  // namespace
}  // namespace kelbo::net
