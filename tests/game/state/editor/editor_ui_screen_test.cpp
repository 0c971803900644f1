// The map editor's screen: its sizes, the bottom panel's parts with and
// without the tool artwork, the radar, the status line and the brush markers.
#include "game/state/editor/editor_ui_screen.hpp"

#include <gtest/gtest.h>

#include <set>

#include "game/app/app.hpp"
#include "game/state/editor/editor_ui.hpp"
#include "game/state/editor/editor_ui_tools.hpp"
#include "game/view/footprint_preview.hpp"
#include "game/view/radar.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/paint.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/towns/place_record.hpp"

#include "dispatch/input_fixture.hpp"
#include "editor_screen_fixture.hpp"
#include "shot_run.hpp"
#include "support/png_image.hpp"

namespace kelbo::game {
namespace {

// These tests draw the whole editor screen and inspect the resulting widget tree; a few call the
// size, brush and territory picture helpers directly. ScreenRig serves the tests that manage with
// the small 8 x 8 test map, and install_editor those that need real buildings, towns or a radar
// image. State is set first, then draw_editor fills a new tree whose first root carries the map
// markers. Widgets are found by type and id, and markers by their position among that root's
// children, so drawing order is part of what is checked.
TEST(EditorScreenSizes, BottomPanelAndInnerHeightByWindowHeight) {
    // With the strip, the inner height is the panel less 22 for the strip, two margins of 8 and a
    // gap of 4: 230 gives 188. Without it only the margins go. At height 1240, twice 620, panel,
    // strip and margins double but the gap stays 4.
    const struct {
        float h;
        bool strip;
        float panel, margin, inner;
    } cases[] = {
        {369, true, 170, 8, 170 - 22 - 16 - 4},   {370, true, 170, 8, 170 - 22 - 16 - 4},
        {500, true, 230, 8, 230 - 22 - 16 - 4},   {620, false, 230, 8, 230 - 16},
        {1240, true, 460, 16, 460 - 44 - 32 - 4},
    };
    for (const auto& c : cases) {
        const EditorScreenSizes s = editor_screen_sizes(c.h, c.strip);
        EXPECT_EQ(s.panel, c.panel) << c.h;
        EXPECT_EQ(s.margin, c.margin) << c.h;
        EXPECT_EQ(s.inner, c.inner) << c.h;
    }
}

// Holds one editor over the test game and the last screen drawn from it. The fixture comes first
// because the app is initialised from it.
struct ScreenRig {
    Fixture f;
    App app = running(f);
    ui::UiTree tree{100};
    EditorNodes nodes;

