// The laid-out boxes of the screens where one part once covered another, at
// the three window sizes players meet most: the main menu with its language
// bar and Options button, the lobby under the Options button, the annual
// report's tabs over the main window's, and the overview legends inside
// their panel.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "app_fixture.hpp"
#include "dispatch/input_fixture.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "play/player.hpp"
#include "state/mp_fixture.hpp"

namespace kelbo::game {
namespace {

struct WindowSize {
    std::uint32_t w, h;
};
constexpr WindowSize BOX_SIZES[] = {{1024, 768}, {1280, 720}, {1920, 1080}};

// Edges that meet, or cross by rounding, are not an overlap.
constexpr float BOX_SLACK = 0.5f;

// Tells the widgets a player can press or pick from the rest by their variant alternative. Panels,
// for one, do not count, so a button lying on its own panel is not reported as a crossing.
bool is_control(const ui::Widget& w) {
    return std::holds_alternative<ui::Button>(w) || std::holds_alternative<ui::ToggleButton>(w) ||
           std::holds_alternative<ui::ArtButton>(w) || std::holds_alternative<ui::Hotspot>(w) ||
           std::holds_alternative<ui::List>(w);
}

// Two boxes cross only when they overlap on both axes by more than the slack. With a at x 0, width
// 100, a b at x 99.6 passes as merely touching, since 100.1 is not below 100, while one at 99
// crosses.
bool boxes_cross(const ui::UiRect& a, const ui::UiRect& b) {
    return a.x + BOX_SLACK < b.x + b.w && b.x + BOX_SLACK < a.x + a.w &&
           a.y + BOX_SLACK < b.y + b.h && b.y + BOX_SLACK < a.y + a.h;
}

// Each side may stick out by the slack: against an outer left edge of 0, an inner x of -0.4 passes
// and -0.6 fails.
bool box_within(const ui::UiRect& inner, const ui::UiRect& outer) {
    return inner.x + BOX_SLACK >= outer.x && inner.y + BOX_SLACK >= outer.y &&
           inner.x + inner.w <= outer.x + outer.w + BOX_SLACK &&
           inner.y + inner.h <= outer.y + outer.h + BOX_SLACK;
}

// A node counts as its own descendant, since the walk up the parents starts at the node itself. It
// ends at the root, which has no parent.
bool descends_from(const ui::UiTree& tree, ui::NodeIndex node, ui::NodeIndex ancestor) {
    for (std::optional<ui::NodeIndex> at = node; at; at = tree.parents[*at])
        if (*at == ancestor) return true;
    return false;
}

// Names a widget in a failure message by id, text and box; one without an id shows as 0.
std::string box_name(const ui::UiTree& tree, ui::NodeIndex n) {
    const ui::UiRect& r = tree.rects[n];
    return std::to_string(play::widget_id(tree.node(n).widget).value_or(0)) + " \"" +
           play::widget_text(tree, n) + "\" (" + std::to_string(r.x) + ", " + std::to_string(r.y) +
           ", " + std::to_string(r.w) + " x " + std::to_string(r.h) + ")";
}

std::vector<ui::NodeIndex> shown_controls(const ui::UiTree& tree) {
    std::vector<ui::NodeIndex> out;
    for (const auto& [root, node] : tree.visible_nodes())
        if (is_control(tree.node(node).widget)) out.push_back(node);
    return out;
}

// Each pair of a control of `upper` and one of `lower` that cross, neither
// inside the other; one line a pair.
std::string crossing_controls(const ui::UiTree& tree, const std::vector<ui::NodeIndex>& upper,
                              const std::vector<ui::NodeIndex>& lower) {
    std::string out;
    for (const ui::NodeIndex a : upper)
        for (const ui::NodeIndex b : lower) {
            // A control nested in another shares its space by nature, so kin are passed over in
            // either direction.
            if (a == b || descends_from(tree, a, b) || descends_from(tree, b, a)) continue;
            if (boxes_cross(tree.rects[a], tree.rects[b]))
                out += box_name(tree, a) + " crosses " + box_name(tree, b) + "\n";
        }
    return out;
}

// The controls pairwise, each pair once.
std::string crossing_pairs(const ui::UiTree& tree, const std::vector<ui::NodeIndex>& controls) {
    std::string out;
    // Each control meets just those after it: three give (0,1), (0,2) and (1,2), and the last one
    // meets an empty list.
    for (std::size_t i = 0; i < controls.size(); ++i)
        out +=
            crossing_controls(tree, {controls[i]},
                              std::vector<ui::NodeIndex>(controls.begin() + i + 1, controls.end()));
    return out;
}

// The framed windows (skin frame panels) that the node's box crosses.
std::string frames_over(const ui::UiTree& tree, ui::NodeIndex node) {
    std::string out;
    for (const auto& [root, n] : tree.visible_nodes()) {
        // Only framed panels count; other fills are passed over. Kinship is not looked at here, so
        // a node whose own ancestor is a framed panel would be reported too.
        const auto* panel = std::get_if<ui::Panel>(&tree.node(n).widget);
        if (panel && panel->fill.kind == ui::PanelFillKind::Frame &&
            boxes_cross(tree.rects[n], tree.rects[node]))
            out += box_name(tree, node) + " lies under a frame at (" +
                   std::to_string(tree.rects[n].x) + ", " + std::to_string(tree.rects[n].y) + ")\n";
    }
    return out;
}

// Must run after any change of screen, dialog or overview state and before the tests look up a
// node, because they read `rects` through indices into the tree as it stands after this call.
void lay_out(App& app, WindowSize size) {
    app.on_resize(size.w, size.h);
    app.rebuild_ui();
    app.ui.layout(size.w, size.h);
}

TEST(ScreenBoxes, TheMainMenuAndTheLobbyKeepTheirControlsApart) {
    const Fixture f;
    for (const WindowSize size : BOX_SIZES) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        App menu = f.app();
        menu.open_front_end_screen(MENU_MAIN);
        lay_out(menu, size);
        ASSERT_TRUE(play::find_widget(menu.ui, 201));  // a second language: the bar is there
        EXPECT_EQ(crossing_pairs(menu.ui, shown_controls(menu.ui)), "") << "main menu";

        mp_fixtures::HubLobbyApps lobbies;
        // The lobby is checked from the host's and the guest's side, as each app has its own tree.
        for (App* side : {&lobbies.host, &lobbies.guest}) {
            lay_out(*side, size);
            // A missing Options button would leave the frame check nothing to look at, so it is
            // asserted first.
            const auto options = play::find_widget(side->ui, 497);
            ASSERT_TRUE(options);
            EXPECT_EQ(crossing_pairs(side->ui, shown_controls(side->ui)), "") << "lobby";
            EXPECT_EQ(frames_over(side->ui, *options), "") << "lobby";
        }
    }
}

TEST(ScreenBoxes, TheAnnualReportsTabsStayClearOfTheMainWindowsControls) {
    const Fixture f;
    for (const WindowSize size : BOX_SIZES) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        App app = running(f);
        AnnualReportDialog report;
        report.year = 1851;
        app.push_dialog(report);
        lay_out(app, size);
        const auto exit = play::find_widget(app.ui, 700);
        ASSERT_TRUE(exit);
        // Climbs from Exit to the topmost node above it, which is the report's own root. What
        // hangs below that root is the report's; other visible controls are the main window's.
        ui::NodeIndex book = *exit;
        while (app.ui.parents[book])
            book = *app.ui.parents[book];
        std::vector<ui::NodeIndex> own, main_window;
        for (const ui::NodeIndex n : shown_controls(app.ui)) {
            if (descends_from(app.ui, n, book))
                own.push_back(n);
            else if (!std::holds_alternative<ui::List>(app.ui.node(n).widget))
                main_window.push_back(n);  // the list box's rows lie under the book
        }
        // These two checks keep the crossing test from passing on empty lists.
        EXPECT_EQ(own.size(), 5u);  // four tabs and Exit
        EXPECT_FALSE(main_window.empty());
        EXPECT_EQ(crossing_controls(app.ui, own, main_window), "");
        for (const ui::NodeIndex n : own) {
            EXPECT_TRUE(box_within(app.ui.rects[n],
                                   {0, 0, static_cast<float>(size.w), static_cast<float>(size.h)}))
                << box_name(app.ui, n);
            // On the book, not hanging below it over the main window.
            EXPECT_TRUE(box_within(app.ui.rects[n], app.ui.rects[book])) << box_name(app.ui, n);
        }
    }
}

TEST(ScreenBoxes, EveryOverviewLegendStaysInsideTheListArea) {
    const Fixture f;
    for (const WindowSize size : BOX_SIZES) {
        for (std::uint8_t layer = 0; layer < 8; ++layer) {
            SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h) + " layer " +
                         std::to_string(layer));
            // A new app for each layer keeps one layer's state from reaching the next.
            App app = running(f);
            app.overview.on = true;
            app.overview.mode = layer;
            lay_out(app, size);
            // The Cancel button is used to find the list area: its parent is the node whose
            // children are checked below.
            const auto cancel = play::find_widget(app.ui, 12012);
            ASSERT_TRUE(cancel);
            const ui::NodeIndex area = *app.ui.parents[*cancel];
            const ui::UiRect& bounds = app.ui.rects[area];
            std::string outside;
            // Direct children only, and hidden ones are skipped. Offenders are gathered into one
            // text, so a failure names them all at once.
            for (const ui::NodeIndex n : app.ui.node(area).children)
                if (app.ui.visible[n] && !box_within(app.ui.rects[n], bounds))
                    outside += box_name(app.ui, n) + "\n";
            EXPECT_EQ(outside, "");
        }
    }
}

}  // namespace
}  // namespace kelbo::game
