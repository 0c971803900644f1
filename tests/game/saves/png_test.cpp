/*
 * Sends small generated images through encode_png and decode_png and compares them whole, then
 * checks what each side refuses. The encoder turns away images whose size, depth and buffer do not
 * agree; the decoder turns away a header beyond its limit and a cut-off signature.
 */
#include "game/saves/png.hpp"

#include <gtest/gtest.h>

#include <zlib.h>

namespace kelbo::game {
namespace {

PngImage pattern(PngColor color, std::uint8_t depth, std::uint32_t w, std::uint32_t h) {
    PngImage image{w, h, color, depth, {}};
    // A 4 x 3 RGB image of 16 bits takes 4 * 3 * 3 * 2 = 72 bytes.
    image.pixels.resize(std::size_t{w} * h * png_channels(color) * (depth / 8u));
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = static_cast<std::uint8_t>(i * 37 + 5);
    return image;
}

TEST(Png, EncodedImagesDecodeToTheSameSamples) {
    for (const PngImage& image :
         {pattern(PngColor::Rgb, 8, 7, 5), pattern(PngColor::Rgba, 8, 1, 1),
          pattern(PngColor::Gray, 8, 300, 2), pattern(PngColor::Rgb, 16, 4, 3)}) {
        const auto encoded = encode_png(image);
        ASSERT_TRUE(encoded.has_value()) << encoded.error();
        EXPECT_EQ(decode_png(*encoded), image);
    }
}

TEST(Png, EncoderRefusesInconsistentImages) {
    PngImage short_buffer = pattern(PngColor::Rgb, 8, 4, 4);
    short_buffer.pixels.pop_back();
    PngImage depth4 = pattern(PngColor::Gray, 8, 4, 4);
    depth4.bit_depth = 4;
    for (const PngImage& bad : {short_buffer, depth4, PngImage{0, 3, PngColor::Rgb, 8, {}}})
        EXPECT_FALSE(encode_png(bad).has_value());
}

// A PNG whose header claims a huge size is refused from the header, before
// pixel memory for it is asked for.
TEST(Png, OversizedHeadersAreRefusedBeforeDecoding) {
    std::vector<std::uint8_t> bytes = *encode_png(pattern(PngColor::Rgb, 8, 1, 1));
    // Signature (8), IHDR length and type (8), then width and height.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    put32(16, 60000);
    put32(20, 60000);
    // The checksum covers the chunk's type and its 13 data bytes, 17 from offset 12, and is stored
    // right after them at 29. Left stale, it could be the reason for the refusal instead of the
    // size.
    put32(29, static_cast<std::uint32_t>(crc32(0, bytes.data() + 12, 17)));
    EXPECT_FALSE(decode_png(bytes, PngLimits{4096}).has_value());
    EXPECT_FALSE(decode_png(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'}).has_value());
}

}  // namespace
}  // namespace kelbo::game
