// The main window's per-frame work on a 512 x 512 save, to set beside a
// 16.7 ms frame: the view check for the map labels, then the status bar with
// the hover box over the map, once with the view standing and once panning
// so that the radar's view outline is redrawn every frame.
#include <benchmark/benchmark.h>

#include "game/app/app.hpp"
#include "game/install_fixture.hpp"
#include "game/state/mainwin/status_bar.hpp"
#include "game/state/mainwin/view_camera.hpp"

#include "running_app.hpp"

namespace {

using namespace kelbo;

struct BigGame : bench::RunningApp {
    BigGame() : RunningApp("status-bar-bench", 1024, 768, test::game_image(512)) {
        if (!app.load_data_tables()) std::abort();
        app.rebuild_ui();
        // The pointer over the map, above the bottom panel.
        app.pointer = std::pair{512.0f, 240.0f};
        app.ui.hovered.reset();
        // The hint line names a tile, so the pointer is over the map.
        game::draw_status_bar(app);
        const auto line = app.drawn.main_window.hint_line;
        if (!line || std::get<ui::Label>(app.ui.node(*line).widget).text.empty()) std::abort();
    }
};

void frame(game::App& app) {
    if (game::view_changed(app)) app.rebuild_ui();
    game::draw_status_bar(app);
}

void BM_StatusBarFrameStandingView(benchmark::State& state) {
    BigGame g;
    for (auto _ : state) {
        frame(g.app);
        benchmark::DoNotOptimize(g.app.ui.nodes.size());
    }
}
BENCHMARK(BM_StatusBarFrameStandingView)->Unit(benchmark::kMicrosecond);

void BM_StatusBarFramePanning(benchmark::State& state) {
    BigGame g;
    // Labels off, so the pan itself asks for no rebuild: the radar is redrawn.
    g.app.game()->camera.zoom = 0.05f * render::ZOOM_UNIT;
    float step = 0.25f;
    for (auto _ : state) {
        g.app.game()->camera.x += step;
        step = -step;
        frame(g.app);
        benchmark::DoNotOptimize(g.app.ui.nodes.size());
    }
}
BENCHMARK(BM_StatusBarFramePanning)->Unit(benchmark::kMicrosecond);

}  // namespace
