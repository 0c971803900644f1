/*
 * Exercises the search for installed copies of the game, from raw launcher records to the ordered
 * candidate list. The search has two stages: install_search_roots turns the current setting and a
 * DetectHost (profile folder, environment, registry) into SearchRoots, and detect_install walks
 * those into candidates holding a path, a source and the missing files. validate_game_dir and
 * search_game_dirs add to a shared InstallSearch in which the first entry for a folder stays, so
 * the order of sources decides the label a folder gets. The tests lay out small fake homes in a
 * TempDir and compare exact paths.
 */
#include "game/install/install_detect.hpp"

#include <gtest/gtest.h>

#include <map>

#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;
using support::TempDir;

// Lays out a complete (or partial) installation below the home folder.
fs::path make_install(const TempDir& home, std::string_view rel, bool complete = true) {
    // The contents are placeholders, since the tests look at names and file kinds. A partial
    // install lacks data/KB3.PK2 alone, so its missing list has exactly one entry.
    home.write(std::string(rel) + "/KB3_AUREX.EXE", "exe");
    home.write(std::string(rel) + "/default2.lng", "lng");
    if (complete) home.write(std::string(rel) + "/data/KB3.PK2", "pk2");
    return home / rel;
}

// A host with the temp tree as the profile folder and a fixed environment.
DetectHost host_for(const TempDir& home, std::map<std::string, fs::path> vars = {},
                    RegQuery reg = {}) {
    DetectHost host;
    host.profile = home.path();
    // The map moves into the closure, so the lookup stays valid after host_for returns. A name not
    // in the map reads as unset, which keeps the real environment out of this lookup.
    host.env = [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
        auto it = vars.find(std::string(name));
        if (it == vars.end()) return std::nullopt;
        return it->second.string();
    };
    host.reg = std::move(reg);
    return host;
}

std::vector<InstallCandidate> detect(const TempDir& home,
                                     std::optional<fs::path> current = std::nullopt,
                                     std::map<std::string, fs::path> vars = {}) {
    // Runs both stages together; tests that need to look at the roots in between, or to set drives
    // or a registry, call the two functions themselves.
    return detect_install(install_search_roots(current, host_for(home, std::move(vars))));
}

TEST(InstallDetect, MissingFilesAreListedInTableOrder) {
    TempDir t("install");
    EXPECT_EQ(missing_game_files(t / "nowhere"),
              (std::vector<std::string>{"data/KB3.PK2", "KB3_AUREX.EXE", "default2.lng"}));
    make_install(t, "g", false);
    t.mkdir("g/data/KB3.PK2");  // a folder of that name is not the file
    EXPECT_EQ(missing_game_files(t / "g"), std::vector<std::string>{"data/KB3.PK2"});
    // An empty file still counts as present: the list below names the two others and not the
    // archive.
    t.write("g2/data/KB3.PK2", "");
    EXPECT_EQ(InstallCandidate::make(t / "g2", InstallSource::ChosenByYou).missing,
              (std::vector<std::string>{"KB3_AUREX.EXE", "default2.lng"}));
}

TEST(InstallDetect, FolderNamesThatLookLikeTheGame) {
    // Case and separators inside the long name are ignored, so "Zem-Brook II" and "zem_brook" both
    // match. The short name must end at a non-letter or at the end of the text: "kb3-data" and
    // "kb3 " match, "kb3x" does not. Half of the long name is not enough, and an accented letter
    // is not folded to its plain form.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"Zem-Brook II", true}, {"ZemBrook II", true}, {"ZEMBROOK", true}, {"zem_brook", true},
        {"KB3", true},          {"kb3-data", true},    {"KB3_Game", true}, {"kb3x", false},
        {"kb3 ", true},         {"Games", false},      {"brook", false},   {"ZÈMBROOK", false},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(folder_name_matches(name), expected) << name;
}

