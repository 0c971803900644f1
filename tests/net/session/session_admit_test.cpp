// The host's side of joining over the in-memory hub: raw endpoints send
// hellos, and the host checks them in order, gives ids, welcomes, hands out
// the link key and tells everybody the roster.

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "net/session.hpp"
#include "net/session_hello.hpp"
#include "net_wait.hpp"
#include "session/session_fixture.hpp"
#include "sim/network/net.hpp"
#include "support/seat_map.hpp"
#include "support/world_loader.hpp"

namespace kelbo::net {
namespace {

using fixtures::holds;
using fixtures::RawEnd;

// A hello that a host without a world, under the default test settings, accepts as it stands. The
// tests then spoil single fields to provoke a refusal. An empty member_id marks a newcomer who
// asks to be admitted, as opposed to a player linking up with another.
msg::Hello joiner_hello(std::string name, std::string addr) {
    return msg::Hello{.protocol = PROTOCOL_VERSION,
                      .compat_hash = compat_hash(0, 0),
                      .identity = 5,
                      .name = std::move(name),
                      .addr = std::move(addr),
                      .member_id = std::nullopt};
}

// A host session on "mem:host" and raw joiners that connect to it.
struct HostHub {
    // Must stay declared before host: members are initialised in this order, and the host's
    // endpoint is made from the hub.
    MemHub hub;
    MemSession host;
    // A deque keeps references to its elements valid when more are added at the end. Tests hold on
    // to the result of connect() while further joiners connect, which a vector would break.
    std::deque<MemEndpoint> ends;
    std::deque<RawEnd<MemEndpoint>> raws;
    std::uint64_t now = 0;

    explicit HostHub(SessionSettings settings = fixtures::session_settings())
        : host(MemSession::new_host(std::move(settings), hub.endpoint("host"), {}, {})) {}

