// The map editor's screen: its sizes, the bottom panel's parts with and
// without the tool artwork, the radar, the status line and the brush markers.
#include "game/state/editor_ui_screen.hpp"

#include <gtest/gtest.h>

#include "game/app/app.hpp"
#include "game/state/editor_ui.hpp"
#include "game/view/radar.hpp"
#include "sim/editor/paint.hpp"
#include "sim/map/tile_objects.hpp"

#include "dispatch/input_fixture.hpp"

namespace kelbo::game {
namespace {

// The inner height is the panel less the strip, two margins and 4 more units when there is a
// strip: 170 - 22 - 16 - 4 = 128. Without one only the margins go, 230 - 16 = 214. At 1240 strip
// and margin double, while the 4 stays.
TEST(EditorScreenSizes, BottomPanelAndInnerHeightByWindowHeight) {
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

struct ScreenRig {
    // The order of these members matters: the app is built from the fixture, so the fixture has to
    // be declared first and is destroyed last.
    Fixture f;
    App app = running(f);
    ui::UiTree tree{100};

    ScreenRig() {
        app.game()->editor = std::make_unique<EditorState>();
        app.game()->save_thumbnail.reset();
    }
    EditorState& editor() { return *app.game()->editor; }
    void build() {
        // Each build starts from an empty tree, or the widgets of an earlier build would be
        // counted again. The viewport is set before drawing so that it matches the app's window.
        tree = ui::UiTree(100);
        tree.viewport_width = app.window_width;
        tree.viewport_height = app.window_height;
        draw_editor(app, tree);
    }
    // Collects the widgets of one type in node order. The pointers lead into the tree and dangle
    // after the next build, so tests fetch them again each time.
    template <class W>
    std::vector<const W*> all() const {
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

// Artwork is present, yet the Select tool must show no image. Pictures and images are separate
// widget types, so the radar is checked on its own.
TEST(EditorScreen, SelectIsAlwaysPlainWithToolBarMenuAndNoRadarWithoutAMinimap) {
    ScreenRig rig;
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
    const auto buttons = rig.all<ui::Button>();
    ASSERT_EQ(buttons.size(), 8u);
    EXPECT_EQ(buttons[0]->id, 7200u);
    // The first button follows the undo list: it is disabled while the list is empty, and a single
    // entry enables it below.
    EXPECT_FALSE(buttons[0]->enabled);
    EXPECT_TRUE(buttons[1]->enabled);
    EXPECT_EQ(buttons[7]->text, "Quit");
    EXPECT_TRUE(rig.all<ui::Picture>().empty());
    const GameSession& g = *rig.app.game();
    ASSERT_TRUE(g.editor_hover_label);
    EXPECT_EQ(g.editor_hints.size(), 9u + 8u);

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
    for (std::uint32_t i = 0; i < 9; ++i)
        want.push_back(7000 + i);
    for (std::uint32_t id : {7010u, 7011u, 7040u, 7041u, 7042u, 7043u, 7044u})
        want.push_back(id);
    for (std::uint32_t i = 0; i < 16; ++i)
        want.push_back(7100 + i);
    // The order is compared too: the nine tools, then the tool's options, then the terrain cells.
    EXPECT_EQ(rig.toggle_ids(), want);
    // Gives 0 when the label is missing, which no expected colour equals. It looks through the
    // current tree on each call, so it also serves after the second build.
    const auto status = [&] {
        for (const auto* l : rig.all<ui::Label>())
            if (l->text == "Saved.") return l->color;
        return 0u;
    };
    // Colours are packed with alpha in the highest byte, then blue, green and red: red 154 is
    // 0x9A, the lowest byte.
    EXPECT_EQ(status(), 0xFF8AE09Au);  // 154, 224, 138

    // Entry 1 is the artwork of the Paint tool; the other entries stay unset.
    rig.app.artwork.images.editor_tools[1] = 7;
    rig.app.artwork.images.editor_misc = 8;
    rig.editor().status_ok = false;
    rig.build();
    const auto images = rig.all<ui::Image>();
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0]->image, 7u);
    EXPECT_EQ(images[1]->image, 8u);
    EXPECT_EQ(status(), 0xFF7A8CF0u);  // 240, 140, 122
    // The panel's hint line is the session's hover line.
    const GameSession& g = *rig.app.game();
    ASSERT_TRUE(g.editor_hover_label);
    EXPECT_TRUE(std::holds_alternative<ui::Label>(rig.tree.node(*g.editor_hover_label).widget));
}

TEST(EditorScreen, TerritoryPictureShowsEachTerritoryInItsHueAndTheOcean) {
    Fixture f;
    App app = running(f);
    formats::Map& map = app.game()->world.sim->map;
    // The pixel indices below rely on this size: tile (2, 3) is pixel 3 * 8 + 2 = 26.
    ASSERT_EQ(map.width, 8u);
    ASSERT_EQ(map.height, 8u);
    sim::map_tile(map, 0, 0)->set(formats::TileFields::territory, 0);
    sim::map_tile(map, 2, 3)->set(formats::TileFields::territory, 1);
    std::uint32_t rng = 1;
    sim::repick_terrain_tile(map, rng, 5, 5, 18);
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
    // The overlay is the first root, and it is still there without a hovered tile, only empty.
    // Radius 3 around (4, 4) covers tiles 1 to 7, so the map's edge cuts off none of the 2 * 3 + 1
    // = 7 squares a side.
    const ui::NodeIndex overlay = rig.tree.roots.at(0);
    // No places on the test map: the 7 x 7 brush and the centre marker.
    EXPECT_EQ(rig.tree.node(overlay).children.size(), 49u + 1u);
    rig.editor().hover.reset();
    rig.build();
    EXPECT_TRUE(rig.tree.node(rig.tree.roots.at(0)).children.empty());
}

}  // namespace
}  // namespace kelbo::game