TEST(InstallDetect, SamePathSplitsAtBothSeparators) {
    // The comparison works on the path's parts as text. Both slashes separate, and empty and "."
    // parts drop out, so "C:/Games//KB3/" has the same three parts as the backslash form. Letter
    // case counts, and ".." is kept as an ordinary part, so "/a/b/.." differs from "/a".
    EXPECT_TRUE(same_path("C:\\Games\\KB3", "C:/Games//KB3/"));
    EXPECT_TRUE(same_path("/a/./b", "/a/b"));
    EXPECT_FALSE(same_path("/a/B", "/a/b"));
    EXPECT_FALSE(same_path("/a/b/..", "/a"));
}

TEST(InstallDetect, AFolderIsListedOnceUnderItsFirstSource) {
    TempDir t("install");
    const fs::path game = make_install(t, "Games/Zembrook");
    fs::create_directory_symlink(game, t / "link");
    InstallSearch search;
    // The same folder is offered three times: plainly, with extra slashes and through a link.
    // Comparing text alone would not catch the link, whose last part is a different word.
    validate_game_dir(search, game, InstallSource::Gog, true);
    validate_game_dir(search, fs::path(game.string() + "//"), InstallSource::Lutris, false);
    validate_game_dir(search, t / "link", InstallSource::HeroicGog, false);
    ASSERT_EQ(search.candidates.size(), 1u);
    EXPECT_EQ(search.candidates[0].source, InstallSource::Gog);
    EXPECT_TRUE(search.candidates[0].complete());
}

TEST(InstallDetect, RequiringCompletenessLeavesTheFolderForALaterSearch) {
    TempDir t("install");
    const fs::path game = make_install(t, "store/KB3", false);
    InstallSearch search;
    // The last argument asks for a complete install. The refused folder must leave no trace in the
    // search, or the next step would take it for a duplicate and never list it.
    validate_game_dir(search, game, InstallSource::Gog, true);
    EXPECT_TRUE(search.candidates.empty());
    // Depth 0 looks at the direct children of "store", which is enough to reach KB3, and this
    // search accepts incomplete folders.
    search_game_dirs(search, t / "store", 0, InstallSource::WindowsFolder);
    ASSERT_EQ(search.candidates.size(), 1u);
    EXPECT_EQ(search.candidates[0].source, InstallSource::WindowsFolder);
    EXPECT_EQ(search.candidates[0].missing, std::vector<std::string>{"data/KB3.PK2"});
}

TEST(InstallDetect, NameSearchIsBoundedByDepthAndStopsAtAMatch) {
    TempDir t("install");
    make_install(t, "root/a/b/KB3");
    make_install(t, "root/Zembrook/inner/KB3");  // below a match: never reached
    make_install(t, "root/Games");               // complete, but not named like the game
    // Depth counts the levels below the root's own children. At 0 just root/Zembrook matches; at 1
    // the search also looks inside "a" and sees "b", which does not match; at 2 it reaches
    // root/a/b/KB3, giving two. The copy below Zembrook would raise the count if a match did not
    // end the descent.
    for (const auto& [depth, found] :
         std::vector<std::pair<std::uint32_t, std::size_t>>{{0, 1}, {1, 1}, {2, 2}}) {
        InstallSearch search;
        search_game_dirs(search, t / "root", depth, InstallSource::WindowsFolder);
        EXPECT_EQ(search.candidates.size(), found) << depth;
    }
}

TEST(InstallDetect, OnlyTheCurrentSettingWhenNothingElseIsThere) {
    TempDir t("install");
    // The configured folder is listed even when it does not exist, with all three files missing,
    // so the user can still see what the setting points to.
    const auto found = detect(t, t / "not-there");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].source, InstallSource::CurrentSetting);
    EXPECT_EQ(found[0].missing.size(), 3u);
    EXPECT_TRUE(detect(t).empty());
}

TEST(InstallDetect, CurrentSettingFirstThenCompleteThenIncomplete) {
    TempDir t("install");
    make_install(t, "GOG Games/KB3 Old", false);
    make_install(t, "GOG Games/KB3 New");
    // The current setting is incomplete and its name does not match, yet it must stay ahead of the
    // complete install. Completeness orders just the entries after it.
    const fs::path current = make_install(t, "elsewhere", false);
    const auto found = detect(t, current);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].path, current);
    EXPECT_EQ(found[1].path, t / "GOG Games/KB3 New");
    EXPECT_EQ(found[1].source, InstallSource::Gog);
    EXPECT_EQ(found[2].path, t / "GOG Games/KB3 Old");
}

