// Text layout of a large table and whole interface frames on the offscreen
// GL context. The frame benchmarks read the frame back, so the interface
// frame is reported beside a clear-and-read-back frame of the same size.
#include <benchmark/benchmark.h>

#include <string>

#include "gpu/gl.hpp"
#include "gpu/offscreen.hpp"
#include "ui/text/fonts.hpp"
#include "ui/text/text_layout.hpp"
#include "ui/ui_renderer.hpp"
#include "ui/widget_pass.hpp"

namespace {

using namespace kelbo::ui;

// Measures text layout under three states of the cache (empty, full, and shifted by one row) and
// then a complete frame drawn through the GL renderer. The layout benchmarks call prepare_text
// directly on table items and need no GL context. The two frame benchmarks share one function and
// differ only in what they draw into the target, so the gap between them is the cost of the
// interface itself.
constexpr std::size_t kRows = 2000, kColumns = 6;

// Items of a 2,000-row, 6-column table, rows from `first`, half Latin and
// half Cyrillic.
std::vector<UiLayer> table(std::size_t first, std::size_t rows) {
    std::vector<UiLayer> layers(1);
    for (std::size_t r = first; r < first + rows; ++r)
        for (std::size_t c = 0; c < kColumns; ++c) {
            TextItem item;
            // The number differs in every cell (row 2, column 3 gives 15), so no two cells have
            // the same text to share.
            item.text = (c % 2 == 0 ? "Station " : "\u0421\u0442\u0430\u043d\u0446\u0438\u044f ") +
                        std::to_string(r * kColumns + c);
            item.node = c;
            item.row = static_cast<std::int32_t>(r);
            // The row's height on screen counts from `first` while item.row keeps the table's own
            // number: in table(5, 60), row 5 sits at y 0.
            item.rect = {static_cast<float>(c) * 150.0f, static_cast<float>(r - first) * 18.0f, 140,
                         18};
            item.clip = item.rect;
            item.size = 14;
            item.color = 0xffffffff;
            layers[0].texts.push_back(std::move(item));
        }
    return layers;
}

void BM_TableLayoutCold(benchmark::State& state) {
    auto fonts = FontSystem::create(embedded_fonts());
    const auto layers = table(0, kRows);
    std::uint64_t frame = 0;
    for (auto _ : state) {
        // A new cache in every pass keeps earlier layouts from being reused; the font system is
        // kept, so whatever it holds carries over.
        TextCache cache;
        benchmark::DoNotOptimize(
            prepare_text(*fonts, cache, layers, ++frame, FontScript::Latin, 100, default_theme()));
    }
}
BENCHMARK(BM_TableLayoutCold)->Unit(benchmark::kMillisecond);

void BM_TableLayoutWarm(benchmark::State& state) {
    auto fonts = FontSystem::create(embedded_fonts());
    const auto layers = table(0, kRows);
    TextCache cache;
    std::uint64_t frame = 0;
    // This untimed call fills the cache, so that even the first timed pass finds the same table
    // laid out already.
    prepare_text(*fonts, cache, layers, ++frame, FontScript::Latin, 100, default_theme());
    for (auto _ : state)
        benchmark::DoNotOptimize(
            prepare_text(*fonts, cache, layers, ++frame, FontScript::Latin, 100, default_theme()));
}
BENCHMARK(BM_TableLayoutWarm)->Unit(benchmark::kMillisecond);

// 60 visible rows scrolled by one row a frame.
void BM_TableLayoutScrollOneRow(benchmark::State& state) {
    auto fonts = FontSystem::create(embedded_fonts());
    TextCache cache;
    std::uint64_t frame = 0;
    std::size_t first = 0;
    std::vector<std::vector<UiLayer>> frames;
    // Every scroll position is built ahead, so making strings is not timed. The first row runs
    // from 0 to 1940, which gives 1,941 frames, and neighbouring frames share 59 of their 60 rows.
    for (std::size_t f = 0; f + 60 <= kRows; ++f)
        frames.push_back(table(f, 60));
    for (auto _ : state) {
        benchmark::DoNotOptimize(prepare_text(*fonts, cache, frames[first], ++frame,
                                              FontScript::Latin, 100, default_theme()));
        // After the last position the table jumps back to the top, the one step where no row is
        // shared with the frame before.
        first = (first + 1) % frames.size();
    }
}
BENCHMARK(BM_TableLayoutScrollOneRow)->Unit(benchmark::kMicrosecond);

// A busy screen: a frame panel, a grid of buttons, a 50-row list and labels.
UiTree screen() {
    UiTree tree(100);
    const NodeIndex root = tree.add_root(Panel{PanelFill{PanelFillKind::Frame, 0}},
                                         Placement{0, 0, 0, 0, Anchor::Fill});
    const TextStyle body = text_style(8);
    // Ten buttons to a row: button 37 lands in column 7 of row 3, at x 860 and y 110.
    for (int i = 0; i < 60; ++i)
        tree.add_child(root, Button{"Button " + std::to_string(i), kNoShortcut, body, 1, true},
                       Placement{20.0f + static_cast<float>(i % 10) * 120.0f,
                                 20.0f + static_cast<float>(i / 10) * 30.0f, 110, 24});
    List list;
    // Far more rows than fit: 400 rows of 18 need 7200, and the list is 900 high.
    for (int i = 0; i < 400; ++i)
        list.items.push_back("Row " + std::to_string(i) + " \u0413\u043e\u0440\u043e\u0434");
    list.row_height = 18;
    list.style = body;
    tree.add_child(root, std::move(list), Placement{1300, 20, 500, 900});
    // The labels start at y 220, below the last button row, which ends at 194, and finish at 1018,
    // inside the 1080 frame.
    for (int i = 0; i < 40; ++i)
        tree.add_child(root,
                       Label{"Label text number " + std::to_string(i), text_style(1), 0xffffffff,
                             false, TextAlign::Left},
                       Placement{20, 220.0f + static_cast<float>(i) * 20.0f, 400, 18});
    return tree;
}

void frame_bench(benchmark::State& state, bool interface) {
    auto context = kelbo::gpu::gpu_init();
    // SkipWithError only marks the run as failed and does not leave the function, so the return is
    // what stops the empty context from being used below.
    if (!context) {
        state.SkipWithError("no GL context");
        return;
    }
    (void)(*context)->make_current();
    // Created once the context is current, because GL calls act on the current context. The
    // renderer and the tree then serve all passes, so their setup is not timed.
    auto renderer = UiRenderer::create(kelbo::gpu::TextureFormat::Rgba8Srgb, Skin::fallback());
    if (!renderer) {
        state.SkipWithError("no renderer");
        return;
    }
    UiTree tree = screen();
    for (auto _ : state) {
        auto pixels = kelbo::gpu::render_offscreen(
            **context,
            [&](const kelbo::gpu::Target& target) {
                if (interface) {
                    renderer->render(target, tree, ClearColor{0.008, 0.01, 0.008, 1.0});
                } else {
                    // The same colour as the interface branch clears to, so both frames start from
                    // equal work.
                    glClearColor(0.008f, 0.01f, 0.008f, 1.0f);
                    glClear(GL_COLOR_BUFFER_BIT);
                }
            },
            1920, 1080);
        benchmark::DoNotOptimize(pixels);
    }
}

void BM_ClearAndReadBack1920x1080(benchmark::State& state) {
    frame_bench(state, false);
}
BENCHMARK(BM_ClearAndReadBack1920x1080)->Unit(benchmark::kMillisecond);

void BM_InterfaceFrame1920x1080(benchmark::State& state) {
    frame_bench(state, true);
}
BENCHMARK(BM_InterfaceFrame1920x1080)->Unit(benchmark::kMillisecond);

}  // namespace
