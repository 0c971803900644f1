// The information panel's cost: a whole interface rebuild of the game screen
// with the trains list open over 2,000 trains, each with an engine at its
// head, and with the market open over 32 priced companies whose human player
// holds shares (so the ticker, the holdings lines and every row's Buy and
// Sell quotes are drawn). A frame at 60 Hz is 16.7 ms; the counter
// share_of_16.7ms_frame says how much of one a rebuild takes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <variant>

#include "game/app/app.hpp"
#include "game/install_fixture.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"
#include "support/busy_world.hpp"

#include "running_app.hpp"

namespace {

using namespace kelbo;

constexpr double FRAME_NS = 16.7e6;

struct PanelGame : bench::RunningApp {
    PanelGame(int companies, int trains)
        : RunningApp("info-panel-bench", 1280, 800, test::game_image()) {
        if (!app.load_data_tables()) std::abort();
        app.game()->world = support::busy_world({.side = 256,
                                                 .companies = companies,
                                                 .towns = 0,
                                                 .industries = 0,
                                                 .stations = 0,
                                                 .trains = trains});
        // An engine car at the head of every train, as in a running game.
        formats::Map& map = app.game()->world.sim->map;
        for (const std::uint64_t train : sim::pool_ids(map.pool(sim::TrainRecord::pool))) {
            const auto car =
                *sim::pool_alloc(map, sim::CarRecord::pool,
                                 formats::Bytes(map.pool(sim::CarRecord::pool).record_size, 0));
            sim::find_record_mut<sim::TrainRecord>(map, train)
                ->set(sim::TrainRecord::head_car, static_cast<std::int32_t>(car));
        }
    }
    // Opens the panel and checks that its list holds `rows` rows.
    void open(std::uint8_t kind, std::size_t rows) {
        game::open_info_panel(app, game::info_key(kind, 0));
        const auto doc = game::info_panel_rows(app, app.game()->info_panel);
        const auto* table = doc ? std::get_if<game::InfoTable>(&*doc) : nullptr;
        if (!table || table->rows.size() != rows) std::abort();
    }
};

// `ticker_ms`: how far the ticker clock moves before each rebuild.
void rebuild_loop(benchmark::State& state, PanelGame& g, double ticker_ms = 0) {
    double total_ns = 0;
    for (auto _ : state) {
        g.app.market_rebuild_ms += ticker_ms;
        const auto start = std::chrono::steady_clock::now();
        g.app.rebuild_ui();
        total_ns += static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                            std::chrono::steady_clock::now() - start)
                                            .count());
        benchmark::DoNotOptimize(g.app.ui.nodes.size());
    }
    state.counters["nodes"] = static_cast<double>(g.app.ui.nodes.size());
    state.counters["share_of_16.7ms_frame"] =
        total_ns / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1)) /
        FRAME_NS;
}

void BM_RebuildWithTheTrainsList(benchmark::State& state) {
    PanelGame g(32, 2000);
    g.open(game::INFO_TRAINS, 2000);
    rebuild_loop(state, g);
}
BENCHMARK(BM_RebuildWithTheTrainsList)->Unit(benchmark::kMillisecond);

void BM_RebuildWithTheMarket(benchmark::State& state) {
    PanelGame g(32, 0);
    g.open(game::INFO_STOCK, 32);
    // The ticker scrolls between rebuilds, as the 140 ms timer moves it.
    rebuild_loop(state, g, 140);
}
BENCHMARK(BM_RebuildWithTheMarket)->Unit(benchmark::kMillisecond);

}  // namespace
