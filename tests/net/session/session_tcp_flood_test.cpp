// A host under the desktop's usual limit of 1,024 open files, flooded over
// TCP on 127.0.0.1 while its game of three runs: 400 connections that never
// speak from eight addresses of 127/8 and 32 joiners from eight others. The host goes on, its
// thread count stays where it was, the players stay in step and a player
// who leaves can join again. Real sessions on real sockets, every wait
// bounded.

#include <dirent.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/reliable/reliable_frame.hpp"
#include "net/session.hpp"
#include "net/session_hello.hpp"
#include "net/tcp/tcp_frame.hpp"
#include "net/tcp/tcp_io.hpp"
#include "session/game_fixture.hpp"
#include "session/tcp_session_fixture.hpp"
#include "sim/network/seats.hpp"
#include "tcp/raw_peer.hpp"

namespace kelbo::net {
namespace {

// This test's soft limit of open files, as a desktop sets it, for as long
// as it runs.
struct FileLimit {
    rlimit before{};
    explicit FileLimit(rlim_t files) {
        ::getrlimit(RLIMIT_NOFILE, &before);
        rlimit lowered = before;
        lowered.rlim_cur = std::min<rlim_t>(files, before.rlim_max);
        EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    }
    ~FileLimit() { ::setrlimit(RLIMIT_NOFILE, &before); }
    FileLimit(const FileLimit&) = delete;
    FileLimit& operator=(const FileLimit&) = delete;
};

// The threads of this process.
std::size_t thread_count() {
    std::size_t n = 0;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.') ++n;
        ::closedir(dir);
    }
    return n;
}

TEST(SessionTcpFlood, AHostUnderTheUsualFileLimitOutlivesAFloodAndItsPlayersPlayOnAndRejoin) {
    const FileLimit limit(1024);
    fixtures::TcpTrio trio;
    ASSERT_NO_FATAL_FAILURE(
        trio.start(fixtures::month_settings(), fixtures::seat_world(3), fixtures::game_tables()));
    TcpSession& host = *trio.host;
    const std::string address = host.transport.local_addr();
    const std::size_t threads_before = thread_count();
    std::size_t threads_most = threads_before;
    const auto poll_a_little = [&] {
        trio.poll_until([] { return true; });
        threads_most = std::max(threads_most, thread_count());
    };

    // 400 connections from eight addresses that never say a word, kept open.
    asio::io_context context;
    std::vector<std::unique_ptr<asio::ip::tcp::socket>> silent;
    for (int k = 0; k < 400; ++k) {
        silent.push_back(std::make_unique<asio::ip::tcp::socket>(context));
        fixtures::connect_from(*silent.back(), static_cast<std::uint8_t>(2 + k % 8), address);
        if (k % 20 == 0) poll_a_little();
    }
    // Four joiners from each of eight other addresses, each with its hello.
    std::vector<std::unique_ptr<asio::ip::tcp::socket>> joiners;
    for (int k = 0; k < 32; ++k) {
        joiners.push_back(std::make_unique<asio::ip::tcp::socket>(context));
        if (!fixtures::connect_from(*joiners.back(), static_cast<std::uint8_t>(10 + k % 8),
                                    address))
            continue;
        msg::Hello hello = host.make_hello(std::nullopt);
        hello.name = "fake " + std::to_string(k);
        hello.identity = 1000 + static_cast<std::uint32_t>(k);
        asio::error_code ignored;
        asio::write(*joiners.back(),
                    asio::buffer(
                        *TcpFrame::encode(ReliableFrame::sequenced(1, NetMessage{hello}.encode()))),
                    ignored);
        poll_a_little();
    }

    // The players stay in step a month past the flood.
    const std::vector<TcpSession*> all = trio.all();
    const std::uint32_t flooded = static_cast<std::uint32_t>(host.world().clock);
    std::optional<std::uint32_t> minute;
    ASSERT_TRUE(trio.poll_until([&] {
        threads_most = std::max(threads_most, thread_count());
        minute = fixtures::common_check(all);
        return minute && *minute > flooded + sim::MINUTES_PER_MONTH;
    }));
    EXPECT_EQ(*fixtures::check_at(*trio.two, *minute), *fixtures::check_at(host, *minute));
    EXPECT_EQ(*fixtures::check_at(*trio.three, *minute), *fixtures::check_at(host, *minute));
    // Nobody of the flood was seated, and the host was told once that it
    // turned connections away.
    EXPECT_EQ(host.peers.size(), 3u);
    const std::string refused = "transport: " + std::string(kTcpTooManySilent);
    EXPECT_EQ(std::ranges::count_if(fixtures::events_of<ev::Error>(trio.events[0]),
                                    [&](const ev::Error& e) { return e.text == refused; }),
              1);

    // Player three leaves and joins again with its token while the silent
    // connections are still open.
    const std::optional<sim::SeatToken> token = trio.three->seat_token;
    ASSERT_TRUE(token);
    trio.three->leave();
    trio.three.reset();
    ASSERT_TRUE(trio.poll_until([&] { return !sim::person_of_peer(host.world(), 3); }));
    trio.three = fixtures::tcp_joiner(host, "three", fixtures::month_settings(),
                                      fixtures::game_tables(), token);
    ASSERT_TRUE(trio.three);
    ASSERT_TRUE(trio.poll_until([&] {
        threads_most = std::max(threads_most, thread_count());
        return trio.three->state == SessionState::InGame &&
               sim::person_of_peer(host.world(), trio.three->local_id).has_value();
    }));

    // The rejoiner's transport brought one thread of its own, and the flood
    // none at all.
    EXPECT_LE(threads_most, threads_before + 1);
    RecordProperty("threads_before", static_cast<int>(threads_before));
    RecordProperty("threads_most", static_cast<int>(threads_most));
}

}  // namespace
}  // namespace kelbo::net
