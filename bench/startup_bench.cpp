// Start-up to the first picture without a window, stage by stage (GPU
// set-up, the App, the first frame, the PNG), and whole: the program run
// from its argument list to the written PNG of the game-folder screen and
// of the main menu, in a small test folder and, beside it, in the whole
// synthetic installation (its menu and its game in progress). The whole
// runs are timed by the wall clock.

#include <benchmark/benchmark.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/app/app.hpp"
#include "game/install/environment.hpp"
#include "game/install_fixture.hpp"
#include "game/startup/startup.hpp"
#include "game/state/first_run/first_run.hpp"
#include "game/window/render_state.hpp"
#include "game/window/screenshot.hpp"
#include "gpu/offscreen.hpp"
#include "support/install/synthetic_install.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace kelbo;

constexpr std::uint32_t width = 1920;
constexpr std::uint32_t height = 1080;

game::LaunchSettings launch_in(const std::filesystem::path& folder) {
    game::LaunchSettings launch;
    launch.game_dir = folder;
    launch.window_width = width;
    launch.window_height = height;
    return launch;
}

void BM_StartupGpuSetup(benchmark::State& state) {
    for (auto _ : state) {
        auto device = gpu::gpu_init();
        if (!device) return state.SkipWithError(gpu::error_text(device.error()).c_str());
        (void)(*device)->make_current();
        auto render = game::RenderState::create(*device, gpu::TextureFormat::Rgba8Srgb, width,
                                                height, ui::Skin::fallback());
        if (!render) return state.SkipWithError(gpu::error_text(render.error()).c_str());
        benchmark::DoNotOptimize(render->width);
    }
}
BENCHMARK(BM_StartupGpuSetup)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartupAppNew(benchmark::State& state) {
    support::TempDir dir("startup-bench-app");
    test::write_install(dir.path() / "kb3");
    for (auto _ : state) {
        game::App app = game::App::create(launch_in(dir.path() / "kb3"), game::no_env);
        benchmark::DoNotOptimize(app.rebuilds);
    }
}
BENCHMARK(BM_StartupAppNew)->Unit(benchmark::kMillisecond);

// A fresh drawing state each time: the first frame builds its glyphs and atlas.
void BM_StartupFirstFrame(benchmark::State& state) {
    support::TempDir dir("startup-bench-frame");
    test::write_install(dir.path() / "kb3");
    auto device = gpu::gpu_init();
    if (!device) return state.SkipWithError(gpu::error_text(device.error()).c_str());
    (void)(*device)->make_current();
    game::App app = game::App::create(launch_in(dir.path() / "kb3"), game::no_env);
    for (auto _ : state) {
        auto render = game::RenderState::create(*device, gpu::TextureFormat::Rgba8Srgb, width,
                                                height, ui::Skin::fallback());
        if (!render) return state.SkipWithError(gpu::error_text(render.error()).c_str());
        auto pixels = game::render_app_offscreen(*render, app, width, height);
        if (!pixels) return state.SkipWithError(gpu::error_text(pixels.error()).c_str());
        benchmark::DoNotOptimize(pixels->data());
    }
}
BENCHMARK(BM_StartupFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartupGameFolderScreen(benchmark::State& state) {
    for (auto _ : state) {
        game::GameFolderParams params{{}, std::nullopt, game::SearchRoots{}, false};
        auto screen = game::game_folder_screen(std::move(params), width, height, 1.0, game::no_env);
        benchmark::DoNotOptimize(screen.illustration_size);
    }
}
BENCHMARK(BM_StartupGameFolderScreen)->Unit(benchmark::kMillisecond);

void BM_StartupPng(benchmark::State& state) {
    support::TempDir dir("startup-bench-png");
    std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4, 0x40);
    for (auto _ : state) {
        std::ostringstream said;
        auto written = game::write_screenshot(dir.path() / "shot.png", width, height, pixels, said);
        if (!written) return state.SkipWithError(written.error().joined().c_str());
    }
}
BENCHMARK(BM_StartupPng)->Unit(benchmark::kMillisecond);

// The whole run: arguments to "wrote <path>", in the small test folder or in
// the whole synthetic installation (every picture, sprite, sheet and sound,
// and a game in progress with running trains).
enum class Folder { Small, Synthetic };

void run_to_png(benchmark::State& state, const std::vector<std::string>& extra,
                Folder folder = Folder::Small) {
    support::TempDir dir("startup-bench-run");
    if (folder == Folder::Small) {
        test::write_install(dir.path() / "kb3");
    } else if (auto written = support::write_synthetic_install(dir.path() / "kb3"); !written) {
        return state.SkipWithError(written.error().c_str());
    }
    const std::map<std::string, std::string> vars{
        {"KELBO_CONFIG", (dir.path() / "config.toml").string()}};
    std::vector<std::string> words{"kelbo", "--screenshot", (dir.path() / "shot.png").string(),
                                   "--game-dir", (dir.path() / "kb3").string()};
    words.insert(words.end(), extra.begin(), extra.end());
    for (auto _ : state) {
        std::ostringstream out, err;
        const int status = game::run_main(
            words,
            [&](std::string_view name) -> std::optional<std::string> {
                auto it = vars.find(std::string(name));
                if (it == vars.end()) return std::nullopt;
                return it->second;
            },
            out, err);
        if (status != 0) return state.SkipWithError(err.str().c_str());
    }
}
void BM_StartupProcessSetupToPng(benchmark::State& state) {
    run_to_png(state, {"--screen", "setup"});
}
BENCHMARK(BM_StartupProcessSetupToPng)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
void BM_StartupProcessMenuToPng(benchmark::State& state) {
    run_to_png(state, {"--screen", "menu"});
}
BENCHMARK(BM_StartupProcessMenuToPng)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
void BM_StartupProcessSyntheticMenuToPng(benchmark::State& state) {
    run_to_png(state, {"--screen", "menu"}, Folder::Synthetic);
}
BENCHMARK(BM_StartupProcessSyntheticMenuToPng)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
// The example save on its 256 x 256 map.
void BM_StartupProcessSyntheticGameToPng(benchmark::State& state) {
    run_to_png(state, {"--screen", "game"}, Folder::Synthetic);
}
BENCHMARK(BM_StartupProcessSyntheticGameToPng)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

}  // namespace
