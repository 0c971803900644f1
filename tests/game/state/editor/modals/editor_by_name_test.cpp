// The editor's tools and windows chosen by name, directly and through the
// screenshot mode on the synthetic installation.
#include <gtest/gtest.h>

#include <sstream>
#include <variant>

#include "game/startup/startup.hpp"
#include "game/state/editor/modals/place_window.hpp"
#include "game/state/editor/editor_ui_names.hpp"
#include "game/state/editor/editor_ui_tools.hpp"
#include "sim/editor/refusal.hpp"

#include "modal_rig.hpp"

namespace kelbo::game {
namespace {

// Each row selects a tool in an editor and compares the tool with the settings a selection can
// touch, so a value that lands in the wrong field shows up. What mode and value do depends on the
// tool: paint with value 40 gives terrain 15 in mode 0 but terrain_mix 17 in mode 1, and add turns
// mode 3 into add_row 3 while tool_mode stays 0. Names must match in case, so "Paint" is refused.
TEST(EditorByName, ToolsByNameWithTheirModeAndCappedValue) {
    const struct {
        const char* name;
        std::uint64_t mode;
        std::optional<std::uint64_t> value;
        bool ok;
        EditorTool tool;
        // Untouched, these are add_row 6, terrain 5, terrain_mix 6 and tree_density 0. A refused
        // name must leave them so, with the Height tool still selected.
        std::uint64_t tool_mode, add_row, terrain, terrain_mix, tree_density;
    } cases[] = {
        {"paint", 1, 40, true, EditorTool::Paint, 1, 6, 5, 17, 0},
        {"paint", 0, 40, true, EditorTool::Paint, 0, 6, 15, 6, 0},
        {"trees", 0, 9, true, EditorTool::Trees, 0, 6, 5, 6, 7},
        {"add", 3, std::nullopt, true, EditorTool::Add, 0, 3, 5, 6, 0},
        {"height", 2, 4, true, EditorTool::Height, 2, 6, 4, 6, 0},
        {"select", 0, std::nullopt, true, EditorTool::Select, 0, 6, 5, 6, 0},
        {"overview", 0, std::nullopt, true, EditorTool::Overview, 0, 6, 5, 6, 0},
        {"territory", 0, std::nullopt, true, EditorTool::Territories, 0, 6, 5, 6, 0},
        {"nosuch", 1, 3, false, EditorTool::Height, 0, 6, 5, 6, 0},
        {"Paint", 1, 3, false, EditorTool::Height, 0, 6, 5, 6, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each row; otherwise the density of 7 from the trees row would carry over
        // into the rows after it.
        EditorModalRig rig;
        EXPECT_EQ(editor_select_tool_by_name(rig.app(), c.name, c.mode, c.value), c.ok);
        const EditorState& e = rig.editor();
        EXPECT_EQ(e.tool, c.tool);
        EXPECT_EQ(e.tool_mode, c.tool_mode);
        EXPECT_EQ(e.add_row, c.add_row);
        EXPECT_EQ(e.terrain, c.terrain);
        EXPECT_EQ(e.terrain_mix, c.terrain_mix);
        EXPECT_EQ(e.tree_density, c.tree_density);
    }
    // Outside the editor no name is known.
    const Fixture f;
    App app = f.app();
    EXPECT_FALSE(editor_select_tool_by_name(app, "paint", 0, std::nullopt));
    EXPECT_FALSE(editor_open_modal_by_name(app, "rules"));
}

TEST(EditorByName, WindowsByName) {
    const struct {
        const char* name;
        bool ok;
        // The numbers follow the order of the variant's alternatives, so inserting one ahead of
        // them shifts these rows. "players" and "ai" share 4 because both open the Map Options
        // window.
        std::optional<std::size_t> kind;  // the open modal's index in `EditorModal`
    } cases[] = {
        {"rules", true, 5}, {"territory", true, 7},          {"players", true, 4},
        {"ai", true, 4},    {"nosuch", false, std::nullopt}, {"Rules", false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditorModalRig rig;
        // With no modal at the start, the one found afterwards must come from the call, and a
        // refused name can be seen to open nothing.
        rig.editor().modal.reset();
        EXPECT_EQ(editor_open_modal_by_name(rig.app(), c.name), c.ok);
        if (c.kind) {
            ASSERT_TRUE(rig.editor().modal);
            EXPECT_EQ(rig.editor().modal->index(), *c.kind);
        } else {
            EXPECT_FALSE(rig.editor().modal);
        }
    }
    // A map without places has no place to open.
    EditorModalRig bare({}, support::roster_map(3));
    bare.editor().modal.reset();
    EXPECT_FALSE(editor_open_modal_by_name(bare.app(), "place"));
    EXPECT_FALSE(bare.editor().modal);
    EditorModalRig rig;
    rig.editor().modal.reset();
    // The territory window opens on the editor's current territory, here index 0, which is why its
    // id is compared with the first one of the world.
    rig.editor().territory = 0;
    ASSERT_TRUE(editor_open_modal_by_name(rig.app(), "territory"));
    EXPECT_EQ(std::get<TerritoryWindow>(*rig.editor().modal).form.id,
              rig.g().world.territories()[0].id);
    // The territory window is still open at this point, so this also checks that a window opened
    // by name replaces the one before it.
    ASSERT_TRUE(editor_open_modal_by_name(rig.app(), "players"));
    EXPECT_EQ(std::get<MapOptionsWindow>(*rig.editor().modal).page, MapOptionsPage::Players);
    // "place" opens the map's first place, as it stands.
    const auto first = first_place_id(rig.g().world);
    ASSERT_TRUE(first);
    ASSERT_TRUE(editor_open_modal_by_name(rig.app(), "place"));
    // The reference points into the open modal and must not be used once another window has been
    // opened.
    const auto& place = std::get<PlaceWindow>(*rig.editor().modal);
    EXPECT_EQ(place.form.id, *first);
    EXPECT_EQ(place.form, *rig.g().world.place_edit_form(*first));
    EXPECT_FALSE(place.is_new);
    // "image:" imports the picture through the New Map window; a picture
    // that cannot be read leaves a fresh form open.
    EXPECT_TRUE(editor_open_modal_by_name(rig.app(), "image:relief.pcx"));
    ASSERT_TRUE(rig.editor().modal);
    EXPECT_TRUE(std::holds_alternative<NewMapModal>(*rig.editor().modal));
}

struct NamedShot {
    int status = 0;
    std::string err;
    bool png = false;
};

// Runs the whole command line in-process through run_main and reports its status, its error text
// and whether a picture was written. The extra words go last, so a row can end with the path of a
// map file.
NamedShot named_editor_shot(const Fixture& f, std::vector<std::string> extra) {
    const auto png = f.dir.path() / "named.png";
    // The rows share one fixture and one file name; without the removal a picture from an earlier
    // run would be taken for this one's.
    std::filesystem::remove(png);
    std::vector<std::string> words = {"kelbo",    "--screenshot", png.string(),
                                      "--screen", "editor",       "--size",
                                      "320x240",  "--game-dir",   (f.dir.path() / "kb3").string()};
    words.insert(words.end(), extra.begin(), extra.end());
    std::ostringstream out, err;
    const int status = run_main(words, f.env(), out, err);
    return {status, err.str(), std::filesystem::exists(png)};
}

TEST(EditorByName, TheScreenshotModeReachesToolsAndWindowsByName) {
    const Fixture f;
    test::write_bytes(f.dir.path() / "kb3" / "maps" / "Local Industry.MP2",
                      support::local_industry_map());
    const std::string bare = f.file("bare.MP2", support::roster_map(3)).string();
    const struct {
        std::vector<std::string> extra;
        int status;
        std::string error;
    } cases[] = {
        {{"--page", "trees", "--sub", "1", "--tool", "players"}, 0, ""},
        {{"--tool", "ports"}, 0, ""},
        {{"--tool", "robbers"}, 0, ""},
        {{"--tool", "territory"}, 0, ""},
        {{"--tool", "rules"}, 0, ""},
        {{"--page", "nosuch"}, 1, "unknown editor tool group nosuch"},
        {{"--tool", "nosuch"}, 1, "unknown editor dialog nosuch"},
        {{"--tool", "place"}, 0, ""},
        {{"--tool", "place", bare}, 1, "unknown editor dialog place"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra[1]);
        const NamedShot shot = named_editor_shot(f, c.extra);
        EXPECT_EQ(shot.status, c.status) << shot.err;
        // A refused name must not leave a picture behind: the file exists exactly when the status
        // is 0.
        EXPECT_EQ(shot.png, c.status == 0);
        if (!c.error.empty()) {
            EXPECT_NE(shot.err.find(c.error), std::string::npos) << shot.err;
        }
    }
}

}  // namespace
}  // namespace kelbo::game
