// A whole map-view frame at 1920 x 1080 (drawn offscreen and read back) of a
// 512 x 512 map with trees, 2,000 buildings and 500 moving cars with smoke,
// beside a cleared frame read back the same way: with a still camera, while
// scrolling, the first frame of a rotation (turned to from a view shown for
// a while, and cold: a new scene shown straight at it), and fitted
// to the map (terrain only). Also the radar image of that map and picking.
//
// Every map frame is drawn right after an untimed cleared frame of the same
// size through the same target, and reports its cost as a ratio to it
// (`x_clear_readback`, medians of both) beside the cleared frame's own time
// (`clear_readback_ms`): the two run side by side under the same load, so
// the ratio holds on a busy machine where the times alone do not.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "game/view/overview.hpp"
#include "game/view/radar.hpp"
#include "gpu/gl.hpp"
#include "gpu/offscreen.hpp"
#include "map_view_scene.hpp"
#include "render/renderer.hpp"

namespace {

using namespace kelbo;

constexpr std::uint32_t WIDTH = 1920;
constexpr std::uint32_t HEIGHT = 1080;
constexpr std::uint32_t CARS = 500;

struct Fixture {
    std::shared_ptr<gpu::Context> context;
    sim::Sim sim;
    render::SharedScene scene;
    std::optional<render::MapRenderer> renderer;
    gpu::OffscreenFrames frames;  // the target of every frame, kept
    std::uint32_t step = 0;
};

Fixture& fixture() {
    static Fixture f = [] {
        Fixture f;
        auto opened = gpu::gpu_init();
        if (!opened || !(*opened)->make_current()) return f;
        f.context = *opened;
        f.sim = bench::map_view_sim();
        f.scene = std::make_shared<const render::MapScene>(render::MapScene::build(
            bench::map_view_archives(), f.sim.map, &f.sim, true, bench::map_view_car_codes()));
        auto r = render::MapRenderer::create(gpu::TextureFormat::Rgba8Srgb, WIDTH, HEIGHT, f.scene);
        if (r) f.renderer.emplace(std::move(*r));
        return f;
    }();
    return f;
}

// Cars running in a ring round the view centre, each with smoke above it.
render::LiveObjects moving_cars(std::uint32_t step) {
    render::LiveObjects live;
    for (std::uint32_t i = 0; i < CARS; ++i) {
        const float t = static_cast<float>(i) * 0.0125f + static_cast<float>(step) * 0.01f;
        const float x = 256.0f + std::cos(t) * (4.0f + static_cast<float>(i % 7));
        const float y = 256.0f + std::sin(t) * (3.0f + static_cast<float>(i % 5));
        live.cars.push_back(
            {i + 1, x, y, static_cast<std::uint8_t>(i % 2), static_cast<std::uint8_t>(step % 8)});
        live.anims.push_back({i + 1, x, y, 10.0f, static_cast<std::uint8_t>(i % 2),
                              static_cast<std::uint8_t>(step % 16)});
    }
    return live;
}

void clear_map_frame(const gpu::Target&) {
    glClearColor(0.02f, 0.03f, 0.05f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

bool offscreen(Fixture& f, const gpu::DrawFrame& draw, benchmark::State& state) {
    auto pixels = f.frames.render(*f.context, draw, WIDTH, HEIGHT);
    if (!pixels) {
        state.SkipWithError(gpu::error_text(pixels.error()).c_str());
        return false;
    }
    benchmark::DoNotOptimize(pixels->data());
    return true;
}

double median(std::vector<double> values) {
    const auto mid = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), mid, values.end());
    return *mid;
}

// The times of the measured frames and of the cleared frames drawn just
// before each, in milliseconds.
struct Beside {
    std::vector<double> bare;
    std::vector<double> frames;

