// A player who leaves a running game and rejoins it over TCP on 127.0.0.1,
// while a computer company's trains make and free cars all the time: the
// rejoiner, brought to the game by its snapshot in a fresh World, stays
// equal to the others at each of the next twelve monthly state checks, into
// the original host and into the player that took over from a host that
// left. Real sessions on real sockets, every wait bounded.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/session.hpp"
#include "session/car_making_world.hpp"
#include "session/tcp_session_fixture.hpp"
#include "sim/network/seats.hpp"

namespace kelbo::net {
namespace {

// Faster than a month a second, so that a year of checks passes within one
// bounded wait.
SessionSettings rejoin_settings() {
    SessionSettings settings = fixtures::month_settings();
    settings.speed_factors.fill(40.0f);
    return settings;
}

std::uint32_t cars_made(const TcpSession& session) {
    return session.world().sim->scratch.car_serial_counter;
}

// The reasons and errors among the events, for a failure's message.
std::string said(const SessionEvents& events) {
    std::string out;
    for (const SessionEvent& e : events) {
        if (const auto* d = std::get_if<ev::Disconnected>(&e.value)) out += d->reason + "; ";
        if (const auto* d = std::get_if<ev::Error>(&e.value)) out += d->text + "; ";
    }
    return out;
}

struct RejoinGame {
    fixtures::TcpTrio trio;
    sim::SharedTables tables = fixtures::car_making_tables();
    std::optional<TcpSession> joiner;
    SessionEvents joiner_events;

    void start() {
        ASSERT_NO_FATAL_FAILURE(
            trio.start(rejoin_settings(), fixtures::car_making_world(3), tables));
    }
    std::vector<TcpSession*> playing() {
        std::vector<TcpSession*> out = trio.all();
        if (joiner) out.push_back(&*joiner);
        return out;
    }
    bool poll_until(const std::function<bool()>& done) {
        return trio.poll_until([&] {
            if (joiner)
                for (auto& event : joiner->poll(trio.clock.now()))
                    joiner_events.push_back(std::move(event));
            return done();
        });
    }
    // Once the game that `host` now runs has handed the player's person
    // over, lets it make cars with the player away.
    void cars_made_while_away(const TcpSession& host, std::uint32_t away) {
        ASSERT_TRUE(
            trio.poll_until([&] { return !sim::person_of_peer(host.world(), away).has_value(); }));
        const std::uint32_t before = cars_made(host);
        ASSERT_TRUE(trio.poll_until([&] { return cars_made(host) >= before + 20; }))
            << cars_made(host) - before;
    }
    // The player rejoins the host at its address with its seat token.
    void rejoin(const TcpSession& host, std::string name, std::optional<sim::SeatToken> token) {
        joiner = fixtures::tcp_joiner_at(fixtures::loopback_address(host), std::move(name),
                                         rejoin_settings(), tables, std::move(token));
        ASSERT_TRUE(joiner);
        ASSERT_TRUE(poll_until([&] { return joiner->state == SessionState::InGame; }))
            << said(joiner_events);
    }
    // The monthly state checks of every playing session after the rejoin,
    // gathered as each session makes them, until twelve are common to all;
    // each is then equal everywhere, and nobody saw a desync.
    void twelve_equal_months() {
        const std::vector<TcpSession*> sessions = playing();
        const std::uint32_t from = static_cast<std::uint32_t>(joiner->world().clock);
        const std::uint32_t made = cars_made(*joiner);
        std::vector<std::map<std::uint32_t, sim::StateDigest>> checks(sessions.size());
        std::vector<std::uint32_t> common;
        ASSERT_TRUE(poll_until([&] {
            for (std::size_t k = 0; k < sessions.size(); ++k)
                for (const sim::DailySnapshot& check : sessions[k]->recent_checks)
                    if (check.minute > from) checks[k].emplace(check.minute, check.digest);
            common.clear();
            for (const auto& [minute, digest] : checks.front())
                if (std::ranges::all_of(checks, [&](const auto& c) { return c.contains(minute); }))
                    common.push_back(minute);
            return common.size() >= 12;
        })) << common.size();
        for (std::size_t m = 0; m < 12; ++m)
            for (std::size_t k = 1; k < sessions.size(); ++k)
                EXPECT_EQ(checks[k].at(common[m]), checks.front().at(common[m]))
                    << "month " << m << " session " << sessions[k]->local_id;
        // Cars were made after the rejoin too.
        EXPECT_GT(cars_made(*joiner), made);
        auto desync = [](const SessionEvent& e) {
            return std::holds_alternative<ev::Desync>(e.value) ||
                   std::holds_alternative<ev::Resynced>(e.value);
        };
        for (const auto& raised : trio.events)
            EXPECT_EQ(std::ranges::count_if(raised, desync), 0);
        EXPECT_EQ(std::ranges::count_if(joiner_events, desync), 0);
    }
};

// The player of `seat` leaves; once `host` says it hosts, the player stays
// away while cars are made and rejoins it with its token.
void away_and_back(RejoinGame& game, std::optional<TcpSession>& seat, std::uint32_t id,
                   std::optional<TcpSession>& host, std::string name) {
    ASSERT_NO_FATAL_FAILURE(game.start());
    const std::optional<sim::SeatToken> token = seat->seat_token;
    ASSERT_TRUE(token);
    seat->leave();
    seat.reset();
    ASSERT_TRUE(game.trio.poll_until([&] { return host->is_host(); }));
    ASSERT_NO_FATAL_FAILURE(game.cars_made_while_away(*host, id));
    ASSERT_NO_FATAL_FAILURE(game.rejoin(*host, std::move(name), token));
    ASSERT_NO_FATAL_FAILURE(game.twelve_equal_months());
}

TEST(SessionTcpRejoin, ARejoinerIntoTheHostStaysEqualForAYearWhileCarsAreMade) {
    RejoinGame game;
    away_and_back(game, game.trio.three, 3, game.trio.host, "three");
}

TEST(SessionTcpRejoin, TheOldHostRejoiningTheNewHostStaysEqualForAYearWhileCarsAreMade) {
    RejoinGame game;
    away_and_back(game, game.trio.host, 1, game.trio.two, "host");
    EXPECT_EQ(game.trio.three->host_id, 2u);
}

}  // namespace
}  // namespace kelbo::net
