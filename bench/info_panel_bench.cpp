// The information panel's cost: a whole interface rebuild of the game screen
// with the trains list open over 2,000 trains, and with the market open over
// 32 companies (a frame at 60 Hz is 16.7 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "game/app/app.hpp"
#include "game/install_fixture.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/trains/train_record.hpp"

#include "running_app.hpp"

namespace {

using namespace kelbo;

template <typename Layout>
std::int32_t add(sim::Sim& s) {
    const auto id = sim::pool_alloc(s.map, Layout::pool,
                                    formats::Bytes(s.map.pool(Layout::pool).record_size, 0));
    if (!id) std::abort();
    return static_cast<std::int32_t>(*id);
}

struct PanelGame : bench::RunningApp {
    PanelGame() : RunningApp("info-panel-bench", 1280, 800, test::game_image()) {
        if (!app.load_data_tables()) std::abort();
    }
    sim::Sim& sim() { return *app.game()->world.sim; }
};

void BM_RebuildWithTheTrainsList(benchmark::State& state) {
    PanelGame g;
    for (int k = 0; k < 2000; ++k) {
        const std::int32_t t = add<sim::TrainRecord>(g.sim());
        sim::find_record_mut<sim::TrainRecord>(g.sim().map, t)->set(sim::TrainRecord::company, 1);
    }
    game::open_info_panel(g.app, game::info_key(game::INFO_TRAINS, 0));
    for (auto _ : state) {
        g.app.rebuild_ui();
        benchmark::DoNotOptimize(g.app.ui.nodes.size());
    }
}
BENCHMARK(BM_RebuildWithTheTrainsList)->Unit(benchmark::kMillisecond);

void BM_RebuildWithTheMarket(benchmark::State& state) {
    PanelGame g;
    using RC = sim::CompanyRecord;
    while (sim::pool_ids(g.sim().map.pool(RC::pool)).size() < 32) {
        auto c = *sim::find_record_mut<RC>(g.sim().map, add<RC>(g.sim()));
        c.set(RC::active, 1);
        c.set(RC::shares, 100000);
    }
    game::open_info_panel(g.app, game::info_key(game::INFO_STOCK, 0));
    for (auto _ : state) {
        g.app.rebuild_ui();
        benchmark::DoNotOptimize(g.app.ui.nodes.size());
    }
}
BENCHMARK(BM_RebuildWithTheMarket)->Unit(benchmark::kMillisecond);

}  // namespace
