#include "game/saves/read_file.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;

// Called as game::read_file: test files beside this one use support::read_file.
TEST(ReadFile, AFileWithinTheBoundReadsWhole) {
    support::TempDir dir("read_file");
    const auto path = dir.write("save.GAM", std::string("image\0bytes", 11));
    for (const std::uint64_t bound : {std::uint64_t{11}, std::uint64_t{1} << 20}) {
        auto bytes = game::read_file(path, bound);
        ASSERT_TRUE(bytes) << bytes.error().cause;
        EXPECT_EQ(std::string(bytes->begin(), bytes->end()), std::string("image\0bytes", 11));
    }
}

// Nothing that is not a regular file is read, and a device or a pipe is
// refused at once: /dev/zero would be read for ever, a pipe without a writer
// would block the reader.
TEST(ReadFile, RefusedBeforeAnythingIsRead) {
    support::TempDir dir("read_file_refused");
    const fs::path fifo = dir / "pipe.GAM";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // A file that takes no room on the disk, one byte over the bound.
    const fs::path big = dir.write("big.GAM", "");
    fs::resize_file(big, 1000001);
    const struct {
        fs::path path;
        std::string cause;
    } cases[] = {
        {"/dev/zero", "is not a regular file"},
        {fifo, "is not a regular file"},
        {dir.path(), "is a directory"},
        {dir / "missing.GAM", "No such file or directory"},
        {big, "file is 1000001 bytes, larger than the 1000000 bytes allowed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        auto r = game::read_file(c.path, 1000000);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), (ReadFileError{c.path.string(), c.cause}));
    }
}

}  // namespace
}  // namespace kelbo::game
