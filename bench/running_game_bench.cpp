// A running game's frames as the player sees them, on software GL: the App's
// update (the simulation in its 100 ms slices, the live objects, the
// interface) and the whole frame, map and interface, drawn offscreen and read
// back through one kept target, as a window shows them. The installation is the
// synthetic one; the world is trains running round loops of track among
// woods and buildings: 128 x 96 tiles with one loop (five trains of five
// cars), and 512 x 512 with 40 loops (200 trains); and the small one again
// dressed as a region of a classic map (support::dress_scenery), whose first
// view shows every building, station and tree kind the sprite banks hold: a
// town, woods, a lake and a river, whose water animates.
//
// Beside every measured frame a cleared frame of the same size is read back
// the same way, untimed (the rasteriser's floor, as BM_ClearAndReadBack):
// `clear_readback_ms` is its median. Also counted: `cpu_ms` and
// `cpu_mean_ms`, the median and mean of the main thread's CPU time a frame
// (software GL rasterises on threads of its own),
// the cars on the map and those that moved during the run (none moving: the
// run is not a running game and fails), and how many measured frames took a
// new scene or built a rotation's sprites. The frames run on the animation
// counter of the wall clock, so some of them are animation steps: besides
// the median, `mean_ms` and `worst_ms` of the measured frames, and
// `ticks`, how many of them showed a new animation step; and how many drew
// the whole ground again (`ground_redraws`) and the interface
// (`ui_redraws`).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "formats/map/map.hpp"
#include "game/app/app.hpp"
#include "game/app/launch_settings.hpp"
#include "game/install/environment.hpp"
#include "game/startup/startup.hpp"
#include "game/state/build_ui/map_fingerprint.hpp"
#include "game/window/event_loop.hpp"
#include "game/window/game_window.hpp"
#include "game/window/render_state.hpp"
#include "gpu/gl.hpp"
#include "gpu/offscreen.hpp"
#include "render/scene/live_objects.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/record_lengths.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/world/command.hpp"
#include "support/install/scenery_map.hpp"
#include "support/install/synthetic_install.hpp"
#include "support/map_image_builder.hpp"
#include "support/temp_dir.hpp"
#include "support/terrain_map.hpp"
#include "trainstep/trainstep_loops.hpp"