TEST(InstallDetect, SteamLibrariesManifestsAndProtonPrefixes) {
    TempDir t("install");
    // The main root lists a second library twice (both files, two spellings)
    // and has an old-format numeric entry and a version number.
    const fs::path lib2 = t.mkdir("lib2");
    t.mkdir("lib2/steamapps");
    // This file has the nested form, with the folder under a "path" key. The "contentstatsid" pair
    // has a number as its value and must not become a library.
    t.write(".local/share/Steam/steamapps/libraryfolders.vdf",
            "\"libraryfolders\"\n{\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + lib2.string() +
                "\"\n\t}\n\t\"contentstatsid\" \"12\"\n}\n");
    // Here the number itself is the key of the folder. The trailing slashes spell lib2 a second
    // way, and "2" with the value "20" looks like a library entry but holds no folder path.
    t.write(".local/share/Steam/config/libraryfolders.vdf",
            "\t\"1\"\t\"" + lib2.string() + "//\"\n\t\"2\"\t\"20\"\n");
    // A manifest whose name matches but whose folder is another word.
    t.write(".local/share/Steam/steamapps/appmanifest_100.acf",
            "\"AppState\"\n{\n\t\"Name\"\t\"Zembrook II\"\n\t\"installdir\"\t\"Rails\"\n"
            "\t\"installdir\"\t\"Other\"\n}\n");
    // "Rails" does not match by name, so it can be found only through the manifest's "Name". The
    // later "installdir" line must not displace the first.
    make_install(t, ".local/share/Steam/steamapps/common/Rails");
    // A manifest with neither matching, and unsafe install folders.
    t.write(".local/share/Steam/steamapps/appmanifest_200.acf",
            "\"name\" \"Other game\"\n\"installdir\" \"Games\"\n");
    make_install(t, ".local/share/Steam/steamapps/common/Games");
    t.write("lib2/steamapps/appmanifest_300.acf",
            "\"name\" \"KB3\"\n\"installdir\" \"../../up\"\n");
    // Joining with fs::path's / drops the left side when the right side is absolute, so taking
    // this value as it stands would lead to t/abs, a complete install outside the library. The
    // expected list leaves it out.
    t.write("lib2/steamapps/appmanifest_301.acf",
            "\"name\" \"KB3\"\n\"installdir\" \"" + (t / "abs").string() + "\"\n");
    make_install(t, "up");
    make_install(t, "abs");
    // A matching folder in the second library and one in a Proton prefix.
    make_install(t, "lib2/steamapps/common/KB3");
    make_install(t, "lib2/steamapps/compatdata/123/pfx/drive_c/Program Files/Pub/Zembrook");

    const auto found = detect(t);
    std::vector<fs::path> paths;
    for (const auto& c : found) {
        EXPECT_EQ(c.source, InstallSource::SteamLibrary) << c.path;
        paths.push_back(c.path);
    }
    // Libraries come in the order found, the main root first. Within lib2 the common folder comes
    // before the Proton prefix, and the install inside that prefix is labelled SteamLibrary, not
    // WinePrefix.
    EXPECT_EQ(paths, (std::vector<fs::path>{
                         t / ".local/share/Steam/steamapps/common/Rails",
                         lib2 / "steamapps/common/KB3",
                         lib2 / "steamapps/compatdata/123/pfx/drive_c/Program Files/Pub/Zembrook",
                     }));
}