    // A raw endpoint named `name`, connected to the host and known to it.
    RawEnd<MemEndpoint>& connect(const std::string& name) {
        ends.push_back(hub.endpoint(name));
        auto& raw = raws.emplace_back(ends.back());
        raw.conn = *ends.back().connect("mem:host");
        // This poll makes the host take in the new connection at the current time, from which its
        // limit for staying quiet runs. A bare connection gives the session nothing to report.
        EXPECT_TRUE(host.poll(now).empty());
        return raw;
    }
    // Sends the hello and lets the host answer.
    SessionEvents hello(RawEnd<MemEndpoint>& raw, const msg::Hello& hello) {
        raw.send(NetMessage{hello});
        return host.poll(now);
    }
    // A raw joiner admitted by its hello; its first messages are read.
    std::uint32_t join(const std::string& name) {
        // Returns the id from the Welcome, or 0 if none came. Reading the messages also takes the
        // link key and the roster off the joiner's queue, so a later read shows only what came
        // after the admission.
        auto& raw = connect(name);
        hello(raw, joiner_hello(name, "mem:" + name));
        for (const auto& message : raw.messages())
            if (const auto* welcome = std::get_if<msg::Welcome>(&message.value))
                return welcome->your_id;
        return 0;
    }
};

std::optional<std::string> refusal_of(RawEnd<MemEndpoint>& raw) {
    // Takes all waiting messages off the endpoint, so a second call finds only newer ones.
    for (const auto& message : raw.messages())
        if (const auto* refused = std::get_if<msg::Refuse>(&message.value)) return refused->reason;
    return std::nullopt;
}

std::vector<std::uint32_t> ids_of(const std::vector<PeerInfo>& peers) {
    std::vector<std::uint32_t> ids;
    for (const auto& peer : peers)
        ids.push_back(peer.id);
    return ids;
}

TEST(SessionAdmit, HellosAreRefusedInTheOrderOfTheChecks) {
    struct Case {
        std::string what;
        std::function<void(msg::Hello&)> change_hello;
        std::function<void(MemSession&)> change_host;
        std::string reason;
    };
    // Pads the roster with made-up players until it has `count` entries. The host's own entry with
    // id 1 counts too: fill_to(32) adds ids 2 to 32.
    auto fill_to = [](std::size_t count) {
        return [count](MemSession& host) {
            for (std::uint32_t id = 2; host.peers.size() < count; ++id)
                host.peers.push_back(PeerInfo{"p", "mem:p", id, 0});
        };
    };
    // The session's own id is 1, so naming 9 as host turns it into an ordinary player.
    auto not_host = [](MemSession& host) { host.host_id = 9; };
    auto protocol_2 = [](msg::Hello& h) { h.protocol = 2; };
    // Flipping one bit makes the hash differ from the host's whatever its value is.
    auto other_build = [](msg::Hello& h) { h.compat_hash ^= 1; };
    auto keep_hello = [](msg::Hello&) {};
    auto game_runs = [](MemSession& host) { host.state = SessionState::InGame; };
    // A case named "before" breaks two rules at once, and the reason sent back shows which check
    // came first: protocol, then hash, then being the host, then room in the roster. The two late
    // join cases break that rule alone, so they say nothing about its place in the order.
    const std::vector<Case> cases{
        {"protocol before all", protocol_2, fill_to(32), "protocol version differs"},
        {"protocol before the hash",
         [](msg::Hello& h) {
             h.protocol = 2;
             h.compat_hash ^= 1;
         },
         not_host, "protocol version differs"},
        {"hash before the host", other_build, not_host, "different build, game data or rules"},
        {"hash before the roster", other_build, fill_to(32), "different build, game data or rules"},
        {"another rule word", keep_hello, [](MemSession& host) { host.settings.compat_word = 1; },
         "different build, game data or rules"},
        {"not the host", keep_hello, not_host, "not the host"},
        {"not the host before full", keep_hello,
         [&](MemSession& host) {
             fill_to(32)(host);
             host.host_id = 9;
         },
         "not the host"},
        {"full at 32", keep_hello, fill_to(32), "the game is full"},
        {"full at 40", keep_hello, fill_to(40), "the game is full"},
        {"no late join", keep_hello,
         [&](MemSession& host) {
             host.settings.late_join = false;
             game_runs(host);
         },
         "the game already started"},
        {"no late join while starting", keep_hello,
         [](MemSession& host) {
             host.settings.late_join = false;
             host.state = SessionState::Starting;
         },
         "the game already started"},
    };
    for (const auto& c : cases) {
        HostHub hub;
        auto& raw = hub.connect("j");
        // Done only after the connection is known to the host, so the changed state meets nothing
        // but the hello.
        c.change_host(hub.host);
        // Copied after change_host, since several cases enlarge the roster themselves.
        const auto roster_before = hub.host.peers;
        msg::Hello hello = joiner_hello("j", "mem:j");
        c.change_hello(hello);
        EXPECT_TRUE(hub.hello(raw, hello).empty()) << c.what;
        EXPECT_EQ(refusal_of(raw), c.reason) << c.what;
        EXPECT_EQ(hub.host.peers, roster_before) << c.what;
        // Refused, the connection is closed at once, its refusal sent first.
        EXPECT_TRUE(hub.host.conns.empty()) << c.what;
    }
    // One short of full still gets in.
    HostHub hub;
    // Ids 1 to 31 are taken, so the joiner gets 32 and fills the last place.
    fill_to(31)(hub.host);
    EXPECT_EQ(hub.join("last"), 32u);
    EXPECT_EQ(hub.host.peers.size(), 32u);
}

TEST(SessionAdmit, TheNewcomerIsWelcomedGivenTheKeyAndEveryoneGetsTheRoster) {
    HostHub hub;
    EXPECT_EQ(hub.join("two"), 2u);
    auto& three = hub.connect("three");
    const auto events = hub.hello(three, joiner_hello("three", "mem:three"));
    EXPECT_EQ(events, (SessionEvents{{ev::PlayerJoined{"three", 3}}}));

    // In order of admission. The last number is the identity: 7 comes from the host's settings, 5
    // from each joiner's hello.
    const std::vector<PeerInfo> roster{
        {"host", "mem:host", 1, 7}, {"two", "mem:two", 2, 5}, {"three", "mem:three", 3, 5}};
    EXPECT_EQ(hub.host.peers, roster);
    ASSERT_TRUE(hub.host.link_key);
    // The order matters to the newcomer: the Welcome tells it its id first, then comes the link
    // key, and the roster that goes to everybody is last.
    EXPECT_EQ(three.messages(), (std::vector<NetMessage>{{msg::Welcome{3, 1, false, roster}},
                                                         {*hub.host.link_key},
                                                         {msg::Roster{1, roster}}}));
    // The second player's own welcome was already read by join(), so only the roster announcing
    // the third is left.
    EXPECT_EQ(hub.raws.front().messages(), (std::vector<NetMessage>{{msg::Roster{1, roster}}}));
    // Both are bound on their connections and linked, and the lobby waits
    // for nobody.
    for (std::uint32_t id : {2u, 3u}) {
        const PeerLink& link = hub.host.links.at(id);
        EXPECT_EQ(hub.host.conns.at(link.conn).bound, 1u);
        EXPECT_EQ(hub.host.conns.at(link.conn).seat, id);
        // In a running game this flag is set for a newcomer at once, as the test of late joiners
        // shows.
        EXPECT_FALSE(link.awaited);
    }
}

TEST(SessionAdmit, LobbyIdsFollowTheLargestAndARunningGameNeverGivesOneAgain) {
    HostHub hub;
    EXPECT_EQ(hub.join("two"), 2u);
    EXPECT_EQ(hub.join("three"), 3u);
    hub.raws.back().send(NetMessage{msg::Leave{}});
    // The departure takes effect only when the host polls. Without this the roster would still
    // hold player 3 and the next id would be 4.
    hub.host.poll(hub.now);
    EXPECT_EQ(ids_of(hub.host.peers), (std::vector<std::uint32_t>{1, 2}));
    // In the lobby the id of the largest is written again.
    EXPECT_EQ(hub.join("three again"), 3u);

    hub.raws.back().send(NetMessage{msg::Leave{}});
    hub.host.poll(hub.now);
    EXPECT_EQ(ids_of(hub.host.peers), (std::vector<std::uint32_t>{1, 2}));
    // The roster is again 1 and 2, but 3 has been given out before. With the game running the
    // newcomer therefore gets 4, so that no id ever stands for two different players within one
    // game.
    hub.host.state = SessionState::InGame;
    auto& late = hub.connect("late");
    const auto events = hub.hello(late, joiner_hello("late", "mem:late"));
    EXPECT_EQ(events, (SessionEvents{{ev::PlayerJoined{"late", 4}}}));
    const auto messages = late.messages();
    ASSERT_FALSE(messages.empty());
    ASSERT_TRUE(holds<msg::Welcome>(messages.front()));
    const auto& welcome = std::get<msg::Welcome>(messages.front().value);
    EXPECT_EQ(welcome.your_id, 4u);
    EXPECT_TRUE(welcome.in_game);
    // The host does not wait for a late joiner.
    EXPECT_TRUE(hub.host.links.at(4).awaited);
    EXPECT_TRUE(hub.host.links.at(4).ready);
}

TEST(SessionAdmit, ALongNameIsCutToThirtyCharactersAndItsBatchNameToThirtyBytes) {
    // 31 characters of two bytes each, 62 bytes in all. The roster keeps 30 characters, which are
    // 60 bytes; the command keeps 30 bytes, which are only 15 of these characters.
    std::string wide;
    for (int i = 0; i < 31; ++i)
        wide += "\xc3\xa9";
    struct Case {
        std::string name;
        std::string roster_name;
        std::string command_name;
    };
    const std::vector<Case> cases{
        {std::string(40, 'n'), std::string(30, 'n'), std::string(30, 'n')},
        {wide, wide.substr(0, 60), wide.substr(0, 30)},
    };
    for (const auto& c : cases) {
        HostHub hub;
        // With the game running, the admission also queues a command that brings the new player
        // into the simulation. That command carries the name cut by bytes.
        hub.host.state = SessionState::InGame;
        auto& raw = hub.connect("long");
        EXPECT_EQ(hub.hello(raw, joiner_hello(c.name, "mem:long")),
                  (SessionEvents{{ev::PlayerJoined{c.roster_name, 2}}}));
        EXPECT_EQ(hub.host.peers.back().name, c.roster_name);
        const auto queued = fixtures::host_queued(hub.host);
        ASSERT_EQ(queued.size(), 1u);
        // The host issues the command in its own seat, 1, not in that of the newcomer.
        EXPECT_EQ(queued[0].seat, 1u);
        const auto* joined = std::get_if<sim::cmd::NetPlayerJoined>(&queued[0].command.value);
        ASSERT_NE(joined, nullptr);
        EXPECT_EQ(joined->net_id, 2u);
        EXPECT_EQ(joined->identity, 5u);
        // This host was made without a world, so there is no person to give the newcomer.
        EXPECT_EQ(joined->person, 0);
        // Starts out as zeros, so comparing the whole field also checks that nothing but zeros
        // follows the name.
        sim::Name31 field{};
        std::copy(c.command_name.begin(), c.command_name.end(), field.begin());
        EXPECT_EQ(joined->name, field);
    }
}

TEST(SessionAdmit, ALateJoinerTakesAFreeSeatOfTheGameOrIsRefused) {
    struct Case {
        std::string what;
        std::vector<support::SeatPerson> persons;
        std::optional<std::int32_t> person;  // none: refused
    };
    // Person 4 in the first case bears the identity of the hello and the id the newcomer is about
    // to get. In the second the only person is a computer, which leaves no seat to take over.
    const std::vector<Case> cases{
        {"a seat once held by player 2", {{.slot = 4, .identity = 5, .net_id = 2}}, 4},
        {"no seat ever held", {{.slot = 4, .human = false}}, std::nullopt},
    };
    for (const auto& c : cases) {
        MemHub mem;
        sim::World world = support::load_world(support::seat_map_builder(c.persons));
        // Only the host is present, so the player with id 2 who once held person 4 is gone and the
        // seat is free.
        sim::set_peers(world, {sim::SessionPeer{"host", 1, 7}}, 1);
        MemSession host = MemSession::new_host(fixtures::session_settings(), mem.endpoint("host"),
                                               std::move(world), {});
        host.state = SessionState::InGame;
        MemEndpoint end = mem.endpoint("late");
        RawEnd<MemEndpoint> raw(end, *end.connect("mem:host"));
        host.poll(0);
        msg::Hello hello = joiner_hello("late", "mem:late");
        // Takes the hash from the host itself, because this one has a world loaded. A mismatch
        // would be refused as a different build, and the search for a seat would never decide the
        // case.
        hello.compat_hash = host.own_compat_hash();
        raw.send(NetMessage{hello});
        host.poll(0);
        if (!c.person) {
            EXPECT_EQ(refusal_of(raw), "no free seat in this game") << c.what;
            // A refused joiner must leave no trace in the simulation, so no command may be queued
            // for it.
            EXPECT_TRUE(fixtures::host_queued(host).empty()) << c.what;
            continue;
        }
        const auto queued = fixtures::host_queued(host);
        ASSERT_EQ(queued.size(), 1u) << c.what;
        const auto& joined = std::get<sim::cmd::NetPlayerJoined>(queued[0].command.value);
        EXPECT_EQ(joined.person, *c.person) << c.what;
        EXPECT_EQ(joined.net_id, 2u) << c.what;
    }
}

TEST(SessionAdmit, AHelloOnABoundConnectionAndAMemberHelloToTheHostBindNothing) {
    HostHub hub;
    EXPECT_EQ(hub.join("two"), 2u);
    auto& two = hub.raws.front();
    const ConnId two_conn = hub.host.links.at(2).conn;
    // The connection already belongs to player 2. Admitting it again would give one connection two
    // ids, so the hello is passed over without an answer, not even a refusal.
    EXPECT_TRUE(hub.hello(two, joiner_hello("two again", "mem:two")).empty());
    EXPECT_TRUE(two.messages().empty());
    EXPECT_EQ(ids_of(hub.host.peers), (std::vector<std::uint32_t>{1, 2}));

    // A member hello with a valid proof: the host is linked to its players by
    // their admission and binds no member link.
    auto& member = hub.connect("member");
    msg::Hello hello = joiner_hello("two", "mem:two");
    hello.member_id = 2;
    member.send(NetMessage{hello});
    // Made with the host's real link key for player 2 towards player 1, so a wrong proof cannot be
    // what keeps the link from being bound.
    member.send(NetMessage{msg::MemberProof{member_proof(hub.host.link_key->key, 2, 1)}});
    EXPECT_TRUE(hub.host.poll(hub.now).empty());
    EXPECT_TRUE(member.messages().empty());
    // Two connections are open, the one of player 2 and the member's. A sum of 1 means that only
    // the first is bound.
    std::size_t bound = 0;
    for (const auto& [conn, entry] : hub.host.conns)
        bound += entry.bound;
    EXPECT_EQ(bound, 1u);
    // The link still points to the connection of the admission. Had the member hello replaced it,
    // what the host sends to player 2 would go elsewhere.
    EXPECT_EQ(hub.host.links.at(2).conn, two_conn);
}

TEST(SessionAdmit, AQuietConnectionIsClosedTenSecondsAfterItCameARefusedOneAtOnce) {
    for (const bool refused : {false, true}) {
        HostHub hub(fixtures::session_settings());
        // A start other than 0 shows that the limit counts from the arrival: 10499 is 9999 ms
        // after it and 10500 is exactly 10000.
        hub.now = 500;
        auto& raw = hub.connect("quiet");
        // Arrives at the same moment as the quiet one, so only its admission can explain why it
        // outlives the limit.
        EXPECT_EQ(hub.join("two"), 2u);
        if (refused) {
            msg::Hello hello = joiner_hello("quiet", "mem:quiet");
            hello.protocol = 2;
            hub.hello(raw, hello);
        }
        hub.host.poll(10499);
        // A refused one went at once; a quiet one waits for the limit.
        EXPECT_EQ(hub.host.conns.size(), refused ? 1u : 2u) << refused;
        hub.host.poll(10500);
        ASSERT_EQ(hub.host.conns.size(), 1u) << refused;
        // The admitted one stays.
        EXPECT_EQ(hub.host.conns.begin()->second.seat, 2u);
        // The first endpoint is the quiet one. Exactly one Closed also shows that a refused
        // connection is not closed a second time when the limit passes.
        const auto seen = hub.ends.front().drain();
        EXPECT_EQ(fixtures::count_kind(seen, TransportEvent::Kind::Closed), 1u) << refused;
    }
}

}  // namespace
}  // namespace kelbo::net