    ScreenRig() {
        app.game()->editor = std::make_unique<EditorState>();
        // Without this image the screen has no radar picture; a test that wants one sets it before
        // build().
        app.game()->save_thumbnail.reset();
    }
    EditorState& editor() { return *app.game()->editor; }
    // Each build starts from an empty tree and gives it the window's size before drawing. Node
    // indices and widget pointers taken from an earlier build are invalid afterwards.
    void build() {
        tree = ui::UiTree(100);
        tree.viewport_width = app.window_width;
        tree.viewport_height = app.window_height;
        nodes = draw_editor(app, tree);
    }
    template <class W>
    std::vector<const W*> all() const {
        // Collects from all nodes in index order, which is creation order, so the results can be
        // compared as sequences. The pointers go into the tree and last until the next build().
        std::vector<const W*> out;
        for (const ui::UiNode& n : tree.nodes)
            if (const auto* w = std::get_if<W>(&n.widget)) out.push_back(w);
        return out;
    }
    std::vector<std::uint32_t> toggle_ids() const {
        std::vector<std::uint32_t> ids;
        for (const auto* t : all<ui::ToggleButton>())
            ids.push_back(t->id);
        return ids;
    }
};

TEST(EditorScreen, SelectIsAlwaysPlainWithToolBarMenuAndNoRadarWithoutAMinimap) {
    ScreenRig rig;
    // Artwork is supplied for every tool on purpose: Select must ignore it and draw no image at
    // all.
    rig.app.artwork.images.editor_tools.fill(7);
    rig.app.artwork.images.editor_misc = 8;
    rig.editor().tool = EditorTool::Select;
    rig.build();
    EXPECT_TRUE(rig.all<ui::Image>().empty());
    const auto toggles = rig.all<ui::ToggleButton>();
    ASSERT_EQ(toggles.size(), 9u);
    for (std::uint32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(toggles[i]->id, 7000 + i);
        EXPECT_EQ(toggles[i]->selected, i == 0);
    }
    // The menu is eight buttons with Undo first and Quit last. Undo is disabled here because there
    // is no copy to go back to, while its neighbour is enabled.
    const auto buttons = rig.all<ui::Button>();
    ASSERT_EQ(buttons.size(), 8u);
    EXPECT_EQ(buttons[0]->id, 7200u);
    EXPECT_FALSE(buttons[0]->enabled);
    EXPECT_TRUE(buttons[1]->enabled);
    EXPECT_EQ(buttons[7]->text, "Quit");
    EXPECT_TRUE(rig.all<ui::Picture>().empty());
    ASSERT_TRUE(rig.nodes.hover_label);
    // One hint for each of the nine tool bar buttons and each of the eight menu buttons; Select
    // adds none.
    EXPECT_EQ(rig.nodes.hints.size(), 9u + 8u);

    // The same rig now gets both missing pieces, a radar image and an undo entry, and the next
    // build shows the picture and enables Undo.
    rig.app.game()->save_thumbnail = build_radar_image(rig.app.game()->world.sim->map);
    rig.editor().undo.emplace_back();
    rig.build();
    ASSERT_EQ(rig.all<ui::Picture>().size(), 1u);
    EXPECT_EQ(rig.all<ui::Picture>()[0]->id, 320u);
    EXPECT_TRUE(rig.all<ui::Button>()[0]->enabled);
}

TEST(EditorScreen, ToolArtworkCarriesTheOptionsAndTheStatusMovesAbove) {
    ScreenRig rig;
    rig.editor().tool = EditorTool::Paint;
    rig.editor().status_text = "Saved.";
    rig.editor().status_ok = true;
    rig.build();
    // Without artwork: the plain grid of sixteen terrain cells.
    std::vector<std::uint32_t> want;
    // The expected ids follow drawing order: the tool bar, the two mode buttons, the five brushes,
    // then the terrain cells.
    for (std::uint32_t i = 0; i < 9; ++i)
        want.push_back(7000 + i);
    for (std::uint32_t id : {7010u, 7011u, 7040u, 7041u, 7042u, 7043u, 7044u})
        want.push_back(id);
    for (std::uint32_t i = 0; i < 16; ++i)
        want.push_back(7100 + i);
    EXPECT_EQ(rig.toggle_ids(), want);
    // A result of 0 means that no label shows the status. It cannot be mistaken for a colour, as
    // both status colours have a full alpha byte. The colour words hold alpha, blue, green and red
    // from the high byte down.
    const auto status = [&] {
        for (const auto* l : rig.all<ui::Label>())
            if (l->text == "Saved.") return l->color;
        return 0u;
    };
    EXPECT_EQ(status(), 0xFF8AE09Au);  // 154, 224, 138

    // Slot 1 is the artwork of Paint. With it set, the tool's image is drawn first and the shared
    // one second, and the status stays on screen in its failure colour.
    rig.app.artwork.images.editor_tools[1] = 7;
    rig.app.artwork.images.editor_misc = 8;
    rig.editor().status_ok = false;
    rig.build();
    const auto images = rig.all<ui::Image>();
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0]->image, 7u);
    EXPECT_EQ(images[1]->image, 8u);
    EXPECT_EQ(status(), 0xFF7A8CF0u);  // 240, 140, 122
    // The panel's hint line is the screen's hover line.
    ASSERT_TRUE(rig.nodes.hover_label);
    EXPECT_TRUE(std::holds_alternative<ui::Label>(rig.tree.node(*rig.nodes.hover_label).widget));
}

