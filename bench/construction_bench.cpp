// Construction: the cost estimate of a 200-tile route on a 512 x 512 map,
// laying that route through the command runner, and renumbering the station
// networks of 100 stations.

#include <benchmark/benchmark.h>

#include "../tests/sim/build_fixture.hpp"
#include "sim/build/track/network.hpp"
#include "sim/build/track/path.hpp"

namespace {

using namespace kelbo;
using namespace kelbo::sim;

constexpr std::int32_t CONSTRUCTION_SIDE = 512;

// A straight 200-tile line across the middle of the map.
RouteRequest long_route() {
    RouteRequest rq;
    rq.start_x = 150;
    rq.start_y = 256;
    rq.target_x = 349;
    rq.target_y = 256;
    rq.build = true;
    rq.want_route = true;
    rq.count_new_cells = true;
    return rq;
}

void BM_PlanTrackRoute200(benchmark::State& state) {
    testing::BuildWorld w(CONSTRUCTION_SIDE, CONSTRUCTION_SIDE);
    testing::OpenContext o(w);
    for (auto _ : state) {
        RoutePlan plan = plan_track_route(o.ctx, long_route());
        benchmark::DoNotOptimize(plan.total_cost);
    }
}
BENCHMARK(BM_PlanTrackRoute200)->Unit(benchmark::kMillisecond);

void BM_LayTrack200(benchmark::State& state) {
    testing::BuildWorld base(CONSTRUCTION_SIDE, CONSTRUCTION_SIDE);
    const std::int32_t company = base.add_company(1e12);
    const BuildCommand cmd{
        build_cmd::LayTrack{company, 150, 256, 349, 256, -1, -1, false, false, 1}};
    for (auto _ : state) {
        state.PauseTiming();
        World world = base.world;
        state.ResumeTiming();
        benchmark::DoNotOptimize(world.apply_build(cmd));
    }
}
BENCHMARK(BM_LayTrack200)->Unit(benchmark::kMillisecond);

void BM_StationNetworksRebuild100(benchmark::State& state) {
    testing::BuildWorld w(128, 128);
    // Ten lines of ten stations each, every line its own network.
    for (std::int32_t line = 0; line < 10; ++line) {
        const std::int32_t y = 5 + 12 * line;
        for (std::int32_t x = 4; x <= 94; ++x)
            w.lay(x, y, static_cast<std::uint8_t>((x > 4 ? 0x40 : 0) | (x < 94 ? 0x04 : 0)));
        for (std::int32_t k = 0; k < 10; ++k)
            w.add_station(4 + 10 * k, y);
    }
    for (auto _ : state) {
        testing::OpenContext o(w);
        station_networks_rebuild(o.ctx);
    }
}
BENCHMARK(BM_StationNetworksRebuild100)->Unit(benchmark::kMillisecond);

}  // namespace
