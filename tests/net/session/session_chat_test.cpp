// The same chat exchange between a host session and a raw peer over either
// transport: the hub, and two TCP transports on 127.0.0.1. Session time is
// driven by hand; only the waits for the transports' threads use the wall
// clock, each bounded.

#include <gtest/gtest.h>

#include <chrono>

#include "net/session.hpp"
#include "net_wait.hpp"
#include "session/session_fixture.hpp"

namespace kelbo::net {
namespace {

using fixtures::holds;
using fixtures::RawEnd;

constexpr std::chrono::seconds kChatWait{10};

// The host session takes in the raw peer's connection, exchanges a chat
// each way and keeps the quiet link alive.
template <typename Transport>
void exchange_chat(Session<Transport>& session, RawEnd<Transport>& raw) {
    ASSERT_TRUE(fixtures::wait_until(
        [&] { return session.poll(0).empty() && session.conns.size() == 1; }, kChatWait));
    const ConnId conn = session.conns.begin()->first;
    fixtures::seat_peer(session, conn, 2, "raw");

    raw.send(NetMessage{msg::Chat{"hello %1"}});
    SessionEvents seen;
    ASSERT_TRUE(fixtures::wait_until(
        [&] {
            for (auto& event : session.poll(100))
                seen.push_back(std::move(event));
            return !seen.empty();
        },
        kChatWait));
    EXPECT_EQ(seen, (SessionEvents{{ev::Chat{"raw", "hello %1", 2}}}));

    session.broadcast(NetMessage{msg::Chat{"welcome"}});
    std::vector<NetMessage> got;
    auto wait_for = [&](auto matches) {
        return fixtures::wait_until(
            [&] {
                for (auto& message : raw.messages())
                    got.push_back(std::move(message));
                return std::ranges::any_of(got, matches);
            },
            kChatWait);
    };
    ASSERT_TRUE(
        wait_for([](const NetMessage& m) { return m == NetMessage{msg::Chat{"welcome"}}; }));

    // Ten quiet seconds later the host keeps the link alive, and the raw
    // peer's own keep-alive counts as traffic.
    EXPECT_TRUE(session.poll(10100).empty());
    ASSERT_TRUE(wait_for([](const NetMessage& m) { return holds<msg::KeepAlive>(m); }));
    raw.send(NetMessage{msg::KeepAlive{}});
    ASSERT_TRUE(fixtures::wait_until(
        [&] { return session.poll(10200).empty() && session.links.at(2).last_recv_ms == 10200; },
        kChatWait));
    EXPECT_EQ(session.state, SessionState::Lobby);
}

SessionSettings quiet_settings() {
    auto settings = fixtures::session_settings();
    settings.ping_every_ms = 1'000'000;  // no pings to hide the keep-alive
    return settings;
}

TEST(SessionChat, AHostAndARawPeerExchangeChatOverTheHub) {
    MemHub hub;
    auto session = MemSession::new_host(quiet_settings(), hub.endpoint("host"), {}, {});
    auto end = hub.endpoint("raw");
    RawEnd<MemEndpoint> raw(end, *end.connect("mem:host"));
    exchange_chat(session, raw);
}

TEST(SessionChat, AHostAndARawPeerExchangeChatOverTcpOnLoopback) {
    auto host_transport = TcpTransport::open("127.0.0.1:0");
    ASSERT_TRUE(host_transport) << host_transport.error().message();
    auto session = TcpSession::new_host(quiet_settings(), std::move(*host_transport), {}, {});
    EXPECT_EQ(session.peers.at(0).addr, session.transport.local_addr());
    auto raw_transport = TcpTransport::open("127.0.0.1:0");
    ASSERT_TRUE(raw_transport) << raw_transport.error().message();
    auto conn = raw_transport->connect(session.transport.local_addr());
    ASSERT_TRUE(conn) << conn.error().message();
    RawEnd<TcpTransport> raw(*raw_transport, *conn);
    exchange_chat(session, raw);
}

}  // namespace
}  // namespace kelbo::net