TEST(EditorScreen, TerritoryPictureShowsEachTerritoryInItsHueAndTheOcean) {
    Fixture f;
    App app = running(f);
    formats::Map& map = app.game()->world.sim->map;
    ASSERT_EQ(map.width, 8u);
    ASSERT_EQ(map.height, 8u);
    // Three tiles are marked: territory 0 at (0, 0), territory 1 at (2, 3) and terrain 18, shown
    // as ocean, at (5, 5). The fixed random state makes the terrain pick repeatable.
    sim::map_tile(map, 0, 0)->set(formats::TileFields::territory, 0);
    sim::map_tile(map, 2, 3)->set(formats::TileFields::territory, 1);
    std::uint32_t rng = 1;
    sim::repick_terrain_tile(map, rng, 5, 5, 18);
    // Pixels run row by row, so tile (2, 3) is pixel 3 * 8 + 2 = 26. In the 16 x 16 picture below,
    // pixel (4, 6) halves to the same tile.
    const auto pixels = editor_territory_picture(map, 8, 8);
    ASSERT_EQ(pixels.size(), 64u);
    EXPECT_EQ(pixels[0], 0xFF6161D8u);          // 216, 97, 97
    EXPECT_EQ(pixels[3 * 8 + 2], 0xFF61BED8u);  // 216, 190, 97
    EXPECT_EQ(pixels[5 * 8 + 5], 0xFF503018u);  // 24, 48, 80
    // Two pixels a tile sample the same tile.
    EXPECT_EQ(editor_territory_picture(map, 16, 16)[6 * 16 + 4], pixels[3 * 8 + 2]);
}

TEST(EditorScreen, PaintBrushMarksAFilledSquareAndTheCentre) {
    ScreenRig rig;
    rig.editor().tool = EditorTool::Paint;
    rig.editor().brush = 2;  // radius 3
    rig.editor().hover = std::pair{4, 4};
    // Small enough for the whole 8 x 8 map to lie above the bottom panel.
    rig.app.game()->camera = render::Camera{4.0f, 4.0f, 12.0f, 0};
    rig.build();
    // The first root holds the markers over the map. Radius 3 gives a side of 2 * 3 + 1 = 7, hence
    // 49 brush cells, and the centre marker is added on top of the brush's own middle cell.
    const ui::NodeIndex overlay = rig.tree.roots.at(0);
    // No places on the test map: the 7 x 7 brush and the centre marker.
    EXPECT_EQ(rig.tree.node(overlay).children.size(), 49u + 1u);
    // Without a tile under the pointer neither the brush nor the centre is drawn.
    rig.editor().hover.reset();
    rig.build();
    EXPECT_TRUE(rig.tree.node(rig.tree.roots.at(0)).children.empty());
}

// The ids from `from` up of a widget kind, in drawing order.
template <class W>
std::vector<std::uint32_t> screen_ids_of(const ScreenRig& rig, std::uint32_t from) {
    // The lower bound lets a test skip widgets that are on the screen for every tool: 7009 leaves
    // out the tool bar's 7000 to 7008, and 7208 the menu's buttons.
    std::vector<std::uint32_t> ids;
    for (const auto* w : rig.all<W>())
        if (w->id >= from) ids.push_back(w->id);
    return ids;
}

// The second argument is a count, not a last id: (7040, 5) gives 7040 to 7044.
std::vector<std::uint32_t> screen_id_run(std::uint32_t first, std::uint32_t count) {
    std::vector<std::uint32_t> ids;
    for (std::uint32_t i = 0; i < count; ++i)
        ids.push_back(first + i);
    return ids;
}

// Keeps the order of the runs as given, because the result is compared with the drawing order.
std::vector<std::uint32_t> screen_joined(std::initializer_list<std::vector<std::uint32_t>> runs) {
    std::vector<std::uint32_t> ids;
    for (const auto& r : runs)
        ids.insert(ids.end(), r.begin(), r.end());
    return ids;
}

