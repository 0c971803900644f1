// Starting a game over TCP on 127.0.0.1: real sessions on real sockets, every
// wait bounded and ended by the outcome it waits for.

#include <gtest/gtest.h>

#include "net/session.hpp"
#include "session/game_fixture.hpp"
#include "session/tcp_session_fixture.hpp"
#include "sim/network/seats.hpp"

namespace kelbo::net {
namespace {

using fixtures::linked_seats;
using fixtures::poll_all_until;

// Speed factors of 0: no game minute passes, so the peers' states stay
// comparable at any moment.
SessionSettings still_settings() {
    SessionSettings settings = fixtures::session_settings();
    settings.speed_factors.fill(0.0f);
    return settings;
}

TEST(SessionTcpStart, AHostAndTwoPlayersAllReachTheGameWithEqualDigests) {
    fixtures::TcpClock clock;
    const sim::SharedTables tables = fixtures::game_tables();
    TcpSession host = fixtures::tcp_host(still_settings(), fixtures::seat_world(3), tables);
    std::vector<SessionEvents> events;
    auto two = fixtures::tcp_joiner(host, "two", still_settings(), tables);
    ASSERT_TRUE(two);
    ASSERT_TRUE(poll_all_until(clock, {&host, &*two}, events,
                               [&] { return two->state == SessionState::Lobby; }));
    auto three = fixtures::tcp_joiner(host, "three", still_settings(), tables);
    ASSERT_TRUE(three);
    const std::vector<TcpSession*> all{&host, &*two, &*three};
    ASSERT_TRUE(poll_all_until(clock, all, events, [&] {
        return linked_seats(host) == std::vector<std::uint32_t>{2, 3} &&
               linked_seats(*two) == std::vector<std::uint32_t>{1, 3} &&
               linked_seats(*three) == std::vector<std::uint32_t>{1, 2};
    }));

    ASSERT_TRUE(host.start_game());
    ASSERT_TRUE(poll_all_until(clock, all, events, [&] {
        return std::ranges::all_of(
                   all, [](TcpSession* s) { return s->state == SessionState::InGame; }) &&
               two->seat_token && three->seat_token;
    }));
    const sim::StateDigest digest = fixtures::digest_of(host.world());
    std::vector<std::int32_t> persons;
    for (TcpSession* player : {&*two, &*three}) {
        EXPECT_EQ(fixtures::digest_of(player->world()), digest) << player->local_id;
        const auto person = sim::person_of_peer(player->world(), player->local_id);
        ASSERT_TRUE(person) << player->local_id;
        EXPECT_EQ(sim::person_of_peer(host.world(), player->local_id), person);
        persons.push_back(*person);
        // Its token, which only the host can check.
        ASSERT_TRUE(player->seat_token) << player->local_id;
        const sim::SeatKey* key = host.seat_keys.find(static_cast<std::uint32_t>(*person));
        ASSERT_NE(key, nullptr);
        EXPECT_TRUE(sim::seat_token_matches(*player->seat_token, key->hash));
        EXPECT_TRUE(player->seat_keys.keys.empty());
    }
    EXPECT_NE(persons[0], persons[1]);
    EXPECT_EQ(two->local_id, 2u);
    EXPECT_EQ(three->local_id, 3u);
}

}  // namespace
}  // namespace kelbo::net
