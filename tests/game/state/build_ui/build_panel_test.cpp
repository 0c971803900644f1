// The build panel on the tree: its option rows, the cost line and the
// message line, read from the tool state.
#include "game/state/build_ui/build_panel.hpp"

#include <gtest/gtest.h>

#include "game/state/mainwin/main_window.hpp"
#include "support/busy_world.hpp"

#include "dispatch/input_fixture.hpp"

namespace kelbo::game {
namespace {

using PanelHints = std::vector<std::pair<ui::NodeIndex, std::string>>;

App panel_game(const Fixture& f, std::int32_t year) {
    App app = running(f);
    EXPECT_TRUE(app.load_data_tables());
    app.game()->world = support::busy_world({.side = 16,
                                             .companies = 1,
                                             .towns = 0,
                                             .industries = 0,
                                             .stations = 0,
                                             .trains = 0,
                                             .start = year * formats::MINUTES_PER_YEAR});
    return app;
}

template <typename W>
const W* widget_with_id(const ui::UiTree& tree, std::uint32_t id) {
    for (const ui::UiNode& n : tree.nodes)
        if (const W* w = std::get_if<W>(&n.widget); w && w->id == id) return w;
    return nullptr;
}

std::vector<std::string> labels(const ui::UiTree& tree) {
    std::vector<std::string> out;
    for (const ui::UiNode& n : tree.nodes)
        if (const auto* l = std::get_if<ui::Label>(&n.widget)) out.push_back(l->text);
    return out;
}

ui::UiTree draw(App& app, float width = 500) {
    ui::UiTree tree(100);
    const auto root = tree.add_root(ui::Panel{}, {});
    PanelHints hints;
    draw_build_panel(app, tree, root, width, 180, 1.0f, hints);
    return tree;
}

bool has_label(const ui::UiTree& tree, const std::string& text) {
    const auto all = labels(tree);
    return std::ranges::find(all, text) != all.end();
}

TEST(BuildPanel, TrackRowsFollowTheYearAndTheEngines) {
    Fixture f;
    App app = panel_game(f, 1835);
    BuildToolState& b = app.game()->build;
    b.tool = TOOL_TRACK;
    b.bridge = 3;
    b.electric = true;
    const ui::UiTree tree = draw(app);
    // In 1835 only the wooden bridge is offered, and it shows chosen.
    const auto* wooden = widget_with_id<ui::ToggleButton>(tree, 5011);
    const auto* iron = widget_with_id<ui::ToggleButton>(tree, 5013);
    ASSERT_TRUE(wooden && iron);
    EXPECT_TRUE(wooden->selected && wooden->enabled);
    EXPECT_FALSE(iron->selected || iron->enabled);
    // No electric engine for sale: disabled, but the stored choice shows.
    const auto* electric = widget_with_id<ui::ToggleButton>(tree, 5004);
    ASSERT_TRUE(electric);
    EXPECT_TRUE(electric->selected);
    EXPECT_FALSE(electric->enabled);
    EXPECT_TRUE(has_label(tree, "Lay Track"));
    EXPECT_TRUE(has_label(tree, "Cost: -"));
    EXPECT_TRUE(widget_with_id<ui::Button>(tree, 5070));
}

TEST(BuildPanel, CostAndMessageLines) {
    Fixture f;
    App app = panel_game(f, 1860);
    BuildToolState& b = app.game()->build;
    b.tool = TOOL_BULLDOZE;
    b.preview = HoverPreview{.refusal = "refused here"};
    ui::UiTree tree = draw(app);
    EXPECT_TRUE(has_label(tree, "Cost: -"));
    EXPECT_TRUE(has_label(tree, "refused here"));
    b.preview = HoverPreview{};
    b.message = "Bulldozed for $0.";
    b.message_kind = BUILD_SUCCESS;
    tree = draw(app);
    EXPECT_TRUE(has_label(tree, "Cost: $0"));
    EXPECT_TRUE(has_label(tree, "Bulldozed for $0."));
    b.message.reset();
    tree = draw(app);
    EXPECT_TRUE(
        has_label(tree, "Click to bulldoze the shaded area. Stations cannot be bulldozed."));
}

TEST(BuildPanel, ButtonsOfARowShareOneWidthWithinThePanel) {
    Fixture f;
    App app = panel_game(f, 1860);
    app.game()->build.tool = TOOL_STATION;
    for (const float width : {900.0f, 400.0f}) {
        const ui::UiTree tree = draw(app, width);
        std::vector<float> widths;
        float right = 0;
        for (const ui::UiNode& n : tree.nodes)
            if (const auto* t = std::get_if<ui::ToggleButton>(&n.widget);
                t && t->id >= 5030 && t->id <= 5038) {
                widths.push_back(n.placement.w);
                right = std::max(right, n.placement.x + n.placement.w);
            }
        ASSERT_EQ(widths.size(), 9u);
        EXPECT_TRUE(std::ranges::all_of(widths, [&](float w) { return w == widths[0]; }));
        EXPECT_LE(widths[0], 120 - 3);
        EXPECT_LE(right, width - 8);
    }
    // The sizes: three buttons named by size and price in whole thousands.
    const auto options = station_kind_options(app);
    ASSERT_EQ(options.size(), 3u);
    EXPECT_EQ(options[0].label,
              "Small $" + std::to_string(station_size_price(app, 0) / 1000) + "K");
    // No company: title and cash only.
    App none = running(f);
    none.game()->build.tool = TOOL_STATION;
    const ui::UiTree bare = draw(none);
    EXPECT_FALSE(widget_with_id<ui::ToggleButton>(bare, 5020));
    EXPECT_EQ(labels(bare).size(), 2u);
}

}  // namespace
}  // namespace kelbo::game
