// An admitted player turning hostile in a game of three over TCP on
// 127.0.0.1: what it sends may cost it its own place, never the others'
// game. Real sessions on real sockets, every wait bounded and ended by the
// outcome it waits for.

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "net/reliable/reliable_frame.hpp"
#include "net/session.hpp"
#include "net/session_hello.hpp"
#include "net/tcp/tcp_frame.hpp"
#include "session/game_fixture.hpp"
#include "session/tcp_session_fixture.hpp"
#include "tcp/raw_peer.hpp"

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

// Takes what the host sent on the raw connection; true once it ended it.
bool read_to_end(fixtures::RawPeer& raw, formats::Bytes& got) {
    char scratch[4096];
    const auto n = ::recv(raw.socket.native_handle(), scratch, sizeof scratch, MSG_DONTWAIT);
    if (n > 0) got.insert(got.end(), scratch, scratch + n);
    return n == 0;
}

// The reasons of the refusals among the frames a host sent.
std::vector<std::string> refusals_in(const formats::Bytes& got) {
    std::vector<std::string> refusals;
    for (std::size_t at = 0; at + TcpFrame::kHeader <= got.size();) {
        const std::uint32_t n = *formats::load_u32(got, at);
        const formats::ByteView body(got.data() + at + TcpFrame::kHeader, n);
        ReliableLink link;
        if (auto received = link.receive(body); received && received->payload)
            if (auto message = NetMessage::decode(*received->payload))
                if (const auto* refuse = std::get_if<msg::Refuse>(&message->value))
                    refusals.push_back(refuse->reason);
        at += TcpFrame::kHeader + n;
    }
    return refusals;
}

// A joiner that only says hello, from 127.0.0.`last`.
void say_hello(fixtures::RawPeer& raw, std::uint8_t last, const TcpSession& host,
               std::string name) {
    ASSERT_TRUE(raw.connect_from(last, host.transport.local_addr()));
    msg::Hello hello = host.make_hello(std::nullopt);
    hello.name = std::move(name);
    raw.write(*TcpFrame::encode(ReliableFrame::sequenced(1, NetMessage{hello}.encode())));
}

// A host and joiners over TCP, polled together until a condition holds.
struct TcpLobby {
    fixtures::TcpClock clock;
    TcpSession host;
    std::deque<std::optional<TcpSession>> joiners;  // a deque: references stay
    std::vector<SessionEvents> events;

    explicit TcpLobby(SessionSettings settings = fixtures::session_settings())
        : host(fixtures::tcp_host(std::move(settings))) {}
    TcpSession& join(std::string name) {
        joiners.push_back(fixtures::tcp_joiner(host, std::move(name)));
        EXPECT_TRUE(joiners.back());
        return *joiners.back();
    }
    bool poll_until(const std::function<bool()>& done) {
        std::vector<TcpSession*> all{&host};
        for (auto& joiner : joiners)
            all.push_back(&*joiner);
        return fixtures::poll_all_until(clock, all, events, done);
    }
};

TEST(SessionTcpHostile, TheHostRemovesAPlayerFromTheLobbyWhichTellsItWhy) {
    TcpLobby lobby;
    TcpSession& two = lobby.join("two");
    ASSERT_TRUE(lobby.poll_until([&] { return two.state == SessionState::Lobby; }));
    TcpSession& three = lobby.join("three");
    ASSERT_TRUE(lobby.poll_until([&] { return two.peers.size() == 3; }));
    lobby.host.kick(3, "removed from the game");
    ASSERT_TRUE(lobby.poll_until(
        [&] { return three.state == SessionState::Closed && two.peers.size() == 2; }));
    EXPECT_EQ(events_of<ev::Disconnected>(lobby.events[2]),
              (std::vector<ev::Disconnected>{{"removed from the game"}}));
    EXPECT_EQ(lobby.host.peers.size(), 2u);
    EXPECT_EQ(events_of<ev::PlayerLeft>(lobby.events[1]),
              (std::vector<ev::PlayerLeft>{{"three", 3, LeaveReason::Dropped}}));
    // Neither the host nor itself is removed this way.
    lobby.host.kick(1, "no");
    EXPECT_EQ(lobby.host.peers.size(), 2u);
}

