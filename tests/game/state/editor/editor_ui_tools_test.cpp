// The map editor's tools: the World call each tool and mode makes, the undo
// copy around it, refusals, the Height drag, the keys, the rows and texts,
// the building-fit preview and the tile markers.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "game/app/app.hpp"
#include "game/state/build_ui/result_texts.hpp"
#include "game/state/editor/editor_ui.hpp"
#include "game/state/editor/editor_ui_tools.hpp"
#include "game/state/editor/terrain_types.hpp"
#include "game/view/overview.hpp"
#include "sim/editor/refusal.hpp"
#include "support/install/synthetic_install.hpp"
#include "support/lng_writer.hpp"

namespace kelbo::game {
namespace {

using Lines = std::vector<std::string>;

// Opens the scenario itself and not a new map made from it, so the tests work on its places and
// territories. It is opened without a path, and the calls recorded on the way are dropped so that
// the tests see only their own.
App tools_editor(const Fixture& f) {
    test::write_bytes(f.dir.path() / "kb3" / "maps" / "Local Industry.MP2",
                      support::local_industry_map());
    App app = f.app();
    auto map = read_editor_map(f.dir.path() / "kb3" / "maps" / "Local Industry.MP2");
    EXPECT_TRUE(map);
    EXPECT_TRUE(editor_open_map(app, std::move(*map), std::nullopt));
    app.unbuilt_calls.clear();
    return app;
}

// World calls that write down what they were asked, answering as told.
struct Recorder {
    Lines lines;
    // What fill answers: false says that no tile changed, in which case the editor must not keep
    // an undo copy.
    bool fill_changes = true;
    // A success that carries place id 7 above the low 16 bits, so the value is 7 x 65536 = 458752.
    std::int64_t add_place_result = std::int64_t{7} << 16;
    // The value is 12884901888, which does not fit in 32 bits, so a caller that narrowed the
    // result would lose all of it.
    std::int64_t building_result = std::int64_t{3} << 32;
    std::vector<sim::TerritoryForm> territories;