namespace {

using namespace kelbo;
namespace loops = test::loops;

constexpr std::uint8_t GRASS = 5;   // the terrain type of grassland
constexpr int WARM_UP_FRAMES = 40;  // the scene, the first sprites, the other rotations
constexpr float FRAME_MS = 16.7f;   // a frame at 60 a second
constexpr std::uint8_t RUN_SPEED = 2;

struct MapSize {
    std::uint32_t width, height;
    std::int32_t loop_cols, loop_rows;
    std::uint32_t buildings;
    bool scenery = false;  // dressed round the first view as a classic map
};

// 0: 128 x 96, 1: 512 x 512, 2: 128 x 96 with the scenery of a classic map.
MapSize map_size(std::int64_t which) {
    if (which == 2) return MapSize{128, 96, 1, 1, 0, true};
    return which == 0 ? MapSize{128, 96, 1, 1, 60} : MapSize{512, 512, 4, 10, 2000};
}

// The first view's centre, on the first loop; the scenery lies where the
// view above the interface's panels shows it, at half the sprites' scale.
constexpr support::SceneryCentre VIEW_CENTRE{60, 28};
constexpr support::SceneryCentre SCENERY_CENTRE{52, 20};
constexpr float FULL_SCALE_ZOOM = 90.50967f;

// An empty map of the newest layout with a header a save can be read back
// from, its pools of the simulation's record lengths.
formats::Map base_map(const MapSize& size) {
    support::MapImageBuilder b(formats::MAP_VERSION_2348, size.width, size.height);
    b.name("Running").title("Running Valley");
    auto parsed = formats::Map::parse(b.build());
    if (!parsed) std::abort();
    formats::Map m = std::move(*parsed);
    for (std::size_t i = 0; i < m.pools.size(); ++i) {
        m.pools[i].record_size = sim::sim_record_len(static_cast<formats::MapPool>(i));
        m.pools[i].grow_step = 256;
    }
    return m;
}

// Loops of track with trains, and round them woods on most tiles and
// buildings on some, as a region well into a game looks.
sim::World running_world(const MapSize& size) {
    formats::Map m = loops::loop_network(base_map(size), size.loop_cols, size.loop_rows);
    std::uint32_t s = 7;
    const auto next = [&] { return (s = s * 1103515245u + 12345u) >> 8; };
    for (std::size_t i = 0; i < m.tiles.size(); ++i) {
        formats::Tile& tile = m.tiles[i];
        const std::uint32_t r = next();
        if (tile.get(formats::TileFields::track) != 0) continue;
        tile.set_terrain(support::base_word(GRASS));
        if (r % 10 < 7) {
            tile.bytes[2] = static_cast<std::uint8_t>((tile.bytes[2] & 0xF0) | (1 + r % 2));
            tile.bytes[3] = static_cast<std::uint8_t>((tile.bytes[3] & 0xE0) | (r / 10 % 24));
        }
    }
    if (size.scenery) support::dress_scenery(m, SCENERY_CENTRE);
    using I = sim::IndustryRecord;
    for (std::uint32_t k = 0; k < size.buildings; ++k) {
        const std::uint32_t r = next();
        const auto x = static_cast<std::int16_t>(r % size.width);
        const auto y = static_cast<std::int16_t>((r >> 12) % size.height);
        const auto id =
            *sim::pool_alloc(m, I::pool, formats::Bytes(m.pool(I::pool).record_size, 0));
        auto b = *sim::find_record_mut<I>(m, id);
        b.set(I::building_type, static_cast<std::uint8_t>(k % 3 == 0 ? 0 : 54));
        b.set(I::ref_x, x);
        b.set(I::ref_y, y);
        b.set(I::architecture, 3);
    }
    sim::World w = sim::World::build(m, loops::loop_tables(), 12345, 6789);
    w.advance(1440);  // every train placed and under way
    w.apply(sim::WorldCommand{sim::cmd::SetSpeed{sim::cmd::Absolute{RUN_SPEED}}});
    return w;
}

// The process's peak resident memory (VmHWM) in kB, 0 where unknown.
std::uint64_t peak_resident_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6));
    return 0;
}

// Counts the peak resident memory from now on (the pages a case before left
// resident stay counted at their present size).
void reset_peak_resident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto mid = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), mid, values.end());
    return *mid;
}

// The synthetic installation's example game, its world replaced by the
// running one, centred on the first loop at the full sprite scale (the
// scenery map at half of it).
struct RunningGame {
    support::TempDir dir{"running-game-bench"};
    // A real window, when asked for: its GL context outlives the drawing.
    std::shared_ptr<game::GameWindow> window;
    std::optional<game::RenderState> render;
    std::optional<game::App> app;
    gpu::OffscreenFrames frames;  // the target of every frame, kept
    bool in_window = false;       // drawn into `window` instead, and presented
    double clock_ms = 0;
    std::uint32_t width = 0, height = 0;

    std::optional<std::string> open(std::uint32_t w, std::uint32_t h, const MapSize& size) {
        if (auto failed = open_menu(w, h)) return failed;
        return start(size);
    }

