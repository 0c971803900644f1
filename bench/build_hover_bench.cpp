// The construction preview on a 512 x 512 game: one hover preview per tool
// (the station tool trying all eight orientations, each refused), beside a
// bare copy of the World with and without its undo copy.
#include <benchmark/benchmark.h>

#include "game/app/app.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/install_fixture.hpp"
#include "game/state/build_ui/hover_preview.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "support/busy_world.hpp"

#include "running_app.hpp"

namespace {

using namespace kelbo;

struct BuildGame : bench::RunningApp {
    BuildGame() : RunningApp("build-hover-bench", 1024, 768, test::game_image()) {
        if (!app.load_data_tables()) std::abort();
        app.game()->world = support::busy_world({.side = 512});
        // The scenario allows track and stations.
        auto st = sim::state_block(app.game()->world.sim->map);
        st.set(formats::StateBlock::track_laying, 1);
        st.set(formats::StateBlock::ai_permits[2], 1);
        // The player's company may lay track in territory 0, that of every tile.
        sim::Sim& s = *app.game()->world.sim;
        const auto company = game::player_company_id(s);
        if (!company) std::abort();
        sim::find_record_mut<sim::CompanyRecord>(s.map, *company)
            ->set(sim::CompanyRecord::territory_rights[0], sim::CompanyRecord::right_track);
    }
};

void BM_UpdateBuildHover(benchmark::State& state) {
    BuildGame g;
    game::BuildToolState& b = g.app.game()->build;
    b.tool = static_cast<game::BuildTool>(state.range(0));
    b.drag_start = game::BuildTile{100, 100};
    b.bulldozer_size = 2;
    std::int32_t x = 110;
    // The station case is the worst one: no orientation fits, all eight are tried.
    b.hover = game::BuildTile{x, 104};
    game::update_build_hover(g.app);
    if (!b.preview) state.SkipWithError("no preview");
    if (b.tool == game::TOOL_STATION &&
        !(b.preview && b.preview->refusal && b.preview->placement->orientation == 7))
        state.SkipWithError("the station preview does not try all eight orientations");
    for (auto _ : state) {
        // A new tile each time: the preview is computed afresh.
        b.hover = game::BuildTile{x, 104};
        x = x == 140 ? 110 : x + 1;
        game::update_build_hover(g.app);
        benchmark::DoNotOptimize(b.preview);
    }
}
BENCHMARK(BM_UpdateBuildHover)
    ->Arg(game::TOOL_TRACK)
    ->Arg(game::TOOL_STATION)
    ->Arg(game::TOOL_BULLDOZE)
    ->Unit(benchmark::kMillisecond);

void BM_WorldCopy(benchmark::State& state) {
    sim::World w = support::busy_world({.side = 512});
    if (state.range(0)) w.undo_sim = w.sim;
    for (auto _ : state) {
        sim::World copy = w;
        benchmark::DoNotOptimize(copy.sim);
    }
}
BENCHMARK(BM_WorldCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