    // The returned calls hold a pointer to this recorder, so it must outlive them and stay where
    // it is. The answers are read when a call is made, so a test can change them between two
    // calls.
    EditorWorldCalls calls() {
        EditorWorldCalls c;
        // Copied into each call below, because this local is gone when the function returns and a
        // reference to it would dangle.
        auto put = [this](std::string line) { lines.push_back(std::move(line)); };
        c.height = [put](std::uint8_t m, std::int32_t x, std::int32_t y, std::int32_t r,
                         std::int32_t s) {
            put(fmt::format("height {} {},{} r{} s{}", m, x, y, r, s));
        };
        c.paint_solid = [put](std::int32_t x, std::int32_t y, std::int32_t r, std::uint8_t t) {
            put(fmt::format("solid {},{} r{} t{}", x, y, r, t));
        };
        c.paint_mixed = [put](std::int32_t x, std::int32_t y, std::int32_t r, std::uint8_t m) {
            put(fmt::format("mixed {},{} r{} m{}", x, y, r, m));
        };
        c.fill = [this, put](std::int32_t x, std::int32_t y, std::uint8_t t, std::uint8_t m,
                             bool a) {
            put(fmt::format("fill {},{} t{} m{} {}", x, y, t, m, a ? "adjacent" : "all"));
            return fill_changes;
        };
        c.trees = [put](std::int32_t x, std::int32_t y, std::int32_t r, std::int32_t d,
                        std::uint8_t k) {
            put(fmt::format("trees {},{} r{} d{} k{}", x, y, r, d, k));
        };
        c.lay_river = [put](std::int32_t x, std::int32_t y, bool s) {
            put(fmt::format("river {},{} {}", x, y, s));
        };
        c.lay_road = [put](std::int32_t x, std::int32_t y, bool s) {
            put(fmt::format("road {},{} {}", x, y, s));
        };
        c.toggle_reserved = [put](std::int32_t x, std::int32_t y, std::int32_t r) {
            put(fmt::format("reserve {},{} r{}", x, y, r));
        };
        c.paint_territory = [put](std::int32_t x, std::int32_t y, std::int32_t r, std::uint8_t t) {
            put(fmt::format("territory {},{} r{} id{}", x, y, r, t));
        };
        c.add_place = [this, put](std::int32_t x, std::int32_t y, std::uint8_t k,
                                  std::string_view name) {
            put(fmt::format("place {},{} k{} {}", x, y, k, name));
            return add_place_result;
        };
        c.place_building = [this, put](std::int32_t x, std::int32_t y, std::int32_t t,
                                       std::int32_t a) {
            put(fmt::format("building {},{} type{} a{}", x, y, t, a));
            return building_result;
        };
        // Answers 0, which the tools do not take as a refusal: the Bulldoze case below expects its
        // undo copy to stay.
        c.bulldoze = [put](std::int32_t x, std::int32_t y, std::int32_t r) {
            put(fmt::format("bulldoze {},{} r{}", x, y, r));
            return std::int64_t{0};
        };
        c.territories = [this] { return territories; };
        // Finds place 9 on every tile, so Select always has a place to go to, whatever tile is
        // clicked.
        c.place_at = [](std::int32_t, std::int32_t) { return std::optional<std::uint16_t>(9); };
        return c;
    }
};

// A table of tool settings and the one World call, if any, each must lead to. Whether something
// was called also decides the undo copy, the redraw and the rebuild, so those are checked against
// the same row.
TEST(EditorTools, EachToolAndModeMakesItsWorldCall) {
    const Fixture f;
    App app = tools_editor(f);
    struct Case {
        EditorTool tool;
        // The defaults describe a fresh press with brush 1 and no keys held. A row names only the
        // fields in which it differs.
        std::uint64_t mode = 0;
        std::uint64_t brush = 1;
        // False stands for a drag that goes on over further tiles, true for the press that starts
        // it.
        bool fresh = true;
        bool ctrl = false;
        bool shift = false;
        std::uint64_t add_row = 6;
        std::uint64_t architecture = 0;
        std::uint64_t territory = 0;
        Lines want;
        bool snapshot = true;  // an undo copy stays behind
    };
    // The brush is an index whose radius depends on the tool: brush 1 gives 2 for Height but 1 for
    // Paint, and brush 4 gives 20 for Height. Of the rows with fresh off, only solid Paint goes on
    // during a drag. Architecture 0 is sent as -1, and 9 as 5, the same as 5 itself. Add row 1000
    // lies far past the list and still gives a building.
    const Case cases[] = {
        {.tool = EditorTool::Height, .want = {}, .snapshot = false},  // mode 0 is the drag's
        {.tool = EditorTool::Height, .mode = 1, .want = {"height 2 4,5 r2 s45"}},
        {.tool = EditorTool::Height, .mode = 1, .shift = true, .want = {"height 3 4,5 r2 s15"}},
        {.tool = EditorTool::Height, .mode = 1, .ctrl = true, .want = {"height 3 4,5 r2 s15"}},
        {.tool = EditorTool::Height, .mode = 2, .brush = 4, .want = {"height 1 4,5 r20 s20"}},
        {.tool = EditorTool::Height, .mode = 1, .brush = 4, .want = {"height 2 4,5 r20 s45"}},
        {.tool = EditorTool::Paint, .fresh = false, .want = {"solid 4,5 r1 t5"}},
        {.tool = EditorTool::Paint, .mode = 1, .want = {"mixed 4,5 r1 m6"}},
        {.tool = EditorTool::Paint, .mode = 1, .fresh = false, .want = {}, .snapshot = false},
        {.tool = EditorTool::Fill, .want = {"fill 4,5 t5 m2 adjacent"}},
        {.tool = EditorTool::Fill, .mode = 1, .want = {"fill 4,5 t5 m2 all"}},
        {.tool = EditorTool::Fill, .fresh = false, .want = {}, .snapshot = false},
        {.tool = EditorTool::Trees, .brush = 0, .want = {"trees 4,5 r0 d1 k1"}},
        {.tool = EditorTool::Trees, .mode = 1, .want = {"trees 4,5 r2 d-1 k1"}},
        {.tool = EditorTool::Territories, .territory = 1, .want = {"territory 4,5 r1 id9"}},
        {.tool = EditorTool::Territories, .territory = 2, .want = {}, .snapshot = false},
        {.tool = EditorTool::Add, .add_row = 0, .want = {"place 4,5 k0 Unnamed"}},
        {.tool = EditorTool::Add, .add_row = 3, .want = {"river 4,5 true"}},
        {.tool = EditorTool::Add, .add_row = 4, .want = {"reserve 4,5 r2"}},
        {.tool = EditorTool::Add, .add_row = 5, .want = {"road 4,5 true"}},
        {.tool = EditorTool::Add, .add_row = 1000, .want = {"building 4,5 type24 a-1"}},
        {.tool = EditorTool::Add,
         .add_row = 1000,
         .architecture = 5,
         .want = {"building 4,5 type24 a5"}},
        {.tool = EditorTool::Add,
         .add_row = 1000,
         .architecture = 9,
         .want = {"building 4,5 type24 a5"}},
        {.tool = EditorTool::Add, .fresh = false, .add_row = 3, .want = {}, .snapshot = false},
        {.tool = EditorTool::Bulldoze, .brush = 3, .want = {"bulldoze 4,5 r11"}},
        {.tool = EditorTool::Overview, .want = {}, .snapshot = false},
        {.tool = EditorTool::Select, .want = {}, .snapshot = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("tool {} mode {} brush {} fresh {}", static_cast<int>(c.tool),
                                 c.mode, c.brush, c.fresh));
        Recorder rec;
        // The ids 4 and 9 differ from the rows 0 and 1, so the expected id9 for row 1 shows that
        // the id is sent and not the row. Row 2 is past the end of this list, and nothing is
        // called for it.
        rec.territories = {sim::TerritoryForm{.name = "A", .id = 4},
                           sim::TerritoryForm{.name = "B", .id = 9}};
        EditorState& e = *app.game()->editor;
        e.tool = c.tool;
        e.tool_mode = c.mode;
        e.brush = c.brush;
        e.add_row = c.add_row;
        e.architecture = c.architecture;
        e.territory = c.territory;
        // Emptied for each case, so the size checked below is exactly what this one call left
        // behind.
        e.undo.clear();
        e.scene_redraw = e.minimap_redraw = false;
        // The held keys are state of the app and not arguments of the tool, so they are set for
        // every case and released after the loop.
        app.ctrl_held = c.ctrl;
        app.shift_held = c.shift;
        const auto rebuilds = app.rebuilds;
        // Different numbers for x and y, so a call that swaps them is noticed.
        editor_apply_tool_with(app, rec.calls(), 4, 5, c.fresh);
        EXPECT_EQ(rec.lines, c.want);
        EXPECT_EQ(app.game()->editor->undo.size(), c.snapshot ? 1u : 0u);
        // A case that expects no call also expects no redraw and no rebuild.
        const bool acted = !c.want.empty();
        EXPECT_EQ(app.game()->editor->scene_redraw, acted);
        EXPECT_EQ(app.rebuilds > rebuilds, acted);
    }
    app.ctrl_held = app.shift_held = false;
    // Select and a new place reach the place editor, which opens only on a
    // place the map has: the recorder's places 7 and 9 are not on it (the
    // place editor's own tests open it on real places).
    EXPECT_FALSE(app.game()->editor->modal);
    EXPECT_TRUE(app.unbuilt_calls.empty());
}

// The stack is full on purpose. Pushing a copy and then dropping it would lose the oldest one,
// turning corners 0 to 11 into 1 to 11, so an edit that comes to nothing has to leave all twelve
// in place.
TEST(EditorTools, AnUnchangedFillAndARefusedAddLeaveTheUndoStackAsItWas) {
    const Fixture f;
    App app = tools_editor(f);
    EditorState& e = *app.game()->editor;
    // A full stack, each copy told apart by a corner height.
    for (std::int16_t k = 0; k < 12; ++k) {
        app.game()->world.sim->map.elevation[0] = k;
        editor_push_undo(app);
    }
    // Reads the stack anew on each call, giving one number per copy from the first entry to the
    // last.
    auto corners = [&] {
        std::vector<std::int16_t> out;
        for (const formats::Map& m : e.undo)
            out.push_back(m.elevation[0]);
        return out;
    };
    const auto before = corners();
    Recorder rec;
    rec.fill_changes = false;
    e.tool = EditorTool::Fill;
    editor_apply_tool_with(app, rec.calls(), 2, 2, true);
    EXPECT_EQ(corners(), before);
    // A fill that changes nothing is no failure, so no message appears.
    EXPECT_FALSE(e.status_text);

    // Builds the result in the form the World uses for a refusal, so the tool has to tell it from
    // a place id.
    rec.add_place_result = sim::editor_refused(sim::EditorRefusal::PlaceTaken);
    e.tool = EditorTool::Add;
    e.add_row = 0;
    editor_apply_tool_with(app, rec.calls(), 2, 2, true);
    EXPECT_EQ(corners(), before);
    EXPECT_EQ(e.status_text, "You can't add one city over another.");
    EXPECT_FALSE(e.status_ok);
    EXPECT_TRUE(app.unbuilt_calls.empty());  // no place editor for a refused place
    EXPECT_TRUE(e.dirty);

    // The World's own building placement refuses while construction is not
    // there, and says so.
    e.undo.clear();
    e.add_row = 6;
    // Uses the real World calls here and not the recorder, on row 6, the first building of the
    // list.
    editor_apply_tool(app, 10, 10, true);
    EXPECT_EQ(e.status_text, "You can't put this building here!");
    EXPECT_TRUE(e.undo.empty());
    // The command line's click is a fresh press of the current tool.
    e.tool = EditorTool::Paint;
    editor_apply_at(app, 3, 3);
    // The stack was empty after the refused building, so this copy belongs to the Paint press.
    EXPECT_EQ(e.undo.size(), 1u);
}

// Drives the drag through the app's cursor and button events, as a player would, and compares the
// map with a copy of the world on which the expected call is made directly.
TEST(EditorTools, TheHeightDragIsOneUndoAndSmallMovesAddUp) {
    const Fixture f;
    App app = tools_editor(f);
    app.ui = ui::UiTree(100);  // nothing over the map
    GameSession& g = *app.game();
    g.camera = render::Camera{32.0f, 32.0f, 16.0f, 0};
    EditorState& e = *g.editor;
    // Aims at the centre of tile 20,20, hence the 20.5, so rounding cannot put the cursor on a
    // neighbouring tile.
    const ScreenPoint p =
        project_tile(g.camera, app.window_width, app.window_height, g.world.sim->map, 20.5f, 20.5f);
    app.on_cursor_moved(p.sx, p.sy);
    // The drag works on the tile under the cursor, so the rest of the test means nothing unless
    // this one is found.
    ASSERT_EQ(e.hover, (std::pair<std::int32_t, std::int32_t>{20, 20}));
    const formats::Map start = g.world.sim->map;
    // Takes the radius from the table for Height, so the comparison still holds if the table
    // changes.
    const std::int32_t r = editor_brush_radius(EDITOR_BRUSH_RADII.height, e.brush);

    // A press without a move changes nothing and keeps no copy.
    app.on_mouse_button(true, true);
    // The press takes the copy before it is known whether the drag will change anything; the
    // release has to take it back if nothing did.
    EXPECT_EQ(e.undo.size(), 1u);
    EXPECT_TRUE(e.dirty);
    app.on_mouse_button(true, false);
    EXPECT_TRUE(e.undo.empty());
    // The map was clean before the press, so giving back the copy must also give back the clean
    // state.
    EXPECT_FALSE(e.dirty);

    // 10 pixels up in one move: strength round(7.5) = 8.
    sim::World expect = g.world;
    expect.editor_height(0, 20, 20, r, 8);
    app.on_mouse_button(true, true);
    app.on_cursor_moved(p.sx, p.sy - 10.0f);
    EXPECT_EQ(g.world.sim->map.elevation, expect.sim->map.elevation);
    // Two moves of 1.5 pixels: the first does nothing, together they give 2.
    app.on_cursor_moved(p.sx, p.sy - 11.5f);
    // The 1.5 pixels are not lost: they are held back until the next move adds to them.
    EXPECT_EQ(g.world.sim->map.elevation, expect.sim->map.elevation);
    // The distance counts from the last move that took effect, 10 pixels up. From there to 13 is 3
    // pixels, and 3 x 0.75 = 2.25 rounds to 2.
    expect.editor_height(0, 20, 20, r, 2);
    app.on_cursor_moved(p.sx, p.sy - 13.0f);
    EXPECT_EQ(g.world.sim->map.elevation, expect.sim->map.elevation);
    app.on_mouse_button(true, false);
    // Three moves, two of which changed the heights, still share the copy taken at the press.
    EXPECT_EQ(e.undo.size(), 1u);
    EXPECT_TRUE(e.dirty);
    editor_undo(app);
    // One undo takes back the whole drag, steps of strength 8 and 2 together.
    EXPECT_EQ(g.world.sim->map.elevation, start.elevation);
}

TEST(EditorTools, KeysSaveUndoAndQuitUnlessAWindowIsOpen) {
    const Fixture f;
    App app = tools_editor(f);
    const fs::path target = f.dir.path() / "out" / "Keys.MP2";
    // Gives the session a path first. Without one the save keys would open the Save Map As window
    // and the map would stay dirty.
    ASSERT_TRUE(editor_write_map(app, target));
    EditorState& e = *app.game()->editor;
    // F5 saves with or without Ctrl, S only with it, and Z without Ctrl does nothing.
    const struct {
        KeyCode key;
        bool ctrl;
        bool saves;
    } cases[] = {{KeyCode::KeyS, true, true},
                 {KeyCode::F5, false, true},
                 {KeyCode::F5, true, true},
                 {KeyCode::KeyS, false, false},
                 {KeyCode::KeyZ, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} {}", static_cast<int>(c.key), c.ctrl));
        // Makes the map dirty again in each round, so a clean map afterwards can only come from a
        // save.
        editor_push_undo(app);
        app.ctrl_held = c.ctrl;
        editor_key(app, c.key, std::nullopt);
        EXPECT_EQ(e.dirty, !c.saves);
        // The copy stays in every case: saving does not empty the undo stack, and a plain Z does
        // not take from it.
        EXPECT_EQ(e.undo.empty(), false);
        e.undo.clear();
    }
    // Ctrl+Z undoes.
    app.game()->world.sim->map.elevation[0] = 0;
    // Saves the corner at 0, so the undo has to bring 77 back to 0.
    editor_push_undo(app);
    app.game()->world.sim->map.elevation[0] = 77;
    app.ctrl_held = true;
    editor_key(app, KeyCode::KeyZ, std::nullopt);
    EXPECT_EQ(app.game()->world.sim->map.elevation[0], 0);
    app.ctrl_held = false;
    // Escape goes to an open window, not to Quit.
    e.dirty = false;
    // The map was just marked clean, so Quit would leave without asking. A session that is still
    // there after Escape therefore shows that the open window took the key.
    e.modal = SaveMapAsModal{};
    editor_key(app, KeyCode::Escape, std::nullopt);
    ASSERT_TRUE(app.game());
    // Closed by hand, so the next Escape finds no window whatever the first one did to it.
    e.modal.reset();
    editor_key(app, KeyCode::Escape, std::nullopt);
    EXPECT_TRUE(app.front_end());
}

// Covers the texts the panels show: refusals by code, terrain names, the rows of the Add list and
// the territory list, and the first place of a map.
TEST(EditorTools, RowsAndTexts) {
    const Fixture f;
    // A text table with the name of terrain 12 but none for the ocean.
    test::write_bytes(f.dir.path() / "kb3" / "default2.lng",
                      support::LngWriter().entry(1, "Zembrook").entry(712, "Desert").bytes());
    // Opened after the text table is written, so that the app can load it.
    App app = tools_editor(f);
    // Code 26 takes the same road as the build commands' refusals, with text 1126, while 25 and 24
    // below have wordings of the editor's own.
    EXPECT_EQ(editor_refusal_text(app.lang, 26), command_refusal_text(app.lang, 26, 1126));
    EXPECT_EQ(editor_refusal_text(app.lang, 25), "That object no longer exists.");
    EXPECT_EQ(editor_refusal_text(app.lang, 24), "The map already has 31 territories.");
    // Terrain names are looked up at 700 plus the number: 12 finds text 712, and 11 gives an empty
    // name because 711 is absent. Number 13 gets a made-up name instead, and 18 is called ocean
    // without any text in the table.
    EXPECT_EQ(editor_terrain_name(app.lang, 13), "Terrain 13");
    EXPECT_EQ(editor_terrain_name(app.lang, 12), "Desert");
    EXPECT_EQ(editor_terrain_name(app.lang, 11), "");  // no text 711 in the table
    EXPECT_EQ(editor_terrain_name(app.lang, 18), "ocean");

    // The six special rows come first, so building i stands at row 6 + i. A building without a
    // name keeps the two spaces before its number, which is why the last row starts with them.
    const Lines rows = editor_add_rows(app.lang, {{"Mill", 30}, {"", 24}});
    EXPECT_EQ(rows, (Lines{"** Special - Add City **", "** Special - Add Region **",
                           "** Special - Add Label **", "** Special - Lay River **",
                           "** Special - Reserve Cells **", "** Special - Lay Road **", "Mill  #30",
                           "  #24"}));

    const sim::World& w = app.game()->world;
    const Lines territories = territory_name_rows(w);
    ASSERT_EQ(territories.size(), 3u);
    const auto forms = w.territories();
    // The rows keep the order of the World's list, so a chosen row can serve as an index into that
    // list. Ids are padded to two places to line up the names.
    for (std::size_t i = 0; i < forms.size(); ++i)
        EXPECT_EQ(territories[i], fmt::format("{:>2}  {}", forms[i].id, forms[i].name));
    EXPECT_EQ(territories[0].substr(2), "  Lowlands");
    // Checked before the dereference on the next line, since a map may have no place.
    ASSERT_TRUE(first_place_id(w));
    EXPECT_EQ(*first_place_id(w), w.places().front().id);
    // A world without a map yields no place and must not be read any further.
    EXPECT_FALSE(first_place_id(sim::World{}));
}

// Asking whether a building fits must leave the world as it was. The answer itself is not tested,
// only that the map, the seed and the clock come through unchanged.
TEST(EditorTools, TheBuildingFitLooksAtACopy) {
    const Fixture f;
    App app = tools_editor(f);
    const GameSession& g = *app.game();
    const formats::Bytes before = g.world.sim->map.to_bytes();
    // The seed and the clock are fields of the world beside the map, so comparing the map's bytes
    // alone would not cover them.
    const auto seed = g.world.seed_word;
    const auto clock = g.world.clock;
    (void)editor_building_fits(app, g, 30, 20, 20);
    EXPECT_EQ(g.world.sim->map.to_bytes(), before);
    EXPECT_EQ(g.world.seed_word, seed);
    EXPECT_EQ(g.world.clock, clock);
}

TEST(EditorTools, MarkersStayAboveTheBottomPanel) {
    const Fixture f;
    App app = tools_editor(f);
    const formats::Map& map = app.game()->world.sim->map;
    ui::UiTree tree(100);
    tree.layout(800, 600);
    const ui::NodeIndex root = tree.add_root(ui::Panel{}, {0, 0, 0, 0, ui::Anchor::Fill});
    EXPECT_EQ(editor_bottom_panel_height(600), 230.0f);
    // Looks at the centre of tile 10,10, so that tile's marker lands near the middle of the 800
    // pixel window, at x 400.
    render::Camera camera{10.5f, 10.5f, render::ZOOM_MIN, 0};
    // The context refers to the camera and does not copy it, which is why the zoom set further
    // down takes effect through this same object.
    const EditorMarkerContext at_centre{map, camera, 800, 600, 100, root};
    // At the smallest zoom a marker is still 2 x 1.
    const auto small = editor_tile_marker(at_centre, tree, 10, 10, 0xff00ff00, 0.0f);
    ASSERT_TRUE(small);
    // Read before further markers are added, since a growing tree may move its nodes.
    const ui::Placement& pl = tree.node(*small).placement;
    EXPECT_EQ(pl.w, 2.0f);
    EXPECT_EQ(pl.h, 1.0f);
    EXPECT_NEAR(pl.x, 400.0f, 1.0f);
    // A column of -1 is off the map, so no marker may be made for it.
    EXPECT_FALSE(editor_tile_marker(at_centre, tree, -1, 3, 0, 0));
    EXPECT_FALSE(editor_tile_marker(at_centre, tree, 3, 64, 0, 0));

    // A zoomed-in marker: the zoom wide, half as high, shrunk by the fraction.
    camera.zoom = 40.0f;
    const auto big = editor_tile_marker(at_centre, tree, 10, 10, 0xff00ff00, 0.5f);
    ASSERT_TRUE(big);
    // Zoom 40 times the fraction 0.5 gives a width of 20, and half of that gives the height of 10.
    EXPECT_FLOAT_EQ(tree.node(*big).placement.w, 20.0f);
    EXPECT_FLOAT_EQ(tree.node(*big).placement.h, 10.0f);
    // Moving the view across the map: a marker whose bottom reaches the
    // bottom panel (600 - 230 = 370) is dropped, any other on screen is added.
    bool dropped = false;
    // A step of 0.25 is exact in binary, so the loop counter gathers no rounding error and reaches
    // both ends.
    for (float d = -20; d <= 20; d += 0.25f) {
        render::Camera moved = camera;
        moved.x += d;
        moved.y += d;
        const ScreenPoint p = project_tile(moved, 800, 600, map, 10.5f, 10.5f);
        const EditorMarkerContext c{map, moved, 800, 600, 100, root};
        const bool added = editor_tile_marker(c, tree, 10, 10, 0, 0.5f).has_value();
        // The marker is 20 x 10 around the projected point, hence the 10 and 5 on each side. The
        // bottom of the window needs no test here because the panel's edge lies above it.
        const bool on_screen = p.sx - 10 <= 800 && p.sx + 10 >= 0 && p.sy + 5 >= 0;
        // The panel is checked first, so a marker that is both beside the window and too low still
        // has to be dropped. Positions off the screen but above the panel are left unchecked.
        if (p.sy + 5 > 370) {
            EXPECT_FALSE(added) << p.sy;
            dropped = true;
        } else if (on_screen) {
            EXPECT_TRUE(added) << p.sx << "," << p.sy;
        }
    }
    // Without this the loop would also pass if no position ever came down to the panel.
    EXPECT_TRUE(dropped);
}

}  // namespace
}  // namespace kelbo::game
