/*
 * Checks write_png through the files it leaves: a good write replaces the old file, a refused one
 * leaves it untouched, and a failed one reports an error. Each test works in its own temporary
 * folder and compares whole files or decoded pixels.
 */
#include "render/png_file.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "render/png.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::render {
namespace {

// Binary mode keeps the bytes from being translated; a file that cannot be opened gives an empty
// vector.
std::vector<std::uint8_t> read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(WritePng, OnePixelReadsBackAndASecondWriteReplacesIt) {
    support::TempDir dir("write_png");
    const auto path = dir / "shot.png";
    const std::vector<std::uint8_t> red{200, 10, 20, 255};
    ASSERT_TRUE(write_png(path, 1, 1, red).has_value());
    // The second image differs in width as well as in pixels, so anything left of the first would
    // show.
    const std::vector<std::uint8_t> two{1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(write_png(path, 2, 1, two).has_value());
    auto back = decode_png(read_file(path));
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(back->width, 2u);
    EXPECT_EQ(back->height, 1u);
    EXPECT_EQ(back->color, PngColor::Rgba);
    EXPECT_EQ(back->pixels, two);
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.png.tmp"));
}

TEST(WritePng, BadSizesAreRefusedAndKeepTheOldFile) {
    support::TempDir dir("write_png_bad");
    const auto path = dir / "thumb.png";
    const std::vector<std::uint8_t> px(16, 9);
    ASSERT_TRUE(write_png(path, 2, 2, px).has_value());
    const auto before = read_file(path);
    struct Case {
        std::uint32_t w, h;
        std::size_t bytes;
    };
    // With a side of 0 the byte count matches, 0 for 0, so the size itself must be refused. For
    // 65536 x 65536 the product is 2^32, which wraps to 0 in 32 bits.
    for (const Case c :
         {Case{2, 2, 15}, Case{2, 2, 17}, Case{0, 4, 0}, Case{4, 0, 0}, Case{65536, 65536, 16}}) {
        const std::vector<std::uint8_t> data(c.bytes, 1);
        EXPECT_FALSE(write_png(path, c.w, c.h, data).has_value())
            << c.w << "x" << c.h << " " << c.bytes;
    }
    EXPECT_EQ(read_file(path), before);
}

TEST(WritePng, AFolderThatDoesNotExistIsAnError) {
    support::TempDir dir("write_png_nofolder");
    const std::vector<std::uint8_t> px(4, 0);
    auto r = write_png(dir / "missing" / "a.png", 1, 1, px);
    ASSERT_FALSE(r.has_value());
    // The message has to name the file that could not be written.
    EXPECT_NE(r.error().find("a.png"), std::string::npos);
}

}  // namespace
}  // namespace kelbo::render
