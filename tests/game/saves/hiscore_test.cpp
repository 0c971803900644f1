/*
 * Checks the hiscore table from its text lines to the file on disk. Texts go through load_hiscores
 * and parse_hiscore_line to fix what a readable file and line are, then insert_hiscore is tried on
 * tables built in memory, and save_hiscores is read back through load_hiscores. A table holds at
 * most twenty rows, best score first, and equal scores stay in order of arrival. The last tests
 * cover where the file lies and what a failed write leaves.
 */
#include "game/saves/hiscore.hpp"

#include <gtest/gtest.h>

#include "game/install/user_dirs.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;
using support::read_file;
using support::TempDir;

HiscoreEntry row(std::int64_t score, std::string company = "C") {
    return HiscoreEntry{std::move(company), "S", score, 1870, 2, 3};
}

TEST(Hiscore, HeaderAndLines) {
    TempDir t("hiscore");
    const std::string line = "Co\tScen\t3\t1870\t5\t-1200";
    // The columns are not in the order of the members: the score is the last column but the third
    // member, while the 3 and the 5 of the third and fifth columns become the last two members.
    const HiscoreEntry read{"Co", "Scen", -1200, 1870, 3, 5};
    // The header line must match exactly apart from its line ending: a trailing space or another
    // version number gives an empty table. So does a byte that is not UTF-8, even with a good line
    // after it.
    const std::vector<std::pair<std::string, std::size_t>> files = {
        {"KELBO-HISCORE 1\n" + line + "\n", 1},
        {"KELBO-HISCORE 1\r\n" + line + "\r\n", 1},
        {"KELBO-HISCORE 1", 0},
        {"KELBO-HISCORE 1 \n" + line, 0},
        {"KELBO-HISCORE 2\n" + line, 0},
        {"", 0},
        {"KELBO-HISCORE 1\n\xff\n" + line, 0},  // not UTF-8
    };
    for (const auto& [text, rows] : files) {
        const HiscoreTable table = load_hiscores(t.write("hiscore.dat", text));
        ASSERT_EQ(table.size(), rows) << text;
        if (rows == 1) {
            EXPECT_EQ(table[0], read);
        }
    }
    EXPECT_TRUE(load_hiscores(t / "missing.dat").empty());

    // In the third column 0 and 4 fall outside the range. A plus sign is accepted, but a space, a
    // comma or a lone minus sign makes a number unreadable, and a seventh column spoils the line.
    // Text columns may be empty and keep their spaces.
    const std::vector<std::pair<std::string, bool>> lines = {
        {line, true},
        {"Co\tScen\t0\t1870\t5\t1", false},
        {"Co\tScen\t4\t1870\t5\t1", false},
        {"Co\tScen\t+3\t+1870\t5\t+1", true},
        {"Co\tScen\t3\t1870\t5\t1\textra", false},
        {"Co\tScen\t3\t1870\t5\t1,000", false},
        {"Co\tScen\t3\t1870\t5\t 1", false},
        {"Co\tScen\t3\t70000\t5\t1", false},
        {"Co\tScen\t3\t1870\t5\t-", false},
        {"Co\tScen\t3\t1870\t\t1", false},
        {" Co \t\t3\t0\t99\t1", true},
    };
    for (const auto& [text, ok] : lines)
        EXPECT_EQ(parse_hiscore_line(text).has_value(), ok) << text;
    EXPECT_EQ(parse_hiscore_line(" Co \t\t3\t0\t99\t1")->company, " Co ");
}

TEST(Hiscore, TheTwentyBestAreKeptInStableOrder) {
    TempDir t("hiscore");
    std::string text = "KELBO-HISCORE 1\n";
    // The scores run 0 to 4 five times over. c4, c9, c14, c19 and c24 share the 4 and fill rows 0
    // to 4 in file order; the 1 scores fill rows 15 to 19 and end with c21.
    for (int i = 0; i < 25; ++i)
        text += "c" + std::to_string(i) + "\tS\t1\t1\t1\t" + std::to_string(i % 5) + "\n";
    const HiscoreTable table = load_hiscores(t.write("hiscore.dat", text));
    ASSERT_EQ(table.size(), 20u);
    EXPECT_EQ(table[0].company, "c4");
    EXPECT_EQ(table[1].company, "c9");
    EXPECT_EQ(table[4].company, "c24");
    EXPECT_EQ(table[19].company, "c21");  // the five 0 scores fell out
}

