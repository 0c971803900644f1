/*
 * Checks what rebuild_ui puts into the widget tree, and the small functions that work out tiles,
 * colours and texts for the interface. The tests write straight into the game's state (overview
 * cache, build tool, preview, chat), call rebuild_ui and then count panels by fill kind and
 * colour. The tree shows a change of state only after that call, so each change is followed by its
 * own rebuild. Colours are compared whole, alpha included.
 */
#include "game/app/app_rebuild.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "app_fixture.hpp"
#include "game/state/mp/mp_game.hpp"
#include "support/terrain_map.hpp"

namespace kelbo::game {
namespace {

// An App in a running game on a flat map, the camera over its middle.
App app_in_game(const Fixture& f, std::uint32_t size = 64, float zoom = 20.0f) {
    // Puts a hand-made session on the screen instead of starting a game from a file, so the size
    // of the map and the zoom are the test's to choose.
    App app = f.app();
    auto session = std::make_unique<GameSession>();
    auto sim = std::make_unique<sim::Sim>();
    sim->map = support::terrain_map(size, size, std::vector<std::uint8_t>(size * size, 0));
    session->world.sim = std::move(sim);
    session->camera.x = static_cast<float>(size) / 2;
    session->camera.y = static_cast<float>(size) / 2;
    session->camera.zoom = zoom;
    // The App takes ownership here; from now on the session is reached through app.game().
    app.screen = std::move(session);
    return app;
}

// Keeps the order of the tree's nodes, which the comparisons with front() and with a whole list
// rely on.
std::vector<std::uint32_t> panel_colours(const ui::UiTree& tree, ui::PanelFillKind kind) {
    std::vector<std::uint32_t> out;
    for (const auto& node : tree.nodes)
        if (const auto* p = std::get_if<ui::Panel>(&node.widget); p && p->fill.kind == kind)
            out.push_back(p->fill.color);
    return out;
}

TEST(UiRebuild, CoverageRadiusZeroAndThree) {
    EXPECT_EQ(coverage_tiles(5, 7, 0),
              (std::vector<std::pair<std::int32_t, std::int32_t>>{{5, 7}}));
    const auto three = coverage_tiles(0, 0, 3);
    for (const auto& [x, y] : three)
        EXPECT_LE(x * x + y * y, 10);
    // 37 offsets of the 7 x 7 square lie within dx² + dy² <= 10.
    EXPECT_EQ(three.size(), 37u);
    // (3, 1) gives 9 + 1 = 10 and is just inside, (3, 2) gives 13 and is out. The 12 offsets like
    // (3, 2) and (3, 3) are what the square of 49 loses; a bound of 9 would also lose the eight
    // like (3, 1).
    EXPECT_NE(std::find(three.begin(), three.end(), std::pair{3, 1}), three.end());
    EXPECT_EQ(std::find(three.begin(), three.end(), std::pair{3, 2}), three.end());
}

TEST(UiRebuild, PalettesFollowTheColourBlindMode) {
    EXPECT_EQ(overview_palette(2, ColorblindMode::Off)[0], rgba(80, 208, 80, 255));
    // The two red-green modes share one palette, so a colour changed for one changes for both.
    EXPECT_EQ(overview_palette(2, ColorblindMode::Deuteranopia),
              overview_palette(2, ColorblindMode::Protanopia));
    EXPECT_EQ(overview_palette(2, ColorblindMode::Protanopia)[4], rgba(215, 25, 28, 255));
    EXPECT_EQ(overview_palette(3, ColorblindMode::Tritanopia)[2], rgba(244, 143, 177, 255));
    EXPECT_EQ(overview_palette(6, ColorblindMode::Tritanopia)[0], rgba(0, 121, 107, 255));
    EXPECT_EQ(overview_palette(7, ColorblindMode::Off)[4], rgba(220, 38, 38, 255));
    // The packed form is the bytes R, G, B, A: the badge gold #c9a227.
    EXPECT_EQ(rgba(0xc9, 0xa2, 0x27, 0xff), 0xff27a2c9u);

    struct Case {
        std::uint8_t mode;
        float value;
        std::uint8_t grade;
        float maximum;
        std::optional<std::size_t> index;
    };
    // Mode 2 goes by the grade. Mode 3 goes by value against maximum: 0.4 of 10 gets the first
    // colour, 8 of 10 the last, and a value or maximum of 0 none. Mode 6 runs the other way, with
    // 0 of 10 at the last colour and 5 of 10 at the first. In mode 7 a value of 0 gives the first
    // colour even at grade 60.
    const Case cases[] = {
        {2, 0, 9, 0, 0},
        {2, 0, 30, 0, 3},
        {2, 0, 50, 0, 4},
        {3, 0, 0, 10, std::nullopt},
        {3, 5, 0, 0, std::nullopt},
        {3, 0.4f, 0, 10, 0},
        {3, 8, 0, 10, 4},
        {6, 0, 0, 10, 4},
        {6, 5, 0, 10, 0},
        {6, 0.4f, 0, 10, 3},
        {7, 0, 60, 10, 0},
        {7, 10, 50, 10, 4},
        {7, 5, 0, 10, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.value << " " << int(c.grade));
        OverviewTrackTile tile{1, 1, c.value, c.grade, 0};
        EXPECT_EQ(overview_index(c.mode, tile, c.maximum), c.index);
    }
}

TEST(UiRebuild, MultiplayerStatusAndChatGreys) {
    MpGame mp;
    mp.seats = {{"me", "", 0, true, 0}};
    EXPECT_EQ(mp_status_text(mp), "MP: 1p");
    // The 900 belongs to the seat flagged true and is left out; of the others' 40 and 75 the text
    // shows 75. A lone seat has no figure to show.
    mp.seats = {{"me", "", 0, true, 900}, {"a", "", 1, false, 40}, {"b", "", 2, false, 75}};
    EXPECT_EQ(mp_status_text(mp), "MP: 3p (75ms)");
    EXPECT_EQ(chat_line_grey(1.0f), 120);
    // The grey is not proportional to its argument: 0.2 gives 48, not a fifth of 120, and 14 gives
    // 240, which still fits a colour byte.
    EXPECT_EQ(chat_line_grey(0.2f), 48);
    EXPECT_EQ(chat_line_grey(14.0f), 240);
}

TEST(UiRebuild, OverviewMarkersStopAtTheCap) {
    Fixture f;
    App app = app_in_game(f, 128, 4.0f);
    // One tile for each map square, 128 x 128 = 16384, to run into the cap on markers.
    for (std::uint32_t y = 0; y < 128; ++y)
        for (std::uint32_t x = 0; x < 128; ++x)
            app.game()->caches.overview.tiles.push_back({x, y, 1.0f, 0, 0});
    app.overview.on = true;
    app.overview.mode = 2;
    app.rebuild_ui();
    const auto markers = panel_colours(app.ui, ui::PanelFillKind::Overlay);
    EXPECT_EQ(markers.size(), OVERVIEW_MARKER_CAP);
    // The first colour of mode 2, as the grade is 0, but with alpha 208 where the palette has 255.
    EXPECT_EQ(markers.front(), rgba(80, 208, 80, 208));
    // Resource Map with nothing chosen is empty; Supply & Demand shows every industry.
    app.game()->caches.overview.tiles.clear();
    // The corners are inclusive: 10 to 11 both ways is 2 x 2 = 4 markers, and 20 to 20 is a single
    // one.
    app.game()->caches.overview.industries = {{{3}, {}, 10, 10, 11, 11}, {{}, {4}, 20, 20, 20, 20}};
    app.overview.mode = 0;
    app.rebuild_ui();
    EXPECT_TRUE(panel_colours(app.ui, ui::PanelFillKind::Overlay).empty());
    app.overview.mode = 5;
    app.rebuild_ui();
    auto colours = panel_colours(app.ui, ui::PanelFillKind::Overlay);
    EXPECT_EQ(std::count(colours.begin(), colours.end(), rgba(16, 185, 129, 216)), 4);
    EXPECT_EQ(std::count(colours.begin(), colours.end(), rgba(239, 68, 68, 216)), 1);
}

TEST(UiRebuild, BuildMarkersAndTheHoverKeptAcrossARebuild) {
    Fixture f;
    App app = app_in_game(f);
    GameSession& g = *app.game();
    g.build.tool = 0;
    app.rebuild_ui();
    // A track tool without preview, drag or hover adds only its empty layer.
    EXPECT_TRUE(panel_colours(app.ui, ui::PanelFillKind::Diamond).empty());
    g.build.hover = std::pair{32, 32};
    g.build.drag_start = std::pair{30, 32};
    app.rebuild_ui();
    // Two diamonds for the two ends; the tile (31, 32) between them gets none. The order of the
    // list counts here.
    EXPECT_EQ(panel_colours(app.ui, ui::PanelFillKind::Diamond),
              (std::vector<std::uint32_t>{rgba(255, 255, 255, 160), rgba(255, 255, 255, 112)}));
    // A station preview: its coverage of radius 3, then its footprint.
    g.build.tool = 1;
    g.build.drag_start.reset();
    g.build.hover.reset();
    HoverPreview preview;
    preview.footprint = {{31, 31}, {32, 32}};
    preview.placement = StationPlacement{32, 32, 0};
    preview.catchment_radius = 3;
    preview.near_track = true;
    g.build.preview = preview;
    app.rebuild_ui();
    auto colours = panel_colours(app.ui, ui::PanelFillKind::Diamond);
    // 37 is the number of tiles coverage_tiles gives for radius 3. The footprint's two tiles lie
    // inside that coverage and are drawn in addition to it, so neither count lowers the other.
    EXPECT_EQ(std::count(colours.begin(), colours.end(), rgba(240, 200, 64, 56)), 37);
    EXPECT_EQ(std::count(colours.begin(), colours.end(), rgba(96, 224, 96, 144)), 2);

    // The pointer over the chat's Send button: hovered again right after a rebuild.
    g.build.tool = TOOL_NONE;
    g.mp = std::make_unique<MpGame>();
    g.mp->chat_open = true;
    g.mp->chat_line = "hello";
    // Only the position is set and no pointer movement is sent, so the hover found below can come
    // only from the rebuild itself.
    app.pointer = std::pair{340.0f, 490.0f};
    app.rebuild_ui();
    ASSERT_TRUE(app.ui.hovered.has_value());
    const auto* send = std::get_if<ui::Button>(&app.ui.node(*app.ui.hovered).widget);
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->id, 15060u);
    EXPECT_TRUE(send->enabled);
    // The seats of this MpGame were not filled in by the test, yet the status counts one player.
    const bool status = std::any_of(app.ui.nodes.begin(), app.ui.nodes.end(), [](const auto& n) {
        const auto* label = std::get_if<ui::Label>(&n.widget);
        return label && label->text == "MP: 1p";
    });
    EXPECT_TRUE(status);
}

}  // namespace
}  // namespace kelbo::game
