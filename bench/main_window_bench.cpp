// The main window's costs: one build of its widgets over a running game,
// the list box with 1,000 stations listed, and the overview data refresh on
// a 512 x 512 map with 2,000 industries and track on a quarter of the tiles.
#include <benchmark/benchmark.h>

#include "game/app/app.hpp"
#include "game/install_fixture.hpp"
#include "game/state/mainwin/list_box.hpp"
#include "game/state/mainwin/main_window.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "sim/track/track_record.hpp"
#include "support/busy_world.hpp"

#include "running_app.hpp"

namespace {

using namespace kelbo;

// A game whose message area has 50 entries to show.
struct RunningGame : bench::RunningApp {
    RunningGame() : RunningApp("main-window-bench", 1024, 768, test::game_image()) {
        if (!app.load_data_tables()) std::abort();
        for (int k = 0; k < 50; ++k)
            app.game()->event_history.push_back(
                {"May 2, 1901", "The line reaches the river at last.", "", std::nullopt, true, 0});
    }
};

game::ListBoxInput thousand_stations() {
    game::ListBoxInput in;
    in.table.columns = {"Station", "City", "Cargo", "Waiting", "Revenue", "Built", "Owner"};
    for (std::uint32_t r = 0; r < 1000; ++r) {
        in.table.rows.emplace_back(7, "Station " + std::to_string(r));
        in.table.row_ids.push_back(r + 1);
    }
    in.first_row = 500;
    in.selection = 503;
    return in;
}

void BM_DrawMainWindow(benchmark::State& state) {
    RunningGame g;
    g.app.game()->list_box.tab = 0;
    for (auto _ : state) {
        ui::UiTree tree(100);
        tree.layout(1024, 768);
        game::draw_main_window(g.app, tree);
        // The stations table is drawn the way the list box draws it.
        game::add_list_box(tree, tree.roots.front(), 412, 158, 1.0f, thousand_stations());
        benchmark::DoNotOptimize(tree.nodes.size());
    }
}
BENCHMARK(BM_DrawMainWindow)->Unit(benchmark::kMicrosecond);

void BM_ListBoxThousandStations(benchmark::State& state) {
    const game::ListBoxInput in = thousand_stations();
    for (auto _ : state) {
        ui::UiTree tree(100);
        const auto root = tree.add_root(ui::Panel{}, {});
        game::add_list_box(tree, root, 412, 158, 1.0f, in);
        benchmark::DoNotOptimize(tree.nodes.size());
    }
}
BENCHMARK(BM_ListBoxThousandStations)->Unit(benchmark::kMicrosecond);

void BM_RefreshOverview(benchmark::State& state) {
    RunningGame g;
    game::GameSession& s = *g.app.game();
    s.world = support::busy_world({.side = 512, .industries = 2000, .trains = 0});
    formats::Map& m = s.world.sim->map;
    using T = sim::TrackRecord;
    std::vector<std::uint16_t> ids;
    for (int k = 0; k < 1000; ++k)
        ids.push_back(static_cast<std::uint16_t>(
            *sim::pool_alloc(m, T::pool, formats::Bytes(m.pool(T::pool).record_size, 0))));
    for (std::size_t i = 0; i < m.tiles.size(); i += 4)
        m.tiles[i].set(formats::TileFields::track, ids[i / 4 % ids.size()]);
    g.app.overview.on = true;
    for (auto _ : state) {
        g.app.game()->caches.overview.valid = false;
        benchmark::DoNotOptimize(game::refresh_overview(g.app));
    }
    state.counters["track_tiles"] = static_cast<double>(g.app.game()->caches.overview.tiles.size());
}
BENCHMARK(BM_RefreshOverview)->Unit(benchmark::kMillisecond);

}  // namespace
