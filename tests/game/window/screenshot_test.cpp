#include "game/window/screenshot.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "game/saves/png.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> file_bytes(const fs::path& path) {
    const std::string text = support::read_file(path);
    return {text.begin(), text.end()};
}

TEST(WriteScreenshot, ASecondShotReplacesTheFirstAndLeavesNoTemporaryFile) {
    support::TempDir dir("screenshot");
    const auto path = dir / "shot.png";
    const std::vector<std::uint8_t> red{200, 10, 20, 255};
    const std::vector<std::uint8_t> two{1, 2, 3, 4, 5, 6, 7, 8};
    std::ostringstream err;
    ASSERT_TRUE(write_screenshot(path, 1, 1, red, err));
    ASSERT_TRUE(write_screenshot(path, 2, 1, two, err));
    auto back = decode_png(file_bytes(path));
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(back->width, 2u);
    EXPECT_EQ(back->pixels, two);
    EXPECT_FALSE(fs::exists(dir / "shot.png.tmp"));
    EXPECT_EQ(err.str(), "wrote " + path.string() + "\nwrote " + path.string() + "\n");
}

TEST(WriteScreenshot, ARefusedFrameOrWriteKeepsTheOldFile) {
    support::TempDir dir("screenshot_refused");
    const auto path = dir / "shot.png";
    std::ostringstream err;
    ASSERT_TRUE(write_screenshot(path, 2, 2, std::vector<std::uint8_t>(16, 9), err));
    const auto before = file_bytes(path);

    auto wrong = write_screenshot(path, 2, 2, std::vector<std::uint8_t>(15, 1), err);
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error(), AppError::of("cannot write " + path.string(),
                                          {"15 bytes of pixels for 2 x 2 (needs 16)"}));

    // The write goes through the atomic writer, which says why the
    // temporary file cannot be made.
    fs::create_directory(dir / "shot.png.tmp");
    auto blocked = write_screenshot(path, 2, 2, std::vector<std::uint8_t>(16, 3), err);
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error(),
              AppError::of("cannot write " + path.string(),
                           {(dir / "shot.png.tmp").string() + ": Is a directory"}));
    EXPECT_EQ(file_bytes(path), before);
}

}  // namespace
}  // namespace kelbo::game