// Each library is searched once, in the order the launcher files first name
// it, whatever spelling or link names it again.
TEST(InstallDetect, SteamLibrariesAreTakenOnceInTheOrderNamed) {
    struct Case {
        const char* what;
        std::vector<std::string> named;  // below the home folder, in vdf order
        std::vector<std::string> found;  // the libraries whose game is found
    };
    // A library keeps the spelling that named it first. In the link case "link" comes before
    // "libA", so the game is reported below "link" and the later libA entry is dropped as the same
    // folder. In the last case "gone" does not exist, and neither of its spellings may hide libA.
    const std::vector<Case> cases{
        {"each once", {"libA", "libB"}, {"libA", "libB"}},
        {"named again", {"libB", "libA", "libB"}, {"libB", "libA"}},
        {"other spellings", {"libA", "libA/", "./libA", "libB//", "libB"}, {"libA", "libB"}},
        {"through a link", {"link", "libB", "libA"}, {"link", "libB"}},
        {"missing folders are kept apart", {"gone", "gone/", "libA"}, {"libA"}},
    };
    for (const Case& c : cases) {
        TempDir t("install");
        t.mkdir(".local/share/Steam/steamapps");
        for (const char* lib : {"libA", "libB"}) {
            t.mkdir(std::string(lib) + "/steamapps");
            make_install(t, std::string(lib) + "/steamapps/common/KB3");
        }
        fs::create_directory_symlink(t / "libA", t / "link");
        std::string vdf = "\"libraryfolders\"\n{\n";
        // The names are joined as plain strings so that "./libA" and "libB//" reach the file
        // exactly as written in the table.
        for (const std::string& lib : c.named)
            vdf += "\t\"path\"\t\"" + (t.path().string() + "/" + lib) + "\"\n";
        t.write(".local/share/Steam/steamapps/libraryfolders.vdf", vdf + "}\n");
        std::vector<fs::path> want;
        for (const std::string& lib : c.found)
            want.push_back(fs::path(t.path().string() + "/" + lib) / "steamapps/common/KB3");
        std::vector<fs::path> got;
        for (const InstallCandidate& found : detect(t))
            got.push_back(found.path);
        EXPECT_EQ(got, want) << c.what;
    }
}

TEST(InstallDetect, PrefixesWinePrefixVariableAndStoreFolders) {
    TempDir t("install");
    // Counting from the children of Program Files, Pub is depth 0, Sub 1 and KB3 2. In the next
    // line C already stands at depth 2, so the KB3 below it is out of reach.
    make_install(t, ".wine/drive_c/Program Files (x86)/Pub/Sub/KB3");          // depth 2: found
    make_install(t, ".wine/drive_c/Program Files/A/B/C/KB3");                  // depth 3: not
    make_install(t, ".local/share/bottles/bottles/b1/drive_c/GOG Games/KB3");  // GOG source
    make_install(t, "custom/drive_c/Zembrook");                                // the root itself
    // WINEPREFIX adds a prefix that lies in none of the usual places, and its install comes after
    // those of .wine and bottles.
    const auto found = detect(t, std::nullopt, {{"WINEPREFIX", t / "custom"}});
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].path, t / ".wine/drive_c/Program Files (x86)/Pub/Sub/KB3");
    EXPECT_EQ(found[0].source, InstallSource::WinePrefix);
    EXPECT_EQ(found[1].path, t / ".local/share/bottles/bottles/b1/drive_c/GOG Games/KB3");
    // A GOG Games folder keeps its store's label even inside a Wine prefix, because the store
    // folders claim it before the general prefix search can.
    EXPECT_EQ(found[1].source, InstallSource::Gog);
    EXPECT_EQ(found[2].path, t / "custom/drive_c/Zembrook");
}

TEST(InstallDetect, DriveRootsAndTheirStoreFolders) {
    TempDir t("install");
    make_install(t, "D/Steam/steamapps/common/KB3");
    make_install(t, "D/Dunmere/Zembrook II");
    make_install(t, "D/GOG Galaxy/Games/KB3 Gold");
    make_install(t, "D/kb3");
    DetectHost host = host_for(t);
    host.drive_roots = {t / "D", t / "E"};  // E does not exist
    const SearchRoots roots = install_search_roots(std::nullopt, host);
    // A drive that does not exist is dropped while the roots are gathered, so detect_install never
    // sees it.
    EXPECT_EQ(roots.drives, std::vector<fs::path>{t / "D"});
    std::vector<std::pair<fs::path, InstallSource>> found;
    for (const auto& c : detect_install(roots))
        found.emplace_back(c.path, c.source);
    // The store folders are searched before the drive is searched by name, so the Steam and GOG
    // installs lead and keep their own sources. The other two are found by name, one of them a
    // level down, inside Dunmere.
    EXPECT_EQ(found, (std::vector<std::pair<fs::path, InstallSource>>{
                         {t / "D/Steam/steamapps/common/KB3", InstallSource::SteamLibrary},
                         {t / "D/GOG Galaxy/Games/KB3 Gold", InstallSource::Gog},
                         {t / "D/Dunmere/Zembrook II", InstallSource::WindowsFolder},
                         {t / "D/kb3", InstallSource::WindowsFolder},
                     }));
}

