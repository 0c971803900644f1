// A player's side of the roster and of member links over the in-memory hub:
// who came and went, links opened to newcomers and closed to the departed,
// and member hellos bound only with a valid proof.

#include <gtest/gtest.h>

#include "net/session.hpp"
#include "net/session_hello.hpp"
#include "net_wait.hpp"
#include "session/session_fixture.hpp"

namespace kelbo::net {
namespace {

using fixtures::roster_entry;

msg::LinkKey test_key() {
    msg::LinkKey key;
    for (std::size_t i = 0; i < key.key.size(); ++i)
        key.key[i] = static_cast<std::uint8_t>(0xa0 + i);
    return key;
}

PeerInfo member(std::uint32_t id, std::string name, std::string addr) {
    return PeerInfo{std::move(name), std::move(addr), id, 0};
}

// What one endpoint was sent on the connections opened to it.
struct Received {
    std::vector<ConnId> opened;
    std::vector<NetMessage> messages;
    std::size_t closed = 0;
};

Received receive_all(MemEndpoint& end) {
    Received out;
    std::map<ConnId, ReliableLink> channels;
    for (auto& event : end.drain()) {
        if (event.kind == TransportEvent::Kind::Connected) out.opened.push_back(event.id);
        if (event.kind == TransportEvent::Kind::Closed) ++out.closed;
        if (event.kind != TransportEvent::Kind::Frame) continue;
        auto received = channels[event.id].receive(event.bytes);
        if (!received || !received->payload) continue;
        if (auto message = NetMessage::decode(*received->payload)) out.messages.push_back(*message);
    }
    return out;
}

// Player 2 welcomed into the lobby of `players`, the link key given when asked.
struct Player {
    fixtures::JoinerAndHost pair;
    MemEndpoint three = pair.hub.endpoint("three");
    MemEndpoint four = pair.hub.endpoint("four");