TEST(EditorScreen, EachToolsPlainPanelDrawsItsOwnWidgetsAndHints) {
    const std::vector<std::uint32_t> brush = screen_id_run(7040, 5);
    // Hints come from the brushes, the fill rules and the mixed swatches, but not from solid cells
    // or tree densities. Paint in mode 1 therefore adds 5 + 18 = 23. Unlike the panel with
    // artwork, this plain one keeps the eight tree cells in mode 1. The Add row matters only to
    // Add, where 6 is the first building row.
    const struct Case {
        EditorTool tool;
        std::uint64_t mode;
        std::uint64_t add_row;
        std::vector<std::uint32_t> toggles;  // past the tool bar
        std::vector<std::uint32_t> lists;
        std::vector<std::uint32_t> buttons;  // past the menu
        std::size_t hints;                   // past the tool bar's and the menu's
    } cases[] = {
        {EditorTool::Select, 0, 6, {}, {}, {}, 0},
        {EditorTool::Height, 2, 6, screen_joined({screen_id_run(7010, 3), brush}), {}, {}, 5},
        {EditorTool::Paint,
         1,
         6,
         screen_joined({screen_id_run(7010, 2), brush, screen_id_run(7100, 18)}),
         {},
         {},
         23},
        // Fill in All still shows the sixteen solid cells, without a brush.
        {EditorTool::Fill,
         1,
         6,
         screen_joined({screen_id_run(7010, 2), screen_id_run(7090, 3), screen_id_run(7100, 16)}),
         {},
         {},
         3},
        {EditorTool::Trees,
         1,
         6,
         screen_joined({screen_id_run(7010, 2), brush, screen_id_run(7100, 8)}),
         {},
         {},
         5},
        {EditorTool::Territories, 0, 6, brush, {7211}, {7212, 7213}, 5},
        {EditorTool::Add, 0, 6, screen_id_run(7080, 6), {7210}, {}, 0},
        // Reserve Cells: the brush buttons without their hint.
        {EditorTool::Add, 0, 4, brush, {7210}, {}, 0},
        {EditorTool::Add, 0, 2, {}, {7210}, {}, 0},
        {EditorTool::Bulldoze, 0, 6, brush, {}, {}, 5},
        {EditorTool::Overview, 0, 6, {}, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.tool) * 100 + static_cast<int>(c.add_row));
        ScreenRig rig;
        rig.editor().tool = c.tool;
        rig.editor().tool_mode = c.mode;
        rig.editor().add_row = c.add_row;
        // One building makes row 6 a real row of the list, so the Add case with that row shows the
        // architecture toggles.
        rig.editor().add_buildings = {{"Mill", 30}};
        rig.build();
        EXPECT_EQ(screen_ids_of<ui::ToggleButton>(rig, 7009), c.toggles);
        EXPECT_EQ(screen_ids_of<ui::List>(rig, 0), c.lists);
        EXPECT_EQ(screen_ids_of<ui::Button>(rig, 7208), c.buttons);
        EXPECT_EQ(rig.nodes.hints.size(), 9u + 8u + c.hints);
        // One selected mode button, the one of the mode.
        for (const auto* t : rig.all<ui::ToggleButton>()) {
            // The ids from 7010 up to 7039 are mode buttons; the brushes begin at 7040 and are
            // selected by their own rule.
            if (t->id >= 7010 && t->id < 7040) {
                EXPECT_EQ(t->selected, t->id == 7010 + c.mode) << t->id;
            }
        }
    }
}