TEST(InstallDetect, HeroicAndLutrisRecords) {
    TempDir t("install");
    // Neither this folder's name nor that of the Lutris game matches the game, so the launcher
    // records alone lead to them.
    const fs::path heroic_game = make_install(t, "h/Some Title");
    const fs::path heroic_partial = make_install(t, "h/Partial", false);
    // The first entry puts spaces and a line break around the colon, which JSON allows. The second
    // points to an incomplete install, which this source does not list. The third has no colon,
    // and that broken entry must not cost the good ones before it.
    t.write(".config/heroic/gog_store/installed.json",
            "{\"installed\": [{\"install_path\" :\n \"" + heroic_game.string() +
                "\"}, {\"install_path\": \"" + heroic_partial.string() +
                "\"}, {\"install_path\" 5}]}");
    const fs::path lutris_game = make_install(t, "l/Whatever");
    // The exe line names a program, so its parent folder becomes the candidate. The prefix line is
    // a separate source: it leads to lp/drive_c, whose install is labelled WinePrefix. The two
    // values use different quote marks, and both kinds must be stripped.
    t.write(".config/lutris/games/zemb.yml", "game:\n  exe: '" + lutris_game.string() +
                                                 "/KB3_AUREX.EXE'\n  prefix: \"" +
                                                 (t / "lp").string() + "\"\n");
    t.write(".config/lutris/games/zemb.YML", "game:\n  exe: /nowhere/x.exe\n");
    make_install(t, "lp/drive_c/Games/KB3");
    const auto found = detect(t);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].path, heroic_game);
    EXPECT_EQ(found[0].source, InstallSource::HeroicGog);
    EXPECT_EQ(found[1].path, lutris_game);
    EXPECT_EQ(found[1].source, InstallSource::Lutris);
    EXPECT_EQ(found[2].path, t / "lp/drive_c/Games/KB3");
    EXPECT_EQ(found[2].source, InstallSource::WinePrefix);
}

TEST(InstallDetect, RegistryPathsAndProgramFolderVariables) {
    TempDir t("install");
    const fs::path gog = make_install(t, "gogreg");
    const fs::path partial = make_install(t, "gogpartial", false);
    std::vector<std::string> asked;
    RegQuery reg = [&](std::string_view key, std::string_view value) -> std::optional<std::string> {
        asked.push_back(std::string(key) + "|" + std::string(value));
        // The query is recorded before the failure, so the count covers both keys. One failing key
        // must not discard the paths the other returned.
        if (asked.size() == 2) return std::nullopt;  // the second key fails
        // The answer imitates the output of reg.exe: a key line, then indented rows of name, type
        // and value, with CRLF line ends. The last row is named "PATH" in capitals and must be
        // ignored, as the name is matched by exact case.
        return "\r\nHKEY_LOCAL_MACHINE\\SOFTWARE\\x\r\n    path    REG_SZ    " + gog.string() +
               "\r\n    path    REG_SZ    " + partial.string() + "\r\n    PATH REG_SZ /x\r\n";
    };
    const SearchRoots roots =
        install_search_roots(std::nullopt, host_for(t, {{"ProgramFiles", t / "pf"}}, reg));
    // The roots keep both registry paths as read. The incomplete one is weeded out later by
    // detect_install, which is why a single candidate remains below.
    EXPECT_EQ(roots.gog_registry_paths, (std::vector<fs::path>{gog, partial}));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[0].starts_with("HKLM\\SOFTWARE\\WOW6432Node\\"));
    EXPECT_TRUE(asked[0].ends_with("|path"));
    // The folder pf was never made, yet its Steam root is listed: unlike drives, Steam roots are
    // not filtered by existence at this stage.
    EXPECT_EQ(roots.steam_roots.back(), t / "pf" / "Steam");
    const auto found = detect_install(roots);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].source, InstallSource::Gog);
}

