// Opening, connecting and ending TCP transports on 127.0.0.1: the failure
// texts, the connect time-out, the one thread that serves every connection,
// and the drop order.

#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>

#include "net/tcp/tcp_io.hpp"
#include "net/tcp/tcp_transport.hpp"
#include "net_wait.hpp"
#include "tcp/raw_peer.hpp"
#include "tcp/refusing_port.hpp"

namespace kelbo::net {
namespace {

using fixtures::drain_until;
using Kind = TransportEvent::Kind;

TEST(TcpLifecycle, ARefusedConnectNamesTheAddressAndTakesNoId) {
    auto a = TcpTransport::open("127.0.0.1:0");
    auto b = TcpTransport::open("127.0.0.1:0");
    ASSERT_TRUE(a && b);
    const fixtures::RefusingPort nobody;
    const std::string target = nobody.address();
    auto refused = a->connect(target);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().text.starts_with(target + ": ")) << refused.error().text;
    EXPECT_GT(refused.error().text.size(), target.size() + 2);
    EXPECT_EQ(refused.error().kind, NetError::Kind::Transport);
    EXPECT_TRUE(refused.error().message().starts_with("transport: " + target + ": "));
    auto next = a->connect(b->local_addr());
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, 1u);
}

struct BadAddress {
    const char* name;
    const char* address;
    const char* open_text;  // open's text for the address
    friend void PrintTo(const BadAddress& c, std::ostream* os) { *os << c.name; }
};

class TcpBadAddress : public ::testing::TestWithParam<BadAddress> {};

