// A desync on purpose between two real sessions over TCP on 127.0.0.1: one
// company field of the player's game is changed behind the lockstep's back,
// and the host finds it at the next monthly check, writes the report and
// sends the player the game again. Every wait is bounded and ended by the
// outcome it waits for.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "net/session.hpp"
#include "session/desync_fixture.hpp"
#include "session/game_fixture.hpp"
#include "session/tcp_session_fixture.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::net {
namespace {

using fixtures::events_of;

TEST(SessionTcpDesync, AChangedCompanyFieldIsReportedAndThePlayerResynchronised) {
    support::TempDir dir("tcp-desync");
    SessionSettings settings = fixtures::month_settings();
    settings.desync_folder = (dir / "reports").string();
    settings.desync_writer = fixtures::replace_whole;
    const sim::SharedTables tables = fixtures::game_tables();

    fixtures::TcpClock clock;
    std::optional<TcpSession> host =
        fixtures::tcp_host(settings, fixtures::company_world(2), tables);
    std::optional<TcpSession> two = fixtures::tcp_joiner(*host, "two", settings, tables);
    ASSERT_TRUE(two);
    std::vector<SessionEvents> events;
    const std::vector<TcpSession*> both{&*host, &*two};
    ASSERT_TRUE(fixtures::poll_all_until(clock, both, events,
                                         [&] { return two->state == SessionState::Lobby; }));
    ASSERT_TRUE(host->start_game());
    ASSERT_TRUE(fixtures::poll_all_until(clock, both, events, [&] {
        return host->state == SessionState::InGame && two->state == SessionState::InGame;
    }));

    // Changed before the player's next monthly check.
    const std::int32_t changed_at = two->world().clock;
    const std::int32_t year = fixtures::company_year(two->world(), 2);
    fixtures::set_company_year(two->world(), 2, year + 5);

    ASSERT_TRUE(fixtures::poll_all_until(clock, both, events, [&] {
        return !events_of<ev::DesyncReport>(events[0]).empty() &&
               !events_of<ev::Resynced>(events[1]).empty();
    }));
    const auto desyncs = events_of<ev::Desync>(events[0]);
    ASSERT_EQ(desyncs.size(), 1u);
    const std::uint32_t minute = desyncs.front().minute;
    EXPECT_EQ(desyncs.front(), (ev::Desync{{"companies"}, minute, 2}));
    EXPECT_GT(static_cast<std::int64_t>(minute), changed_at);

    const auto reports = events_of<ev::DesyncReport>(events[0]);
    ASSERT_EQ(reports.size(), 1u);
    const std::string name = "desync-" + std::to_string(minute) + "-p2.txt";
    ASSERT_EQ(reports.front().path, (dir / "reports" / name).string());
    const std::string text = support::read_file(*reports.front().path);
    const std::string heading =
        "desync at game minute " + std::to_string(minute) + ": host 1 vs player 2 (two)\n";
    EXPECT_TRUE(text.starts_with(heading)) << text;
    const std::string field_line = std::string(fixtures::kCompanyField) + ": " +
                                   std::to_string(year) + " | " + std::to_string(year + 5) + "\n";
    EXPECT_NE(text.find(field_line), std::string::npos) << text;

    // Resynchronised: the player holds the host's game again, and their next
    // monthly check agrees without a second Desync.
    EXPECT_EQ(fixtures::company_year(two->world(), 2), year);
    const std::uint32_t next = minute + sim::MINUTES_PER_MONTH;
    ASSERT_TRUE(fixtures::poll_all_until(clock, both, events, [&] {
        return fixtures::check_at(*host, next) && fixtures::check_at(*two, next) &&
               host->state_check_book.contains(static_cast<std::int32_t>(next)) &&
               host->state_check_book.at(static_cast<std::int32_t>(next)).size() == 2;
    }));
    EXPECT_EQ(*fixtures::check_at(*two, next), *fixtures::check_at(*host, next));
    EXPECT_EQ(events_of<ev::Desync>(events[0]).size(), 1u);
    for (const auto& raised : events)
        EXPECT_TRUE(events_of<ev::Error>(raised).empty());
}

}  // namespace
}  // namespace kelbo::net
