// Connections that have not sent a whole frame yet are bounded per address
// and in all: one past either bound is closed as it is accepted, the owner
// hears of it once, and a connection that spoke leaves room for the next.
// Raw peers on addresses of 127/8.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "net/tcp/tcp_frame.hpp"
#include "net/tcp/tcp_io.hpp"
#include "net/tcp/tcp_transport.hpp"
#include "net_wait.hpp"
#include "tcp/raw_peer.hpp"

namespace kelbo::net {
namespace {

using fixtures::drain_until;
using Kind = TransportEvent::Kind;

const std::string kRefused = "transport: " + std::string(kTcpTooManySilent);

std::size_t refusals(const TransportEvents& events) {
    return static_cast<std::size_t>(std::ranges::count_if(events, [](const TransportEvent& e) {
        return e.kind == Kind::Closed && e.reason == kRefused;
    }));
}

TEST(TcpSilent, OnePastTheBoundOfAnAddressIsClosedAtOnceAndASpeakerMakesRoom) {
    auto transport = fixtures::open_loopback_transport();
    const std::string address = transport.local_addr();
    std::vector<std::unique_ptr<fixtures::RawPeer>> quiet;
    for (std::size_t k = 0; k < kTcpSilentPerAddress; ++k) {
        quiet.push_back(std::make_unique<fixtures::RawPeer>());
        ASSERT_TRUE(quiet.back()->connect_from(2, address));
    }
    auto taken = drain_until(transport, [](const TransportEvents& e) {
        return fixtures::count_kind(e, Kind::Connected) >= kTcpSilentPerAddress;
    });
    ASSERT_EQ(fixtures::count_kind(taken, Kind::Connected), kTcpSilentPerAddress);

    // One more from the same address ends as it is taken, twice; the owner
    // is told once. Another address is taken as before.
    fixtures::RawPeer over, again, elsewhere;
    ASSERT_TRUE(over.connect_from(2, address));
    EXPECT_TRUE(over.sees_end(fixtures::kNetWaitLimit));
    ASSERT_TRUE(again.connect_from(2, address));
    EXPECT_TRUE(again.sees_end(fixtures::kNetWaitLimit));
    ASSERT_TRUE(elsewhere.connect_from(3, address));
    auto seen = drain_until(transport, [](const TransportEvents& e) {
        return fixtures::count_kind(e, Kind::Connected) >= 1;
    });
    EXPECT_EQ(fixtures::count_kind(seen, Kind::Connected), 1u);
    EXPECT_EQ(refusals(seen), 1u);

    // A whole frame from one of the quiet ones makes room for one more.
    quiet.front()->write(*TcpFrame::encode(formats::Bytes{5}));
    auto spoke = drain_until(transport, [](const TransportEvents& e) {
        return fixtures::count_kind(e, Kind::Frame) >= 1;
    });
    ASSERT_EQ(fixtures::count_kind(spoke, Kind::Frame), 1u);
    fixtures::RawPeer next;
    ASSERT_TRUE(next.connect_from(2, address));
    auto room = drain_until(transport, [](const TransportEvents& e) {
        return fixtures::count_kind(e, Kind::Connected) >= 1;
    });
    EXPECT_EQ(fixtures::count_kind(room, Kind::Connected), 1u);
    EXPECT_EQ(refusals(room), 0u);
}

TEST(TcpSilent, OnePastTheBoundOfAllIsClosedAtOnce) {
    auto transport = fixtures::open_loopback_transport();
    const std::string address = transport.local_addr();
    std::vector<std::unique_ptr<fixtures::RawPeer>> quiet;
    // Spread over enough addresses that none reaches its own bound.
    for (std::size_t k = 0; k < kTcpSilentTotal; ++k) {
        quiet.push_back(std::make_unique<fixtures::RawPeer>());
        ASSERT_TRUE(quiet.back()->connect_from(
            static_cast<std::uint8_t>(2 + k % (kTcpSilentTotal / kTcpSilentPerAddress + 1)),
            address));
    }
    auto taken = drain_until(transport, [](const TransportEvents& e) {
        return fixtures::count_kind(e, Kind::Connected) >= kTcpSilentTotal;
    });
    ASSERT_EQ(fixtures::count_kind(taken, Kind::Connected), kTcpSilentTotal);
    fixtures::RawPeer over;
    ASSERT_TRUE(over.connect_from(250, address));
    EXPECT_TRUE(over.sees_end(fixtures::kNetWaitLimit));
    auto seen = drain_until(transport, [](const TransportEvents& e) { return !e.empty(); });
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(refusals(seen), 1u);
}

}  // namespace
}  // namespace kelbo::net