    // The installation opened, its main menu on screen.
    std::optional<std::string> open_menu(std::uint32_t w, std::uint32_t h) {
        width = w;
        height = h;
        const auto folder = dir.path() / "kb3";
        if (auto written = support::write_synthetic_install(folder); !written)
            return written.error();
        auto opened = game::open_game_assets(folder, game::Config{}, std::nullopt, w, h, std::cerr);
        if (!opened) return opened.error().joined();
        std::shared_ptr<gpu::Context> device;
        gpu::TextureFormat format = gpu::TextureFormat::Rgba8Srgb;
        if (in_window) {
            gpu::WindowOptions options;
            options.title = "running game";
            options.width = w;
            options.height = h;
            options.vsync = false;
            auto opened_window = game::open_sdl_window(options);
            if (!opened_window) return "no window: " + gpu::error_text(opened_window.error());
            window = std::move(*opened_window);
            device = window->context();
            format = window->target().format;
        } else if (auto made = gpu::gpu_init()) {
            device = std::move(*made);
        }
        if (!device || !device->make_current()) return "no GL context";
        auto state = game::RenderState::create(device, format, w, h, std::move(opened->skin));
        if (!state) return gpu::error_text(state.error());
        render.emplace(std::move(*state));
        opened->launch.window_width = w;
        opened->launch.window_height = h;
        app.emplace(game::App::create(std::move(opened->launch), game::no_env));
        return std::nullopt;
    }

    std::optional<std::string> start(const MapSize& size) {
        const auto folder = dir.path() / "kb3";
        if (auto started = app->start_game(folder / "games" / "Example save game.GAM"); !started)
            return started.error().joined();
        game::GameSession& g = *app->game();
        g.world = running_world(size);
        g.map_size = {size.width, size.height};
        g.camera.x = static_cast<float>(VIEW_CENTRE.x);
        g.camera.y = static_cast<float>(VIEW_CENTRE.y);
        g.camera.zoom = size.scenery ? FULL_SCALE_ZOOM / 2 : FULL_SCALE_ZOOM;
        g.camera.rotation = 0;
        g.objects_fingerprint = game::object_pool_fingerprint(*g.world.sim);
        app->live_objects = render::collect_live_objects(*g.world.sim);
        app->live_objects_reset = true;
        app->scene_dirty = true;
        app->rebuild_ui();
        return std::nullopt;
    }

    // One frame as the window loop runs it: the update, then the frame drawn
    // into the same target each time (a window's surface is not made anew
    // for each frame) with the animation counter of the wall clock, 8 steps
    // a second.
    bool frame(benchmark::State& state) {
        app->update(FRAME_MS);
        clock_ms += FRAME_MS;
        if (window) {
            SDL_PumpEvents();
            game::present_app_frame(*render, *window, *app, anim());
            return true;
        }
        auto pixels = frames.render(
            *render->device,
            [&](const gpu::Target& target) { game::draw_frame(*render, *app, target, anim()); },
            width, height);
        if (!pixels) {
            state.SkipWithError(gpu::error_text(pixels.error()).c_str());
            return false;
        }
        benchmark::DoNotOptimize(pixels->data());
        return true;
    }

    std::uint32_t anim() const { return static_cast<std::uint32_t>(clock_ms / 125.0); }

    // A cleared frame through the same target (BM_ClearAndReadBack).
    std::optional<double> cleared_frame_ms() {
        const auto started = std::chrono::steady_clock::now();
        auto pixels = frames.render(
            *render->device,
            [](const gpu::Target&) {
                glClearColor(0.02f, 0.03f, 0.05f, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT);
            },
            width, height);
        if (!pixels) return std::nullopt;
        benchmark::DoNotOptimize(pixels->data());
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    }

    bool rotations_uploaded() const {
        for (std::uint8_t r = 0; r < 4; ++r)
            if (!map()->rotation_cached(r)) return false;
        return true;
    }

    const render::MapRenderer* map() const {
        return render && render->map_renderer ? &*render->map_renderer : nullptr;
    }
};

std::map<std::uint32_t, std::pair<float, float>> car_places(const render::LiveObjects& live) {
    std::map<std::uint32_t, std::pair<float, float>> out;
    for (const render::LiveCar& c : live.cars)
        out[c.id] = {c.x, c.y};
    return out;
}

