// The front end's folder listings: which files a list holds, their order,
// the campaign split and the saved-game parts.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "formats/map/map.hpp"
#include "game/gamedir/listing.hpp"
#include "game/gamedir/map_preview.hpp"
#include "support/map_image_builder.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;

// Strips each path to its file name and keeps the order it was given, so a comparison checks both
// which files were listed and their order, without depending on where the temporary folder lies.
std::vector<std::string> listed_names(const std::vector<fs::path>& paths) {
    std::vector<std::string> out;
    for (const fs::path& p : paths)
        out.push_back(p.filename().string());
    return out;
}

std::vector<std::string> listed_entry_files(const std::vector<FrontEndListEntry>& rows) {
    std::vector<std::string> out;
    for (const FrontEndListEntry& r : rows)
        out.push_back(r.path.filename().string());
    return out;
}

// Builds a whole map image rather than a bare header and copies its bytes into a string, the form
// in which the tests here hand contents to TempDir::write.
std::string titled_map_text(std::string_view title, std::string_view name = "") {
    const formats::Bytes bytes = support::MapImageBuilder().title(title).name(name).build();
    return {bytes.begin(), bytes.end()};
}

// Written in lower case and without the dot; the files "Texas.MP2" and "a.MAP" below still have to
// match, so letter case is folded on the file's side.
constexpr std::array<std::string_view, 2> LISTED_MAP_EXTS = {"map", "mp2"};

TEST(FolderListing, KeepsRegularFilesOfTheListedExtensionsInByteOrder) {
    struct Case {
        std::vector<std::string> files;
        std::vector<std::string> listed;
    };
    // Names sort by unsigned byte, not by alphabet: 'M' (0x4D) puts "Texas.MP2" before
    // "Texas.map", 'B' comes before 'a', and the byte 0xC3 falls after 'z'. Just the last
    // extension counts, which drops "Texas.mp2.bak", and ".map" is dropped because a leading dot
    // begins a stem, not an extension.
    const std::vector<Case> cases = {
        {{"Texas.MP2", "Texas.map", "Texas.mp2.bak", ".map", "noext", "x."},
         {"Texas.MP2", "Texas.map"}},
        {{"b.map", "a.MAP"}, {"a.MAP", "b.map"}},
        {{"a.map", "B.map"}, {"B.map", "a.map"}},
        {{"\xC3\xA9.map", "z.map", "Z.mAp"}, {"Z.mAp", "z.map", "\xC3\xA9.map"}},
    };
    for (const Case& c : cases) {
        support::TempDir dir("listing");
        for (const std::string& f : c.files)
            dir.write(f, "x");
        EXPECT_EQ(listed_names(list_files_with_extensions(dir.path(), LISTED_MAP_EXTS)), c.listed);
    }
}

TEST(FolderListing, LeavesOutFoldersPipesAndInvalidExtensionsAndReadsNoMissingFolder) {
    support::TempDir dir("listing");
    dir.mkdir("x.map");
    // The pipe bears a listed extension, so nothing but its file type can keep it out. The
    // assertion matters: if the pipe were not created, the check below would pass without testing
    // anything.
    ASSERT_EQ(::mkfifo((dir / "pipe.map").c_str(), 0600), 0);
    dir.write("bad.m\xFF", "x");
    dir.write("ok.map", "x");
    // The invalid byte sequence is itself among the wanted extensions, so "bad.m\xFF" would match
    // byte for byte; its absence shows that the extension is refused for not being valid text.
    const std::array<std::string_view, 3> exts = {"map", "mp2", "m\xFF"};
    EXPECT_EQ(listed_names(list_files_with_extensions(dir.path(), exts)),
              std::vector<std::string>{"ok.map"});
    EXPECT_TRUE(list_files_with_extensions(dir / "missing", LISTED_MAP_EXTS).empty());
}

TEST(MapList, NamesEachMapByItsHeaderElseByItsStem) {
    support::TempDir dir("listing");
    dir.write("maps/Texas.MP2", titled_map_text("  Texas @@@ "));
    dir.write("maps/Short.map", std::string(100, 'x'));
    dir.write("maps/Tabbed.mp2", titled_map_text("a\tb", "Plain name"));
    const std::vector<FrontEndListEntry> rows = list_map_files(dir.path());
    // Rows follow the file names Short.map, Tabbed.mp2, Texas.MP2 and not the shown names, since
    // "Plain name" would otherwise come first. The 100-byte file is too short for a header and
    // falls back to its stem; the tab in the second title makes the map's name take over.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "Short");
    EXPECT_EQ(rows[1].name, "Plain name");
    EXPECT_EQ(rows[2].name, "Texas");
    for (const FrontEndListEntry& r : rows)
        EXPECT_EQ(r.kind, FrontEndEntryKind::MapFile);
    EXPECT_EQ(rows[2].path, dir / "maps/Texas.MP2");
}

