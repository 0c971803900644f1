#pragma once
// Real sessions over TCP on 127.0.0.1: a session clock from the test's
// start, a host and joiners on their own listening transports, and a poll of
// every peer at once until a condition holds (10 s at most).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/session.hpp"
#include "net_wait.hpp"
#include "session/session_fixture.hpp"

namespace kelbo::net::fixtures {

// Only ends a hang: a host change among three sessions under the sanitizers
// on a busy machine was seen to need more than ten seconds.
inline constexpr std::chrono::seconds kTcpSessionLimit{30};

// Session time in milliseconds from the test's start.
struct TcpClock {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::uint64_t now() const {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now() - start)
                                              .count());
    }
};

inline TcpTransport open_tcp(std::string_view address) {
    auto transport = TcpTransport::open(address);
    EXPECT_TRUE(transport) << transport.error().message();
    return std::move(*transport);
}

inline TcpSession tcp_host(SessionSettings settings = session_settings(), sim::World world = {},
                           sim::SharedTables tables = {}) {
    return TcpSession::new_host(std::move(settings), open_tcp("127.0.0.1:0"), std::move(world),
                                std::move(tables));
}

// A joiner listening on every interface, as the application opens it,
// connecting to the host's address as given.
inline std::optional<TcpSession> tcp_joiner_at(std::string_view host_addr, std::string name,
                                               SessionSettings settings = session_settings(),
                                               sim::SharedTables tables = {},
                                               std::optional<sim::SeatToken> token = std::nullopt) {
    settings.player_name = std::move(name);
    auto joined = TcpSession::join(open_tcp("0.0.0.0:0"), std::move(settings), host_addr, {},
                                   std::move(tables), std::move(token));
    EXPECT_TRUE(joined) << joined.error().message();
    if (!joined) return std::nullopt;
    return std::move(*joined);
}

inline std::optional<TcpSession> tcp_joiner(const TcpSession& host, std::string name,
                                            SessionSettings settings = session_settings(),
                                            sim::SharedTables tables = {},
                                            std::optional<sim::SeatToken> token = std::nullopt) {
    return tcp_joiner_at(host.transport.local_addr(), std::move(name), std::move(settings),
                         std::move(tables), std::move(token));
}

// The session's listening port on 127.0.0.1, as a player there types it.
inline std::string loopback_address(const TcpSession& session) {
    const std::string own = session.transport.local_addr();
    return "127.0.0.1:" + own.substr(own.rfind(':') + 1);
}

// The seats whose link runs on a connection bound to that seat.
inline std::vector<std::uint32_t> linked_seats(const TcpSession& session) {
    std::vector<std::uint32_t> seats;
    for (const auto& [seat, link] : session.links) {
        auto conn = session.conns.find(link.conn);
        if (conn != session.conns.end() && conn->second.bound == 1 && conn->second.seat == seat)
            seats.push_back(seat);
    }
    return seats;
}

// Polls every session at the clock's time, gathering each one's events,
// until `done` holds or the limit passes; true when it held.
inline bool poll_all_until(const TcpClock& clock, const std::vector<TcpSession*>& sessions,
                           std::vector<SessionEvents>& events, const std::function<bool()>& done) {
    events.resize(std::max(events.size(), sessions.size()));
    return wait_until(
        [&] {
            for (std::size_t k = 0; k < sessions.size(); ++k)
                for (auto& event : sessions[k]->poll(clock.now()))
                    events[k].push_back(std::move(event));
            return done();
        },
        kTcpSessionLimit);
}

// Fast enough that a game month passes in about two thirds of a second,
// with a short lead so that commands take effect soon.
inline SessionSettings month_settings() {
    SessionSettings settings = session_settings();
    settings.speed_factors.fill(20.0f);
    settings.lead_ms = 500;
    return settings;
}

// Speed factors of 0: no game minute passes, so the peers' states stay
// comparable at any moment.
inline SessionSettings still_settings() {
    SessionSettings settings = session_settings();
    settings.speed_factors.fill(0.0f);
    return settings;
}

// The digest of the session's kept state check of that minute, if any.
inline const sim::StateDigest* check_at(const TcpSession& session, std::uint32_t minute) {
    for (const sim::DailySnapshot& check : session.recent_checks)
        if (check.minute == minute) return &check.digest;
    return nullptr;
}

// The latest minute whose state check every session still keeps.
inline std::optional<std::uint32_t> common_check(const std::vector<TcpSession*>& sessions) {
    std::optional<std::uint32_t> best;
    for (const sim::DailySnapshot& check : sessions.front()->recent_checks)
        if (std::ranges::all_of(sessions,
                                [&](TcpSession* s) { return check_at(*s, check.minute); }))
            best = std::max(best.value_or(0), check.minute);
    return best;
}

// A host and two players over TCP, started into one game: `start` admits
// "two" and then "three", waits for every member link and starts the game,
// waiting until every peer plays and each player holds its seat token and
// the host's seat keys.
struct TcpTrio {
    TcpClock clock;
    std::optional<TcpSession> host;
    std::optional<TcpSession> two;
    std::optional<TcpSession> three;
    std::vector<SessionEvents> events;

    std::vector<TcpSession*> all() {
        std::vector<TcpSession*> out;
        for (auto* s : {&host, &two, &three})
            if (*s) out.push_back(&**s);
        return out;
    }
    bool poll_until(const std::function<bool()>& done) {
        return poll_all_until(clock, all(), events, done);
    }
    void start(const SessionSettings& settings, sim::World world, const sim::SharedTables& tables) {
        host = tcp_host(settings, std::move(world), tables);
        two = tcp_joiner(*host, "two", settings, tables);
        ASSERT_TRUE(two);
        ASSERT_TRUE(poll_until([&] { return two->state == SessionState::Lobby; }));
        three = tcp_joiner(*host, "three", settings, tables);
        ASSERT_TRUE(three);
        ASSERT_TRUE(poll_until([&] {
            return linked_seats(*host) == std::vector<std::uint32_t>{2, 3} &&
                   linked_seats(*two) == std::vector<std::uint32_t>{1, 3} &&
                   linked_seats(*three) == std::vector<std::uint32_t>{1, 2};
        }));
        ASSERT_TRUE(host->start_game());
        ASSERT_TRUE(poll_until([&] {
            return std::ranges::all_of(
                       all(), [](TcpSession* s) { return s->state == SessionState::InGame; }) &&
                   two->seat_token && three->seat_token && two->seat_keys == host->seat_keys &&
                   three->seat_keys == host->seat_keys;
        }));
    }
};

}  // namespace kelbo::net::fixtures
