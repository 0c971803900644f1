// Hosting and joining over TCP on 127.0.0.1: a host lobby and two joined
// lobbies that see the host's setup and chat, approve and reach the game,
// a port already held, and a joiner of another protocol turned away. Every
// wait is bounded (10 s) and ends at the outcome it waits for.

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "game/state/mp/mp.hpp"
#include "net/net_wait.hpp"
#include "state/mp_fixture.hpp"

namespace kelbo::game {
namespace {

using mp_fixtures::lobby_settings;
using mp_fixtures::lobby_tables;
using mp_fixtures::lobby_world;

// One limit serves each wait in these tests, so a session that stalls ends in a failed assertion
// and not in a hung run.
constexpr std::chrono::seconds kMpTcpLimit{10};

// std::get throws std::bad_variant_access when the session is of another kind, so pass only
// lobbies made over TCP.
net::TcpSession& mp_tcp_session(MpLobby& lobby) {
    return std::get<net::TcpSession>(lobby.session);
}

std::string mp_port_of(const std::string& address) {
    return address.substr(address.rfind(':') + 1);
}

// Milliseconds since the clock was made. It reads steady_clock, so the time handed to the lobbies
// never runs backwards, and all lobbies of a test share one zero point.
struct MpLobbyClock {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::uint64_t now() const {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now() - start)
                                              .count());
    }
};

// Each poll pumps every listed lobby once and only then asks done, so the condition sees what that
// round brought in. Nothing else here drives the lobbies: one left out of the list neither reads
// nor answers, and a wait that depends on it runs to the limit.
bool mp_pump_until(const MpLobbyClock& clock, const std::vector<MpLobby*>& lobbies,
                   const std::function<bool()>& done) {
    return net::fixtures::wait_until(
        [&] {
            for (MpLobby* lobby : lobbies)
                mp_lobby_pump(*lobby, clock.now());
            return done();
        },
        kMpTcpLimit);
}

TEST(MpTcp, TwoGuestsSeeTheHostsSetupAndChatApproveAndReachTheGame) {
    MpLobbyClock clock;
    const NewGameSettings setup = mp_fixtures::kLobbyEasyTwo;
    auto host =
        mp_host_tcp(0, lobby_settings("host"), lobby_world(3), lobby_tables(), "USA", setup);
    ASSERT_TRUE(host) << host.error().message();
    EXPECT_TRUE(host->address.starts_with("0.0.0.0:")) << host->address;
    const std::string target = "127.0.0.1:" + mp_port_of(host->address);

    // The second joins once the first is in, so their ids are 2 and 3.
    std::deque<MpLobby> guests;
    // The pointers stay good while guests grows because a deque's push_back leaves its existing
    // elements in place; a vector could move them.
    std::vector<MpLobby*> all{&*host};
    for (const char* name : {"two", "three"}) {
        auto guest = mp_join_tcp(target, lobby_settings(name), {}, lobby_tables());
        ASSERT_TRUE(guest) << guest.error().message();
        EXPECT_EQ(guest->status, "Connecting to " + target + "...");
        EXPECT_EQ(guest->region, "");
        EXPECT_EQ(guest->setup.difficulty, DifficultyPreset::Medium);
        EXPECT_TRUE(guest->approvals.empty());
        guests.push_back(std::move(*guest));
        all.push_back(&guests.back());
        // The connecting status goes and the region fills in only through messages, so both are
        // awaited before the next guest dials.
        ASSERT_TRUE(mp_pump_until(
            clock, all, [&] { return !guests.back().status && guests.back().region == "USA"; }));
    }
    // Three peers means the host and both guests, since each list counts its own side too. The
    // first guest hears of the second later than the host does, so all three lists are checked.
    ASSERT_TRUE(mp_pump_until(clock, all, [&] {
        return mp_tcp_session(*host).peers.size() == 3 &&
               mp_tcp_session(guests[0]).peers.size() == 3 &&
               mp_tcp_session(guests[1]).peers.size() == 3;
    }));
    EXPECT_EQ(mp_tcp_session(guests[0]).local_id, 2u);
    EXPECT_EQ(mp_tcp_session(guests[1]).local_id, 3u);

    // These lines edit only the host's own copy; mp_setup_changed is what passes them on to the
    // guests.
    host->region = "Europe";
    host->setup.computer_players = 3;
    mp_setup_changed(*host);
    mp_send_chat(host->session, "welcome");
    ASSERT_TRUE(mp_pump_until(clock, all, [&] {
        return std::ranges::all_of(guests, [](const MpLobby& g) {
            // The chat is tested for lines first, as back() on an empty container is undefined.
            return g.region == "Europe" && g.setup.computer_players == 3 && !g.chat.empty() &&
                   g.chat.back() == LobbyChatLine{"host", "welcome"};
        });
    }));

    // A toggle, so it runs exactly once for each lobby; a second call would take the approval
    // back.
    for (MpLobby* lobby : all)
        mp_toggle_approve(*lobby);
    ASSERT_TRUE(mp_pump_until(clock, all, [&] { return mp_all_approved(*host); }));
    ASSERT_TRUE(mp_session_start(*host));
    // Starting on the host does not put the guests in the game at once. Pumping goes on until all
    // three sessions have changed state.
    ASSERT_TRUE(mp_pump_until(clock, all, [&] {
        return std::ranges::all_of(
            all, [](MpLobby* l) { return mp_tcp_session(*l).state == net::SessionState::InGame; });
    }));
}

TEST(MpTcp, HostingOnAHeldPortFailsWithNoLobby) {
    auto first = mp_host_tcp(0, lobby_settings("host"), {}, {}, "USA", {});
    ASSERT_TRUE(first) << first.error().message();
    const auto port = static_cast<std::uint16_t>(std::stoul(mp_port_of(first->address)));
    // The first lobby is still alive here and holds the port, which makes the second attempt fail.
    auto second = mp_host_tcp(port, lobby_settings("host"), {}, {}, "USA", {});
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().kind, net::NetError::Kind::Transport);
}

TEST(MpTcp, AJoinerOfAnotherProtocolReadsTheRefusal) {
    MpLobbyClock clock;
    auto host = mp_host_tcp(0, lobby_settings("host"), {}, {}, "USA", {});
    ASSERT_TRUE(host) << host.error().message();
    auto transport = net::TcpTransport::open("127.0.0.1:0");
    ASSERT_TRUE(transport) << transport.error().message();
    auto session = net::fixtures::joining_session(std::move(*transport),
                                                  "127.0.0.1:" + mp_port_of(host->address));
    // An ordinary greeting with only the protocol number changed, so the refusal can have no other
    // cause.
    net::msg::Hello hello = session.make_hello(std::nullopt);
    hello.protocol = 2;
    session.send_to(*session.host_conn, net::NetMessage{hello});
    // Wrapping the bare session in a lobby lets mp_pump_until drive it and turns the host's answer
    // into a status text. The remaining fields keep their defaults, so status is empty until that
    // answer comes.
    MpLobby guest{.session = std::move(session)};
    std::vector<MpLobby*> all{&*host, &guest};
    ASSERT_TRUE(mp_pump_until(clock, all, [&] { return guest.status.has_value(); }));
    EXPECT_EQ(guest.status, "Connection rejected: protocol version differs");
}

}  // namespace
}  // namespace kelbo::game
