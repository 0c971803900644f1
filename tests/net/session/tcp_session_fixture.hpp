#pragma once
// Real sessions over TCP on 127.0.0.1: a session clock from the test's
// start, a host and joiners on their own listening transports, and a poll of
// every peer at once until a condition holds (10 s at most).

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/session.hpp"
#include "net_wait.hpp"
#include "session/session_fixture.hpp"

namespace kelbo::net::fixtures {

inline constexpr std::chrono::seconds kTcpSessionLimit{10};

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

// A joiner listening on every interface, as the application opens it.
inline std::optional<TcpSession> tcp_joiner(const TcpSession& host, std::string name,
                                            SessionSettings settings = session_settings(),
                                            sim::SharedTables tables = {},
                                            std::optional<sim::SeatToken> token = std::nullopt) {
    settings.player_name = std::move(name);
    auto joined =
        TcpSession::join(open_tcp("0.0.0.0:0"), std::move(settings), host.transport.local_addr(),
                         {}, std::move(tables), std::move(token));
    EXPECT_TRUE(joined) << joined.error().message();
    if (!joined) return std::nullopt;
    return std::move(*joined);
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

}  // namespace kelbo::net::fixtures