// Only the first bytes of a map are read for its name: a file past what any
// map can be (its tail taking no room on the disk) is still named by its
// header, and one cut before its grids by its stem.
TEST(MapList, ReadsOnlyTheHeaderOfEachMap) {
    support::TempDir dir("listing");
    const fs::path huge = dir.write("maps/Huge.mp2", titled_map_text("Great Plains"));
    // One byte above the limit is enough to make a reader that loads or size-checks the whole file
    // refuse it.
    fs::resize_file(huge, map_file_max_bytes() + 1);
    const std::string whole = titled_map_text("Cut Valley");
    dir.write("maps/Cut.mp2", whole.substr(0, formats::MAP_NAMES_LEN + 16));
    const std::vector<FrontEndListEntry> rows = list_map_files(dir.path());
    ASSERT_EQ(rows.size(), 2u);
    // The image was built with the title "Cut Valley", yet the row shows the stem: a header that
    // is cut off gives no partial result.
    EXPECT_EQ(rows[0].name, "Cut");
    EXPECT_EQ(rows[1].name, "Great Plains");
}

TEST(MapList, FindsTheMapsAndGamesFoldersInAnotherLetterCase) {
    support::TempDir dir("listing");
    dir.write("MAPS/One.map", "x");
    dir.write("Games/Old.GAM", "x");
    EXPECT_EQ(listed_entry_files(list_map_files(dir.path())), std::vector<std::string>{"One.map"});
    EXPECT_EQ(listed_entry_files(list_front_end_saves(dir.path(), std::nullopt)),
              std::vector<std::string>{"Old.GAM"});
    // The exact name wins over another spelling.
    dir.write("maps/Two.map", "x");
    // The two folders are not merged: One.map in "MAPS" disappears as soon as "maps" exists. This
    // step needs a file system that tells letter case apart, or both files would land in one
    // folder.
    EXPECT_EQ(listed_entry_files(list_map_files(dir.path())), std::vector<std::string>{"Two.map"});
}

TEST(CampaignMaps, SplitByTheirFileNamesAndSortedLowerCased) {
    support::TempDir dir("listing");
    for (const char* f : {"#e05.mp2", "#E01.MP2", "#02.map", "#.map", "Plain.map"})
        dir.write(std::string("maps/") + f, "x");
    // Campaign 1 takes the names with an 'e' after the '#', in either case; campaign 0 takes the
    // other '#' names, even the bare "#.map"; number 2 has none. Names without '#' go to the setup
    // list, so these files appear in one list each.
    EXPECT_EQ(listed_entry_files(list_campaign_maps(dir.path(), 1)),
              (std::vector<std::string>{"#E01.MP2", "#e05.mp2"}));
    EXPECT_EQ(listed_entry_files(list_campaign_maps(dir.path(), 0)),
              (std::vector<std::string>{"#.map", "#02.map"}));
    EXPECT_TRUE(list_campaign_maps(dir.path(), 2).empty());
    EXPECT_EQ(listed_entry_files(list_setup_maps(dir.path())),
              std::vector<std::string>{"Plain.map"});
}

TEST(SavedGameList, OwnSavesFirstThenTheClassicGames) {
    struct Case {
        bool saves_folder;
        bool games_folder;
        std::vector<std::string> names;
        std::vector<FrontEndEntryKind> kinds;
    };
    const std::vector<Case> cases = {
        {true,
         true,
         {"Spring", "Autumn", "Old"},
         {FrontEndEntryKind::OwnSave, FrontEndEntryKind::OwnSave, FrontEndEntryKind::OriginalSave}},
        {false, true, {"Old"}, {FrontEndEntryKind::OriginalSave}},
        {true,
         false,
         {"Spring", "Autumn"},
         {FrontEndEntryKind::OwnSave, FrontEndEntryKind::OwnSave}},
    };
    for (const Case& c : cases) {
        support::TempDir dir("listing");
        // The modification times are set apart explicitly because two files written in quick
        // succession could carry the same one. Autumn is made the older file although its name
        // sorts first, so the expected order can come from the times alone. Spring.toml must not
        // add a row of its own.
        if (c.saves_folder) {
            dir.write("saves/Spring.gam", "x");
            dir.write("saves/Autumn.GAM", "x");
            dir.write("saves/Spring.toml", "x");
            // Autumn was saved an hour before Spring.
            fs::last_write_time(
                dir / "saves" / "Autumn.GAM",
                fs::last_write_time(dir / "saves" / "Spring.gam") - std::chrono::hours(1));
        }
        if (c.games_folder) dir.write("kb3/games/Old.GAM", "x");
        std::optional<fs::path> saves;
        // Without a saves folder the optional stays empty, instead of naming a folder that does
        // not exist.
        if (c.saves_folder) saves = dir / "saves";
        const auto rows = list_front_end_saves(dir / "kb3", saves);
        std::vector<std::string> names;
        std::vector<FrontEndEntryKind> kinds;
        for (const FrontEndListEntry& r : rows) {
            names.push_back(r.name);
            kinds.push_back(r.kind);
        }
        // Own saves newest first, as the Save/Load browser lists them:
        // "Spring.gam" before the older "Autumn.GAM", whatever their names.
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(kinds, c.kinds);
    }
}

}  // namespace
}  // namespace kelbo::game