    void publish(benchmark::State& state) const {
        if (bare.empty() || frames.empty()) return;
        const double cleared = median(bare);
        state.counters["clear_readback_ms"] = cleared;
        state.counters["x_clear_readback"] = median(frames) / cleared;
    }
};

// A cleared frame (untimed), then the drawn one; both timed into `beside`
// when it is given.
bool measured(Fixture& f, const gpu::DrawFrame& draw, benchmark::State& state, Beside* beside) {
    using clock = std::chrono::steady_clock;
    const auto ms = [](clock::time_point from) {
        return std::chrono::duration<double, std::milli>(clock::now() - from).count();
    };
    if (beside) {
        state.PauseTiming();
        const auto started = clock::now();
        const bool ok = offscreen(f, clear_map_frame, state);
        beside->bare.push_back(ms(started));
        state.ResumeTiming();
        if (!ok) return false;
    }
    const auto started = clock::now();
    if (!offscreen(f, draw, state)) return false;
    if (beside) beside->frames.push_back(ms(started));
    return true;
}

bool frame(Fixture& f, const render::Camera& camera, benchmark::State& state,
           Beside* beside = nullptr) {
    const auto draw = [&](const gpu::Target& t) {
        f.renderer->push_live_objects(moving_cars(++f.step));
        f.renderer->set_blend(0.5f);
        f.renderer->draw(t, camera);
    };
    return measured(f, draw, state, beside);
}

render::Camera half_scale(std::uint8_t rotation) {
    render::Camera c;
    c.x = 256;
    c.y = 256;
    c.zoom = render::ZOOM_UNIT * 0.5f;
    c.rotation = rotation;
    return c;
}

void BM_ClearAndReadBack(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.context) return state.SkipWithError("no GL context");
    for (auto _ : state)
        if (!offscreen(f, clear_map_frame, state)) return;
}
BENCHMARK(BM_ClearAndReadBack)->Unit(benchmark::kMillisecond);

// The same through a new target and pixel memory each frame, as a single
// screenshot is taken.
void BM_ClearAndReadBackNewTarget(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.context) return state.SkipWithError("no GL context");
    for (auto _ : state) {
        auto pixels = gpu::render_offscreen(*f.context, clear_map_frame, WIDTH, HEIGHT);
        if (!pixels) return state.SkipWithError(gpu::error_text(pixels.error()).c_str());
        benchmark::DoNotOptimize(pixels->data());
    }
}
BENCHMARK(BM_ClearAndReadBackNewTarget)->Unit(benchmark::kMillisecond);