// A launcher record whose path holds a NUL byte names no folder: the system
// would read the path only up to the NUL, which is another folder.
TEST(InstallDetect, PathsHoldingANulByteAreNoSource) {
    using namespace std::string_literals;
    TempDir t("install");
    const fs::path lib = t.mkdir("lib");
    make_install(t, "lib/KB3");
    make_install(t, ".local/share/Steam/steamapps/common/KB3");
    make_install(t, "pfx/KB3");
    // "game" does not match by name, so it could turn up only through one of the records below.
    // Heroic, Lutris and the registry all name it with a NUL in the path.
    const fs::path game = make_install(t, "game");
    t.write(".local/share/Steam/steamapps/libraryfolders.vdf",
            "\"path\" \""s + lib.string() + "\0x\"\n"s);
    t.write(".local/share/Steam/steamapps/appmanifest_1.acf",
            "\"name\" \"KB3\"\n\"installdir\" \"KB3\0x\"\n"s);
    t.write(".config/heroic/gog_store/installed.json",
            "{\"install_path\": \""s + game.string() + "\0x\"}"s);
    t.write(".config/lutris/games/g.yml", "exe: "s + game.string() + "\0x/KB3_AUREX.EXE\n"s +
                                              "prefix: "s + (t / "pfx").string() + "\0x\n"s);
    RegQuery reg = [&](std::string_view, std::string_view) -> std::optional<std::string> {
        return "path REG_SZ "s + game.string() + "\0x\n"s;
    };
    const SearchRoots roots = install_search_roots(std::nullopt, host_for(t, {}, reg));
    EXPECT_TRUE(roots.gog_registry_paths.empty());
    std::vector<fs::path> paths;
    for (const auto& c : detect_install(roots))
        paths.push_back(c.path);
    // Only the library's own folder, found by its name, is a candidate.
    EXPECT_EQ(paths, std::vector<fs::path>{t / ".local/share/Steam/steamapps/common/KB3"});

    InstallSearch search;
    // Completeness is not asked for here, so it is the path itself that keeps the folder out, even
    // when the user is the source.
    validate_game_dir(search, fs::path(game.string() + "\0x"s), InstallSource::ChosenByYou, false);
    EXPECT_TRUE(search.candidates.empty());
}

TEST(InstallDetect, QuotedPairsAndRegLines) {
    using Pair = std::optional<std::pair<std::string, std::string>>;
    // A line counts only if it holds exactly two closed quoted strings; what stands between them
    // is skipped, like the x in the second row. Escapes are decoded, so a doubled backslash in the
    // file becomes one and \n becomes a line break. A missing end quote, even after a trailing
    // backslash, makes the whole line void.
    const std::vector<std::pair<std::string, Pair>> pairs = {
        {"\t\"path\"\t\t\"C:\\\\Steam\"", Pair{{"path", "C:\\Steam"}}},
        {"\"a\\\"b\" x \"c\\nd\"", Pair{{"a\"b", "c\nd"}}},
        {"\"one\"", std::nullopt},
        {"\"a\" \"b\" \"c\"", std::nullopt},
        {"\"a\" \"b", std::nullopt},
        {"\"a\" \"b\\", std::nullopt},
    };
    for (const auto& [line, expected] : pairs)
        EXPECT_EQ(parse_quoted_pair(line), expected) << line;
    // The spaces around the value are cut and its backslashes stay as they are, since this format
    // has no escapes. The rows after it fail in turn on a missing value, the case of the name and
    // the type.
    EXPECT_EQ(parse_reg_path_line("    path    REG_SZ    D:\\GOG\\KB3  "), "D:\\GOG\\KB3");
    EXPECT_EQ(parse_reg_path_line("path REG_SZ"), std::nullopt);
    EXPECT_EQ(parse_reg_path_line("Path REG_SZ x"), std::nullopt);
    EXPECT_EQ(parse_reg_path_line("path REG_DWORD 0x1"), std::nullopt);
}

}  // namespace
}  // namespace kelbo::game