TEST(EditorScreen, BrushShapesByToolAndSize) {
    using Offset = std::pair<std::int32_t, std::int32_t>;
    // The radius depends on the tool as well as on the size: size 2 is radius 3 for Paint but 5
    // for Add and Bulldoze. A full square has (2r + 1)² cells, 49 for radius 3, and an outline 8r,
    // 40 for radius 5. The round counts fit dx² + dy² < (r + 1)²: for radius 5, (5, 3) gives 34,
    // below 36, while (5, 4) gives 41. That leaves seven cells on each side, 28 in all.
    const struct Case {
        EditorTool tool;
        std::uint64_t brush;
        std::uint64_t add_row;
        std::size_t count;
        std::vector<Offset> has, lacks;
    } cases[] = {
        {EditorTool::Select, 4, 6, 1, {{0, 0}}, {{1, 0}}},
        {EditorTool::Fill, 4, 6, 1, {{0, 0}}, {{1, 0}}},
        {EditorTool::Overview, 4, 6, 1, {{0, 0}}, {{1, 0}}},
        // A filled square up to radius 3, the outline from radius 4 on.
        {EditorTool::Paint, 2, 6, 49, {{3, 3}, {0, 0}, {-3, 1}}, {{4, 0}}},
        {EditorTool::Paint, 3, 6, 56, {{7, 7}, {-7, 0}}, {{0, 0}, {6, 6}}},
        {EditorTool::Territories, 3, 6, 56, {{7, -7}}, {{0, 0}}},
        {EditorTool::Add, 1, 4, 25, {{2, 2}, {0, 0}}, {{3, 0}}},
        {EditorTool::Add, 2, 4, 40, {{5, 5}, {5, 0}}, {{0, 0}, {4, 4}}},
        {EditorTool::Add, 4, 6, 1, {{0, 0}}, {{1, 0}}},
        // Round: the circle's tiles, from radius 4 on only where it meets its square.
        {EditorTool::Height, 0, 6, 9, {{1, 1}, {0, 0}}, {{2, 0}}},
        {EditorTool::Height, 2, 6, 28, {{5, 3}, {-3, -5}}, {{5, 4}, {5, 5}, {0, 0}}},
        {EditorTool::Trees, 2, 6, 28, {{0, 5}}, {{4, 5}}},
        {EditorTool::Trees, 3, 6, 36, {{11, 4}}, {{11, 5}, {0, 0}}},
        // Bulldoze clears a square, so it previews one.
        {EditorTool::Bulldoze, 2, 6, 40, {{5, 5}, {5, 4}}, {{0, 0}}},
        {EditorTool::Bulldoze, 1, 6, 25, {{2, 2}}, {{3, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.tool) * 100 + static_cast<int>(c.brush));
        EditorState e;
        e.tool = c.tool;
        e.brush = c.brush;
        e.add_row = c.add_row;
        // The offsets come from the editor state alone, so no game or map is needed. Size and
        // samples are checked together, since a wrong shape can still have the right number of
        // cells.
        const auto offsets = editor_brush_offsets(e);
        EXPECT_EQ(offsets.size(), c.count);
        for (const Offset& o : c.has)
            EXPECT_NE(std::ranges::find(offsets, o), offsets.end()) << o.first << "," << o.second;
        for (const Offset& o : c.lacks)
            EXPECT_EQ(std::ranges::find(offsets, o), offsets.end()) << o.first << "," << o.second;
    }
}

TEST(EditorScreen, AtMostNineHundredPlaceMarkersInTheirKindsColours) {
    // The limit is probed from both sides: 900 places are all drawn, and 901 lose one marker. An
    // open dialog hides the markers even when there are only a few.
    const struct {
        std::size_t places, markers;
        bool modal;
    } cases[] = {
        {0, 0, false}, {899, 899, false}, {900, 900, false}, {901, 900, false}, {3, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.places);
        ScreenRig rig;
        rig.app.game()->camera = render::Camera{4.0f, 4.0f, 12.0f, 0};
        formats::Map& map = rig.app.game()->world.sim->map;
        formats::SlotPool& pool = map.pool(sim::PlaceRecord::pool);
        // The records and their count are reset together so that the pool stays consistent before
        // new places are allocated.
        pool.records.clear();
        pool.count = 0;
        for (std::size_t k = 0; k < c.places; ++k) {
            const auto id = sim::pool_alloc(map, sim::PlaceRecord::pool,
                                            formats::Bytes(sim::PlaceRecord::size, 0));
            ASSERT_TRUE(id);
            auto r = *sim::find_record_mut<sim::PlaceRecord>(map, *id);
            // Both coordinates wrap at 8 to stay on the test map. Beyond 64 places several share a
            // tile, and each still counts as a marker of its own.
            r.set(sim::PlaceRecord::x, static_cast<std::uint16_t>(k % 8));
            r.set(sim::PlaceRecord::y, static_cast<std::uint16_t>(k / 8 % 8));
            // Kinds repeat as 0, 1, 7, so the first three markers cover the three colours checked
            // below.
            r.set(sim::PlaceRecord::kind, static_cast<std::uint8_t>(k % 3 == 2 ? 7 : k % 3));
        }
        if (c.modal) rig.editor().modal = OpenMapModal{};
        rig.build();
        const auto& markers = rig.tree.node(rig.tree.roots.at(0)).children;
        ASSERT_EQ(markers.size(), c.markers);
        const std::uint32_t colours[] = {0xD040D0FFu, 0xB0FFD060u, 0x90D0D0D0u};
        // The bound keeps the colour check off missing markers when a case draws fewer than three.
        for (std::size_t k = 0; k < std::min<std::size_t>(3, markers.size()); ++k)
            EXPECT_EQ(std::get<ui::Panel>(rig.tree.node(markers[k]).widget).fill.color, colours[k]);
    }
}

// Markers of the building under the pointer on the installation's map: its
// occupied cells in green or red, only on a building row with the tables.
TEST(EditorScreen, AddDrawsTheFootprintOnlyOnABuildingRow) {
    App app = install_editor();
    GameSession& g = *app.game();
    EditorState& e = *g.editor;
    ASSERT_TRUE(g.world.sim->tables);
    ASSERT_GE(e.add_buildings.size(), 3u);
    const std::optional<std::size_t> index = 2;
    const std::uint32_t type = e.add_buildings[*index].type;
    // This replaces the session's tables, so the reference to their image may only be taken
    // afterwards.
    give_footprint(app, type);
    const formats::DataImage& image = g.world.sim->tables->data_image;
    const std::size_t cells = footprint_preview_tiles(image, type, 30, 30).size();
    ASSERT_EQ(cells, 5u);
    g.camera = render::Camera{30.0f, 30.0f, 24.0f, 0};
    e.tool = EditorTool::Add;
    e.hover = std::pair{30, 30};
    // The six fixed rows come before the buildings, so building 2 is row 8. Rows 5 and 0 are fixed
    // rows, and the next case is one past the last building. The last case has a valid row but no
    // tables. All but the first leave just the single brush cell and the centre marker.
    const struct {
        std::uint64_t row;
        bool tables;
        std::size_t markers;  // past the places'
    } cases[] = {{6 + *index, true, 2 + cells},
                 {5, true, 2},
                 {0, true, 2},
                 {6 + e.add_buildings.size(), true, 2},
                 {6 + *index, false, 2}};
    // This copy keeps the tables alive while a case sets the session's pointer to null, and lets
    // later cases put them back.
    const auto tables = g.world.sim->tables;
    e.modal = OpenMapModal{};  // no place markers
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        e.add_row = c.row;
        g.world.sim->tables = c.tables ? tables : nullptr;
        ui::UiTree tree(100);
        tree.viewport_width = app.window_width;
        tree.viewport_height = app.window_height;
        draw_editor(app, tree);
        const auto& markers = tree.node(tree.roots.at(0)).children;
        ASSERT_EQ(markers.size(), c.markers);
        if (c.markers == 2) continue;
        g.world.sim->tables = tables;
        // The expected colour is asked from the same placement check, so the test holds whether or
        // not the map has room there: green if the building fits, red if not.
        const std::uint32_t want =
            editor_building_fits(app, g, type, 30, 30) ? 0x9060E060u : 0x904050F0u;
        // The first two markers are the brush cell and the centre; the footprint's cells follow
        // them.
        for (std::size_t k = 2; k < markers.size(); ++k)
            EXPECT_EQ(std::get<ui::Panel>(tree.node(markers[k]).widget).fill.color, want);
    }
}

