// 1 MiB frames through the TCP transport over loopback (write on the calling
// thread, a reader thread, the channel, drain) beside the same bytes copied
// through a plain socket pair with a reading thread: the difference is what
// the framing, the channel and the per-frame buffer cost.

#include <benchmark/benchmark.h>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <atomic>
#include <thread>
#include <vector>

#include "net/tcp/tcp_transport.hpp"

namespace {

// Both benchmarks push one 1 MiB payload per pass in one direction and wait for its arrival before
// the next, so their byte rates can be compared. The transport version polls drain for a Frame
// event; the plain version polls an atomic byte count that its reading thread raises. Both waits
// spin without sleeping, which keeps wake-up delays of the waiting thread out of the figures.
constexpr std::size_t kNetBenchFrame = 1024 * 1024;

void BM_TcpTransportFrame1MiB(benchmark::State& state) {
    auto a = kelbo::net::TcpTransport::open("127.0.0.1:0");
    auto b = kelbo::net::TcpTransport::open("127.0.0.1:0");
    if (!a || !b) {
        state.SkipWithError("cannot open on 127.0.0.1");
        return;
    }
    auto id = a->connect(b->local_addr());
    if (!id) {
        state.SkipWithError("cannot connect");
        return;
    }
    kelbo::net::ConnId at_b = 0;
    while (at_b == 0)
        for (const auto& e : b->drain())
            at_b = e.id;
    // The cap is set on b's end, so it takes the id b reported and not the one connect returned to
    // a.
    b->set_frame_cap(at_b, 0xFFFF'FFFF);
    const std::vector<std::uint8_t> payload(kNetBenchFrame, 0xA5);
    for (auto _ : state) {
        a->send(*id, payload);
        bool got = false;
        while (!got)
            for (auto& e : b->drain()) {
                // The or keeps got true when another event follows the frame in the same batch.
                got = got || e.kind == kelbo::net::TransportEvent::Kind::Frame;
                benchmark::DoNotOptimize(e.bytes.data());
            }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kNetBenchFrame));
}
BENCHMARK(BM_TcpTransportFrame1MiB)->UseRealTime();

void BM_PlainSocketCopy1MiB(benchmark::State& state) {
    asio::io_context context;
    asio::ip::tcp::acceptor acceptor(
        context, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    asio::ip::tcp::socket writer(context);
    // Connecting before accept works on a single thread because the listening socket queues the
    // finished connection.
    writer.connect(acceptor.local_endpoint());
    asio::ip::tcp::socket reader = acceptor.accept();
    std::atomic<std::size_t> received{0};
    std::thread drain_thread([&] {
        std::vector<std::uint8_t> buffer(64 * 1024);
        asio::error_code error;
        for (;;) {
            // read_some returns whatever has arrived, at most 64 KiB, so a payload takes at least
            // 16 reads; the end of the stream also comes back as an error and ends the thread.
            const auto n = reader.read_some(asio::buffer(buffer), error);
            if (error) return;
            received.fetch_add(n);
        }
    });
    const std::vector<std::uint8_t> payload(kNetBenchFrame, 0xA5);
    std::size_t sent = 0;
    for (auto _ : state) {
        asio::write(writer, asio::buffer(payload));
        // Both totals only grow, to 3,145,728 after three passes, so no reset can race with the
        // reader's additions.
        sent += payload.size();
        while (received.load() < sent) {
        }
    }
    // The shutdown ends the reader's blocking read; without it the join would wait forever.
    writer.shutdown(asio::ip::tcp::socket::shutdown_both);
    drain_thread.join();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kNetBenchFrame));
}
BENCHMARK(BM_PlainSocketCopy1MiB)->UseRealTime();

}  // namespace
