// Two TCP transports in one process, on real sockets on 127.0.0.1.

#include "net/tcp/tcp_transport.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>

#include "net/tcp/tcp_frame.hpp"
#include "net_wait.hpp"
#include "tcp/raw_peer.hpp"

namespace kelbo::net {
namespace {

using fixtures::drain_until;
using fixtures::open_loopback_transport;
using Kind = TransportEvent::Kind;

// Connects `from` to `to` and waits until `to` has the connection; gives the
// id on each side.
std::pair<ConnId, ConnId> link_transports(TcpTransport& from, TcpTransport& to) {
    auto outgoing = from.connect(to.local_addr());
    EXPECT_TRUE(outgoing.has_value()) << outgoing.error().text;
    auto seen = drain_until(to, [](const TransportEvents& e) { return !e.empty(); });
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.at(0).kind, Kind::Connected);
    return {*outgoing, seen.at(0).id};
}

TransportEvents frames_until(TcpTransport& transport, std::size_t count,
                             std::chrono::milliseconds limit = fixtures::kNetWaitLimit) {
    return drain_until(
        transport,
        [count](const TransportEvents& e) { return fixtures::count_kind(e, Kind::Frame) >= count; },
        limit);
}

TEST(TcpTransport, LocalAddressShowsTheChosenPort) {
    auto transport = open_loopback_transport();
    const auto address = transport.local_addr();
    EXPECT_TRUE(address.starts_with("127.0.0.1:")) << address;
    EXPECT_NE(fixtures::port_of(address), 0);
}

TEST(TcpTransport, IdsRunInTheOrderConnectionsWereTakenWhicheverWay) {
    auto a = open_loopback_transport();
    auto b = open_loopback_transport();
    auto [a_out, b_in] = link_transports(a, b);
    EXPECT_EQ(a_out, 1u);
    EXPECT_EQ(b_in, 1u);
    auto b_out2 = b.connect(a.local_addr());
    auto b_out3 = b.connect(a.local_addr());
    ASSERT_TRUE(b_out2 && b_out3);
    EXPECT_EQ(*b_out2, 2u);
    EXPECT_EQ(*b_out3, 3u);
    auto seen = drain_until(a, [](const TransportEvents& e) { return e.size() >= 2; });
    EXPECT_EQ(seen, (TransportEvents{TransportEvent::connected(2), TransportEvent::connected(3)}));
}

TEST(TcpTransport, FramesArriveWholeOnceAndInOrderBothWays) {
    auto a = open_loopback_transport();
    auto b = open_loopback_transport();
    auto [a_id, b_id] = link_transports(a, b);
    const std::vector<formats::Bytes> payloads{{1, 2, 3}, {}, formats::Bytes(60'000, 7), {9}};
    for (const auto& p : payloads)
        a.send(a_id, p);
    for (const auto& p : payloads)
        b.send(b_id, p);

    for (auto [receiver, id] : {std::pair{&b, b_id}, std::pair{&a, a_id}}) {
        auto seen = frames_until(*receiver, payloads.size());
        ASSERT_EQ(seen.size(), payloads.size());
        for (std::size_t i = 0; i < payloads.size(); ++i)
            EXPECT_EQ(seen[i], TransportEvent::frame(id, payloads[i])) << "frame " << i;
    }
}

TEST(TcpTransport, AFrameOfTheLargestLengthIsDeliveredOnceTheCapIsRaised) {
    auto a = open_loopback_transport();
    auto b = open_loopback_transport();
    auto [a_id, b_id] = link_transports(a, b);
    b.set_frame_cap(b_id, 0xFFFF'FFFF);  // held to the largest length
    formats::Bytes big(kTcpFrameMax);
    std::iota(big.begin(), big.end(), std::uint8_t{0});
    a.send(a_id, big);
    a.send(a_id, formats::Bytes{42});
    // A quarter of a gigabyte through the sanitizers' checked copies takes
    // more than a minute on a busy machine; the bound only ends a hang.
    auto seen = frames_until(b, 2, std::chrono::minutes(5));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].bytes.size(), kTcpFrameMax);
    EXPECT_TRUE(seen[0].bytes == big);
    EXPECT_EQ(seen[1], TransportEvent::frame(b_id, {42}));
}

// What a raw peer announces on a fresh accepted connection, and what the
// transport makes of it.
struct AnnouncedLength {
    const char* name;
    std::uint32_t cap;  // 0: the accepted connection's own
    std::uint32_t length;
    std::uint32_t sent;  // payload bytes that follow the length
    bool peer_closes;    // the raw peer ends its side after writing
    bool delivered;
    friend void PrintTo(const AnnouncedLength& c, std::ostream* os) { *os << c.name; }
};

class TcpAnnouncedLength : public ::testing::TestWithParam<AnnouncedLength> {};

TEST_P(TcpAnnouncedLength, LengthsAreJudgedBeforeThePayloadIsRead) {
    const auto& c = GetParam();
    auto transport = open_loopback_transport();
    fixtures::RawPeer peer;
    peer.connect(transport.local_addr());
    auto connected = drain_until(transport, [](const TransportEvents& e) { return !e.empty(); });
    ASSERT_EQ(connected.size(), 1u);
    const ConnId id = connected[0].id;
    if (c.cap != 0) transport.set_frame_cap(id, c.cap);
    peer.write_length(c.length);
    if (c.sent > 0) peer.write(formats::Bytes(c.sent, 0x5A));
    if (c.peer_closes) peer.socket.shutdown(asio::ip::tcp::socket::shutdown_send);

    auto seen = drain_until(transport, [](const TransportEvents& e) { return !e.empty(); });
    if (c.delivered) {
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], TransportEvent::frame(id, formats::Bytes(c.sent, 0x5A)));
    } else {
        // The end comes although the peer still holds its side open: the
        // transport stopped at the length.
        EXPECT_EQ(seen, TransportEvents{TransportEvent::closed(id)});
        EXPECT_TRUE(peer.sees_end(fixtures::kNetWaitLimit));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, TcpAnnouncedLength,
    ::testing::Values(
        AnnouncedLength{"fresh_cap_exactly", 0, kTcpFrameFreshCap, kTcpFrameFreshCap, false, true},
        AnnouncedLength{"fresh_cap_70_KiB", 0, 70 * 1024, 0, false, false},
        AnnouncedLength{"above_the_largest", kTcpFrameMax, kTcpFrameMax + 1, 0, false, false},
        AnnouncedLength{"cap_held_to_largest", 0xFFFF'FFFF, kTcpFrameMax + 1, 0, false, false},
        AnnouncedLength{"claimed_long_sent_short", kTcpFrameMax, 200'000'000, 10, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TcpTransport, ASeventyKibFrameOnAFreshAcceptedConnectionEndsItForBothSides) {
    auto a = open_loopback_transport();
    auto b = open_loopback_transport();
    auto [a_id, b_id] = link_transports(a, b);
    a.send(a_id, formats::Bytes(70 * 1024, 1));
    auto at_b = drain_until(b, [](const TransportEvents& e) { return !e.empty(); });
    EXPECT_EQ(at_b, TransportEvents{TransportEvent::closed(b_id)});
    auto at_a = drain_until(a, [](const TransportEvents& e) { return !e.empty(); });
    EXPECT_EQ(at_a, TransportEvents{TransportEvent::closed(a_id)});
}

TEST(TcpTransport, APeerThatClosesGivesItsFramesThenClosedOnce) {
    auto a = open_loopback_transport();
    auto b = open_loopback_transport();
    auto [a_id, b_id] = link_transports(a, b);
    a.send(a_id, formats::Bytes{1});
    a.send(a_id, formats::Bytes{2});
    a.close(a_id);
    auto seen = drain_until(
        b, [](const TransportEvents& e) { return !e.empty() && e.back().kind == Kind::Closed; });
    EXPECT_EQ(seen,
              (TransportEvents{TransportEvent::frame(b_id, {1}), TransportEvent::frame(b_id, {2}),
                               TransportEvent::closed(b_id)}));
    // Later drains have nothing more for it.
    a.send(a_id, formats::Bytes{3});
    EXPECT_TRUE(b.drain().empty());
}

TEST(TcpTransport, AfterCloseNothingOfThatConnectionReachesTheClosingSide) {
    auto a = open_loopback_transport();
    auto b = open_loopback_transport();
    auto [a_id, b_id] = link_transports(a, b);
    a.close(a_id);
    auto at_b = drain_until(b, [](const TransportEvents& e) { return !e.empty(); });
    EXPECT_EQ(at_b, TransportEvents{TransportEvent::closed(b_id)});
    b.send(b_id, formats::Bytes{1});  // gone from b's map: nothing goes out

    // A second connection's frame marks the point by which anything of the
    // first would have come.
    auto [b_marker, a_marker] = link_transports(b, a);
    b.send(b_marker, formats::Bytes{7});
    auto at_a = frames_until(a, 1);
    EXPECT_EQ(at_a, TransportEvents{TransportEvent::frame(a_marker, {7})});
}

TEST(TcpTransport, SendAndCloseOfAnUnknownIdDoNothing) {
    auto a = open_loopback_transport();
    auto b = open_loopback_transport();
    auto [a_id, b_id] = link_transports(a, b);
    a.send(a_id + 10, formats::Bytes{1});
    a.close(a_id + 10);
    a.set_frame_cap(a_id + 10, 1);
    a.send(a_id, formats::Bytes{2});
    auto seen = frames_until(b, 1);
    EXPECT_EQ(seen, TransportEvents{TransportEvent::frame(b_id, {2})});
    EXPECT_TRUE(a.drain().empty());
}

TEST(TcpTransport, FramesOfAnIdClosedMeanwhileAreDiscardedByDrain) {
    auto a = open_loopback_transport();
    auto b = open_loopback_transport();
    auto [a_id, b_id] = link_transports(a, b);
    b.send(b_id, formats::Bytes{1});
    b.send(b_id, formats::Bytes{2});
    b.close(b_id);
    // a closes the connection before it drains what came on it, whether
    // or not that is on its channel yet.
    a.close(a_id);
    // A later connection's start is seen; nothing more of the closed one.
    auto marker = b.connect(a.local_addr());
    ASSERT_TRUE(marker);
    auto later = fixtures::drain_until(a, [](const TransportEvents& e) {
        return fixtures::count_kind(e, TransportEvent::Kind::Connected) >= 1;
    });
    ASSERT_FALSE(later.empty());
    EXPECT_TRUE(std::ranges::none_of(later, [&](const TransportEvent& e) { return e.id == a_id; }));
}

TEST(TcpTransport, APeerThatStopsReadingIsShutDown) {
    auto a = open_loopback_transport();
    asio::io_context context;
    asio::ip::tcp::acceptor silent(context, fixtures::loopback(0));
    auto id = a.connect("127.0.0.1:" + std::to_string(silent.local_endpoint().port()));
    ASSERT_TRUE(id) << id.error().text;
    asio::ip::tcp::socket never_read = silent.accept();
    // Far more than the system buffers: the send waits for room, in vain.
    a.send(*id, formats::Bytes(64 * 1024 * 1024, 3));
    auto seen = drain_until(a, [](const TransportEvents& e) { return !e.empty(); });
    EXPECT_EQ(seen, TransportEvents{TransportEvent::closed(*id)});
}

}  // namespace
}  // namespace kelbo::net