// The frames measured, each after an untimed cleared frame of the same size;
// `turn` turns the view a quarter before each measured frame, which then
// follows a few frames shown at the rotation before.
void run_frames(benchmark::State& state, bool turn) {
    const MapSize size = map_size(state.range(2));
    reset_peak_resident();
    RunningGame game;
    if (auto failed = game.open(static_cast<std::uint32_t>(state.range(0)),
                                static_cast<std::uint32_t>(state.range(1)), size))
        return state.SkipWithError(failed->c_str());
    if (!game.frame(state)) return;
    if (!game.map()) return state.SkipWithError("no map renderer");
    // Trains stand a while at their stations: the cars are compared over
    // the whole run.
    const auto first_places = car_places(game.map()->current());
    for (int i = 0; i < WARM_UP_FRAMES; ++i)
        if (!game.frame(state)) return;
    game.map()->wait_for_rotations();
    // The other rotations' atlases go to the GL a band a frame: the measured
    // frames begin once every rotation is there.
    for (int i = 0; i < 8 || (!game.rotations_uploaded() && i < 4000); ++i)
        if (!game.frame(state)) return;

    std::vector<double> bare, cpu, wall;
    std::uint32_t new_scenes = 0, sprite_builds = 0, ticks = 0, ground_redraws = 0, ui_redraws = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (turn) {
            for (int i = 0; i < 4; ++i)
                if (!game.frame(state)) return;
            game::GameSession& g = *game.app->game();
            g.camera.rotation = static_cast<std::uint8_t>((g.camera.rotation + 1) & 3);
        }
        if (auto ms = game.cleared_frame_ms()) bare.push_back(*ms);
        const render::SharedScene before = game.map()->scene();
        const std::uint32_t tick_before = game.anim();
        state.ResumeTiming();
        const double cpu_from = thread_cpu_ms();
        const auto wall_from = std::chrono::steady_clock::now();
        if (!game.frame(state)) return;
        wall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall_from)
                .count());
        cpu.push_back(thread_cpu_ms() - cpu_from);
        ticks += game.anim() != tick_before;
        new_scenes += game.map()->scene() != before;
        const render::MapFrameStats& stats = game.map()->last_frame();
        sprite_builds += stats.sprites_built;
        ground_redraws += stats.ground_redrawn;
        ui_redraws += game.render->ui_renderer.layer_redrawn();
    }
    const auto last_places = car_places(game.map()->current());
    std::size_t moved = 0;
    for (const auto& [id, at] : last_places) {
        const auto it = first_places.find(id);
        moved += it == first_places.end() || it->second != at;
    }
    state.counters["clear_readback_ms"] = median(bare);
    state.counters["cpu_ms"] = median(cpu);
    double cpu_total = 0;
    for (const double c : cpu)
        cpu_total += c;
    state.counters["cpu_mean_ms"] = cpu.empty() ? 0 : cpu_total / static_cast<double>(cpu.size());
    double wall_total = 0, worst = 0;
    for (const double w : wall) {
        wall_total += w;
        worst = std::max(worst, w);
    }
    state.counters["mean_ms"] = wall.empty() ? 0 : wall_total / static_cast<double>(wall.size());
    state.counters["worst_ms"] = worst;
    state.counters["ticks"] = ticks;
    state.counters["ground_redraws"] = ground_redraws;
    state.counters["ui_redraws"] = ui_redraws;
    state.counters["peak_rss_mb"] = static_cast<double>(peak_resident_kb()) / 1024.0;
    state.counters["cars"] = static_cast<double>(last_places.size());
    state.counters["cars_moved"] = static_cast<double>(moved);
    state.counters["new_scenes"] = new_scenes;
    state.counters["sprite_builds"] = sprite_builds;
    state.counters["statics_drawn"] = game.map()->last_frame().statics_drawn;
    if (moved == 0) state.SkipWithError("no car moved: this is not a running game");
}

// The process's resident memory now (VmRSS) in MB, 0 where unknown.
double resident_mb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return static_cast<double>(std::stoull(line.substr(6))) / 1024.0;
    return 0;
}