TEST(EditorScreen, TerritoriesAndOverviewShowTheTerritoriesOnTheRadar) {
    App app = install_editor();
    GameSession& g = *app.game();
    ASSERT_TRUE(g.save_thumbnail);
    const RadarImage& img = *g.save_thumbnail;
    // Both expected pictures are made at the radar image's own size, so they can differ only in
    // their pixels. The camera must stay where it is from here on, as the second one includes its
    // view.
    const auto territories =
        *radar_pixels(editor_territory_picture(g.world.sim->map, img.width, img.height));
    const auto view =
        *radar_pixels(radar_with_view(img, g.camera, app.window_width, app.window_height));
    // If the two pictures were equal, the loop below would pass whichever one the screen chose.
    ASSERT_NE(territories, view);
    for (const auto& [tool, want] :
         {std::pair{EditorTool::Territories, &territories},
          std::pair{EditorTool::Overview, &territories}, std::pair{EditorTool::Height, &view},
          std::pair{EditorTool::Select, &view}}) {
        SCOPED_TRACE(static_cast<int>(tool));
        g.editor->tool = tool;
        ui::UiTree tree(100);
        tree.viewport_width = app.window_width;
        tree.viewport_height = app.window_height;
        draw_editor(app, tree);
        // Starts at null for each tool so that a screen without a radar fails the assertion
        // instead of reusing the last one found.
        const ui::Picture* radar = nullptr;
        for (const ui::UiNode& n : tree.nodes)
            if (const auto* p = std::get_if<ui::Picture>(&n.widget); p && p->id == 320) radar = p;
        ASSERT_TRUE(radar);
        EXPECT_EQ(std::pair(radar->width, radar->height),
                  std::pair(static_cast<std::uint32_t>(img.width),
                            static_cast<std::uint32_t>(img.height)));
        EXPECT_EQ(*radar->pixels, *want);
    }
}