void BM_MapFrameStillCamera(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.renderer) return state.SkipWithError("no map renderer");
    const render::Camera camera = half_scale(static_cast<std::uint8_t>(state.range(0)));
    if (!frame(f, camera, state)) return;  // builds the rotation's sprites
    Beside beside;
    for (auto _ : state)
        if (!frame(f, camera, state, &beside)) return;
    beside.publish(state);
    const render::MapFrameStats& stats = f.renderer->last_frame();
    state.counters["statics"] = stats.statics_drawn;
    state.counters["shadows"] = stats.shadows_drawn;
    state.counters["ground_redrawn"] = stats.ground_redrawn;
}
BENCHMARK(BM_MapFrameStillCamera)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_MapFrameScrolling(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.renderer) return state.SkipWithError("no map renderer");
    render::Camera camera = half_scale(static_cast<std::uint8_t>(state.range(0)));
    if (!frame(f, camera, state)) return;
    Beside beside;
    for (auto _ : state) {
        camera.pan_pixels(3.0f, 2.0f);
        if (!frame(f, camera, state, &beside)) return;
    }
    beside.publish(state);
    // The kept layers moved by whole pixels, only the uncovered strips drawn.
    state.counters["shifted"] = f.renderer->last_frame().ground_shift.has_value();
}
BENCHMARK(BM_MapFrameScrolling)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// A still camera while the animation counter ticks every frame: the ground
// (animated rivers and shores) and the shadows are drawn again whole.
void BM_MapFrameGroundAnimated(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.renderer) return state.SkipWithError("no map renderer");
    const render::Camera camera = half_scale(static_cast<std::uint8_t>(state.range(0)));
    if (!frame(f, camera, state)) return;
    Beside beside;
    for (auto _ : state) {
        ++f.renderer->anim;
        if (!frame(f, camera, state, &beside)) return;
    }
    beside.publish(state);
    f.renderer->anim = 0;
    state.counters["ground_redrawn"] = f.renderer->last_frame().ground_redrawn;
}
BENCHMARK(BM_MapFrameGroundAnimated)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A turn of the view as a player makes one: the scene has been shown at the
// rotation before for a while (its other rotations' sprites prepared
// meanwhile and taken by the frames shown), then the view turns to this one.
void BM_MapFirstFrameOfRotation(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.renderer) return state.SkipWithError("no map renderer");
    const auto rotation = static_cast<std::uint8_t>(state.range(0));
    const render::Camera before = half_scale(static_cast<std::uint8_t>((rotation + 3) & 3));
    const render::Camera camera = half_scale(rotation);
    Beside beside;
    bool prepared = true;
    for (auto _ : state) {
        state.PauseTiming();
        f.renderer->upload_terrain(f.scene);  // empties every rotation's sprites
        bool shown = frame(f, before, state) && frame(f, before, state);
        f.renderer->wait_for_rotations();
        // The frames shown meanwhile take the prepared rotations, one each.
        for (int k = 0; k < 3 && shown && !f.renderer->rotation_cached(rotation); ++k)
            shown = frame(f, before, state);
        state.ResumeTiming();
        if (!shown || !frame(f, camera, state, &beside)) return;
        prepared = prepared && !f.renderer->last_frame().sprites_built;
    }
    beside.publish(state);
    state.counters["prepared"] = prepared;
}
BENCHMARK(BM_MapFirstFrameOfRotation)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The first frame of a rotation that nothing prepared: a new scene shown
// straight at it, its sprites built by the frame.
void BM_MapFirstFrameOfRotationCold(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.renderer) return state.SkipWithError("no map renderer");
    const render::Camera camera = half_scale(static_cast<std::uint8_t>(state.range(0)));
    Beside beside;
    for (auto _ : state) {
        state.PauseTiming();
        f.renderer->upload_terrain(f.scene);  // empties every rotation's sprites
        state.ResumeTiming();
        if (!frame(f, camera, state, &beside)) return;
    }
    beside.publish(state);
}
BENCHMARK(BM_MapFirstFrameOfRotationCold)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_MapFrameFitted(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.renderer) return state.SkipWithError("no map renderer");
    render::Camera camera =
        render::Camera::fit_map(bench::MAP_VIEW_SIDE, bench::MAP_VIEW_SIDE, WIDTH, HEIGHT);
    const bool scrolling = state.range(0) != 0;
    if (!frame(f, camera, state)) return;
    Beside beside;
    for (auto _ : state) {
        if (scrolling) camera.pan_pixels(3.0f, 2.0f);
        if (!frame(f, camera, state, &beside)) return;
    }
    beside.publish(state);
}
BENCHMARK(BM_MapFrameFitted)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Fitted to a 2048 x 2048 map, every frame redrawing the ground (the
// animation counter ticks): more chunks meet the view than stay uploaded, so
// most are built for the frame alone.
void BM_MapFrameFittedLarge(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.renderer) return state.SkipWithError("no map renderer");
    constexpr std::uint64_t side = 2048;
    auto large = std::make_shared<render::MapScene>();
    large->width = side;
    large->height = side;
    render::TileLook look;
    look.ground_present = 1;
    large->looks.assign(side * side, look);
    large->heights.assign((side + 1) * (side + 1), 0);
    large->sheets = f.scene->sheets;
    auto r = render::MapRenderer::create(gpu::TextureFormat::Rgba8Srgb, WIDTH, HEIGHT, large);
    if (!r) return state.SkipWithError(gpu::error_text(r.error()).c_str());
    render::Camera camera = render::Camera::fit_map(side, side, WIDTH, HEIGHT);
    Beside beside;
    for (auto _ : state) {
        camera.pan_pixels(3.0f, 2.0f);
        ++r->anim;
        if (!measured(
                f, [&](const gpu::Target& t) { r->draw(t, camera); }, state, &beside))
            return;
    }
    beside.publish(state);
    state.counters["drawn"] = r->last_frame().chunks_drawn;
    state.counters["streamed"] = r->last_frame().chunks_streamed;
    state.counters["resident"] = static_cast<double>(r->last_frame().chunks_resident);
}
BENCHMARK(BM_MapFrameFittedLarge)->Unit(benchmark::kMillisecond);

void BM_BuildRadarImage(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.context) return state.SkipWithError("no GL context");
    for (auto _ : state)
        benchmark::DoNotOptimize(game::build_radar_image(f.sim.map).pixels.data());
}
BENCHMARK(BM_BuildRadarImage)->Unit(benchmark::kMillisecond);

void BM_PickTile(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.context) return state.SkipWithError("no GL context");
    const render::Camera camera = half_scale(1);
    float x = 0;
    for (auto _ : state) {
        x = x >= WIDTH ? 0 : x + 7;
        benchmark::DoNotOptimize(game::pick_tile(camera, WIDTH, HEIGHT, x, 500, f.sim.map));
    }
}
BENCHMARK(BM_PickTile);

}  // namespace
