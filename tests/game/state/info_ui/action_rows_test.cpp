// The labelled rows the screens share: the company action buttons, the
// chairman's buttons of the overview page, the victory-condition rows, the
// numbered autosaves and the front end's rows of maps and saves.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "app_fixture.hpp"
#include "game/state/info_ui/action_rows.hpp"
#include "info_world.hpp"
#include "install_fixture.hpp"
#include "support/map_image_builder.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

using K = FinanceActionKind;

TEST(ActionRows, CompanyActionButtonsAndTheChairmansFive) {
    info_test::InfoWorld w;
    const std::vector<K> all = {K::Bond,     K::Repay,  K::Stock,    K::Buyback,
                                K::Dividend, K::Merger, K::Bankrupt, K::Manager,
                                K::Resign,   K::Assume, K::Election, K::Trade};
    std::vector<InfoAction> plain = company_action_buttons(w.lang, all);
    ASSERT_EQ(plain.size(), 12u);
    for (std::size_t k = 0; k < plain.size(); ++k)
        EXPECT_EQ(plain[k].id, 6100 + k);
    EXPECT_EQ(plain[0].label, "Issue Bonds");
    EXPECT_EQ(plain[1].label, "Repay Bond");
    EXPECT_EQ(plain[10].label, "Call for special chairman election");
    // A classic label that is there but empty stays empty; an escaped line
    // break becomes one.
    w.classic_texts({{313, ""}, {325, "View\\nManagers"}});
    w.translate("Trade Shares", "Aktien handeln");
    const std::vector<InfoAction> classic = company_action_buttons(w.lang, all);
    EXPECT_EQ(classic[0].label, "");
    EXPECT_EQ(classic[7].label, "View\nManagers");
    EXPECT_EQ(classic[11].label, "Aktien handeln");
    EXPECT_EQ(classic[2].label, "Issue Stock");

    const std::vector<InfoAction> five = chairman_action_buttons(plain);
    std::vector<std::uint32_t> ids;
    for (const InfoAction& a : five)
        ids.push_back(a.id);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{6107, 6108, 6109, 6110, 6111}));
}

TEST(ActionRows, VictoryRowsAndAutosaves) {
    Fixture f;
    App app = f.app();
    const std::vector<std::pair<std::uint8_t, std::string>> goals = {{2, "a"}, {3, "b"}, {7, "c"}};
    const auto rows = victory_condition_rows(app, goals);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].first, "Gold");
    EXPECT_EQ(rows[1].first, "Defeat");
    EXPECT_EQ(rows[2].first, "Bronze");

    std::vector<SaveEntry> saves(3);
    saves[0].name = "autosave-3";
    saves[1].name = "mysave";
    saves[2].name = "autosave-x";
    const auto autosaves = autosave_entries(saves);
    ASSERT_EQ(autosaves.size(), 1u);
    EXPECT_EQ(autosaves[0].first, 3u);
    EXPECT_EQ(autosaves[0].second, saves[0]);
}

TEST(ActionRows, FrontEndRowsByStem) {
    support::TempDir dir("action-rows");
    const std::vector<std::filesystem::path> saves = {"/a/b/Game One.GAM", "/a/.hidden", "/a/..",
                                                      "/a/x.tar.gz", "/a/"};
    const auto entries = front_end_save_entries(saves, FrontEndEntryKind::OwnSave);
    std::vector<std::string> names;
    for (const FrontEndListEntry& e : entries) {
        names.push_back(e.name);
        EXPECT_EQ(e.kind, FrontEndEntryKind::OwnSave);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Game One", ".hidden", "..", "x.tar", ""}));

    // A map whose header is accepted goes by its own title; a map that
    // cannot be read, one whose header is refused, one cut short inside its
    // header, a folder and a pipe named like a map are all listed under their
    // stems, and the pipe is never opened (it would wait for a writer).
    const auto good = dir.path() / "valley01.MP2";
    support::MapImageBuilder b(formats::MAP_VERSION_2348, 8, 8);
    b.name("Valley").title("The Green Valley");
    const formats::Bytes map = b.build();
    test::write_bytes(good, map);
    const auto junk = dir.path() / "Junk.MP2";
    std::ofstream(junk) << "not a map";
    const auto cut = dir.path() / "Cut.MP2";
    test::write_bytes(cut, formats::Bytes(map.begin(), map.begin() + 40));
    std::filesystem::create_directory(dir.path() / "Folder.MP2");
    const auto pipe = dir.path() / "Pipe.MP2";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::vector<std::filesystem::path> maps = {good, dir.path() / "Missing.MP2", junk,
                                                     cut,  dir.path() / "Folder.MP2",  pipe};
    std::vector<std::string> map_names;
    for (const FrontEndListEntry& e : front_end_map_entries(maps)) {
        map_names.push_back(e.name);
        EXPECT_EQ(e.kind, FrontEndEntryKind::MapFile);
    }
    EXPECT_EQ(map_names, (std::vector<std::string>{"The Green Valley", "Missing", "Junk", "Cut",
                                                   "Folder", "Pipe"}));
}

}  // namespace
}  // namespace kelbo::game