TEST_P(TcpBadAddress, OpenGivesTheTextAloneAndConnectPutsTheAddressFirst) {
    const auto& c = GetParam();
    auto opened = TcpTransport::open(c.address);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().text, c.open_text);
    auto transport = TcpTransport::open("127.0.0.1:0");
    ASSERT_TRUE(transport);
    auto connected = transport->connect(c.address);
    ASSERT_FALSE(connected);
    EXPECT_EQ(connected.error().text, std::string(c.address) + ": " + c.open_text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TcpBadAddress,
    ::testing::Values(BadAddress{"no_port", "127.0.0.1", "invalid socket address"},
                      BadAddress{"port_not_a_number", "127.0.0.1:x", "invalid socket address"},
                      BadAddress{"port_too_large", "127.0.0.1:65536", "invalid socket address"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TcpLifecycle, OpeningATakenPortGivesTheSystemsText) {
    auto first = TcpTransport::open("127.0.0.1:0");
    ASSERT_TRUE(first);
    auto second = TcpTransport::open(first->local_addr());
    ASSERT_FALSE(second);
    EXPECT_FALSE(second.error().text.empty());
    EXPECT_FALSE(second.error().text.starts_with("127.0.0.1")) << second.error().text;
}

TEST(TcpLifecycle, AListenerWithAFullBacklogTimesTheConnectOutAfterFiveSeconds) {
    asio::io_context context;
    asio::ip::tcp::acceptor full(context);
    full.open(asio::ip::tcp::v4());
    full.bind(fixtures::loopback(0));
    full.listen(0);  // one connection waiting fills it
    const std::string target = "127.0.0.1:" + std::to_string(full.local_endpoint().port());
    fixtures::RawPeer filler;
    filler.connect(target);
    // The filler's connect can return before the listener has queued it, and
    // a dial whose handshake began in that moment would find room: wait for
    // the listener to report the connection waiting.
    pollfd queued{full.native_handle(), POLLIN, 0};
    ASSERT_EQ(::poll(&queued, 1,
                     static_cast<int>(std::chrono::milliseconds(fixtures::kNetWaitLimit).count())),
              1);

    auto transport = TcpTransport::open("127.0.0.1:0");
    ASSERT_TRUE(transport);
    const auto start = std::chrono::steady_clock::now();
    auto dialled = transport->connect(target);
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(dialled);
    EXPECT_EQ(dialled.error().text, target + ": connection timed out");
    EXPECT_GE(waited, std::chrono::milliseconds(4900));
}

TEST(TcpLifecycle, AListenerThreadThatCannotStartFailsTheOpen) {
    auto counts = std::make_shared<fixtures::CountedThreads>();
    counts->allowed = 0;
    auto opened = TcpTransport::open("127.0.0.1:0", fixtures::counted_starter(counts));
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().text, "cannot start a network thread");
}

TEST(TcpLifecycle, EveryConnectionBothWaysRunsOnTheTransportsOneThread) {
    auto counts = std::make_shared<fixtures::CountedThreads>();
    auto a = TcpTransport::open("127.0.0.1:0", fixtures::counted_starter(counts));
    auto b = TcpTransport::open("127.0.0.1:0");
    ASSERT_TRUE(a && b);
    // As many from one address as may wait for their first word at once.
    const std::size_t n = kTcpSilentPerAddress;
    std::vector<ConnId> from_b;
    for (std::size_t k = 0; k < n; ++k) {
        auto id = b->connect(a->local_addr());
        ASSERT_TRUE(id);
        from_b.push_back(*id);
    }
    auto outgoing = a->connect(b->local_addr());
    ASSERT_TRUE(outgoing);
    auto at_a = drain_until(*a, [&](const TransportEvents& e) { return e.size() >= n; });
    ASSERT_EQ(at_a.size(), n);
    for (const TransportEvent& e : at_a)
        a->send(e.id, formats::Bytes{7});
    a->send(*outgoing, formats::Bytes{8});
    // Every frame arrives, all written and read by a's one thread.
    auto at_b = drain_until(*b, [&](const TransportEvents& e) {
        return fixtures::count_kind(e, Kind::Frame) >= n + 1;
    });
    EXPECT_EQ(fixtures::count_kind(at_b, Kind::Frame), n + 1);
    EXPECT_EQ(counts->started.load(), 1);
}

TEST(TcpLifecycle, DroppingClosesThePortAndEndsEveryConnectionForItsPeersAndThenItsThread) {
    auto counts = std::make_shared<fixtures::CountedThreads>();
    auto b = TcpTransport::open("127.0.0.1:0");
    ASSERT_TRUE(b);
    ConnId known = 0;
    ConnId undrained = 0;
    std::string address;
    {
        auto a = TcpTransport::open("127.0.0.1:0", fixtures::counted_starter(counts));
        ASSERT_TRUE(a);
        address = a->local_addr();
        auto first = b->connect(address);
        ASSERT_TRUE(first);
        known = *first;
        auto connected = drain_until(*a, [](const TransportEvents& e) { return !e.empty(); });
        ASSERT_EQ(connected.size(), 1u);
        a->send(connected[0].id, formats::Bytes{1, 2, 3});
        // A second connection that a has accepted but not yet drained.
        auto second = b->connect(address);
        ASSERT_TRUE(second);
        undrained = *second;
        EXPECT_EQ(counts->started.load(), 1);
    }
    // Nobody is taken on the port once the drop returned.
    auto late = b->connect(address);
    EXPECT_FALSE(late);
    auto ended = drain_until(
        *b, [](const TransportEvents& e) { return fixtures::count_kind(e, Kind::Closed) >= 2; });
    // What was sent before the drop arrived before the end.
    std::erase_if(ended, [&](const TransportEvent& e) {
        return e == TransportEvent::frame(known, formats::Bytes{1, 2, 3});
    });
    std::sort(ended.begin(), ended.end(),
              [](const TransportEvent& x, const TransportEvent& y) { return x.id < y.id; });
    EXPECT_EQ(ended,
              (TransportEvents{TransportEvent::closed(known), TransportEvent::closed(undrained)}));
    // With its last connection ended, the transport's thread ends by itself.
    EXPECT_TRUE(fixtures::wait_until([&] { return counts->finished.load() == 1; }));
}

}  // namespace
}  // namespace kelbo::net
