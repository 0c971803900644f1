// Seats across a host change over TCP on 127.0.0.1: every player holds the
// hashes its host keeps, the host holds a token of its own seat, and the
// player that takes over seats a rejoiner by its token, never a stranger in
// a keyed seat. Real sessions on real sockets, every wait bounded.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "net/session.hpp"
#include "net/session_hello.hpp"
#include "session/game_fixture.hpp"
#include "session/tcp_session_fixture.hpp"
#include "sim/network/seats.hpp"

namespace kelbo::net {
namespace {

using fixtures::still_settings;

// A game of three whose host left once both players held its keys (the
// trio's start waits for them): player two hosts it now and three plays on.
// The old host's token and person and player three's were noted before.
struct HostGone {
    fixtures::TcpTrio trio;
    sim::SharedTables tables = fixtures::game_tables();
    std::optional<sim::SeatToken> old_host_token;
    std::optional<sim::SeatToken> three_token;
    std::optional<std::int32_t> old_host_person;
    std::optional<std::int32_t> three_person;

    void run() {
        ASSERT_NO_FATAL_FAILURE(trio.start(still_settings(), fixtures::seat_world(3), tables));
        TcpSession& host = *trio.host;
        old_host_token = host.seat_token;
        three_token = trio.three->seat_token;
        old_host_person = sim::person_of_peer(host.world(), 1);
        three_person = sim::person_of_peer(host.world(), 3);
        ASSERT_TRUE(old_host_token && three_token && old_host_person && three_person);
        host.leave();
        trio.host.reset();
        ASSERT_TRUE(trio.poll_until([&] {
            return trio.two->is_host() && trio.three->host_id == 2 &&
                   !sim::person_of_peer(trio.two->world(), 1) &&
                   !sim::person_of_peer(trio.three->world(), 1);
        }));
    }
    // Player three goes; every World that remains hands its person over.
    void three_leaves() {
        trio.three->leave();
        trio.three.reset();
        ASSERT_TRUE(trio.poll_until([&] { return !sim::person_of_peer(trio.two->world(), 3); }));
    }
    // A player joining the new host at its address on 127.0.0.1.
    void join_two(std::string name, std::optional<sim::SeatToken> token) {
        joiner = fixtures::tcp_joiner_at(fixtures::loopback_address(*trio.two), std::move(name),
                                         still_settings(), tables, std::move(token));
        joiner_events.clear();
        ASSERT_TRUE(joiner);
    }
    // Polls the trio and the joiner until `done` holds.
    bool poll_until(const std::function<bool()>& done) {
        return trio.poll_until([&] {
            for (auto& event : joiner->poll(trio.clock.now()))
                joiner_events.push_back(std::move(event));
            return done();
        });
    }
    // Whether the joiner plays in the new host's game, holding the person
    // there and in its own World.
    bool seated(std::int32_t person) const {
        return joiner->state == SessionState::InGame &&
               sim::person_of_peer(trio.two->world(), joiner->local_id) == person &&
               sim::person_of_peer(joiner->world(), joiner->local_id) == person;
    }

    std::optional<TcpSession> joiner;
    SessionEvents joiner_events;
};

TEST(SessionTcpSeats, ARejoinerGetsItsPersonFromTheNewHostByItsTokenAndAStrangerNone) {
    HostGone game;
    ASSERT_NO_FATAL_FAILURE(game.run());
    ASSERT_NO_FATAL_FAILURE(game.three_leaves());

    // Both free seats are keyed: a newcomer declaring three's identity,
    // without its token, is turned away.
    ASSERT_NO_FATAL_FAILURE(game.join_two("three", std::nullopt));
    ASSERT_TRUE(game.poll_until([&] { return game.joiner->state == SessionState::Closed; }));
    const SessionEvent refused{ev::Disconnected{std::string(refusal::kNoSeat)}};
    EXPECT_NE(std::ranges::find(game.joiner_events, refused), game.joiner_events.end());

    ASSERT_NO_FATAL_FAILURE(game.join_two("three", game.three_token));
    ASSERT_TRUE(game.poll_until([&] { return game.seated(*game.three_person); }));
    EXPECT_EQ(fixtures::digest_of(game.joiner->world()),
              fixtures::digest_of(game.trio.two->world()));
}

TEST(SessionTcpSeats, TheOldHostTakesItsSeatBackFromTheNewHostWithItsOwnToken) {
    HostGone game;
    ASSERT_NO_FATAL_FAILURE(game.run());
    ASSERT_NO_FATAL_FAILURE(game.join_two("host", game.old_host_token));
    ASSERT_TRUE(game.poll_until([&] { return game.seated(*game.old_host_person); }));
    EXPECT_EQ(fixtures::digest_of(game.joiner->world()),
              fixtures::digest_of(game.trio.two->world()));
    EXPECT_EQ(fixtures::digest_of(game.trio.three->world()),
              fixtures::digest_of(game.trio.two->world()));
}

}  // namespace
}  // namespace kelbo::net
