#include "render/png_frame.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "render/png.hpp"

namespace kelbo::render {
namespace {

TEST(EncodeFramePng, OneAndTwoPixelFramesDecodeBack) {
    const std::vector<std::uint8_t> red{200, 10, 20, 255};
    const std::vector<std::uint8_t> two{1, 2, 3, 4, 5, 6, 7, 8};
    for (const auto& [w, px] : {std::pair{1u, red}, std::pair{2u, two}}) {
        auto png = encode_frame_png(w, 1, px);
        ASSERT_TRUE(png.has_value()) << png.error();
        auto back = decode_png(*png);
        ASSERT_TRUE(back.has_value()) << back.error();
        EXPECT_EQ(back->width, w);
        EXPECT_EQ(back->height, 1u);
        EXPECT_EQ(back->color, PngColor::Rgba);
        EXPECT_EQ(back->bit_depth, 8);
        EXPECT_EQ(back->pixels, px);
    }
}

TEST(EncodeFramePng, BadSizesAreRefusedSayingWhy) {
    struct Case {
        std::uint32_t w, h;
        std::size_t bytes;
        const char* error;
    };
    for (const Case c :
         {Case{2, 2, 15, "15 bytes of pixels for 2 x 2 (needs 16)"},
          Case{2, 2, 17, "17 bytes of pixels for 2 x 2 (needs 16)"},
          Case{0, 4, 0, "the image is 0 x 4 pixels"}, Case{4, 0, 0, "the image is 4 x 0 pixels"},
          Case{65536, 65536, 16, "16 bytes of pixels for 65536 x 65536 (needs 17179869184)"}}) {
        const std::vector<std::uint8_t> data(c.bytes, 1);
        auto png = encode_frame_png(c.w, c.h, data);
        ASSERT_FALSE(png.has_value()) << c.w << "x" << c.h << " " << c.bytes;
        EXPECT_EQ(png.error(), c.error);
    }
}

}  // namespace
}  // namespace kelbo::render