    explicit Player(std::vector<PeerInfo> players, bool with_key = true, bool in_game = false) {
        EXPECT_EQ(pair.welcome(2, std::move(players), in_game),
                  (SessionEvents{{ev::Joined{2, 1}}}));
        if (with_key) give_key();
    }
    SessionEvents give_key() {
        pair.raw.send(NetMessage{test_key()});
        return pair.session.poll(pair.session.now_ms);
    }
    SessionEvents roster(std::vector<PeerInfo> players, std::uint32_t host = 1) {
        pair.raw.send(NetMessage{msg::Roster{host, std::move(players)}});
        return pair.session.poll(pair.session.now_ms);
    }
};

const PeerInfo kHost = roster_entry(1, "host");
const PeerInfo kMe = roster_entry(2, "me");
const PeerInfo kThree = member(3, "three", "mem:three");
const PeerInfo kFour = member(4, "four", "mem:four");

TEST(SessionRoster, ANewcomerIsReportedAndLinkedWithAProvenMemberHello) {
    Player player({kHost, kMe});
    // The player itself, already in its welcome, is not new.
    EXPECT_EQ(player.roster({kMe, kThree, kHost}), (SessionEvents{{ev::PlayerJoined{"three", 3}}}));
    EXPECT_EQ(player.pair.session.peers, (std::vector<PeerInfo>{kHost, kMe, kThree}));
    ASSERT_TRUE(player.pair.session.links.contains(3));
    const ConnId conn = player.pair.session.links.at(3).conn;
    EXPECT_EQ(player.pair.session.conns.at(conn).bound, 1u);
    EXPECT_EQ(player.pair.session.conns.at(conn).seat, 3u);

    const Received at_three = receive_all(player.three);
    EXPECT_EQ(at_three.opened.size(), 1u);
    ASSERT_EQ(at_three.messages.size(), 2u);
    const auto* hello = std::get_if<msg::Hello>(&at_three.messages[0].value);
    ASSERT_NE(hello, nullptr);
    EXPECT_EQ(hello->member_id, std::optional<std::uint32_t>(2));
    EXPECT_EQ(hello->addr, "mem:me");
    EXPECT_EQ(hello->name, "joiner");
    EXPECT_EQ(hello->compat_hash, compat_hash(0, 0));
    EXPECT_EQ(at_three.messages[1],
              (NetMessage{msg::MemberProof{member_proof(test_key().key, 2, 3)}}));
}

TEST(SessionRoster, ADepartedMemberIsReportedWithItsOldNameAndItsLinkClosed) {
    Player player({kHost, kMe, kThree, kFour});
    ASSERT_TRUE(player.pair.session.links.contains(3));
    const ConnId conn = player.pair.session.links.at(3).conn;
    receive_all(player.three);
    EXPECT_EQ(player.roster({kHost, kMe, kFour}),
              (SessionEvents{{ev::PlayerLeft{"three", 3, LeaveReason::Dropped}}}));
    EXPECT_FALSE(player.pair.session.links.contains(3));
    EXPECT_FALSE(player.pair.session.conns.contains(conn));
    EXPECT_EQ(receive_all(player.three).closed, 1u);
    EXPECT_TRUE(player.pair.session.links.contains(4));

    // Who came and went in one roster, departures first.
    const PeerInfo five = member(5, "five", "mem:three");
    EXPECT_EQ(player.roster({kHost, kMe, five}),
              (SessionEvents{{ev::PlayerLeft{"four", 4, LeaveReason::Dropped}},
                             {ev::PlayerJoined{"five", 5}}}));
}

TEST(SessionRoster, ADepartureClosesBothLinksOfAPairThatLinkedEachOther) {
    Player player({kHost, kMe, kThree});
    const ConnId outgoing = player.pair.session.links.at(3).conn;
    auto other = player.pair.another("three-in");
    fixtures::RawEnd<MemEndpoint> raw(other.end, other.theirs);
    raw.send(NetMessage{player.pair.session.make_hello(3)});
    raw.send(NetMessage{msg::MemberProof{member_proof(test_key().key, 3, 2)}});
    player.pair.session.poll(0);
    ASSERT_EQ(player.pair.session.links.at(3).conn, other.ours);
    ASSERT_TRUE(player.pair.session.conns.contains(outgoing));
    receive_all(player.three);
    EXPECT_EQ(player.roster({kHost, kMe}),
              (SessionEvents{{ev::PlayerLeft{"three", 3, LeaveReason::Dropped}}}));
    EXPECT_FALSE(player.pair.session.conns.contains(outgoing));
    EXPECT_FALSE(player.pair.session.conns.contains(other.ours));
    EXPECT_EQ(receive_all(player.three).closed, 1u);
    EXPECT_EQ(fixtures::count_kind(other.end.drain(), TransportEvent::Kind::Closed), 1u);
}

TEST(SessionRoster, MemberLinksWaitForTheKeyAndOpenNoneWhileJoining) {
    {
        // Welcomed with a member, links open only once the key arrives.
        Player player({kHost, kMe, kThree}, false);
        EXPECT_FALSE(player.pair.session.links.contains(3));
        EXPECT_TRUE(player.give_key().empty());
        EXPECT_TRUE(player.pair.session.links.contains(3));
        EXPECT_EQ(receive_all(player.three).opened.size(), 1u);
    }
    {
        // Joining a running game: a roster updates and reports, but links nobody.
        Player player({kHost, kMe}, true, true);
        EXPECT_EQ(player.pair.session.state, SessionState::Joining);
        EXPECT_EQ(player.roster({kHost, kMe, kThree}),
                  (SessionEvents{{ev::PlayerJoined{"three", 3}}}));
        EXPECT_EQ(player.pair.session.peers.size(), 3u);
        EXPECT_FALSE(player.pair.session.links.contains(3));
        EXPECT_TRUE(receive_all(player.three).opened.empty());
    }
    {
        // A member nobody can reach stays unlinked; the roster stands.
        Player player({kHost, kMe});
        EXPECT_EQ(
            player.roster({kHost, kMe, member(3, "far", "mem:nowhere")}),
            (SessionEvents{{ev::PlayerJoined{"far", 3}}, {ev::Error{"no route to player 3"}}}));
        EXPECT_EQ(player.pair.session.peers.size(), 3u);
        EXPECT_FALSE(player.pair.session.links.contains(3));
    }
}

TEST(SessionRoster, MemberHellosBindOnlyWithAValidProofFromAnotherRosterMember) {
    const auto key = test_key().key;
    auto other_key = key;
    other_key[0] ^= 0xff;
    struct Case {
        std::string what;
        std::uint32_t claimed;
        std::optional<LinkSecret> proof;
        bool binds;
    };
    const std::vector<Case> cases{
        {"a valid proof", 3, member_proof(key, 3, 2), true},
        {"no proof", 3, std::nullopt, false},
        {"another key", 3, member_proof(other_key, 3, 2), false},
        {"the seats swapped", 3, member_proof(key, 2, 3), false},
        {"an unknown id", 9, member_proof(key, 9, 2), false},
        {"the receiver itself", 2, member_proof(key, 2, 2), false},
        {"the host", 1, member_proof(key, 1, 2), false},
    };
    for (const auto& c : cases) {
        Player player({kHost, kMe, kThree});
        auto other = player.pair.another("three-in");
        fixtures::RawEnd<MemEndpoint> raw(other.end, other.theirs);
        msg::Hello hello = player.pair.session.make_hello(c.claimed);
        hello.addr = "mem:three";
        raw.send(NetMessage{hello});
        if (c.proof) raw.send(NetMessage{msg::MemberProof{*c.proof}});
        EXPECT_TRUE(player.pair.session.poll(0).empty()) << c.what;
        const ConnState& entry = player.pair.session.conns.at(other.ours);
        EXPECT_EQ(entry.bound, c.binds ? 1u : 0u) << c.what;
        EXPECT_EQ(player.pair.session.links.at(3).conn == other.ours, c.binds) << c.what;
        EXPECT_TRUE(raw.messages().empty()) << c.what;  // a member hello is not answered
    }
}

TEST(SessionRoster, ARosterFromAMemberThatIsNotTheHostChangesNothing) {
    Player player({kHost, kMe, kThree});
    auto other = player.pair.another("three-in");
    fixtures::RawEnd<MemEndpoint> raw(other.end, other.theirs);
    raw.send(NetMessage{player.pair.session.make_hello(3)});
    raw.send(NetMessage{msg::MemberProof{member_proof(test_key().key, 3, 2)}});
    player.pair.session.poll(0);
    ASSERT_EQ(player.pair.session.conns.at(other.ours).seat, 3u);
    raw.send(NetMessage{msg::Roster{3, {kThree, kMe}}});
    raw.send(NetMessage{test_key()});
    EXPECT_TRUE(player.pair.session.poll(0).empty());
    EXPECT_EQ(player.pair.session.peers, (std::vector<PeerInfo>{kHost, kMe, kThree}));
    EXPECT_EQ(player.pair.session.host_id, 1u);
}

}  // namespace
}  // namespace kelbo::net
