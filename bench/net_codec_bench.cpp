// The network codec on its two largest messages: a batch of 10,000 commands
// (what a busy second of a large game may hand out) and a join snapshot with
// a 200 MB save, each encoded and decoded; and what a reader takes for
// messages that announce far more entries than they hold. peak_MB is the
// most heap held at once while encoding or decoding, alloc_MB all it
// allocated.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "net/codec/message.hpp"

#include "heap_count.hpp"
#include "heap_measure.hpp"

namespace {

using namespace kelbo;

// A mix of small and large commands of all three families.
net::NetMessage net_bench_batch(std::size_t count) {
    namespace wc = sim::cmd;
    net::msg::CommandBatch batch{{}, 7, 40320, 41760};
    batch.commands.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto n = static_cast<std::int32_t>(i);
        const auto seat = static_cast<std::uint32_t>(1 + i % 4);
        sim::WorldCommand command;
        switch (i % 4) {
            case 0:
                command = {wc::Build{sim::BuildCommand{
                    sim::build_cmd::LayTrack{1, n, n + 1, n + 2, n + 3, 0, 4, true, false, 0}}}};
                break;
            case 1:
                command = {wc::Finance{
                    sim::FinanceCommand{sim::finance_cmd::StockTrade{n, 2, true, false}}}};
                break;
            case 2:
                command = {wc::SetThrottle{static_cast<std::uint16_t>(i), 200}};
                break;
            default:
                command = {wc::SeedRng{static_cast<std::uint32_t>(i)}};
                break;
        }
        batch.commands.push_back({seat, command});
    }
    return net::NetMessage{batch};
}

net::NetMessage net_bench_snapshot(std::size_t save_len) {
    net::SnapshotRecord record;
    record.world.save.resize(save_len);
    for (std::size_t i = 0; i < save_len; i += 4096)
        record.world.save[i] = static_cast<std::uint8_t>(i >> 12);
    record.world.peers = {{"Ann", 1, 7}, {"Bo", 2, 1}};
    record.players = {{"Ann", "127.0.0.1:4000", 1, 7}, {"Bo", "127.0.0.1:4001", 2, 1}};
    return net::NetMessage{net::msg::Snapshot(net::SnapshotKind::Join, std::move(record))};
}

void net_bench_encode(benchmark::State& state, const net::NetMessage& message) {
    std::size_t bytes = 0;
    bench::measure_heap(state, [&] {
        const formats::Bytes wire = message.encode();
        bytes = wire.size();
        benchmark::DoNotOptimize(wire.data());
    });
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}

void net_bench_decode(benchmark::State& state, const formats::Bytes& wire, bool must_decode) {
    bench::measure_heap(state, [&] {
        auto message = net::NetMessage::decode(wire);
        if (message.has_value() != must_decode) state.SkipWithError("unexpected decode result");
        benchmark::DoNotOptimize(message);
    });
    state.SetBytesProcessed(static_cast<std::int64_t>(wire.size() * state.iterations()));
}

void BM_NetBatchEncode(benchmark::State& state) {
    net_bench_encode(state, net_bench_batch(static_cast<std::size_t>(state.range(0))));
    state.SetItemsProcessed(state.range(0) * static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_NetBatchEncode)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_NetBatchDecode(benchmark::State& state) {
    const formats::Bytes wire = net_bench_batch(static_cast<std::size_t>(state.range(0))).encode();
    net_bench_decode(state, wire, true);
    state.SetItemsProcessed(state.range(0) * static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_NetBatchDecode)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

constexpr std::size_t NET_BENCH_SAVE_LEN = 200'000'000;

void BM_NetSnapshotEncode(benchmark::State& state) {
    net_bench_encode(state, net_bench_snapshot(NET_BENCH_SAVE_LEN));
}
BENCHMARK(BM_NetSnapshotEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NetSnapshotDecode(benchmark::State& state) {
    const formats::Bytes wire = net_bench_snapshot(NET_BENCH_SAVE_LEN).encode();
    net_bench_decode(state, wire, true);
}
BENCHMARK(BM_NetSnapshotDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// A batch header announcing the most commands a batch may hold, followed by
// one command only.
void BM_NetBatchAnnouncedNotSent(benchmark::State& state) {
    formats::Bytes wire = net_bench_batch(1).encode();
    formats::store_le<std::uint32_t>(wire, 13, net::MAX_BATCH_COMMANDS);
    net_bench_decode(state, wire, false);
}
BENCHMARK(BM_NetBatchAnnouncedNotSent)->Unit(benchmark::kMicrosecond);

// A snapshot announcing a million scheduled commands, holding one.
void BM_NetSnapshotScheduledAnnouncedNotSent(benchmark::State& state) {
    net::SnapshotRecord record;
    record.scheduled = {{sim::WorldCommand{sim::cmd::TogglePause{}}, 1, 1}};
    formats::Bytes wire =
        net::NetMessage{net::msg::Snapshot(net::SnapshotKind::Join, std::move(record))}.encode();
    // The count sits before the last entry's minute, seat and tag byte.
    formats::store_le<std::uint32_t>(wire, wire.size() - 13, net::MAX_SCHEDULED_COMMANDS);
    net_bench_decode(state, wire, false);
}
BENCHMARK(BM_NetSnapshotScheduledAnnouncedNotSent)->Unit(benchmark::kMicrosecond);

}  // namespace
