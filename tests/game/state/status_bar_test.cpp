// The status bar and hover box written into the main window's nodes: date,
// speed, cash, status and caption, the hint line over widgets and tiles and
// the list tabs' tooltip.
#include "game/state/mainwin/status_bar.hpp"

#include <gtest/gtest.h>

#include "artwork/art_fixture.hpp"
#include "dispatch/input_fixture.hpp"
#include "game/artwork/artwork.hpp"
#include "game/info/transport/info_stations.hpp"
#include "notice_fixture.hpp"

namespace kelbo::game {
namespace {

// A missing node or a widget of another kind yields a marker in angle brackets, so a failed
// comparison prints a readable value and an empty optional is not dereferenced.
std::string text_of(const App& app, std::optional<ui::NodeIndex> n) {
    if (!n) return "<none>";
    const auto& w = app.ui.node(*n).widget;
    if (const auto* l = std::get_if<ui::Label>(&w)) return l->text;
    if (const auto* b = std::get_if<ui::Button>(&w)) return b->text;
    return "<other>";
}

// The window size is set before the rebuild because the node tree is laid out for the size the app
// holds at that moment; the nodes recorded in app.drawn then belong to this last tree.
App sized(const Fixture& f, Config config = {}) {
    App app = running(f, std::move(config));
    app.window_width = 1024;
    app.window_height = 768;
    app.rebuild_ui();
    return app;
}

// The clock counts minutes in years of 483840, which is twelve months of 40320 (28 days each). In
// the second case the remainder after 1857 years is two whole months and 5 minutes, so month index
// 2 gives "Mar" and the 5 minutes drop out. Cash is shown in rounded thousands: 1234567 becomes
// 1,235 and -2500 becomes -3, the half going away from zero, with the minus sign before the dollar
// sign. Without figures the cash text is empty.
TEST(StatusBar, DateSpeedPauseCashStatusAndCaption) {
    Fixture f;
    const struct {
        std::int32_t minutes;
        std::uint8_t speed;
        std::optional<double> cash;
        std::optional<std::string> status, caption;
        bool subtitles;
        std::string date, speed_text, pause, cash_text;
    } cases[] = {
        {0, 0, std::nullopt, std::nullopt, "a bell", false, "Jan 0", "Paused", ">", ""},
        {483840 * 1857 + 40320 * 2 + 5, 5, 1234567.0, "Track laid.", "a bell", true, "Mar 1857",
         "Speed: 5", "II", "$1,235K"},
        {483840 * 1900 + 40320 * 11, 1, -2500.0, std::nullopt, std::nullopt, true, "Dec 1900",
         "Speed: 1", "II", "-$3K"},
    };
    for (const auto& c : cases) {
        Config config;
        config.accessibility.sound_subtitles = c.subtitles;
        App app = sized(f, config);
        GameSession& g = *app.game();
        g.world.clock = c.minutes;
        g.world.speed = c.speed;
        g.status_figures = c.cash;
        g.status_text = c.status;
        g.caption_text = c.caption;
        draw_status_bar(app);
        const MainWindowNodes& n = app.drawn.main_window;
        EXPECT_EQ(text_of(app, n.date_label), c.date) << c.date;
        EXPECT_EQ(text_of(app, n.speed_label), c.speed_text) << c.date;
        EXPECT_EQ(text_of(app, n.pause_button), c.pause) << c.date;
        EXPECT_EQ(text_of(app, n.cash_label), c.cash_text) << c.date;
        EXPECT_EQ(text_of(app, n.status_label), c.status.value_or("")) << c.date;
        // An absent status must both empty and hide its label. The caption is stricter and needs
        // the subtitles setting as well as a text, which is why the first case has a text and
        // still expects a hidden label.
        EXPECT_EQ(app.ui.node(*n.status_label).visible, c.status.has_value()) << c.date;
        const bool caption = c.subtitles && c.caption;
        EXPECT_EQ(app.ui.node(*n.caption_label).visible, caption) << c.date;
        EXPECT_EQ(text_of(app, n.caption_label), caption ? *c.caption : "") << c.date;
    }
}

// Id 1428 is used for month index 2, 202 stands before the speed number and 991 replaces the whole
// text at speed 0. The text functions need only a Lang, so no app is set up.
TEST(StatusBar, ClassicMonthAndSpeedTextsWinWhenLoaded) {
    formats::LngTable t;
    t.texts = {{1428, "Maerz"}, {202, "Tempo:"}, {991, "Halt"}};
    const Lang lang = Lang::create(t, {}, "en");
    EXPECT_EQ(status_date_text(lang, 483840 * 1857 + 40320 * 2), "Maerz 1857");
    EXPECT_EQ(status_speed_text(lang, 3), "Tempo: 3");
    EXPECT_EQ(status_speed_text(lang, 0), "Halt");
}

TEST(StatusBar, ARecordOfAnotherTreeIsLeftAlone) {
    Fixture f;
    App app = sized(f);
    GameSession& g = *app.game();
    // This is a copy, not a reference, because the live record is altered below while the node
    // indices are still needed to read the button.
    const MainWindowNodes old = app.drawn.main_window;
    const std::string before = text_of(app, old.pause_button);
    // The record names the nodes of a tree built later.
    app.drawn.main_window.built_in = app.rebuilds + 7;
    // Speed 0 would turn the pause button from "II" to ">" if the draw went through, so an
    // unchanged text shows that the record with the wrong build number was skipped.
    g.world.speed = 0;
    draw_status_bar(app);
    EXPECT_EQ(before, "II");
    EXPECT_EQ(text_of(app, old.pause_button), before);
}

TEST(StatusBar, TheRadarIsRedrawnOnlyWhenTheViewOrWindowChanges) {
    Fixture f;
    App app = sized(f);
    GameSession& g = *app.game();
    draw_status_bar(app);
    ASSERT_TRUE(g.caches.radar_view);
    // The view is copied because later draws overwrite the cache it comes from. The cache holds
    // the camera position and window size of the last radar drawing, which the next draw compares
    // with the current ones.
    const auto first = *g.caches.radar_view;
    draw_status_bar(app);
    EXPECT_EQ(g.caches.radar_view->x, first.x);
    g.camera.x += 1;
    draw_status_bar(app);
    EXPECT_EQ(g.caches.radar_view->x, first.x + 1);
    // Only the stored width changes here, without a rebuild of the tree, so the draw itself has to
    // notice the new size.
    app.window_width = 800;
    draw_status_bar(app);
    EXPECT_EQ(g.caches.radar_view->width, 800u);
}

TEST(StatusBar, TheCompassTurnsWithTheCamera) {
    Fixture f;
    App app = running(f);
    // The artwork must be in place before the rebuild that creates the compass node, so the steps
    // of sized() are written out here after the loading.
    app.artwork = load_artwork(archives_of(support::interface_art_kit()));
    const auto& pictures = app.artwork.images.main_window.compass;
    ASSERT_TRUE(pictures);
    app.window_width = 1024;
    app.window_height = 768;
    app.rebuild_ui();
    GameSession& g = *app.game();
    const ui::NodeIndex compass = *app.drawn.main_window.compass;
    // Each turn differs from the one before, so each draw has to swap the picture; ending on 0
    // shows that turning back works too.
    for (const std::uint8_t turn : {1, 3, 0}) {
        g.camera.rotation = turn;
        draw_status_bar(app);
        EXPECT_EQ(app.drawn.main_window.compass_rotation, turn);
        EXPECT_EQ(std::get<ui::Image>(app.ui.node(compass).widget).image, (*pictures)[turn]);
    }
}

TEST(HoverInfo, TileCoordinatesWithTheNameOfWhatStandsThere) {
    Fixture f;
    App app = sized(f);
    const NoticeWorld w = add_notice_world(app);
    const InfoCtx ctx = *info_ctx(app);
    // The name is set off by three spaces, and an empty name adds neither the spaces nor anything
    // else after the coordinates.
    EXPECT_EQ(tile_hint_text(12, 40, ""), "12, 40");
    EXPECT_EQ(tile_hint_text(12, 40, info_station(ctx, w.station).title), "12, 40   Oak Junction");
}

TEST(HoverInfo, HintOfTheHoveredWidgetTheMapTileOrNothing) {
    Fixture f;
    App app = sized(f);
    const MainWindowNodes& n = app.drawn.main_window;
    ASSERT_TRUE(n.radar && n.hint_line);
    // Over the radar: its hint.
    app.ui.hovered = *n.radar;
    hover_info(app);
    EXPECT_EQ(text_of(app, n.hint_line), "Radar area - click to recenter main view");
    // Over a widget without a hint: nothing.
    app.ui.hovered = *n.date_label;
    // The line still holds the radar's hint at this point, so a widget without a hint has to clear
    // it actively.
    hover_info(app);
    EXPECT_EQ(text_of(app, n.hint_line), "");
    // Over the map: the tile under the pointer.
    app.ui.hovered.reset();
    // With no widget hovered the pointer position decides. The point is computed from the tile, so
    // the expected text does not depend on the camera's starting place.
    const auto [px, py] = tile_point(app, 3, 2);
    app.pointer = std::pair{px, py};
    hover_info(app);
    EXPECT_EQ(text_of(app, n.hint_line), "3, 2");
    app.pointer.reset();
    hover_info(app);
    EXPECT_EQ(text_of(app, n.hint_line), "");
}

TEST(HoverInfo, TabTooltipAboveTheTabAndNoReLayoutWhileOnIt) {
    Fixture f;
    App app = sized(f);
    const MainWindowNodes& n = app.drawn.main_window;
    ASSERT_EQ(n.tabs.size(), 4u);
    const ui::NodeIndex panel = *n.tab_tooltip;
    app.ui.hovered = n.tabs[2];
    hover_info(app);
    // Both rectangles are copied, since hovering the next tab lays the tooltip out again and
    // changes the stored ones. They can be read right after hover_info because it brings the
    // layout up to date itself.
    const ui::UiRect tab = app.ui.rects[n.tabs[2]];
    const ui::UiRect box = app.ui.rects[panel];
    EXPECT_TRUE(app.ui.visible[panel]);
    EXPECT_FLOAT_EQ(box.w, 63);
    EXPECT_FLOAT_EQ(box.h, 16);
    // The box is 16 high and stands 4 above the tab, hence 20. It is centred on the tab, so its
    // left edge lies half its width, 63 / 2 = 31.5, left of the tab's middle.
    EXPECT_FLOAT_EQ(box.y, tab.y - 20);
    EXPECT_FLOAT_EQ(box.x, tab.x + tab.w / 2 - 31.5f);
    EXPECT_EQ(std::get<ui::Label>(app.ui.node(n.tab_tooltip_label).widget).text, "Players");
    // Staying on the tab: the placement is not written again, so a marker
    // put into it survives.
    app.ui.node(panel).placement.anchor = ui::Anchor::Centre;
    hover_info(app);
    EXPECT_EQ(app.ui.node(panel).placement.anchor, ui::Anchor::Centre);
    // The next tab re-places it; leaving the tabs hides it.
    app.ui.hovered = n.tabs[3];
    hover_info(app);
    EXPECT_EQ(app.ui.node(panel).placement.anchor, ui::Anchor::TopLeft);
    EXPECT_GT(app.ui.rects[panel].x, box.x);
    app.ui.hovered.reset();
    hover_info(app);
    EXPECT_FALSE(app.ui.visible[panel]);
}

TEST(HoverInfo, ATooltipWiderThanTheWindowStandsAtTheLeftMargin) {
    Fixture f;
    App app = running(f);
    app.window_width = 40;
    app.window_height = 768;
    app.rebuild_ui();
    const MainWindowNodes& n = app.drawn.main_window;
    app.ui.hovered = n.tabs[3];
    hover_info(app);
    // In a window 40 wide the box cannot keep a margin on both sides. The left one wins, so x is 2
    // rather than a negative value and the start of the text stays readable.
    EXPECT_FLOAT_EQ(app.ui.rects[*n.tab_tooltip].x, 2);
}

TEST(HoverInfo, TheFrontEndsHintRecordOutsideAGame) {
    Fixture f;
    App app = f.app();
    ui::UiTree tree(100);
    const ui::NodeIndex root = tree.add_root(ui::Panel{}, ui::Placement{0, 0, 200, 100});
    const ui::NodeIndex line = tree.add_child(root, ui::Label{}, ui::Placement{0, 80, 200, 20});
    const ui::NodeIndex button = tree.add_child(
        root, ui::Button{"Go", ui::kNoShortcut, ui::text_style(1), 1, true}, {0, 0, 50, 20});
    tree.layout(200, 100);
    app.ui = std::move(tree);
    // Outside a game the hint texts come from this list of node and text pairs, not from the main
    // window's record. The indices stay valid after the tree is moved into the app.
    app.drawn.front_end.hint_line = line;
    app.drawn.front_end.hints = {{button, "Start a new game"}};
    app.ui.hovered = button;
    hover_info(app);
    EXPECT_EQ(text_of(app, line), "Start a new game");
    app.ui.hovered.reset();
    // The pointer lies inside the button's 50 by 20 rectangle, yet the line is cleared: the hint
    // follows the hovered node alone, and without a game there is no tile to name.
    app.pointer = std::pair{10.0f, 10.0f};
    hover_info(app);
    EXPECT_EQ(text_of(app, line), "");
}

}  // namespace
}  // namespace kelbo::game
