/*
 * Exercises replacing a file by way of a temporary one in the same folder, and checks the outcome
 * by reading the disk back. A write first stages its bytes under a temporary name and then commits
 * them by renaming onto the target, so the target holds either its old bytes or its new ones. The
 * tests cover plain replacement, two overlapping writes, and failures before and during the
 * writing. Each test works in a folder of its own, which lets it count the entries to find
 * leftovers.
 */
#include "game/saves/write_atomic.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;

class WriteAtomic : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("kelbo-write-atomic-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The folder name can repeat from one run to the next, so what an aborted run left behind
        // has to go first: the entry counts in the tests rely on an empty start.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Binary mode keeps line endings as stored. A file that cannot be opened reads as an empty
    // string, so it fails a comparison with non-empty text.
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_;
};

TEST_F(WriteAtomic, WritesAndReplacesLeavingNoTemporaryFile) {
    const fs::path target = dir_ / "save.GAM";
    ASSERT_TRUE(write_atomic(target, std::string_view("first")).has_value());
    EXPECT_EQ(read(target), "first");
    ASSERT_TRUE(write_atomic(target, std::string_view("second, longer")).has_value());
    EXPECT_EQ(read(target), "second, longer");
    EXPECT_FALSE(fs::exists(dir_ / "save.GAM.tmp"));
    // Counting entries also catches a temporary left under some name other than save.GAM.tmp.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(WriteAtomic, TemporaryNameIsNeverTheTargetAndDiffersPerFile) {
    EXPECT_EQ(atomic_temp_path(dir_ / "a.GAM"), dir_ / "a.GAM.tmp");
    EXPECT_NE(atomic_temp_path(dir_ / "a.GAM"), atomic_temp_path(dir_ / "a.toml"));
    // The suffix is added, not swapped for the extension. Swapping would map hiscore.tmp to
    // itself, and a.GAM and a.toml both to a.tmp.
    EXPECT_EQ(atomic_temp_path(dir_ / "hiscore.tmp"), dir_ / "hiscore.tmp.tmp");
    ASSERT_TRUE(write_atomic(dir_ / "hiscore.tmp", std::string_view("x")).has_value());
    EXPECT_EQ(read(dir_ / "hiscore.tmp"), "x");
}

// Two writes of one target staged at once (two games saving one name) each
// have a temporary file of their own, and each renames its own bytes.
TEST_F(WriteAtomic, EachStagedWriteHasItsOwnTemporaryFile) {
    const fs::path target = dir_ / "s.GAM";
    const std::string_view first = "first game", second = "second game";
    const auto a = stage_atomic(
        target, std::span(reinterpret_cast<const std::uint8_t*>(first.data()), first.size()));
    // Staged before the first is committed, so that both temporaries exist at the same time.
    const auto b = stage_atomic(
        target, std::span(reinterpret_cast<const std::uint8_t*>(second.data()), second.size()));
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    for (const fs::path& temp : {*a, *b}) {
        EXPECT_EQ(temp.parent_path(), dir_);
        EXPECT_TRUE(is_temp_name_of(temp.filename(), "s.GAM")) << temp;
        EXPECT_FALSE(is_temp_name_of(temp.filename(), "s.toml")) << temp;
    }
    EXPECT_EQ(read(*a), first);
    ASSERT_TRUE(commit_atomic(*a, target));
    EXPECT_EQ(read(target), first);
    // The later commit wins, though its bytes were staged before the first commit took place.
    ASSERT_TRUE(commit_atomic(*b, target));
    EXPECT_EQ(read(target), second);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(WriteAtomic, AFolderAtTheTemporaryPathLeavesTheOldFile) {
    const fs::path target = dir_ / "config.toml";
    ASSERT_TRUE(write_atomic(target, std::string_view("old")).has_value());
    // A folder in the temporary's place makes the write fail before the target is touched.
    fs::create_directory(atomic_temp_path(target));
    auto r = write_atomic(target, std::string_view("new"));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().context, atomic_temp_path(target).string());
    EXPECT_EQ(read(target), "old");
    EXPECT_TRUE(fs::is_directory(atomic_temp_path(target)));  // not ours to delete
}

TEST_F(WriteAtomic, AMissingFolderIsAnErrorAndIsNotCreated) {
    auto r = write_atomic(dir_ / "no" / "such" / "file.png", std::string_view("x"));
    ASSERT_FALSE(r.has_value());
    // Checks the topmost missing folder, so a partly created path would show too.
    EXPECT_FALSE(fs::exists(dir_ / "no"));
    EXPECT_FALSE(r.error().message().empty());
}

#ifndef _WIN32
// Runs in a child process: exits 0 when the write was refused.
[[noreturn]] void write_with_file_size_limit(const fs::path& target) {
    // With the signal ignored, a write past the limit returns an error instead of ending the
    // process, so write_atomic gets to handle it.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit lim{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &lim);
    const std::vector<std::uint8_t> bytes(65536, 0xAB);
    // _Exit, not exit: exit would run the forked parent's static
    // destructors here and remove the test installations it still uses.
    std::_Exit(write_atomic(target, bytes).has_value() ? 1 : 0);
}

TEST_F(WriteAtomic, AWriteFailingPartWayLeavesTheOldFileWhole) {
    const fs::path target = dir_ / "big.GAM";
    // Written by the parent, whose own file size limit stays as it was.
    ASSERT_TRUE(write_atomic(target, std::string_view("old contents")).has_value());
    // The child may write at most 4 KiB to any file: the write of 64 KiB fails
    // part-way, as on a full disk.
    EXPECT_EXIT(write_with_file_size_limit(target), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(read(target), "old contents");
    EXPECT_FALSE(fs::exists(atomic_temp_path(target)));
}
#endif

}  // namespace
}  // namespace kelbo::game
