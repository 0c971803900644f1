/*
 * Checks encode_frame_png by decoding its output again with decode_png, and by comparing it with
 * what encode_png makes of the same pixels. The encoded bytes themselves are not compared, so the
 * two encoders may compress differently as long as the images agree. Refused sizes are checked by
 * their exact message.
 */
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

// A frame of map is encoded for speed, not size: what it decodes to is the
// same as from the small encoding, every row of every filter's kind.
TEST(EncodeFramePng, ANoisyFrameDecodesAsTheSmallEncodingDoes) {
    constexpr std::uint32_t w = 97, h = 61;
    std::vector<std::uint8_t> px(std::size_t{w} * h * 4);
    std::uint32_t s = 11;
    for (std::size_t i = 0; i < px.size(); ++i) {
        // A generator with a fixed seed, wrapping at 32 bits, makes the same noise on each run.
        s = s * 1103515245u + 12345u;
        // Colour bytes are the column plus noise of 0 to 15 from the top four bits, so they reach
        // at most 96 + 15 = 111; every fourth byte is an opaque alpha. The first step gives s =
        // 3548745448, whose top bits are 13, so px[0] is 13.
        px[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 255 : (i / 4 % w + (s >> 28)) & 0xff);
    }
    auto fast = encode_frame_png(w, h, px);
    ASSERT_TRUE(fast.has_value()) << fast.error();
    auto small = encode_png(PngImage{w, h, PngColor::Rgba, 8, px});
    ASSERT_TRUE(small.has_value()) << small.error();
    auto from_fast = decode_png(*fast);
    auto from_small = decode_png(*small);
    ASSERT_TRUE(from_fast && from_small);
    // Comparing with the input first matters: two decodes that agree could still both be wrong.
    EXPECT_EQ(from_fast->pixels, px);
    EXPECT_EQ(*from_fast, *from_small);
}

TEST(EncodeFramePng, BadSizesAreRefusedSayingWhy) {
    struct Case {
        std::uint32_t w, h;
        std::size_t bytes;
        const char* error;
    };
    // Zero bytes are the right amount for 0 x 4, so that case reaches the message about the
    // image's size. The last needs 2^34 bytes, a number that only appears in the message if the
    // product is taken in 64 bits.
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
