/*
 * Fills one temporary folder with near-miss names and checks which of them the four folder filters
 * let through. file_names reduces a result to sorted names, so the expectations hold whatever
 * order a filter returns its paths in.
 */
#include "game/saves/dir_filters.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;
using support::TempDir;

std::vector<std::string> file_names(std::vector<fs::path> paths) {
    std::vector<std::string> out;
    for (const fs::path& p : paths)
        out.push_back(p.filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(DirFilters, EachFolderKeepsItsOwnKindOfEntry) {
    TempDir t("filters");
    // Needs a case-sensitive file system, where Map.MP2 and map.mp2 are two files. The saves and
    // maps match in any letter case, the other two kinds only as spelled. To std::filesystem the
    // name .gam is all stem and no extension.
    for (const char* name : {"Old.gAm", "a.GAM", ".gam", "b.GAM.bak", "appmanifest_1234.acf",
                             "AppManifest_1234.acf", "appmanifest_1234.ACF", "appmanifest_.acf",
                             "zemb.yml", "zemb.YML", "zemb.yaml", "Map.MP2", "map.mp2", "map.map"})
        t.write(name, "");
    t.mkdir("Old.GAM");
    t.mkdir("dir.mp2");
    EXPECT_EQ(file_names(saves_dir_filter(t.path())),
              (std::vector<std::string>{"Old.gAm", "a.GAM"}));
    EXPECT_EQ(file_names(steam_appmanifest_filter(t.path())),
              (std::vector<std::string>{"appmanifest_.acf", "appmanifest_1234.acf"}));
    EXPECT_EQ(file_names(lutris_yml_filter(t.path())), std::vector<std::string>{"zemb.yml"});
    // A folder named like a map is no map to open.
    EXPECT_EQ(file_names(open_map_filter(t.path())),
              (std::vector<std::string>{"Map.MP2", "map.mp2"}));
    EXPECT_TRUE(saves_dir_filter(t / "missing").empty());
}

}  // namespace
}  // namespace kelbo::game