// The main menu's resident memory before a game (`menu_mb`), in the running
// game (`game_mb`) and back in the menu after it (`back_mb`), each after
// frames drawn; `back_minus_menu_mb` is what the game left behind.
void BM_RunningGameBackToMenu(benchmark::State& state) {
    const MapSize size = map_size(state.range(0));
    for (auto _ : state) {
        RunningGame game;
        if (auto failed = game.open_menu(1280, 720)) return state.SkipWithError(failed->c_str());
        for (int i = 0; i < 5; ++i)
            if (!game.frame(state)) return;
        const double menu = resident_mb();
        if (auto failed = game.start(size)) return state.SkipWithError(failed->c_str());
        for (int i = 0; i < WARM_UP_FRAMES; ++i)
            if (!game.frame(state)) return;
        game.map()->wait_for_rotations();
        for (int i = 0; i < 8; ++i)
            if (!game.frame(state)) return;
        const double running = resident_mb();
        game.app->return_to_main_menu();
        for (int i = 0; i < 5; ++i)
            if (!game.frame(state)) return;
        const double back = resident_mb();
        state.counters["menu_mb"] = menu;
        state.counters["game_mb"] = running;
        state.counters["back_mb"] = back;
        state.counters["back_minus_menu_mb"] = back - menu;
    }
}
// Arg: the map (map_size).
BENCHMARK(BM_RunningGameBackToMenu)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Args: width, height, map (map_size).
void BM_RunningGameFrame(benchmark::State& state) {
    run_frames(state, false);
}
BENCHMARK(BM_RunningGameFrame)
    ->Args({1280, 720, 0})
    ->Args({1920, 1080, 0})
    ->Args({1280, 720, 1})
    ->Args({1280, 720, 2})
    ->Args({1920, 1080, 2})
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The running game in a real window (under X, e.g. xvfb-run), as the
// window loop draws it: the update, the frame drawn into the window and
// presented, each frame timed to the end of its present; `mean_ms` and
// `worst_ms` over a run that includes animation steps (`ticks`), to be set
// beside BM_RunningGameFrame's of the same size. Without a display it is
// skipped.
void BM_RunningGameLiveWindow(benchmark::State& state) {
    const MapSize size = map_size(state.range(2));
    reset_peak_resident();
    RunningGame game;
    game.in_window = true;
    if (auto failed = game.open(static_cast<std::uint32_t>(state.range(0)),
                                static_cast<std::uint32_t>(state.range(1)), size))
        return state.SkipWithError(failed->c_str());
    for (int i = 0; i < WARM_UP_FRAMES; ++i)
        if (!game.frame(state)) return;
    game.map()->wait_for_rotations();
    std::vector<double> frames;
    std::uint32_t ticks = 0;
    for (auto _ : state) {
        const std::uint32_t tick = game.anim();
        const auto from = std::chrono::steady_clock::now();
        if (!game.frame(state)) return;
        frames.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from)
                .count());
        ticks += game.anim() != tick;
    }
    double total = 0;
    for (const double f : frames)
        total += f;
    state.counters["mean_ms"] = frames.empty() ? 0 : total / static_cast<double>(frames.size());
    state.counters["worst_ms"] =
        frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
    state.counters["ticks"] = ticks;
    state.counters["peak_rss_mb"] = static_cast<double>(peak_resident_kb()) / 1024.0;
}
BENCHMARK(BM_RunningGameLiveWindow)
    ->Args({1280, 720, 2})
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The synthetic installation in `folder` with the running world of that
// size saved as `save`, paused when asked.
std::optional<std::string> write_install_with_save(const std::filesystem::path& folder,
                                                   const std::filesystem::path& save,
                                                   const MapSize& size, bool paused) {
    if (auto written = support::write_synthetic_install(folder); !written) return written.error();
    sim::World w = running_world(size);
    if (paused) w.apply(sim::WorldCommand{sim::cmd::SetSpeed{sim::cmd::Absolute{0}}});
    const formats::Bytes bytes = w.to_save().to_bytes();
    std::ofstream out(save, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return std::nullopt;
}

// The process's CPU time so far, all its threads, in milliseconds.
double process_cpu_ms() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) * 1e-3;
    };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// A paused game in a real window (under X), opened from the command line
