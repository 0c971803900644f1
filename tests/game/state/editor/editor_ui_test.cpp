// The map editor's session: the template a new map is made from, opening,
// undo, leaving with the Unsaved changes question, and saving.
#include <gtest/gtest.h>

#include <csignal>
#include <sstream>

#include "app_fixture.hpp"
#include "game/app/app.hpp"
#include "game/startup/startup.hpp"
#include "game/state/editor/editor_ui.hpp"
#include "game/state/editor/editor_ui_tools.hpp"
#include "game/state/editor/modals/editor_modals.hpp"
#include "game/state/editor/terrain_types.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/trains/car_record.hpp"
#include "support/install/synthetic_install.hpp"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace kelbo::game {
namespace {

using Calls = std::vector<std::string>;

// The name goes in as both name and title, so a test can tell which file was picked by reading the
// name back. The side serves as width and height, which makes it the only measure of size when the
// maps are compared.
formats::Bytes editor_named_map(std::uint32_t version, std::string_view name, std::uint32_t side) {
    support::MapImageBuilder b(version, side, side);
    b.name(name).title(name);
    return b.build();
}

fs::path editor_maps_dir(const Fixture& f) {
    return f.dir.path() / "kb3" / "maps";
}

// Has to run before anything makes a new map. Without a usable scenario in this folder the search
// ends in the "no scenario to use as the template" error.
void editor_add_template(const Fixture& f) {
    test::write_bytes(editor_maps_dir(f) / "Local Industry.MP2", support::local_industry_map());
}

// The exchange hands over the recorded calls and leaves an empty list, so what is read later comes
// only from later steps. The callers below use it just for the emptying.
Calls editor_take_calls(App& app) {
    return std::exchange(app.unbuilt_calls, {});
}

// Neither pointer is checked, so call this only while an editor session is open; after a quit to
// the front end there is nothing to refer to. Looking the state up on each call also avoids
// keeping a reference across a step that puts another session in place.
EditorState& editor_of(App& app) {
    return *app.game()->editor;
}

// An editor on the default map, as the front end's New Map leaves it.
App editor_started(const Fixture& f) {
    // The template is written before the app exists, because editor_start needs it to make the
    // default map.
    editor_add_template(f);
    App app = f.app();
    editor_start(app, false);
    // A fatal ASSERT only compiles in a function returning void, so a helper that returns the App
    // has to use EXPECT.
    EXPECT_TRUE(app.game() && app.game()->editor);
    app.unbuilt_calls.clear();
    return app;
}

// Each case fills a maps folder and asks which scenario serves as the template. The name read back
// from the parsed map identifies the file, so the letter case of the file name on disk plays no
// part in the comparison.
TEST(EditorTemplate, TheNamedScenariosComeFirstElseTheSmallestScenarioMap) {
    using formats::MAP_VERSION_233C;
    using formats::MAP_VERSION_2348;
    struct File {
        const char* name;
        formats::Bytes bytes;
    };
    // A run of one repeated byte that does not parse as a map. It shows that a bad file is passed
    // over and does not end the search.
    const formats::Bytes garbage(700, 0x5A);
    // The order of preference is not alphabetical: Sunset wins although Robber sorts first, and
    // Local wins over Sunset. In the fallback case Older has side 4, the smallest of all, but its
    // layout rules it out, so Small with side 12 beats Big with side 24.
    const struct {
        const char* what;
        std::vector<File> files;
        std::string want;  // the template's name; empty: the error
    } cases[] = {
        {"first named one there",
         {{"ROBBER Baron.MP2", editor_named_map(MAP_VERSION_2348, "Robber", 8)},
          {"Sunset and Lonley.MP2", editor_named_map(MAP_VERSION_2348, "Sunset", 8)}},
         "Sunset"},
        {"another letter case",
         {{"local INDUSTRY.mp2", editor_named_map(MAP_VERSION_2348, "Local", 8)},
          {"Sunset and Lonley.MP2", editor_named_map(MAP_VERSION_2348, "Sunset", 8)}},
         "Local"},
        {"a named file that does not parse is skipped",
         {{"Local Industry.MP2", garbage},
          {"ROBBER Baron.MP2", editor_named_map(MAP_VERSION_2348, "Robber", 8)}},
         "Robber"},
        {"the smallest map of the newer layout",
         {{"Big.MP2", editor_named_map(MAP_VERSION_2348, "Big", 24)},
          {"Small.MP2", editor_named_map(MAP_VERSION_2348, "Small", 12)},
          {"Older.MAP", editor_named_map(MAP_VERSION_233C, "Older", 4)},
          {"Broken.MP2", garbage}},
         "Small"},
        {"nothing usable", {{"Older.MAP", editor_named_map(MAP_VERSION_233C, "Older", 4)}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fixture of its own for each case, so the files of the case before cannot be found.
        const Fixture f;
        for (const File& file : c.files)
            test::write_bytes(editor_maps_dir(f) / file.name, file.bytes);
        const App app = f.app();
        const auto found = find_template_scenario(app);
        // An empty name stands for the expected error. The ASSERT in each branch comes first
        // because error() may be read only on a failure and the map only on a success.
        if (c.want.empty()) {
            ASSERT_FALSE(found);
            EXPECT_EQ(found.error().joined(), "no scenario to use as the template of a new map");
        } else {
            ASSERT_TRUE(found) << found.error().joined();
            EXPECT_EQ(found->name, c.want);
        }
    }
}

// Pins the state a new session starts from, then shows that a clean session quits without a
// question.
TEST(EditorStart, NewMapOpensTheDefaultMapNotDirtyAndQuitLeavesAtOnce) {
    const Fixture f;
    App app = editor_started(f);
    const GameSession& g = *app.game();
    const EditorState& e = *g.editor;
    ASSERT_TRUE(g.world.sim);
    EXPECT_EQ(g.world.sim->map.width, 120u);
    EXPECT_EQ(g.world.sim->map.height, 120u);
    EXPECT_EQ(g.scenario_name, "New map");
    EXPECT_EQ(g.world.speed, 0);
    EXPECT_FALSE(e.dirty);
    // With no path remembered, the first Save has to ask where to write.
    EXPECT_FALSE(e.path);
    EXPECT_EQ(e.tool, EditorTool::Height);
    EXPECT_EQ(e.brush, 1u);
    // Rows 0 to 5 of the Add list are the special entries, so 6 is the first building.
    EXPECT_EQ(e.add_row, 6u);
    EXPECT_EQ(e.add_buildings.size(), 98u);
    EXPECT_TRUE(std::ranges::is_sorted(e.add_buildings, {}, &EditorBuilding::name));
    // Quit right after the start does not ask.
    editor_quit(app);
    // The session gives way to the front end in the same call, so g and e, which refer into it,
    // must not be read from here on.
    ASSERT_TRUE(app.front_end());
    EXPECT_EQ(app.front_end()->menu_screen, MENU_MAIN);
}

// With an empty maps folder the two buttons differ: New Map needs a template and fails, while Load
// Map needs none and opens an editor whose world has no sim.
TEST(EditorStart, TheFrontEndsButtonsWithoutATemplate) {
    const Fixture f;
    // New Map: the menu stays and says why.
    App app = f.app();
    // The event goes through the app's dispatch, so the button's wiring is tested together with
    // the failure it reports.
    app.dispatch_ui_events({ui::UiEvent{ui::UiEventKind::Activated, 414, 0}});
    ASSERT_TRUE(app.front_end());
    EXPECT_EQ(app.front_end()->pending_message, "no scenario to use as the template of a new map");
    // Load Map: Open Map over an editor with no map, where tools refuse.
    editor_take_calls(app);
    app.dispatch_ui_events({ui::UiEvent{ui::UiEventKind::Activated, 415, 0}});
    ASSERT_TRUE(app.game() && app.game()->editor);
    // An editor session can exist without a map, so editor code has to check the sim before it
    // touches the map.
    EXPECT_FALSE(app.game()->world.sim);
    // Stops the test here if no window is open, since the next line dereferences the modal.
    ASSERT_TRUE(editor_of(app).modal);
    EXPECT_TRUE(std::holds_alternative<OpenMapModal>(*editor_of(app).modal));
    // The tools refuse there with code 20.
    editor_of(app).tool = EditorTool::Bulldoze;
    editor_apply_tool(app, 1, 1, true);
    EXPECT_EQ(editor_of(app).status_text, "That object no longer exists.");
    // A refused tool must not leave an undo copy, and here there is no map that could be copied.
    EXPECT_TRUE(editor_of(app).undo.empty());
    // Saving has no map to write there.
    EXPECT_EQ(editor_write_map(app, f.dir.path() / "out" / "x.MP2").error(),
              "No game state to show.");
    // New Map of the editor shows the failure as the status.
    ASSERT_FALSE(new_editor_map(app, 64, 64, 5, "Try"));
    EXPECT_EQ(editor_of(app).status_text, "no scenario to use as the template of a new map");
    EXPECT_FALSE(editor_of(app).status_ok);
}

// The undo stack holds twelve copies. Thirteen pushes save corner heights 0 to 12, the oldest one,
// 0, falls out, and twelve undos walk back through 12, 11 and so on to 1. The untouched height 0
// can no longer be reached.
TEST(EditorUndo, ThirteenEditsAndTwelveUndosComeBackToTheFirstEdit) {
    const Fixture f;
    App app = editor_started(f);
    GameSession& g = *app.game();
    // Fetches the corner through the session on every use, because an undo puts another map in
    // place and a stored reference could be left pointing at the old heights.
    auto corner = [&]() -> std::int16_t& { return g.world.sim->map.elevation[0]; };
    corner() = 0;
    for (std::int16_t k = 1; k <= 13; ++k) {
        // The copy is taken before the change, since it must hold the state an undo returns to.
        editor_push_undo(app);
        corner() = k;
    }
    // The heights are written straight into the map here, so it is the push that marks the session
    // dirty.
    EXPECT_TRUE(editor_of(app).dirty);
    EXPECT_EQ(editor_of(app).undo.size(), 12u);
    // Sets a text first, so that the check after the undos can show that a real undo clears it.
    editor_set_status(app, "refused", false);
    for (int k = 0; k < 12; ++k)
        editor_undo(app);
    EXPECT_EQ(corner(), 1);  // the state after the first edit
    EXPECT_FALSE(editor_of(app).status_text);
    // A further undo only redraws, keeping the status.
    editor_of(app).scene_redraw = editor_of(app).minimap_redraw = false;
    editor_set_status(app, "kept", true);
    const auto rebuilds = app.rebuilds;
    editor_undo(app);
    EXPECT_EQ(corner(), 1);
    EXPECT_EQ(editor_of(app).status_text, "kept");
    // Both flags were cleared above, so finding them set proves that the undo on an empty stack
    // set them.
    EXPECT_TRUE(editor_of(app).scene_redraw && editor_of(app).minimap_redraw);
    EXPECT_EQ(app.rebuilds, rebuilds + 1);
    EXPECT_TRUE(editor_of(app).dirty);  // undo does not clear it
    // A dropped copy is not restored.
    editor_push_undo(app);
    corner() = 99;
    // All twelve copies were used up above, so the one just pushed is the only one, and dropping
    // it leaves the stack empty.
    editor_drop_undo(app);
    EXPECT_TRUE(editor_of(app).undo.empty());
}

// Follows the question from Quit to Cancel, then from Open... to Discard, and last from Quit to
// Discard. The window stores what comes after Discard, so one kind of window serves both leaving
// and opening.
TEST(EditorQuit, UnsavedChangesAskAndTheWindowsButtonsDecide) {
    const Fixture f;
    const ui::UiEvent discard{ui::UiEventKind::Activated, MODAL_PRIMARY_ID, 0};
    const ui::UiEvent cancel{ui::UiEventKind::Activated, MODAL_SECONDARY_ID, 0};
    App app = editor_started(f);
    // The push alone marks the map as changed; no real edit is needed to bring up the question.
    editor_push_undo(app);
    editor_quit(app);
    ASSERT_TRUE(editor_of(app).modal);
    // Checked before std::get, which throws when the variant holds another window.
    ASSERT_TRUE(std::holds_alternative<UnsavedChangesModal>(*editor_of(app).modal));
    EXPECT_EQ(std::get<UnsavedChangesModal>(*editor_of(app).modal).after_discard,
              UNSAVED_THEN_LEAVE);

    // The window: its title, question and two buttons.
    ui::UiTree tree(100);
    const ui::NodeIndex root = tree.add_root(ui::Panel{}, {0, 0, 0, 0, ui::Anchor::Fill});
    draw_editor_modal(app, tree, root);
    std::vector<std::string> texts;
    std::vector<std::pair<std::uint32_t, std::string>> buttons;
    // Collects in node order, so the comparisons below fix the order of the texts and buttons as
    // well as their wording. Button captions are kept apart from labels because they carry the id
    // that the events refer to.
    for (const ui::UiNode& n : tree.nodes) {
        if (const auto* l = std::get_if<ui::Label>(&n.widget)) texts.push_back(l->text);
        if (const auto* b = std::get_if<ui::Button>(&n.widget))
            buttons.emplace_back(b->id, b->text);
    }
    EXPECT_EQ(texts,
              (std::vector<std::string>{"UNSAVED CHANGES", "Discard the changes to this map?"}));
    EXPECT_EQ(buttons, (std::vector<std::pair<std::uint32_t, std::string>>{
                           {MODAL_SECONDARY_ID, "Cancel"}, {MODAL_PRIMARY_ID, "Discard"}}));

    // Cancel keeps the session and its changes.
    app.dispatch_ui_events({cancel});
    ASSERT_TRUE(app.game());
    EXPECT_FALSE(editor_of(app).modal);
    EXPECT_TRUE(editor_of(app).dirty);
    // Open... asks the same way and Discard goes on to Open Map.
    editor_take_calls(app);
    app.dispatch_ui_events({ui::UiEvent{ui::UiEventKind::Activated, 7205, 0}});
    ASSERT_TRUE(editor_of(app).modal);
    // The same kind of window as for Quit, but with the other follow-up stored, which is what
    // sends Discard to Open Map instead of the main menu.
    EXPECT_EQ(std::get<UnsavedChangesModal>(*editor_of(app).modal).after_discard,
              UNSAVED_THEN_OPEN_MAP);
    app.dispatch_ui_events({discard});
    ASSERT_TRUE(editor_of(app).modal);
    EXPECT_TRUE(std::holds_alternative<OpenMapModal>(*editor_of(app).modal));
    // Discard after Quit leaves for the main menu.
    editor_quit(app);
    app.dispatch_ui_events({discard});
    ASSERT_TRUE(app.front_end());
    EXPECT_EQ(app.front_end()->menu_screen, MENU_MAIN);
}

// Runs through the life of a saved map: no path, a first write to a chosen place, a second write
// to the remembered path, and a reopening that has no path again.
TEST(EditorSave, SavingWritesTheMapAndRemembersItsPath) {
    const Fixture f;
    App app = editor_started(f);
    // Without a path, Save and Save As only open Save Map As.
    for (const bool as : {false, true}) {
        editor_of(app).modal.reset();
        editor_save(app, as);
        ASSERT_TRUE(editor_of(app).modal);
        EXPECT_TRUE(std::holds_alternative<SaveMapAsModal>(*editor_of(app).modal));
    }
    editor_of(app).modal.reset();
    // Makes the session dirty, so that the check after the write shows that saving clears the
    // mark.
    editor_push_undo(app);
    // Neither "mine" nor "new" exists yet, so the write also has to make the folders above the
    // file.
    const fs::path target = f.dir.path() / "mine" / "new" / "Ridge.MP2";
    // Writing and reporting are separate steps: the write returns its result and the report turns
    // that into the status text.
    report_editor_save(app, editor_write_map(app, target));
    EXPECT_EQ(editor_of(app).status_text, "Saved Ridge.MP2");
    EXPECT_TRUE(editor_of(app).status_ok);
    EXPECT_FALSE(editor_of(app).dirty);
    EXPECT_EQ(editor_of(app).path, target);
    EXPECT_FALSE(fs::exists(atomic_temp_path(target)));
    // Lists the whole folder, which also catches a leftover under a name other than the expected
    // temporary one.
    std::vector<fs::path> in_folder;
    for (const auto& entry : fs::directory_iterator(target.parent_path()))
        in_folder.push_back(entry.path());
    EXPECT_EQ(in_folder, std::vector<fs::path>{target});
    // Reads the file back from disk, so the check covers what was written and not what the session
    // holds.
    auto saved = read_editor_map(target);
    ASSERT_TRUE(saved) << saved.error().joined();
    EXPECT_EQ(saved->width, 120u);
    EXPECT_EQ(saved->name, "New map");

    // Save writes to the remembered path again.
    app.game()->world.sim->map.elevation[0] = 321;
    editor_push_undo(app);
    editor_save(app, false);
    EXPECT_FALSE(editor_of(app).dirty);
    // The new height is in the same file, so Save used the remembered path and did not stop at the
    // Save Map As window.
    EXPECT_EQ(read_editor_map(target)->elevation[0], 321);
    // The saved file opens through the command line's road, without a path.
    ASSERT_TRUE(editor_open_file(app, target));
    // Without a path the next Save asks for a place again and does not write over the opened file.
    EXPECT_FALSE(editor_of(app).path);
    EXPECT_EQ(app.game()->scenario_name, "New map");
}

#ifndef _WIN32
// Tries five ways of naming a place in the game's folder. Each must be refused with the same text,
// and the session must stay dirty and without a path, so that the user can still save elsewhere.
TEST(EditorSave, NothingIsWrittenIntoTheGameFolder) {
    const Fixture f;
    App app = editor_started(f);
    const fs::path kb3 = f.dir.path() / "kb3";
    const fs::path outside = f.dir.path() / "outside";
    // The folder "sub" has to exist for the path that climbs out of it to resolve.
    fs::create_directories(outside / "sub");
    // A path through this link does not mention kb3 at all, so only resolving the link shows where
    // the file would land.
    fs::create_directory_symlink(kb3 / "maps", outside / "link");
    // Comparing the start of the path text would miss the link and the climb through "..". The
    // last case names the game folder itself and no file in it.
    const fs::path cases[] = {
        kb3 / "maps" / "Ridge.MP2",
        kb3 / "new" / "deeper" / "Ridge.MP2",  // a parent not made yet
        outside / "link" / "Ridge.MP2",        // a link into the game folder
        outside / "sub" / ".." / ".." / "kb3" / "Ridge.MP2",
        kb3,
    };
    for (const fs::path& target : cases) {
        SCOPED_TRACE(target.string());
        editor_push_undo(app);
        report_editor_save(app, editor_write_map(app, target));
        EXPECT_EQ(editor_of(app).status_text,
                  "Cannot save: The original game's folder is read only.");
        EXPECT_FALSE(editor_of(app).status_ok);
        EXPECT_TRUE(editor_of(app).dirty);
        EXPECT_FALSE(editor_of(app).path);
    }
    // The refusal has to come before any parent folder is made, or "new" would be left behind even
    // though no file was written.
    EXPECT_FALSE(fs::exists(kb3 / "new"));
    EXPECT_FALSE(fs::exists(kb3 / "maps" / "Ridge.MP2"));
    // The path with ".." resolves to this file, directly in the game folder.
    EXPECT_FALSE(fs::exists(kb3 / "Ridge.MP2"));
}

// Runs in a child process: exits 0 when the write failed and left the
// editor as it was.
[[noreturn]] void save_with_file_size_limit(App& app, const fs::path& target) {
    // The default action of this signal ends the process at the first write past the limit. When
    // it is ignored, the write fails with an error instead, and the save code's own failure path
    // runs.
    std::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limit are both 4096 bytes. The limit holds for the whole process, which is why
    // this must run in a child and not in the test itself.
    const rlimit lim{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &lim);
    const auto before = editor_of(app).path;
    const auto written = editor_write_map(app, target);
    // Three things must hold: the write reports a failure, the changes still count as unsaved, and
    // the remembered path is the one from before.
    const bool kept = !written && editor_of(app).dirty && editor_of(app).path == before;
    // Leaves at once, without exit handlers or static destructors, which belong to the parent's
    // run of the tests.
    std::_Exit(kept ? 0 : 1);
}

TEST(EditorSave, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
    const Fixture f;
    App app = editor_started(f);
    const fs::path target = f.dir.path() / "Ridge.MP2";
    // Three bytes that no map save would produce, so any change to the old file shows.
    test::write_bytes(target, formats::Bytes{1, 2, 3});
    editor_push_undo(app);
    // The map is far larger than the 4 KiB the child may write, as on a full disk.
    EXPECT_EXIT(save_with_file_size_limit(app, target), ::testing::ExitedWithCode(0), "");
    // The child's memory is gone, but its file changes would be visible here. The old bytes
    // survive only if the write does not touch the target before the new file is complete.
    EXPECT_EQ(test::read_bytes(target), (formats::Bytes{1, 2, 3}));
    EXPECT_FALSE(fs::exists(atomic_temp_path(target)));
}

// Both files are refused with the path as the message and the reason among the causes, and the
// front end stays up.
TEST(EditorOpen, AFileThatIsNotAMapOrAPipeIsRefusedNamingIt) {
    const Fixture f;
    App app = f.app();
    const fs::path text = f.file("notes.MP2", formats::Bytes(600, 'x'));
    const fs::path pipe = f.dir.path() / "pipe.MP2";
    // Nothing writes to this pipe, and a plain blocking open for reading would wait forever. The
    // opener has to look at the kind of file first, or the test hangs.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const fs::path& file : {text, pipe}) {
        const auto opened = editor_open_file(app, file);
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().message, file.string());
        EXPECT_FALSE(opened.error().causes.empty());
        EXPECT_TRUE(app.front_end());
    }
}

// Takes the game's own refusal as the expected text instead of spelling it out, so the two roads
// cannot drift apart unnoticed.
TEST(EditorOpen, AFileTheGameRefusesIsRefusedWithTheGamesMessage) {
    const Fixture f;
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; each one puts a
        // single bad record into a good map.
        void (*damage)(formats::Map&);
        const char* names;
    };
    const Case cases[] = {
        {"Links.MP2",
         [](formats::Map& m) {
             // Makes the pool's record size equal to the length of the record handed to pool_alloc
             // below.
             m.pool(sim::StationRecord::pool).record_size = sim::StationRecord::size;
             const auto id = *sim::pool_alloc(m, sim::PoolKind::Station,
                                              formats::Bytes(sim::StationRecord::size, 0));
             sim::find_record_mut<sim::StationRecord>(m, id)->set(sim::StationRecord::link_count,
                                                                  500'000'000);
         },
         "500000000 links in its list"},
        {"Cars.MP2",
         [](formats::Map& m) {
             m.pool(sim::CarRecord::pool).record_size = sim::CarRecord::size;
             const auto id =
                 *sim::pool_alloc(m, sim::PoolKind::Car, formats::Bytes(sim::CarRecord::size, 0));
             sim::find_record_mut<sim::CarRecord>(m, id)->set(sim::CarRecord::car_type, 200);
         },
         "car type 200 is not in the car table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Parsed anew for each case, so the damage of one case does not reach the next.
        auto map = formats::Map::parse(support::local_industry_map());
        ASSERT_TRUE(map);
        c.damage(*map);
        const fs::path file = f.file(c.name, map->to_bytes());
        // The game gets an App of its own, so its failed start cannot influence the editor's
        // attempt below.
        App game = f.app();
        const auto started = game.start_game(file, std::nullopt);
        ASSERT_FALSE(started);
        App app = f.app();
        const auto opened = editor_open_file(app, file);
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().joined(), started.error().joined());
        EXPECT_EQ(opened.error().message, file.string());
        // Comparing the two errors would also pass if both failed for some other reason, so the
        // text about the damaged record is looked for as well.
        EXPECT_NE(opened.error().joined().find(c.names), std::string::npos)
            << opened.error().joined();
        EXPECT_TRUE(app.front_end());
        // The editor's Open Map window reads through the same check.
        EXPECT_FALSE(read_editor_map(file));
    }
}

