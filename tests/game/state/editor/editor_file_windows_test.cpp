// The editor's Open Map, Save Map As and New Map windows over a game folder
// and a saves folder of the test's own: the rows and what OK opens, the file
// Save Map As writes, and the maps New Map makes from scratch or from a PCX
// relief.
#include "game/state/editor/editor_file_windows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

#include "app_fixture.hpp"
#include "formats/map/map_blocks.hpp"
#include "game/app/app.hpp"
#include "game/gamedir/listing.hpp"
#include "game/state/editor/modals/editor_modals.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/newmap/preview.hpp"
#include "sim/map/tilemark.hpp"
#include "support/install/synthetic_install.hpp"
#include "support/pcx_writer.hpp"

namespace kelbo::game {
namespace {

using Names = std::vector<std::string>;

// The tests steer the editor's windows by command id, either through the app's event dispatcher or
// by calling editor_modal_command, and then look at the open modal, the status line, the stored
// path and the map in memory or on disk. Most start from file_editor, which puts a template map
// into the game folder before the editor starts. The window helper returns a pointer into the
// editor's current modal, so it has to be fetched again after a command that may close or replace
// that window.
fs::path game_maps(const Fixture& f) {
    return f.dir.path() / "kb3" / "maps";
}
// Save Map As writes below this folder, so a test can remove it and later tell from its absence
// that nothing was saved.
fs::path own_maps(const Fixture& f) {
    return f.dir.path() / "saves" / "maps";
}

// An editor on a new map from the game folder's template scenario.
App file_editor(const Fixture& f) {
    // The template has to be on disk before editor_start, which makes the new map from it.
    test::write_bytes(game_maps(f) / "Local Industry.MP2", support::local_industry_map());
    App app = f.app();
    editor_start(app, false);
    // A fatal gtest assertion needs a function that returns void, so this one cannot stop here.
    // That is why the next statement tests the same condition again before it touches the modal.
    EXPECT_TRUE(app.game() && app.game()->editor);
    // The start's New Map window is closed, as Cancel leaves it.
    if (app.game() && app.game()->editor) app.game()->editor->modal.reset();
    return app;
}

// The caller must already have a game with an editor; both are dereferenced unchecked.
EditorState& editor(App& app) {
    return *app.game()->editor;
}

// Gives null both when no window is open and when the open one is of another kind, so a single
// check covers the two. The pointer goes stale as soon as the modal is reset or replaced.
template <class W>
W* window(App& app) {
    return editor(app).modal ? std::get_if<W>(&*editor(app).modal) : nullptr;
}

Names row_names(const OpenMapModal& w) {
    return map_list_names(w.rows);
}

// An id the window has no use for closes it the same whichever way it
// comes: the click's route through the dispatcher or the handler called
// directly.
TEST(OpenMap, AnIdWithoutAUseClosesItByEitherRoute) {
    const Fixture f;
    for (const bool dispatched : {false, true}) {
        SCOPED_TRACE(dispatched);
        // A new app for each route, so the second starts from the same state as the first.
        App app = file_editor(f);
        editor_open_map_dialog(app);
        ASSERT_TRUE(window<OpenMapModal>(app));
        if (dispatched)
            app.dispatch_ui_events({{ui::UiEventKind::Activated, 7305, 0}});
        else
            editor_modal_command(app, 7305);
        EXPECT_FALSE(editor(app).modal);
        // Zero means that no text field has the focus once the window is gone.
        EXPECT_EQ(editor(app).focused_field, 0u);
    }
}

TEST(OpenMap, OwnMapsFirstThenTheGamesAndOkOpensTheChosenOne) {
    const Fixture f;
    App app = file_editor(f);
    const formats::Bytes lake = support::local_industry_map();
    // The mixed-case extension has to be accepted, and the path stored later must keep this
    // spelling.
    test::write_bytes(own_maps(f) / "Big Lake.Mp2", lake);
    test::write_bytes(own_maps(f) / "Alpha.mp2", lake);
    // This file and the directory below must stay out of the list: one has the wrong extension,
    // the other the right extension but is no file.
    test::write_bytes(own_maps(f) / "notes.map", lake);
    fs::create_directories(own_maps(f) / "x.mp2");
    test::write_bytes(game_maps(f) / "Big Lake.mp2", lake);
    // The contents are garbage, yet the file is listed like a map. The damage shows when it is
    // opened.
    test::write_bytes(own_maps(f) / "Broken.mp2", formats::Bytes(40, 'x'));

    editor(app).dirty = false;
    app.dispatch_ui_events({ui::UiEvent{ui::UiEventKind::Activated, 7205, 0}});
    const OpenMapModal* open = window<OpenMapModal>(app);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->selected, 0u);
    // Own maps come first, sorted by name and marked with a star. The game's rows are taken from
    // list_map_files itself, so the test does not depend on a fixed order for them.
    Names want = {"* Alpha", "* Big Lake", "* Broken"};
    for (const FrontEndListEntry& e : list_map_files(f.dir.path() / "kb3"))
        want.push_back(e.name);
    EXPECT_EQ(want.size(), 5u);  // the game's Big Lake and the template
    EXPECT_EQ(row_names(*open), want);

