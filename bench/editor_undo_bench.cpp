// The map editor's undo copy taken before every edit: a whole copy of a
// 512 x 512 map with 900 towns, with the stack full so that the oldest copy
// goes as the new one comes.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "game/app/app.hpp"
#include "game/install_fixture.hpp"
#include "game/state/editor_ui.hpp"
#include "support/busy_world.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace kelbo;

formats::Map undo_bench_map() {
    formats::Map m = support::busy_map(
        {.side = 512, .companies = 0, .towns = 900, .industries = 0, .stations = 0, .trains = 0});
    return m;
}

void BM_EditorUndoPush(benchmark::State& state) {
    const support::TempDir dir("bench-editor-undo");
    test::write_install(dir.path() / "kb3");
    game::LaunchSettings l;
    l.game_dir = dir.path() / "kb3";
    l.window_width = 1024;
    l.window_height = 768;
    game::App app = game::App::create(
        std::move(l), [](std::string_view) { return std::optional<std::string>(); });
    if (!game::editor_open_map(app, undo_bench_map(), std::nullopt)) std::abort();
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

}  // namespace