#ifdef KELBO_PROGRAM
struct EditorShot {
    int status;
    std::string err;
};

// Calls the program's main routine inside the test process and captures its streams. The extra
// words go last, which is where a file to open is named; with none, the editor starts on a new
// map. Standard output is captured but not returned.
EditorShot run_editor_shot(const Fixture& f, std::vector<std::string> extra) {
    std::vector<std::string> words = {"kelbo",    "--screenshot", (f.dir.path() / "e.png").string(),
                                      "--screen", "editor",       "--size",
                                      "320x240",  "--game-dir",   (f.dir.path() / "kb3").string()};
    words.insert(words.end(), extra.begin(), extra.end());
    const auto env = f.env();
    std::ostringstream out, err;
    const int status = run_main(words, env, out, err);
    return {status, err.str()};
}

// One run for each way of failing, then the last failing command again once its missing file is
// there.
TEST(EditorScreen, TheCommandLineEditorNamesTheFileItCannotOpen) {
    const Fixture f;
    const fs::path text = f.file("notes.MP2", formats::Bytes(600, 'x'));
    const fs::path pipe = f.dir.path() / "pipe.MP2";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // With no file on the command line the editor needs a template, and the error names this
    // scenario as the one it could not find.
    const std::string missing = (f.dir.path() / "kb3" / "maps" / "Local Industry.MP2").string();
    const struct {
        std::vector<std::string> extra;
        std::string names;
    } cases[] = {{{text.string()}, text.string()}, {{pipe.string()}, pipe.string()}, {{}, missing}};
    for (const auto& c : cases) {
        const EditorShot r = run_editor_shot(f, c.extra);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(r.err.starts_with("Error: " + c.names)) << r.err;
    }
    // The only change since the third case is this file, so the success below is due to it.
    editor_add_template(f);
    const EditorShot shot = run_editor_shot(f, {});
    EXPECT_EQ(shot.status, 0) << shot.err;
    EXPECT_TRUE(fs::exists(f.dir.path() / "e.png"));
}
#endif
#endif

}  // namespace
}  // namespace kelbo::game
