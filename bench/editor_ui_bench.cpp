// The map editor's session and tools: the undo copy taken before every edit
// (a whole copy of a 512 x 512 map with 900 towns, with the stack full so
// that the oldest copy goes as the new one comes), and the building-fit
// preview that copies the World once a redraw (512 x 512 and 2048 x 2048),
// and one build of the editor screen over a 512 x 512 map with 900 towns
// and the largest brush under the pointer (Paint; Territories also samples
// the territory picture for the radar).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "game/app/app.hpp"
#include "game/install_fixture.hpp"
#include "game/state/editor/editor_ui.hpp"
#include "game/state/editor/editor_ui_screen.hpp"
#include "game/state/editor/editor_ui_tools.hpp"
#include "support/busy_world.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace kelbo;

formats::Map editor_bench_map(std::uint32_t side, int towns) {
    return support::busy_map({.side = side,
                              .companies = 0,
                              .towns = towns,
                              .industries = 0,
                              .stations = 0,
                              .trains = 0});
}

// An App editing the map, on an installation of its own.
struct EditingApp {
    support::TempDir dir{"bench-editor"};
    game::App app;

    explicit EditingApp(formats::Map map) {
        test::write_install(dir.path() / "kb3");
        game::LaunchSettings l;
        l.game_dir = dir.path() / "kb3";
        l.window_width = 1024;
        l.window_height = 768;
        app = game::App::create(std::move(l),
                                [](std::string_view) { return std::optional<std::string>(); });
        if (!game::editor_open_map(app, std::move(map), std::nullopt)) std::abort();
    }
};

void BM_EditorUndoPush(benchmark::State& state) {
    EditingApp editing(editor_bench_map(512, 900));
    game::App& app = editing.app;
    for (std::size_t i = 0; i < game::EDITOR_UNDO_DEPTH; ++i)
        game::editor_push_undo(app);
    for (auto _ : state) {
        game::editor_push_undo(app);
        benchmark::DoNotOptimize(app.game()->editor->undo.back().tiles.data());
    }
    state.counters["places"] = static_cast<double>(
        app.game()->world.sim->map.pool(formats::MapPool::Places).records.size());
}
BENCHMARK(BM_EditorUndoPush)->Unit(benchmark::kMillisecond);

void BM_EditorBuildingFits(benchmark::State& state) {
    const auto side = static_cast<std::uint32_t>(state.range(0));
    EditingApp editing(editor_bench_map(side, 100));
    const game::GameSession& g = *editing.app.game();
    const auto at = static_cast<std::int32_t>(side / 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(game::editor_building_fits(editing.app, g, 30, at, at));
}
BENCHMARK(BM_EditorBuildingFits)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

void BM_DrawEditor(benchmark::State& state) {
    EditingApp editing(editor_bench_map(512, 900));
    game::App& app = editing.app;
    game::GameSession& g = *app.game();
    g.editor->tool = static_cast<game::EditorTool>(state.range(0));
    g.editor->brush = 4;
    g.editor->hover = std::pair{256, 256};
    g.camera = render::Camera{256.0f, 256.0f, 8.0f, 0};
    std::size_t nodes = 0;
    for (auto _ : state) {
        ui::UiTree tree(100);
        tree.viewport_width = app.window_width;
        tree.viewport_height = app.window_height;
        game::draw_editor(app, tree);
        nodes = tree.nodes.size();
        benchmark::DoNotOptimize(tree.nodes.data());
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_DrawEditor)
    ->Arg(static_cast<int>(game::EditorTool::Paint))
    ->Arg(static_cast<int>(game::EditorTool::Territories))
    ->Unit(benchmark::kMillisecond);

}  // namespace