TEST(Hiscore, InsertingByScore) {
    HiscoreTable empty;
    EXPECT_EQ(insert_hiscore(empty, row(5)), std::pair(true, std::uint64_t{0}));

    HiscoreTable full;
    // Scores fall from 100 to 81. A new 81 would come after its equal at row 20, past the end, so
    // nothing changes. An 82 goes below r18, its equal, to row 19 and pushes r19 out.
    for (int i = 0; i < 20; ++i)
        full.push_back(row(100 - i, "r" + std::to_string(i)));
    HiscoreTable t1 = full;
    EXPECT_EQ(insert_hiscore(t1, row(81)), std::pair(false, std::uint64_t{20}));
    EXPECT_EQ(t1, full);
    HiscoreTable t2 = full;
    EXPECT_EQ(insert_hiscore(t2, row(82, "new")), std::pair(true, std::uint64_t{19}));
    EXPECT_EQ(t2.size(), 20u);
    EXPECT_EQ(t2[19].company, "new");
    HiscoreTable t3 = full;
    EXPECT_EQ(insert_hiscore(t3, row(100, "tie")), std::pair(true, std::uint64_t{1}));
    EXPECT_EQ(t3[0].company, "r0");
}

TEST(Hiscore, SavedFileReadsBackWithControlCharactersAsSpaces) {
    TempDir t("hiscore");
    const fs::path path = t / "sub/hiscore.dat";
    // The bytes c2 85 are one control character, U+0085, so they turn into one space and not two.
    // A tab or line break left in a name would split the row.
    const HiscoreTable table = {HiscoreEntry{"Tab\tCo\x7f", "Line\nScen\xc2\x85", -7, 1900, 1, 12}};
    ASSERT_TRUE(save_hiscores(path, table).has_value());
    EXPECT_EQ(read_file(path), "KELBO-HISCORE 1\nTab Co \tLine Scen \t1\t1900\t12\t-7\n");
    EXPECT_EQ(load_hiscores(path), (HiscoreTable{{"Tab Co ", "Line Scen ", -7, 1900, 1, 12}}));
    EXPECT_FALSE(fs::exists(t / "sub/hiscore.dat.tmp"));

    // A path ending in .tmp still goes through a temporary file of its own.
    ASSERT_TRUE(save_hiscores(t / "scores.tmp", table).has_value());
    EXPECT_EQ(load_hiscores(t / "scores.tmp").size(), 1u);
}

TEST(Hiscore, ThePathIsTheVariableElseTheDataFolder) {
    auto env = [](std::string_view name) -> std::optional<std::string> {
        if (name == "HOME") return "/home/u";
        return std::nullopt;
    };
#ifndef _WIN32
    EXPECT_EQ(hiscore_path(env), fs::path("/home/u/.local/share/kelbo/hiscore.dat"));
    EXPECT_EQ(hiscore_path([](std::string_view) { return std::optional<std::string>(); }),
              std::nullopt);
#endif
    EXPECT_EQ(hiscore_path([](std::string_view name) -> std::optional<std::string> {
                  if (name == "KELBO_HISCORE") return "/x/h.dat";
                  return std::nullopt;
              }),
              fs::path("/x/h.dat"));
}

TEST(Hiscore, ABareFileNameWritesInTheCurrentFolderAndCreatesNone) {
    TempDir t("hiscore");
    const fs::path before = fs::current_path();
    fs::current_path(t.path());
    const auto saved = save_hiscores("scores.dat", {row(1)});
    const auto path = hiscore_path([](std::string_view name) -> std::optional<std::string> {
        if (name == "KELBO_HISCORE") return "scores.dat";
        return std::nullopt;
    });
    // The current folder belongs to the whole process, so it is put back before the first ASSERT,
    // which could leave the test early.
    fs::current_path(before);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(path, fs::path("scores.dat"));
    EXPECT_EQ(load_hiscores(t / "scores.dat").size(), 1u);
    // One entry means that neither a folder nor a temporary file stayed beside the scores.
    EXPECT_EQ(std::distance(fs::directory_iterator(t.path()), fs::directory_iterator()), 1);
}

TEST(Hiscore, AFailedWriteLeavesTheOldFile) {
    TempDir t("hiscore");
    const fs::path path = t / "hiscore.dat";
    ASSERT_TRUE(save_hiscores(path, {row(1)}));
    fs::create_directory(fs::path(path.string() + ".tmp"));  // the temporary name is taken
    EXPECT_FALSE(save_hiscores(path, {row(2), row(3)}).has_value());
    EXPECT_EQ(load_hiscores(path), HiscoreTable{row(1)});
}

}  // namespace
}  // namespace kelbo::game
