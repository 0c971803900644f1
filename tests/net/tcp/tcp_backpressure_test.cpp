// A peer on 127.0.0.1 that does not read, or that floods: the transport's
// owner never waits for it, and what it can make the owner hold is bounded
// per connection.

#include <sys/socket.h>
#include <sys/time.h>

#include <gtest/gtest.h>

#include <cerrno>

#include "net/tcp/tcp_frame.hpp"
#include "net/tcp/tcp_incoming.hpp"
#include "net/tcp/tcp_transport.hpp"
#include "net/tcp/tcp_writer.hpp"
#include "net_wait.hpp"
#include "tcp/raw_peer.hpp"

namespace kelbo::net {
namespace {

using fixtures::drain_until;
using fixtures::open_loopback_transport;
using Kind = TransportEvent::Kind;

TEST(TcpBackpressure, APeerThatDoesNotReadIsClosedOnceItsQueueIsFullAndTheOwnerNeverWaits) {
    auto transport = open_loopback_transport();
    fixtures::RawPeer never_reads;
    never_reads.connect(transport.local_addr());
    auto connected = drain_until(transport, [](const TransportEvents& e) { return !e.empty(); });
    ASSERT_EQ(connected.size(), 1u);
    const ConnId id = connected[0].id;
    // Far more than the system's buffers and the queue together, in frames a
    // host sends: every send returns, and the queue's bound ends it.
    const formats::Bytes frame(256 * 1024, 9);
    for (std::size_t sent = 0; sent < 8 * kTcpOutboxLimit; sent += frame.size())
        transport.send(id, frame);
    auto seen = drain_until(transport, [](const TransportEvents& e) { return !e.empty(); });
    EXPECT_EQ(seen, TransportEvents{TransportEvent::closed(id, "transport: peer is not reading")});
    EXPECT_TRUE(never_reads.sees_end(fixtures::kNetWaitLimit));
}

TEST(TcpBackpressure, WhatAFloodingPeerSendsWaitsInItsSocketOnceItsShareOfTheChannelIsFull) {
    auto transport = open_loopback_transport();
    fixtures::RawPeer flood;
    flood.connect(transport.local_addr());
    auto connected = drain_until(transport, [](const TransportEvents& e) { return !e.empty(); });
    ASSERT_EQ(connected.size(), 1u);
    // The flood writes until no room is left for a whole second: the owner
    // drains nothing meanwhile, so with the reader waiting for room the
    // writes stop for good; a reader that took everything would never stop
    // them. The time only detects the stop; an early one changes nothing.
    timeval limit{.tv_sec = 1, .tv_usec = 0};
    ASSERT_EQ(
        ::setsockopt(flood.socket.native_handle(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit),
        0);
    const std::uint32_t payload = 60 * 1024;
    std::vector<std::uint8_t> frame(TcpFrame::kHeader + payload, 0x33);
    formats::store_le(formats::MutableByteView(frame), 0, payload);
    constexpr std::size_t kGiveUp = 512u << 20;
    std::size_t written = 0;
    std::size_t whole = 0;
    while (written < kGiveUp) {
        const auto n = ::send(flood.socket.native_handle(), frame.data() + written % frame.size(),
                              frame.size() - written % frame.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
        if (written % frame.size() == 0) ++whole;
    }
    // The channel's share, the socket buffers of both ends and a frame in
    // reading; far below what the flood would have sent.
    EXPECT_LT(written, std::size_t{64} << 20);
    // Nothing is lost: once drained, every whole frame arrives.
    auto seen = drain_until(transport, [&](const TransportEvents& e) {
        return fixtures::count_kind(e, Kind::Frame) >= whole;
    });
    EXPECT_EQ(fixtures::count_kind(seen, Kind::Frame), whole);
    for (const auto& event : seen)
        EXPECT_EQ(event, TransportEvent::frame(connected[0].id, formats::Bytes(payload, 0x33)));
}

}  // namespace
}  // namespace kelbo::net
