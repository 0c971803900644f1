// A whole offscreen frame (new texture and read-back buffer, copy, wait, map,
// de-pad, flip), and the application's empty main-menu frame drawn that way,
// against the least GL can do for the same pixels: clear a kept framebuffer
// and read it straight into memory.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "game/app/app.hpp"
#include "game/install_fixture.hpp"
#include "game/window/render_state.hpp"
#include "gpu/gl.hpp"
#include "gpu/objects.hpp"
#include "gpu/offscreen.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace kelbo::gpu;

// Times three ways of getting one frame of pixels back into memory, all at this size and on one
// shared GL context. The first two go through the offscreen renderer, with a bare clear or with
// the application's frame as the drawing; the third keeps its own texture, framebuffer and pixel
// buffer and makes the GL calls itself. Each reports 1920 x 1080 x 4 = 8,294,400 bytes an
// iteration, so their rates compare directly.
constexpr std::uint32_t width = 1920;
constexpr std::uint32_t height = 1080;

// One context for the whole run, as the screenshot mode has.
Context* bench_context() {
    // The lambda runs on the first call only. A failed start is kept as null and not tried again,
    // so each benchmark has to test for null and skip.
    static const std::shared_ptr<Context> context = [] {
        auto opened = gpu_init();
        return opened ? *opened : nullptr;
    }();
    return context.get();
}

// Clears whatever framebuffer is bound and ignores its argument, so it serves both as the drawing
// callback of render_offscreen and as a direct call with an empty Target.
void clear_frame(const Target&) {
    glClearColor(0.008f, 0.01f, 0.008f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void BM_RenderOffscreenClearedFrame(benchmark::State& state) {
    Context* context = bench_context();
    if (context == nullptr) return state.SkipWithError("no GL context");
    for (auto _ : state) {
        auto pixels = render_offscreen(*context, clear_frame, width, height);
        // After SkipWithError the loop has to be left by hand, which the return does.
        if (!pixels) return state.SkipWithError(error_text(pixels.error()).c_str());
        benchmark::DoNotOptimize(pixels->data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * width * height * 4);
}
// Wall time is measured because time spent waiting for the GPU need not show up as CPU time.
BENCHMARK(BM_RenderOffscreenClearedFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderOffscreenMainMenuFrame(benchmark::State& state) {
    Context* context = bench_context();
    if (context == nullptr) return state.SkipWithError("no GL context");
    kelbo::support::TempDir dir("frame-bench");
    kelbo::test::write_install(dir.path() / "kb3");
    kelbo::game::LaunchSettings launch;
    launch.game_dir = dir.path() / "kb3";
    launch.window_width = width;
    launch.window_height = height;
    kelbo::game::App app = kelbo::game::App::create(
        std::move(launch), [](std::string_view) { return std::optional<std::string>(); });
    // The static in bench_context owns the context, so this shared_ptr gets a deleter that does
    // nothing; a normal one would free the context a second time.
    auto render = kelbo::game::RenderState::create(
        std::shared_ptr<Context>(context, [](Context*) {}), TextureFormat::Rgba8Srgb, width, height,
        kelbo::ui::Skin::fallback());
    if (!render) return state.SkipWithError(error_text(render.error()).c_str());
    for (auto _ : state) {
        auto pixels = kelbo::game::render_app_offscreen(*render, app, width, height);
        if (!pixels) return state.SkipWithError(error_text(pixels.error()).c_str());
        benchmark::DoNotOptimize(pixels->data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * width * height * 4);
}
BENCHMARK(BM_RenderOffscreenMainMenuFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareClearAndReadBack(benchmark::State& state) {
    Context* context = bench_context();
    if (context == nullptr) return state.SkipWithError("no GL context");
    Texture texture = make_texture(GL_TEXTURE_2D, "bench");
    glBindTexture(GL_TEXTURE_2D, texture.get());
    // Only level 0 gets storage. With GL's default maximum level the texture would count as
    // lacking its mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    Framebuffer framebuffer = make_framebuffer("bench");
    // Stays bound through the whole loop, since both the clear and the read act on the bound
    // framebuffer.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.get(), 0);
    glViewport(0, 0, width, height);
    std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
    for (auto _ : state) {
        clear_frame(Target{});
        // Returns only once the pixels are in memory, so the clear is finished within the timed
        // pass.
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // GL holds an error until it is asked for, so one check after the loop also catches a failure
    // from the setup or an earlier pass, and costs the timed part nothing.
    if (auto checked = check_gl("bare clear and read-back"); !checked) {
        state.SkipWithError(error_text(checked.error()).c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * width * height * 4);
}
BENCHMARK(BM_BareClearAndReadBack)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
