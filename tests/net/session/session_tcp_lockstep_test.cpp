// Three peers in lockstep over TCP on 127.0.0.1: real sessions on real
// sockets, each commanding its own company, a game month passing, every wait
// bounded and ended by the outcome it waits for.

#include <gtest/gtest.h>

#include <optional>

#include "net/session.hpp"
#include "session/game_fixture.hpp"
#include "session/tcp_session_fixture.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/network/seats.hpp"
#include "sim/tick/clock.hpp"

namespace kelbo::net {
namespace {

using fixtures::check_at;

TEST(SessionTcpLockstep, ThreePeersCommandingTheirOwnCompaniesStayEqualForAGameMonth) {
    fixtures::TcpTrio trio;
    ASSERT_NO_FATAL_FAILURE(trio.start(fixtures::month_settings(), fixtures::company_world(3),
                                       fixtures::game_tables()));
    TcpSession& host = *trio.host;
    auto& two = trio.two;
    auto& three = trio.three;
    const std::vector<TcpSession*> all = trio.all();
    const std::int32_t start = host.world().clock;
    const std::uint64_t hash_before = host.world().session->command_hash;

    // Each renames the company its person chairs (the company of the
    // person's own slot).
    for (TcpSession* peer : all) {
        const auto person = sim::person_of_peer(peer->world(), peer->local_id);
        ASSERT_TRUE(person) << peer->local_id;
        sim::Name31 name{};
        name[0] = static_cast<char>('A' + peer->local_id);
        peer->submit_command(sim::WorldCommand{
            sim::cmd::SetCompanyInfo{static_cast<std::uint8_t>(*person), name, 2}});
    }
    // The commands take effect at the minute the host's next batch names, at
    // most a lead past what it granted so far; a month after that the peers
    // compare their states.
    const std::int64_t settled =
        std::max<std::int64_t>(host.announced_until, start) +
        sim::game_speed_minutes(host.settings.speed_factors, host.world().speed,
                                host.settings.lead_ms) +
        1 + sim::MINUTES_PER_MONTH;
    std::optional<std::uint32_t> minute;
    ASSERT_TRUE(trio.poll_until([&] {
        minute = fixtures::common_check(all);
        return minute && static_cast<std::int64_t>(*minute) >= settled;
    })) << host.world().clock - start;
    EXPECT_EQ(*check_at(*two, *minute), *check_at(host, *minute));
    EXPECT_EQ(*check_at(*three, *minute), *check_at(host, *minute));
    // All three commands were taken, by every peer at the same minutes.
    const std::uint64_t hash = host.world().session->command_hash;
    EXPECT_NE(hash, hash_before);
    EXPECT_EQ(two->world().session->command_hash, hash);
    EXPECT_EQ(three->world().session->command_hash, hash);
    for (TcpSession* peer : all)
        for (std::uint32_t company = 1; company <= 3; ++company) {
            const auto record =
                sim::find_record<sim::CompanyRecord>(peer->world().sim->map, company);
            ASSERT_TRUE(record);
            EXPECT_EQ(record->run(sim::CompanyRecord::name)[0], 'A' + company)
                << peer->local_id << " " << company;
        }
    for (const auto& raised : trio.events)
        for (const auto& event : raised)
            EXPECT_FALSE(std::holds_alternative<ev::Error>(event.value));
}

}  // namespace
}  // namespace kelbo::net
