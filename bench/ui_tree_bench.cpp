// Layout and hit testing of a widget tree of about 10,000 nodes: 20 windows,
// each a column of 50 rows of 9 widgets, the size of a busy screen many
// times over. The tree is laid out every frame and hit-tested on every
// pointer move, so both must stay far below a frame's time.

#include <benchmark/benchmark.h>

#include <array>
#include <utility>
#include <vector>

#include "ui/ui.hpp"

namespace {

using namespace kelbo::ui;

UiTree busy_tree() {
    UiTree tree(125);
    const NodeIndex screen = tree.add_root(Panel{}, Placement{0, 0, 0, 0, Anchor::Fill});
    for (int w = 0; w < 20; ++w) {
        const float x = static_cast<float>(w % 5) * 300, y = static_cast<float>(w / 5) * 200;
        const NodeIndex window = tree.add_child(screen, Panel{PanelFill{PanelFillKind::Frame, 0}},
                                                Placement{x, y, 290, 190});
        tree.node(window).layout = ChildLayout::StackStart;
        tree.node(window).axis = StackAxis::Column;
        tree.node(window).padding = 4;
        for (int r = 0; r < 50; ++r) {
            const NodeIndex row = tree.add_child(window, Panel{}, Placement{0, 0, 0, 3.5f});
            tree.node(row).layout = r % 2 ? ChildLayout::StackCentred : ChildLayout::StackStart;
            tree.node(row).spacing = 2;
            for (int c = 0; c < 9; ++c) {
                Widget cell = Label{};
                if (c % 3 == 1) {
                    Button b;
                    b.id = static_cast<std::uint32_t>(w * 1000 + r * 10 + c);
                    cell = b;
                }
                const NodeIndex n = tree.add_child(row, std::move(cell), Placement{0, 0, 28, 0});
                if (c == 8 && r % 7 == 0) tree.node(n).visible = false;
            }
        }
    }
    tree.layout(1920, 1080);
    return tree;
}

void BM_Layout10k(benchmark::State& state) {
    UiTree tree = busy_tree();
    for (auto _ : state) {
        tree.layout(1920, 1080);
        benchmark::DoNotOptimize(tree.rects.data());
    }
    state.counters["nodes"] = static_cast<double>(tree.nodes.size());
}
BENCHMARK(BM_Layout10k);

void BM_PointerMove10k(benchmark::State& state) {
    UiTree tree = busy_tree();
    std::vector<std::pair<float, float>> points;
    for (int i = 0; i < 64; ++i)
        points.emplace_back(static_cast<float>(i * 29 % 1920), static_cast<float>(i * 17 % 1080));
    std::size_t i = 0;
    for (auto _ : state) {
        const auto [x, y] = points[i++ % points.size()];
        benchmark::DoNotOptimize(tree.handle_input(input::PointerMoved{x, y}));
    }
}
BENCHMARK(BM_PointerMove10k);

void BM_TabFocus10k(benchmark::State& state) {
    UiTree tree = busy_tree();
    for (auto _ : state)
        benchmark::DoNotOptimize(tree.handle_input(input::Key{NamedKey::Tab}));
}
BENCHMARK(BM_TabFocus10k);

}  // namespace
