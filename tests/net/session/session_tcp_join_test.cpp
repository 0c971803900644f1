// Joining over TCP on 127.0.0.1: real sessions on real sockets, every wait
// bounded by a deadline and ended by the outcome it waits for.

#include <gtest/gtest.h>

#include <chrono>

#include "net/session.hpp"
#include "net/session_hello.hpp"
#include "net_wait.hpp"
#include "session/session_fixture.hpp"
#include "session/tcp_session_fixture.hpp"
#include "tcp/raw_peer.hpp"

namespace kelbo::net {
namespace {

using fixtures::wait_until;

using fixtures::linked_seats;
using fixtures::open_tcp;
using fixtures::tcp_host;
using fixtures::tcp_joiner;
using TcpJoinClock = fixtures::TcpClock;

std::string port_part(std::string_view address) {
    return std::string(address.substr(address.rfind(':')));
}

TEST(SessionTcpJoin, AHostAndTwoJoinersShareOneRosterAndEachLinksToTheOtherTwo) {
    TcpJoinClock clock;
    TcpSession host = tcp_host();
    SessionEvents host_events;
    auto two = tcp_joiner(host, "two");
    ASSERT_TRUE(two);
    ASSERT_TRUE(wait_until([&] {
        for (auto& e : host.poll(clock.now()))
            host_events.push_back(std::move(e));
        two->poll(clock.now());
        return two->state == SessionState::Lobby && two->link_key;
    }));
    // Joined in order, so the ids are known.
    auto three = tcp_joiner(host, "three");
    ASSERT_TRUE(three);
    SessionEvents two_events;
    auto settled = [&] {
        for (auto& e : host.poll(clock.now()))
            host_events.push_back(std::move(e));
        for (auto& e : two->poll(clock.now()))
            two_events.push_back(std::move(e));
        three->poll(clock.now());
        return host.peers.size() == 3 && two->peers == host.peers && three->peers == host.peers &&
               linked_seats(host) == std::vector<std::uint32_t>{2, 3} &&
               linked_seats(*two) == std::vector<std::uint32_t>{1, 3} &&
               linked_seats(*three) == std::vector<std::uint32_t>{1, 2};
    };
    ASSERT_TRUE(wait_until(settled))
        << host.peers.size() << " " << two->peers.size() << " " << three->peers.size();
    EXPECT_EQ(two->local_id, 2u);
    EXPECT_EQ(three->local_id, 3u);
    EXPECT_EQ(three->host_id, 1u);
    EXPECT_EQ(host_events,
              (SessionEvents{{ev::PlayerJoined{"two", 2}}, {ev::PlayerJoined{"three", 3}}}));
    EXPECT_EQ(two_events, (SessionEvents{{ev::PlayerJoined{"three", 3}}}));
    // The joiners listen on 0.0.0.0; the roster names the machine each came
    // from, with the port it listens on.
    EXPECT_EQ(host.peers[1].addr, "127.0.0.1" + port_part(two->transport.local_addr()));
    EXPECT_EQ(host.peers[2].addr, "127.0.0.1" + port_part(three->transport.local_addr()));
    EXPECT_EQ(host.peers[1].name, "two");
    EXPECT_EQ(host.peers[1].identity, 7u);
    EXPECT_EQ(*two->link_key, *host.link_key);
    EXPECT_EQ(*three->link_key, *host.link_key);
}

TEST(SessionTcpJoin, RefusalsReachTheJoinerWithTheirTexts) {
    TcpJoinClock clock;
    TcpSession host = tcp_host();
    {
        // Another protocol, spoken by hand.
        TcpTransport raw_transport = open_tcp("127.0.0.1:0");
        fixtures::RawEnd<TcpTransport> raw(raw_transport);
        auto conn = raw_transport.connect(host.transport.local_addr());
        ASSERT_TRUE(conn);
        raw.conn = *conn;
        msg::Hello hello{.protocol = 2,
                         .compat_hash = compat_hash(0, 0),
                         .identity = 1,
                         .name = "old",
                         .addr = raw_transport.local_addr(),
                         .member_id = std::nullopt};
        raw.send(NetMessage{hello});
        std::optional<std::string> reason;
        ASSERT_TRUE(wait_until([&] {
            host.poll(clock.now());
            for (const auto& message : raw.messages())
                if (const auto* refused = std::get_if<msg::Refuse>(&message.value))
                    reason = refused->reason;
            return reason.has_value();
        }));
        EXPECT_EQ(*reason, "protocol version differs");
    }
    {
        // Other rules: a joining session shows the host's text and closes.
        SessionSettings other = fixtures::session_settings();
        other.compat_word = 1;
        auto joiner = tcp_joiner(host, "other", other);
        ASSERT_TRUE(joiner);
        SessionEvents events;
        ASSERT_TRUE(wait_until([&] {
            host.poll(clock.now());
            for (auto& e : joiner->poll(clock.now()))
                events.push_back(std::move(e));
            return joiner->state == SessionState::Closed;
        }));
        EXPECT_EQ(events,
                  (SessionEvents{{ev::Disconnected{"different build, game data or rules"}}}));
    }
    EXPECT_EQ(host.peers.size(), 1u);
    {
        // Nobody listening: join reports the transport's error and builds nothing.
        std::string gone;
        {
            TcpTransport closed = open_tcp("127.0.0.1:0");
            gone = closed.local_addr();
        }
        auto joined =
            TcpSession::join(open_tcp("127.0.0.1:0"), fixtures::session_settings(), gone, {}, {});
        ASSERT_FALSE(joined);
        EXPECT_EQ(joined.error().kind, NetError::Kind::Transport);
    }
}

TEST(SessionTcpJoin, ALongFrameEndsAnUnboundConnectionAndAMembersButNotTheHosts) {
    TcpJoinClock clock;
    TcpSession host = tcp_host();
    fixtures::RawPeer raw;
    raw.connect(host.transport.local_addr());
    raw.write_length(70 * 1024);
    bool ended = false;
    ASSERT_TRUE(wait_until([&] {
        host.poll(clock.now());
        ended = ended || raw.sees_end(std::chrono::milliseconds(20));
        return ended;
    }));

    auto two = tcp_joiner(host, "two");
    ASSERT_TRUE(two);
    ASSERT_TRUE(wait_until([&] {
        host.poll(clock.now());
        two->poll(clock.now());
        return two->state == SessionState::Lobby && host.links.contains(2);
    }));
    // The host's link may carry a snapshot: the player reads a frame past the
    // joining limit (and finds no message in it) instead of dropping it.
    host.transport.send(host.links.at(2).conn,
                        ReliableFrame::plain(formats::Bytes(70 * 1024, 0xee)));
    SessionEvents at_two;
    ASSERT_TRUE(wait_until([&] {
        host.poll(clock.now());
        for (auto& e : two->poll(clock.now()))
            at_two.push_back(std::move(e));
        return !at_two.empty();
    }));
    ASSERT_EQ(at_two.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<ev::Error>(at_two[0].value));
    EXPECT_EQ(two->state, SessionState::Lobby);
    // A member sends nothing that long: its link ends at the length, before
    // the host holds any of it.
    two->transport.send(*two->host_conn, ReliableFrame::plain(formats::Bytes(70 * 1024, 0xee)));
    SessionEvents at_host;
    ASSERT_TRUE(wait_until([&] {
        for (auto& e : host.poll(clock.now()))
            at_host.push_back(std::move(e));
        two->poll(clock.now());
        return !at_host.empty();
    }));
    EXPECT_EQ(at_host, (SessionEvents{{ev::PlayerLeft{"two", 2, LeaveReason::Dropped}}}));
    EXPECT_EQ(host.peers.size(), 1u);
}

}  // namespace
}  // namespace kelbo::net