// The windowless mode on the synthetic installation: the editor screen with
// the Height tool applied at one tile and its brush under the pointer at
// another; without the pointer the brush markers are not there.
TEST(EditorScreen, TheCommandLineDrawsTheScreenWithTheBrushUnderThePointer) {
    const std::filesystem::path& kb3 = editor_screen_install();
    const support::TempDir dir("editor-screen-shot");
    // Runs one screenshot with the shared arguments plus the extra ones. A failed run or an
    // unreadable file is recorded as a test failure and yields an empty image, so the caller
    // continues to its own size checks.
    const auto shoot = [&](const std::string& name, std::vector<std::string> extra) {
        const std::string png = (dir.path() / name).string();
        std::vector<std::string> words = {"--game-dir", kb3.string(), "--screenshot", png,
                                          "--screen",   "editor",     "--size",       "640x480",
                                          "--edit-at",  "5,5"};
        words.insert(words.end(), extra.begin(), extra.end());
        const test::ShotOutcome r = test::run_shot(dir.path(), words);
        EXPECT_EQ(r.status, 0) << r.err;
        auto image = test::read_png(png);
        EXPECT_TRUE(image.has_value());
        return image.value_or(test::RgbaImage{});
    };
    const test::RgbaImage hovered = shoot("e.png", {"--hover", "8,8"});
    const test::RgbaImage plain = shoot("plain.png", {});
    // The sizes are settled first; otherwise differing images could simply mean that one shot
    // failed. After that, the pointer argument is the only thing that sets the two runs apart.
    ASSERT_EQ(std::pair(hovered.width, hovered.height), std::pair(640u, 480u));
    ASSERT_EQ(hovered.pixels.size(), plain.pixels.size());
    EXPECT_NE(hovered.pixels, plain.pixels);
    // The bottom panel's 170 rows hold the tool bar, options, radar and menu.
    std::set<std::uint32_t> colours;
    // Starts at the first byte of row 310, with four bytes a pixel and 640 pixels a row, and
    // leaves alpha out of the colour. An empty panel would give only a handful of colours, far
    // below the 50 asked for.
    for (std::size_t p = 4 * 640 * (480 - 170); p + 3 < hovered.pixels.size(); p += 4)
        colours.insert(std::uint32_t{hovered.pixels[p]} | hovered.pixels[p + 1] << 8 |
                       hovered.pixels[p + 2] << 16);
    EXPECT_GT(colours.size(), 50u);
}

}  // namespace
}  // namespace kelbo::game

namespace kelbo::game {
namespace {

// The editor names the map's towns over the map as the game does, and
// never under its bottom panel.
TEST(EditorScreen, TownNamesStandOverTheMapClearOfThePanel) {
    App app = install_editor();
    GameSession& g = *app.game();
    const float panel = editor_screen_sizes(768, false).panel;
    // Centres the camera on a map position, draws the screen and returns the rectangles of all
    // labels with the town's name. It gives a list because the name may be drawn by more than one
    // label.
    const auto named = [&](float x, float y) {
        g.camera = render::Camera{x, y, 0.25f * render::ZOOM_UNIT, 0};
        ui::UiTree tree(100);
        tree.viewport_width = app.window_width;
        tree.viewport_height = app.window_height;
        draw_editor(app, tree);
        // Rectangles exist only after the layout; they are then looked up by the same index as the
        // nodes.
        tree.layout(app.window_width, app.window_height);
        std::vector<ui::UiRect> at;
        for (std::size_t n = 0; n < tree.nodes.size(); ++n)
            if (const auto* l = std::get_if<ui::Label>(&tree.nodes[n].widget);
                l && l->text == "Ashford")
                at.push_back(tree.rects[n]);
        return at;
    };
    const std::vector<ui::UiRect> shown = named(12.5f, 12.5f);
    // Without a label the loop would check nothing and pass.
    ASSERT_FALSE(shown.empty());
    // The lower edge of each label must not go below the panel's upper edge, which is the window
    // height of 768 less the panel.
    for (const ui::UiRect& r : shown)
        EXPECT_LE(r.y + r.h, 768 - panel);
}

}  // namespace
}  // namespace kelbo::game
