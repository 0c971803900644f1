// The host's poll that sends a batch of 10,000 commands to seven players
// over the in-memory hub: the batch encoded once per receiver, sent, and
// taken by the host itself into its schedule.

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>

#include "hub_host.hpp"

namespace {

using namespace kelbo;

constexpr std::uint32_t kLockstepPlayers = 8;
constexpr std::size_t kLockstepCommands = 10000;

void BM_HostPollWithABatchOfTenThousand(benchmark::State& state) {
    bench::HubHost hub;
    if (!hub.open(kLockstepPlayers)) {
        state.SkipWithError("cannot connect over the hub");
        return;
    }
    net::MemSession& host = *hub.host;
    const sim::WorldCommand command{
        sim::cmd::Build{sim::BuildCommand{sim::build_cmd::DeleteTrain{9}}}};
    std::uint64_t now = 0;
    for (auto _ : state) {
        state.PauseTiming();
        host.scheduled.clear();
        host.pending.assign(kLockstepCommands, net::PendingCommand{2, command});
        hub.drain();
        // Nobody acknowledges: the kept frames would pile up and go again.
        for (auto& [conn, entry] : host.conns)
            entry.channel = net::ReliableLink{};
        now += 100;
        state.ResumeTiming();
        benchmark::DoNotOptimize(host.poll(now));
    }
    state.counters["batches"] = static_cast<double>(host.sent_seq);
}
BENCHMARK(BM_HostPollWithABatchOfTenThousand)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
