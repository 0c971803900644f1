// The host's process ending in a game of three over TCP on 127.0.0.1: the
// two players agree on the lowest id as the new host and play on in step.
// Real sessions on real sockets, every wait bounded.

#include <gtest/gtest.h>

#include <optional>

#include "net/session.hpp"
#include "session/game_fixture.hpp"
#include "session/tcp_session_fixture.hpp"
#include "sim/tick/clock.hpp"

namespace kelbo::net {
namespace {

using fixtures::check_at;

TEST(SessionTcpLeave, WhenTheHostsProcessEndsTheLowestIdHostsAndBothPlayOnInStep) {
    fixtures::TcpTrio trio;
    ASSERT_NO_FATAL_FAILURE(trio.start(fixtures::month_settings(), fixtures::company_world(3),
                                       fixtures::game_tables()));
    trio.host.reset();  // its sockets close with it, without a goodbye
    TcpSession& two = *trio.two;
    TcpSession& three = *trio.three;
    ASSERT_TRUE(trio.poll_until([&] { return two.is_host() && three.host_id == 2; }));
    EXPECT_EQ(two.peers.size(), 2u);
    EXPECT_EQ(three.peers, two.peers);
    const std::int64_t from = std::max(two.world().clock, three.world().clock);

    // A month after both took the old host's departure, the states agree.
    std::optional<std::uint32_t> minute;
    ASSERT_TRUE(trio.poll_until([&] {
        for (const sim::DailySnapshot& check : two.recent_checks)
            if (check.minute >= from + sim::MINUTES_PER_MONTH && check_at(three, check.minute))
                minute = check.minute;
        return minute.has_value() && two.world().session->peers.size() == 2 &&
               three.world().session->peers.size() == 2;
    }));
    EXPECT_EQ(*check_at(two, *minute), *check_at(three, *minute));
    EXPECT_EQ(two.world().session->peers, three.world().session->peers);
    EXPECT_EQ(two.world().session->command_hash, three.world().session->command_hash);
}

}  // namespace
}  // namespace kelbo::net