TEST(SessionTcpHostile, AFakeTheHostRemovedStaysOutAndItsPlaceGoesToARealJoiner) {
    TcpLobby lobby;
    // Fakes from eight addresses, four each, fill the lobby to the last
    // place; they say hello and nothing more.
    std::deque<fixtures::RawPeer> fakes;
    const std::size_t room = lobby.host.settings.max_players - 1;
    for (std::size_t k = 0; k < room; ++k)
        ASSERT_NO_FATAL_FAILURE(say_hello(fakes.emplace_back(),
                                          static_cast<std::uint8_t>(2 + k / 4), lobby.host,
                                          "fake " + std::to_string(k)));
    ASSERT_TRUE(lobby.poll_until([&] { return lobby.host.peers.size() == room + 1; }));
    TcpSession& turned_away = lobby.join("real");
    ASSERT_TRUE(lobby.poll_until([&] { return turned_away.state == SessionState::Closed; }));
    EXPECT_EQ(events_of<ev::Disconnected>(lobby.events[1]),
              (std::vector<ev::Disconnected>{{"the game is full"}}));

    // The host removes the fakes of 127.0.0.2; one of them is back at once.
    std::vector<std::uint32_t> removed;
    for (const PeerInfo& peer : lobby.host.peers)
        if (address_host(peer.addr) == "127.0.0.2") removed.push_back(peer.id);
    ASSERT_EQ(removed.size(), 4u);
    for (const std::uint32_t id : removed)
        lobby.host.kick(id, "removed from the game");
    ASSERT_TRUE(lobby.poll_until([&] { return lobby.host.peers.size() == room + 1 - 4; }));
    fixtures::RawPeer back;
    ASSERT_NO_FATAL_FAILURE(say_hello(back, 2, lobby.host, "fake again"));
    formats::Bytes got;
    ASSERT_TRUE(lobby.poll_until([&] { return read_to_end(back, got); }));
    EXPECT_EQ(refusals_in(got), (std::vector<std::string>{"removed from the game"}));
    EXPECT_EQ(lobby.host.peers.size(), room + 1 - 4);

    // A real joiner takes a place that came free.
    TcpSession& real = lobby.join("real");
    ASSERT_TRUE(lobby.poll_until([&] { return real.state == SessionState::Lobby; }));
    EXPECT_EQ(lobby.host.peers.size(), room + 1 - 3);
}

TEST(SessionTcpHostile, OneAddressFillsNoMoreThanItsShareOfTheLobby) {
    SessionSettings settings = fixtures::session_settings();
    settings.max_per_address = 2;
    TcpLobby lobby(settings);
    for (const char* name : {"a", "b", "c"}) {
        TcpSession& joiner = lobby.join(name);
        ASSERT_TRUE(lobby.poll_until([&] { return joiner.state != SessionState::Joining; }));
    }
    EXPECT_EQ(lobby.host.peers.size(), 3u);
    EXPECT_EQ(lobby.joiners[2]->state, SessionState::Closed);
    EXPECT_EQ(events_of<ev::Disconnected>(lobby.events[3]),
              (std::vector<ev::Disconnected>{{"too many players from this address"}}));
    // Refused, it is gone from the host at once.
    EXPECT_EQ(lobby.host.conns.size(), 2u);
}

TEST(SessionTcpHostile, NamesAndChatLinesLoseWhatWouldBreakTheirLine) {
    TcpLobby lobby;
    // A line feed, a control character, NUL and a right-to-left override.
    TcpSession& two = lobby.join(std::string("Mal\nlo\x01ry\0\u202eX", 14));
    ASSERT_TRUE(lobby.poll_until([&] { return two.state == SessionState::Lobby; }));
    EXPECT_EQ(lobby.host.peers.at(1).name, "MalloryX");
    EXPECT_EQ(two.peers.at(1).name, "MalloryX");
    two.broadcast(NetMessage{msg::Chat{std::string("hi\r\nthere\0\x1b[2J\u2066!", 18)}});
    ASSERT_TRUE(lobby.poll_until([&] { return !events_of<ev::Chat>(lobby.events[0]).empty(); }));
    EXPECT_EQ(events_of<ev::Chat>(lobby.events[0]),
              (std::vector<ev::Chat>{{"MalloryX", "hithere[2J!", 2}}));
}

TEST(SessionTcpHostile, AHelloThatDoesNotReadIsRefusedAndClosedAtOnce) {
    TcpLobby lobby;
    fixtures::RawPeer raw;
    raw.connect(lobby.host.transport.local_addr());
    msg::Hello hello = lobby.host.make_hello(std::nullopt);
    hello.name = "\xff\xfe";
    const auto frame = TcpFrame::encode(ReliableFrame::sequenced(1, NetMessage{hello}.encode()));
    raw.write(*frame);
    formats::Bytes got;
    ASSERT_TRUE(lobby.poll_until([&] { return read_to_end(raw, got); }));
    EXPECT_EQ(refusals_in(got), (std::vector<std::string>{"malformed message: text is not UTF-8"}));
    EXPECT_TRUE(lobby.host.conns.empty());
}

}  // namespace
}  // namespace kelbo::net