    // The list's selection, as the dispatcher hands it on; then a broken file.
    app.dispatch_ui_events({ui::UiEvent{ui::UiEventKind::Changed, OPEN_MAP_LIST_ID, 2}});
    ASSERT_TRUE(window<OpenMapModal>(app));
    EXPECT_EQ(window<OpenMapModal>(app)->selected, 2u);
    // Kept to show below that a failed load leaves the current map in place.
    const std::string before = app.game()->world.sim->map.name;
    editor_modal_command(app, MODAL_PRIMARY_ID);
    EXPECT_FALSE(editor(app).modal);
    ASSERT_TRUE(editor(app).status_text);
    // Just the start of the message is compared, since the reason for the failure may follow the
    // path.
    EXPECT_TRUE(editor(app).status_text->starts_with("Cannot load: " +
                                                     (own_maps(f) / "Broken.mp2").string()))
        << *editor(app).status_text;
    EXPECT_FALSE(editor(app).status_ok);
    EXPECT_EQ(app.game()->world.sim->map.name, before);

    // A map of the saves folder keeps its path; one of the game's has none.
    const struct {
        // Rows 0 to 2 are the starred own maps, with Broken at 2; rows 3 and 4 are the game's.
        std::size_t row;
        std::optional<fs::path> stored;
    } cases[] = {{1, own_maps(f) / "Big Lake.Mp2"}, {3, std::nullopt}, {4, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        editor_open_map_dialog(app);
        // The path is copied out now because the window that owns the rows closes when the map
        // opens.
        const fs::path chosen = window<OpenMapModal>(app)->rows.at(c.row).path;
        open_map_select(app, c.row);
        editor_modal_command(app, OPEN_MAP_LIST_ID);  // the chosen row activated
        EXPECT_FALSE(editor(app).modal);
        // The message left by the broken file must be cleared by a successful load. The text is
        // dereferenced just when the check fails, which is when there is one.
        EXPECT_FALSE(editor(app).status_text) << *editor(app).status_text;
        EXPECT_EQ(editor(app).path, c.stored);
        EXPECT_FALSE(editor(app).dirty);
        // For row 1 this ties the stored path to the one the row listed.
        EXPECT_EQ(c.stored.value_or(chosen), chosen);
    }
    // Cancel closes the window and opens nothing.
    editor_open_map_dialog(app);
    editor_modal_command(app, MODAL_SECONDARY_ID);
    EXPECT_FALSE(editor(app).modal);
    // The last map opened was row 4, one of the game's, so there was no stored path and Cancel
    // must not add one.
    EXPECT_EQ(editor(app).path, std::nullopt);
}

TEST(OpenMap, WithoutRowsOkKeepsTheWindowOpen) {
    const Fixture f;  // no template, no maps, no saves folder's maps
    App app = f.app();
    // With true the editor starts on the Open Map window, with false, as in file_editor, on New
    // Map. That helper is not used here because its template would put a row into the list.
    editor_start(app, true);
    ASSERT_TRUE(app.game() && app.game()->editor);
    ASSERT_TRUE(window<OpenMapModal>(app));
    EXPECT_TRUE(window<OpenMapModal>(app)->rows.empty());
    editor_modal_command(app, MODAL_PRIMARY_ID);
    // There is no row to open, so OK does nothing: no close and no message.
    ASSERT_TRUE(window<OpenMapModal>(app));
    EXPECT_FALSE(editor(app).status_text);
}

TEST(SaveMapAs, WritesTheStemInTheMapsFolderAndKeepsTheTypedName) {
    const Fixture f;
    App app = file_editor(f);
    // File name and map name part ways here. The typed "a/b" is stored in the map unchanged, but
    // its slash becomes an underscore for the file, a_b.MP2. An empty typed name gives the file
    // save.MP2 and an empty map name, while an empty scenario name makes the window open with
    // "map".
    const struct {
        std::string scenario;  // the session's scenario name
        std::string typed;     // replaces the opening name; none keeps it
        // Needed as a flag of its own because an empty typed name is one of the cases, so
        // emptiness cannot mean "leave the name alone".
        bool type;
        std::string file;
        std::string name;
    } cases[] = {
        {"", "", false, "map.MP2", "map"},
        {"Delta", "", false, "Delta.MP2", "Delta"},
        {"Delta", "a/b", true, "a_b.MP2", "a/b"},
        {"Delta", "", true, "save.MP2", ""},
        // The same stem again replaces the file.
        {"Delta", "a/b", true, "a_b.MP2", "a/b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed + " " + c.file);
        app.game()->scenario_name = c.scenario;
        app.dispatch_ui_events({ui::UiEvent{ui::UiEventKind::Activated, 7204, 0}});
        SaveMapAsModal* w = window<SaveMapAsModal>(app);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->name, c.scenario.empty() ? "map" : c.scenario);
        EXPECT_EQ(editor(app).focused_field, 1u);
        // The name is set in the modal directly, in place of key input, and must be there before
        // OK reads it.
        if (c.type) w->name = c.typed;
        editor_modal_command(app, MODAL_PRIMARY_ID);
        EXPECT_FALSE(editor(app).modal);
        const fs::path target = own_maps(f) / c.file;
        EXPECT_EQ(editor(app).status_text, "Saved " + c.file);
        EXPECT_EQ(editor(app).path, target);
        // Reading the file back checks what reached the disk, not just the editor's state.
        auto written = read_editor_map(target);
        ASSERT_TRUE(written);
        EXPECT_EQ(written->name, c.name);
    }
    // No saves folder: the refusal says so and nothing is written.
    app.saves_dir.reset();
    // Removes what the cases above saved, so a stray write would show as the folder coming back.
    fs::remove_all(own_maps(f));
    editor_open_save_as(app);
    editor_modal_command(app, MODAL_PRIMARY_ID);
    EXPECT_FALSE(editor(app).modal);
    EXPECT_EQ(editor(app).status_text, "Cannot save: there is no saves folder");
    EXPECT_FALSE(editor(app).status_ok);
    EXPECT_FALSE(fs::exists(own_maps(f)));
    // Cancel writes nothing either.
    app.saves_dir = f.dir.path() / "saves";
    // The saves folder is available again, so if nothing is written it is because of Cancel.
    editor_open_save_as(app);
    editor_modal_command(app, MODAL_SECONDARY_ID);
    EXPECT_FALSE(editor(app).modal);
    EXPECT_FALSE(fs::exists(own_maps(f)));
}

// Save Map As and Save both write the header's preview picture of the map
// as it stands, whatever the header held before.
TEST(SaveMapAs, EachSaveRefreshesTheMapsPreviewPicture) {
    const Fixture f;
    App app = file_editor(f);
    // Save Map As has to go first: it sets the path that the plain Save in the second round writes
    // to.
    for (const bool as : {true, false}) {
        SCOPED_TRACE(as ? "Save Map As" : "Save");
        // The picture in the live map is overwritten with 0xEE in both rounds, so a save that
        // merely copied the header would be caught.
        const auto stale =
            sim::header_block(app.game()->world.sim->map).run_mut(formats::HeaderBlock::preview);
        std::fill(stale.begin(), stale.end(), std::uint8_t{0xEE});
        editor_save(app, as);
        // Save Map As opens its window and writes on OK; plain Save has no window to confirm.
        if (as) editor_modal_command(app, MODAL_PRIMARY_ID);
        ASSERT_TRUE(editor(app).path);
        EXPECT_EQ(editor(app).status_text, "Saved " + editor(app).path->filename().string());
        auto written = read_editor_map(*editor(app).path);
        ASSERT_TRUE(written);
        const auto stored = sim::header_block(*written).run(formats::HeaderBlock::preview);
        // The expected picture is worked out from the map just read back, and the comparison
        // covers its length as well as its bytes.
        const formats::Bytes want = sim::map_preview_image(*written);
        EXPECT_TRUE(std::equal(stored.begin(), stored.end(), want.begin(), want.end()));
    }
}

TEST(NewMap, SizesStepWithinTheirBoundsAndTheTerrainButtonsPickTheType) {
    const Fixture f;
    App app = file_editor(f);
    editor(app).dirty = false;
    editor_new_map_dialog(app);
    ASSERT_TRUE(window<NewMapModal>(app));
    EXPECT_EQ(window<NewMapModal>(app)->name, "New map");
    EXPECT_EQ(editor(app).focused_field, 1u);
    // The steps build on each other and move by 10 from 120 by 120. Ids 7340 and 7341 shrink and
    // widen the width, 7342 and 7343 do the same for the height. Twenty steps down from 110 stop
    // at 20, three up give 50, forty up from 120 stop at 500, and two down give 480. Id 7305 has
    // no use here and, unlike in Open Map, leaves the window open.
    const struct {
        std::uint32_t id;
        int times;
        std::uint64_t width, height;
    } steps[] = {{7340, 1, 110, 120}, {7340, 20, 20, 120}, {7341, 3, 50, 120},
                 {7343, 40, 50, 500}, {7342, 2, 50, 480},  {7305, 1, 50, 480}};
    for (const auto& s : steps) {
        for (int k = 0; k < s.times; ++k)
            editor_modal_command(app, s.id);
        const NewMapModal* w = window<NewMapModal>(app);
        ASSERT_TRUE(w) << s.id;
        EXPECT_EQ(std::pair(w->width, w->height), std::pair(s.width, s.height)) << s.id;
    }
    // Cancel leaves the map and its changed flag as they were.
    const formats::Bytes before = app.game()->world.sim->map.to_bytes();
    editor_modal_command(app, MODAL_SECONDARY_ID);
    EXPECT_FALSE(editor(app).modal);
    EXPECT_FALSE(editor(app).dirty);
    EXPECT_EQ(app.game()->world.sim->map.to_bytes(), before);

    // The button's number is not the terrain type stored in the tile: button 9 gives 12 and 15
    // gives 18, while 0 stays 0.
    const struct {
        std::uint32_t button;
        std::uint8_t terrain;
    } terrains[] = {{9, 12}, {15, 18}, {0, 0}};
    for (const auto& t : terrains) {
        SCOPED_TRACE(t.button);
        editor_new_map_dialog(app);
        editor_modal_command(app, 7341);  // 130 wide
        editor_modal_command(app, 7350 + t.button);
        EXPECT_EQ(window<NewMapModal>(app)->base_terrain, t.button);
        editor_modal_command(app, MODAL_PRIMARY_ID);
        EXPECT_FALSE(editor(app).modal);
        const formats::Map& map = app.game()->world.sim->map;
        EXPECT_EQ(std::pair(map.width, map.height), std::pair(130u, 120u));
        // Tile 65, 60 is the middle of the 130 by 120 map, away from its edges.
        EXPECT_EQ(sim::tile_terrain_type(map, 65, 60), t.terrain);
        EXPECT_EQ(map.name, "New map");
        EXPECT_TRUE(editor(app).dirty);
    }
}

// Text that is empty or holds something other than digits counts as 100. At most four digits are
// used, so "12345" gives 1234. A zero passes through as 0 at this stage.
TEST(NewMap, HeightScaleText) {
    const struct {
        std::string_view text;
        std::int32_t scale;
    } cases[] = {{"", 100}, {"0", 0}, {"7", 7}, {"2000", 2000}, {"12345", 1234}, {"1a", 100}};
    for (const auto& c : cases)
        EXPECT_EQ(new_map_height_scale(c.text), c.scale) << c.text;
}

// A one-plane picture whose brightness climbs from left to right.
formats::Bytes ramp_pcx() {
    support::PcxPicture p;
    // PCX bounds are inclusive, so a maximum of 15 means 16 pixels.
    p.xmax = 15;
    p.ymax = 15;
    formats::Bytes plane;
    // Each row runs 0, 16, 32 and so on up to 240, which still fits a byte. The slope gives the
    // height scale something to act on; a flat picture might hide its effect.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            plane.push_back(static_cast<std::uint8_t>(x * 16));
    p.planes.push_back(plane);
    return support::pcx_file(p);
}

TEST(NewMap, FromImageFindsTheFileOrReopensAFreshForm) {
    const Fixture f;
    App app = file_editor(f);
    const formats::Bytes good = ramp_pcx();
    test::write_bytes(f.dir.path() / "kb3" / "RELIEF.PCX", good);
    // The same bytes as RELIEF.PCX, so the reliefs compared at the end can differ through the
    // scale alone.
    const fs::path own = f.file("own.pcx", good);
    formats::Bytes no_palette = support::pcx_file(support::pcx_flat(7, 7, 1, 9));
    // An indexed PCX with 256 colours ends with a marker byte and 256 colours of three bytes, 769
    // bytes in all. Cutting them off leaves a picture without a palette.
    no_palette.resize(no_palette.size() - 769);
    formats::Bytes no_planes = support::pcx_file(support::pcx_flat(7, 7, 3, 9));
    // Byte 65 of a PCX header holds the number of colour planes.
    no_planes[65] = 0;
    formats::Bytes five_planes = support::pcx_file(support::pcx_flat(7, 7, 3, 9));
    five_planes[65] = 5;
    // The first file has 100 bytes, fewer than the 128 of a PCX header.
    const fs::path bad[] = {f.file("short.pcx", formats::Bytes(100, 10)),
                            f.file("nopal.pcx", no_palette), f.file("noplanes.pcx", no_planes),
                            f.file("five.pcx", five_planes)};

    // A bare name is looked up in the game folder and a full path is taken as given, with blanks
    // around it removed. A path whose letter case differs from the file's counts as not found.
    const struct {
        std::string file;
        std::string scale;
        bool imports;
    } cases[] = {
        {"RELIEF.PCX", "100", true},             // found in the game folder
        {"  " + own.string() + "  ", "", true},  // the user's own file, trimmed
        {own.string(), "0", true},
        {own.string(), "1", true},
        {(f.dir.path() / "kb3" / "relief.pcx").string(), "100", false},
        {"../kb3/RELIEF.PCX", "100", false},  // never joined with ".."
        {bad[0].string(), "100", false},
        {bad[1].string(), "100", false},
        {bad[2].string(), "100", false},
        {bad[3].string(), "100", false},
    };
    std::vector<std::vector<std::int16_t>> reliefs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        editor_new_map_dialog(app);
        NewMapModal* w = window<NewMapModal>(app);
        ASSERT_TRUE(w);
        w->image_file = c.file;
        w->height_scale_text = c.scale;
        w->name = "Relief";
        w->width = 40;
        w->height = 30;
        w->base_terrain = 9;
        // Taken after the window opens and before the import, so the refused cases can show that
        // the map did not change.
        const formats::Bytes before = app.game()->world.sim->map.to_bytes();
        editor_modal_command(app, 7366);
        const formats::Map& map = app.game()->world.sim->map;
        if (c.imports) {
            EXPECT_FALSE(editor(app).modal);
            EXPECT_EQ(std::pair(map.width, map.height), std::pair(40u, 30u));
            EXPECT_EQ(map.name, "Relief");
            // The tile is the middle of the 40 by 30 map. The form asks for terrain 9, which gives
            // type 12 on a map made from scratch, but an imported relief has 6 here.
            EXPECT_EQ(sim::tile_terrain_type(map, 20, 15), 6);
            EXPECT_TRUE(editor(app).scene_redraw && editor(app).minimap_redraw);
            EXPECT_TRUE(editor(app).dirty);
            reliefs.push_back(map.elevation);
            continue;
        }
        EXPECT_EQ(editor(app).status_text,
                  "The image could not be read (an indexed or 24-bit PCX is needed).");
        // A refused image discards the form: the name, the size of 40 by 30 and terrain 9 entered
        // above are back at their starting values. The old window pointer must not be used after
        // the command.
        const NewMapModal* fresh = window<NewMapModal>(app);
        ASSERT_TRUE(fresh);
        EXPECT_EQ(fresh->name, "New map");
        EXPECT_EQ(std::pair(fresh->width, fresh->height),
                  std::pair(std::uint64_t{120}, std::uint64_t{120}));
        EXPECT_EQ(fresh->base_terrain, 5u);
        EXPECT_EQ(map.to_bytes(), before);
    }
    // The reliefs follow the order of the importing cases: scale 100, empty, 0 and 1. The count is
    // fatal because the checks below index up to 3.
    ASSERT_EQ(reliefs.size(), 4u);
    EXPECT_EQ(reliefs[0], reliefs[1]);  // an empty scale is 100
    EXPECT_EQ(reliefs[2], reliefs[3]);  // 0 acts as 1
    EXPECT_NE(reliefs[0], reliefs[3]);
}

}  // namespace
}  // namespace kelbo::game
