// The host's poll that sends a batch of 10,000 commands to seven players
// over the in-memory hub: the batch encoded once per receiver, sent, and
// taken by the host itself into its schedule.

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>

#include "formats/map.hpp"
#include "net/session.hpp"
#include "support/map_image_builder.hpp"

namespace {

using namespace kelbo;

constexpr std::uint32_t kLockstepPlayers = 8;
constexpr std::size_t kLockstepCommands = 10000;

void BM_HostPollWithABatchOfTenThousand(benchmark::State& state) {
    const sim::SharedTables tables = std::make_shared<formats::ExeTables>();
    auto map =
        formats::Map::parse(support::MapImageBuilder(formats::MAP_VERSION_2348, 64, 64).build());
    net::SessionSettings settings;
    settings.player_name = "host";
    settings.speed_factors.fill(1.0f);
    net::MemHub hub;
    auto host = net::MemSession::new_host(settings, hub.endpoint("host"),
                                          sim::World::from_loaded(*map, tables, 1), tables);
    std::deque<net::MemEndpoint> players;
    for (std::uint32_t id = 2; id <= kLockstepPlayers; ++id) {
        std::string name = "p";
        name += std::to_string(id);
        players.push_back(hub.endpoint(name));
        if (!players.back().connect("mem:host")) {
            state.SkipWithError("cannot connect over the hub");
            return;
        }
        host.poll(0);
        const net::ConnId conn = std::prev(host.conns.end())->first;
        host.peers.push_back({"p", "mem:p", id, 0});
        host.bind_seat(id, conn, false);
    }
    host.state = net::SessionState::InGame;
    const sim::WorldCommand command{
        sim::cmd::Build{sim::BuildCommand{sim::build_cmd::DeleteTrain{9}}}};
    std::uint64_t now = 0;
    for (auto _ : state) {
        state.PauseTiming();
        host.scheduled.clear();
        host.pending.assign(kLockstepCommands, net::PendingCommand{2, command});
        for (auto& player : players)
            benchmark::DoNotOptimize(player.drain());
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