// by the program's own event loop and then left alone, with no input: the
// process's CPU time over 10 s from 5 s after the start, as a share of one
// core (`cpu_percent`). A quit event ends the loop after that span. Without
// a display it is skipped.
void BM_RunningGameAtRest(benchmark::State& state) {
    constexpr auto SETTLE = std::chrono::seconds(5), SPAN = std::chrono::seconds(10);
    const MapSize size = map_size(state.range(0));
    support::TempDir dir("running-game-rest");
    const auto folder = dir.path() / "kb3";
    const auto save = folder / "games" / "Paused.GAM";
    if (auto failed = write_install_with_save(folder, save, size, true))
        return state.SkipWithError(failed->c_str());
    for (auto _ : state) {
        auto opened =
            game::open_game_assets(folder, game::Config{}, std::nullopt, 1280, 720, std::cerr);
        if (!opened) return state.SkipWithError(opened.error().joined().c_str());
        double cpu = 0;
        std::thread watch([&] {
            std::this_thread::sleep_for(SETTLE);
            const double from = process_cpu_ms();
            std::this_thread::sleep_for(SPAN);
            cpu = process_cpu_ms() - from;
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        });
        auto ran = game::run_event_loop(
            game::launch_request::OpenGame{std::move(opened->launch), std::move(opened->skin)},
            save, std::nullopt, game::no_env);
        watch.join();
        if (!ran) return state.SkipWithError(ran.error().joined().c_str());
        state.counters["cpu_percent"] =
            cpu / static_cast<double>(std::chrono::milliseconds(SPAN).count()) * 100.0;
    }
}
// Arg: the map (map_size).
BENCHMARK(BM_RunningGameAtRest)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The first frame after a quarter turn of the view, the game running.
void BM_RunningGameQuarterTurn(benchmark::State& state) {
    run_frames(state, true);
}
BENCHMARK(BM_RunningGameQuarterTurn)
    ->Args({1280, 720, 1})
    ->Args({1920, 1080, 1})
    ->Iterations(12)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The program run from its argument list to the written PNG of a save of
// the running world (`kelbo GAME.GAM --screenshot --screen game`), and of
// the main menu, on the synthetic installation: wall time, and the peak
// resident memory of the process while it runs (`peak_rss_mb`, counted
// from just before the first run; the benchmark's own few megabytes
// included).
void startup_to_png(benchmark::State& state, bool menu) {
    const MapSize size = map_size(state.range(0));
    support::TempDir dir("running-game-startup");
    const auto folder = dir.path() / "kb3";
    const auto save = folder / "games" / "Running.GAM";
    if (auto failed = write_install_with_save(folder, save, size, false))
        return state.SkipWithError(failed->c_str());
    const std::string config = (dir.path() / "config.toml").string();
    std::vector<std::string> words{
        "kelbo",      "--screenshot",  (dir.path() / "shot.png").string(),
        "--game-dir", folder.string(), "--size",
        "1920x1080",  "--screen",      menu ? "menu" : "game"};
    if (!menu) words.push_back(save.string());
    // The peak is counted from here: the world written above is gone.
    reset_peak_resident();
    for (auto _ : state) {
        std::ostringstream out, err;
        const int status = game::run_main(
            words,
            [&](std::string_view name) -> std::optional<std::string> {
                if (name == "KELBO_CONFIG") return config;
                return std::nullopt;
            },
            out, err);
        if (status != 0) return state.SkipWithError(err.str().c_str());
    }
    state.counters["peak_rss_mb"] = static_cast<double>(peak_resident_kb()) / 1024.0;
    state.counters["tiles"] = static_cast<double>(size.width) * size.height;
}

// Arg: the map (map_size).
void BM_RunningGameSaveToScreen(benchmark::State& state) {
    startup_to_png(state, false);
}
BENCHMARK(BM_RunningGameSaveToScreen)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RunningGameMenuToScreen(benchmark::State& state) {
    startup_to_png(state, true);
}
BENCHMARK(BM_RunningGameMenuToScreen)
    ->Arg(0)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
