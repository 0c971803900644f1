// Starting a game over TCP on 127.0.0.1: real sessions on real sockets, every
// wait bounded and ended by the outcome it waits for.

#include <gtest/gtest.h>

#include "net/session.hpp"
#include "session/game_fixture.hpp"
#include "session/tcp_session_fixture.hpp"
#include "sim/network/seats.hpp"

namespace kelbo::net {
namespace {

using fixtures::still_settings;

TEST(SessionTcpStart, AHostAndTwoPlayersAllReachTheGameWithEqualDigests) {
    fixtures::TcpTrio trio;
    ASSERT_NO_FATAL_FAILURE(
        trio.start(still_settings(), fixtures::seat_world(3), fixtures::game_tables()));
    TcpSession& host = *trio.host;
    auto& two = trio.two;
    auto& three = trio.three;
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
        EXPECT_EQ(player->seat_keys, host.seat_keys);
    }
    // The host's own seat is keyed as well, with a token only the host holds.
    EXPECT_EQ(host.seat_keys.keys.size(), 3u);
    const auto own = sim::person_of_peer(host.world(), 1);
    ASSERT_TRUE(own && host.seat_token);
    const sim::SeatKey* own_key = host.seat_keys.find(static_cast<std::uint32_t>(*own));
    ASSERT_NE(own_key, nullptr);
    EXPECT_TRUE(sim::seat_token_matches(*host.seat_token, own_key->hash));
    EXPECT_NE(persons[0], persons[1]);
    EXPECT_EQ(two->local_id, 2u);
    EXPECT_EQ(three->local_id, 3u);
}

TEST(SessionTcpStart, APlayerThatLeavesAndRejoinsWithItsTokenGetsItsPersonBack) {
    fixtures::TcpTrio trio;
    const sim::SharedTables tables = fixtures::game_tables();
    ASSERT_NO_FATAL_FAILURE(trio.start(still_settings(), fixtures::seat_world(3), tables));
    TcpSession& host = *trio.host;
    const auto person = sim::person_of_peer(host.world(), 3);
    ASSERT_TRUE(person);
    const sim::SeatToken token = *trio.three->seat_token;
    trio.three->leave();
    trio.three.reset();
    // Every World hands the person to the computer; its seat stays keyed.
    ASSERT_TRUE(trio.poll_until([&] {
        return !sim::person_of_peer(host.world(), 3) && !sim::person_of_peer(trio.two->world(), 3);
    }));
    EXPECT_FALSE(sim::person_for_identity(host.world(), host.seat_keys, 7));

    trio.three = fixtures::tcp_joiner(host, "back", still_settings(), tables, token);
    ASSERT_TRUE(trio.three);
    TcpSession& back = *trio.three;
    ASSERT_TRUE(trio.poll_until([&] {
        return back.state == SessionState::InGame &&
               std::ranges::all_of(trio.all(), [&](TcpSession* s) {
                   return sim::person_of_peer(s->world(), 4) == person;
               });
    }));
    EXPECT_EQ(back.local_id, 4u);
    EXPECT_EQ(fixtures::digest_of(back.world()), fixtures::digest_of(host.world()));
    EXPECT_EQ(fixtures::digest_of(trio.two->world()), fixtures::digest_of(host.world()));
}

}  // namespace
}  // namespace kelbo::net
