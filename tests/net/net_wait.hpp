#pragma once
// Waiting on transports in tests: every wait has a deadline, and what is
// awaited is an outcome the transport reports, never the mere passing of time.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "net/tcp/thread_start.hpp"
#include "net/tcp/transport_event.hpp"

namespace kelbo::net::fixtures {

inline constexpr std::chrono::seconds kNetWaitLimit{30};

// Polls until the condition holds or the limit passes; true when it held.
inline bool wait_until(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = kNetWaitLimit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Drains the transport, gathering its events, until they satisfy `done` or
// the limit passes. Returns all the events gathered.
template <typename Transport>
TransportEvents drain_until(Transport& transport,
                            const std::function<bool(const TransportEvents&)>& done,
                            std::chrono::milliseconds limit = kNetWaitLimit) {
    TransportEvents seen;
    wait_until(
        [&] {
            for (auto& event : transport.drain())
                seen.push_back(std::move(event));
            return done(seen);
        },
        limit);
    return seen;
}

inline std::size_t count_kind(const TransportEvents& events, TransportEvent::Kind kind) {
    return static_cast<std::size_t>(std::count_if(
        events.begin(), events.end(), [&](const TransportEvent& e) { return e.kind == kind; }));
}

// A thread starter that counts the threads it started and that have finished,
// and refuses every start past a given number.
struct CountedThreads {
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    std::atomic<bool> first_finished{false};
    int allowed = -1;  // -1: every start succeeds
};

inline ThreadStarter counted_starter(std::shared_ptr<CountedThreads> counts) {
    return [counts](ThreadBody body) -> std::optional<std::thread> {
        if (counts->allowed >= 0 && counts->started.load() >= counts->allowed) return std::nullopt;
        const bool first = counts->started.fetch_add(1) == 0;
        return std::thread([counts, first, body = std::move(body)]() mutable {
            body();
            if (first) counts->first_finished.store(true);
            counts->finished.fetch_add(1);
        });
    };
}

}  // namespace kelbo::net::fixtures
