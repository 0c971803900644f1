// An admitted player turning hostile in a game of three over TCP on
// 127.0.0.1: what it sends may cost it its own place, never the others'
// game. Real sessions on real sockets, every wait bounded and ended by the
// outcome it waits for.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "net/reliable/reliable_frame.hpp"
#include "net/session.hpp"
#include "session/game_fixture.hpp"
#include "session/tcp_session_fixture.hpp"

namespace kelbo::net {
namespace {

using fixtures::events_of;

bool saw_chat(const SessionEvents& events, std::string_view text) {
    return std::ranges::any_of(events_of<ev::Chat>(events),
                               [&](const ev::Chat& chat) { return chat.text == text; });
}

TEST(SessionTcpHostile, AFalseHostChangeLeavesTheOthersWithTheirLivingHost) {
    fixtures::TcpTrio trio;
    ASSERT_NO_FATAL_FAILURE(
        trio.start(fixtures::month_settings(), fixtures::seat_world(3), fixtures::game_tables()));
    TcpSession& three = *trio.three;
    // Seat 2 is the one the roster would name next: it announces itself to
    // seat 3 over their member link while the host runs on. The chat line
    // after it on the same link tells when three has read both.
    trio.two->send_to_peer(3, NetMessage{msg::HostChange{2}});
    trio.two->send_to_peer(3, NetMessage{msg::Chat{"after the claim"}});
    ASSERT_TRUE(trio.poll_until([&] { return saw_chat(trio.events[2], "after the claim"); }));
    EXPECT_EQ(three.host_id, 1u);
    EXPECT_EQ(fixtures::linked_seats(three), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_TRUE(events_of<ev::HostChanged>(trio.events[2]).empty());
    EXPECT_TRUE(events_of<ev::PlayerLeft>(trio.events[2]).empty());
    // The real host's batches still drive it.
    const std::uint32_t sent = trio.host->sent_seq;
    EXPECT_TRUE(trio.poll_until([&] { return three.applied_seq > sent; }));
}

TEST(SessionTcpHostile, ABatchBeyondWhatTheHostCouldGrantIsRefused) {
    fixtures::TcpTrio trio;
    ASSERT_NO_FATAL_FAILURE(
        trio.start(fixtures::month_settings(), fixtures::seat_world(3), fixtures::game_tables()));
    TcpSession& host = *trio.host;
    TcpSession& three = *trio.three;
    // The next batch in number, but granting some ten years of play at once.
    msg::CommandBatch forged;
    forged.seq = ++host.sent_seq;
    forged.at_minute = host.announced_until;
    forged.until_minute = host.announced_until + 5'000'000;
    host.send_to_peer(3, NetMessage{forged});
    const std::string refused = NetError::malformed(BATCH_BEYOND_GRANT).message();
    ASSERT_TRUE(trio.poll_until([&] {
        return std::ranges::any_of(events_of<ev::Error>(trio.events[2]),
                                   [&](const ev::Error& e) { return e.text == refused; });
    }));
    EXPECT_LT(three.until_minute, forged.until_minute);
    EXPECT_LT(three.world().clock, static_cast<std::int64_t>(forged.at_minute) + 100'000);
}

TEST(SessionTcpHostile, AMembersNumbersFarAheadHoldNoMoreThanTheWindow) {
    fixtures::TcpClock clock;
    TcpSession host = fixtures::tcp_host();
    auto two = fixtures::tcp_joiner(host, "two");
    ASSERT_TRUE(two);
    std::vector<SessionEvents> events;
    const std::vector<TcpSession*> both{&host, &*two};
    ASSERT_TRUE(fixtures::poll_all_until(clock, both, events, [&] {
        return two->state == SessionState::Lobby && host.links.contains(2);
    }));
    // Sequenced keep-alives whose numbers never close up, then a chat line
    // that tells when the host has read them all.
    const formats::Bytes keep = NetMessage{msg::KeepAlive{}}.encode();
    for (std::uint32_t n = 0; n < 20'000; ++n)
        two->transport.send(*two->host_conn, ReliableFrame::sequenced(100 + 2 * n, keep));
    two->send_to(*two->host_conn, NetMessage{msg::Chat{"read them all"}});
    ASSERT_TRUE(fixtures::poll_all_until(clock, both, events,
                                         [&] { return saw_chat(events[0], "read them all"); }));
    ASSERT_TRUE(host.links.contains(2));
    EXPECT_LE(host.conns.at(host.links.at(2).conn).channel.ahead.size(), kReceiveWindow);
}

}  // namespace
}  // namespace kelbo::net
