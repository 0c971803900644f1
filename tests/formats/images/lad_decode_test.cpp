/*
 * Checks two sprite frame decoders against the same input. decode_sprite_frame gives pixels with a
 * kind and a value and fails without a reason, while lad_decode gives separate index and mask
 * planes or a LadError. Encoding 2 holds raw pixels and encoding 3 run-length rows. The tests
 * cover sizes and limits, a table of byte sequences on which the decoders agree or differ,
 * truncated data and a round trip through the rle_encode helper.
 */
#include "formats/images/lad_decode.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/imb_writer.hpp"

namespace kelbo::formats {
namespace {

// The frame refers to data instead of owning a copy, so the caller's Bytes must outlive the frame.
SpriteFrame frame_of(const Bytes& data, std::int32_t w, std::int32_t h, std::uint32_t encoding) {
    SpriteFrame f;
    f.data = data;
    f.width = w;
    f.height = h;
    f.encoding = encoding;
    return f;
}

// Pixels of a SpriteImage as "kind:value" pairs.
std::vector<std::string> sprite_pixels(const SpriteImage& img) {
    std::vector<std::string> out;
    for (std::int32_t y = 0; y < img.height; ++y)
        for (std::int32_t x = 0; x < img.width; ++x)
            out.push_back(std::to_string(static_cast<int>(img.kind(x, y))) + ":" +
                          std::to_string(img.value(x, y)));
    return out;
}

TEST(SpriteDecode, RawFrames) {
    const Bytes data{1, 2, 3, 4};
    SpriteFrame f = frame_of(data, 2, 2, 2);
    f.offset_x = -5;
    f.offset_y = 9;
    auto img = decode_sprite_frame(f);
    ASSERT_TRUE(img);
    EXPECT_EQ(sprite_pixels(*img), (std::vector<std::string>{"3:1", "3:2", "3:3", "3:4"}));
    EXPECT_EQ(img->offset_x, -5);
    EXPECT_EQ(img->offset_y, 9);
    auto lad = lad_decode(f);
    ASSERT_TRUE(lad);
    EXPECT_EQ(lad->indices, data);
    EXPECT_EQ(lad->mask, (Bytes{1, 1, 1, 1}));
    EXPECT_EQ(lad->width, 2);
    EXPECT_EQ(lad->height, 2);

    const Bytes five{1, 2, 3, 4, 5};
    EXPECT_FALSE(decode_sprite_frame(frame_of(five, 2, 2, 2)));
    EXPECT_EQ(lad_decode(frame_of(five, 2, 2, 2)).error(), LadError::raw_length_mismatch(5, 4));
}

// The overflow case matters because (2^31 - 1) squared is 1 modulo 2^32: a size check in 32 bits
// would take the largest frame for a single pixel.
TEST(SpriteDecode, SizesAndEncodings) {
    const Bytes none;
    EXPECT_FALSE(decode_sprite_frame(frame_of(none, 2, 2, 4)));
    EXPECT_EQ(lad_decode(frame_of(none, 2, 2, 4)).error(), LadError::unsupported_encoding(4));
    for (auto [w, h] : {std::pair{-1, 2}, std::pair{2, -1}}) {
        EXPECT_FALSE(decode_sprite_frame(frame_of(none, w, h, 3)));
        EXPECT_EQ(lad_decode(frame_of(none, w, h, 3)).error(), LadError::bad_size(w, h));
    }
    // 20,000,000 pixels: above the interface decoder's limit, within the other's.
    EXPECT_FALSE(decode_sprite_frame(frame_of(none, 5000, 4000, 3)));
    auto big = lad_decode(frame_of(none, 5000, 4000, 3));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->indices.size(), 20'000'000u);
    // Exactly at each limit is accepted; one row more is not.
    EXPECT_TRUE(decode_sprite_frame(frame_of(none, 4096, 4096, 3)));
    EXPECT_FALSE(decode_sprite_frame(frame_of(none, 4096, 4097, 3)));
    EXPECT_EQ(lad_decode(frame_of(none, 8192, 8193, 3)).error(), LadError::bad_size(8192, 8193));
    // A product that overflows 32 bits is still rejected.
    EXPECT_EQ(lad_decode(frame_of(none, 0x7FFFFFFF, 0x7FFFFFFF, 3)).error(),
              LadError::bad_size(0x7FFFFFFF, 0x7FFFFFFF));
    // Zero bytes match a raw frame of zero pixels, so an empty image is a success, not a bad size.
    auto empty = decode_sprite_frame(frame_of(none, 0, 0, 2));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->pixels.empty());
}

// The run-length codes both decoders read, and where they part ways.
TEST(SpriteDecode, DecoderDifferenceTable) {
    struct Case {
        const char* what;
        std::int32_t w, h;
        // A row starts with a length that counts its own header. In the first case 05 covers five
        // bytes: the header, C2 for a skip of two, 02 for two literals, then 07 and 08. A first
        // byte with the high bit set, as in 80 05, makes the header two bytes long.
        Bytes data;
        // Kinds are 0 transparent, 1 marked, 2 level and 3 colour. In 0x8B the low three bits give
        // 3 pixels and the bits above them level 1. When those three bits are 0, as in 0x98, the
        // count comes from the next byte. In 0xA2 the low bits announce two marked values.
        std::vector<std::string> sprite;  // decode_sprite_frame
        // lad_decode takes the same bytes as plain literal counts: 0x88 asks for 136 pixels, and
        // the end of the row leaves it the three bytes 0, 1 and 7. The mask tells an opaque index
        // 0 from a skipped pixel, which also reads 0.
        Bytes indices, mask;              // lad_decode
    };
    // For the two-byte header of length 2, decode_sprite_frame moves on two bytes and reads 03 01
    // 07 as the next row, which gives pixel 7. lad_decode moves on one byte, takes the 02 as a
    // header and finds a literal run without bytes, so its image stays empty.
    const std::vector<Case> cases = {
        {"skip then literal",
         4,
         1,
         {0x05, 0xC2, 0x02, 0x07, 0x08},
         {"0:0", "0:0", "3:7", "3:8"},
         {0, 0, 7, 8},
         {0, 0, 1, 1}},
        {"0x8B: level run / literal run with no bytes",
         4,
         1,
         {0x02, 0x8B},
         {"2:1", "2:1", "2:1", "0:0"},
         {0, 0, 0, 0},
         {0, 0, 0, 0}},
        {"0x88 with count 0 / literal run of 136",
         4,
         1,
         {0x05, 0x88, 0x00, 0x01, 0x07},
         {"3:7", "0:0", "0:0", "0:0"},
         {0, 1, 7, 0},
         {1, 1, 1, 0}},
        {"0x88 with a count byte",
         4,
         1,
         {0x03, 0x98, 0x03},
         {"2:3", "2:3", "2:3", "0:0"},
         {3, 0, 0, 0},
         {1, 0, 0, 0}},
        {"0xA2: marked run, 0 reads as 255 / literal",
         4,
         1,
         {0x04, 0xA2, 0x00, 0x09},
         {"1:255", "1:9", "0:0", "0:0"},
         {0, 9, 0, 0},
         {1, 1, 0, 0}},
        {"0xA0 with count byte",
         4,
         1,
         {0x05, 0xA0, 0x02, 0x04, 0x05},
         {"1:4", "1:5", "0:0", "0:0"},
         {2, 4, 5, 0},
         {1, 1, 1, 0}},
        {"0xC0: end of row / zero skip",
         4,
         1,
         {0x04, 0xC0, 0x01, 0x05},
         {"0:0", "0:0", "0:0", "0:0"},
         {5, 0, 0, 0},
         {1, 0, 0, 0}},
        {"0x85: level run / literal of 133",
         4,
         1,
         {0x03, 0x85, 0x06},
         {"2:0", "2:0", "2:0", "2:0"},
         {6, 0, 0, 0},
         {1, 0, 0, 0}},
        {"0x00 ends the row for both",
         4,
         1,
         {0x05, 0x00, 0x01, 0x07, 0x00},
         {"0:0", "0:0", "0:0", "0:0"},
         {0, 0, 0, 0},
         {0, 0, 0, 0}},
        {"two-byte header of length 2: +2 / +1",
         2,
         2,
         {0x80, 0x02, 0x03, 0x01, 0x07},
         {"0:0", "0:0", "3:7", "0:0"},
         {0, 0, 0, 0},
         {0, 0, 0, 0}},
        {"two-byte header with content",
         3,
         1,
         {0x80, 0x05, 0x02, 0x0A, 0x0B},
         {"3:10", "3:11", "0:0"},
         {10, 11, 0},
         {1, 1, 0}},
        {"literal past the width is consumed",
         2,
         2,
         {0x05, 0x03, 1, 2, 3, 0x03, 0x01, 9},
         {"3:1", "3:2", "3:9", "0:0"},
         {1, 2, 9, 0},
         {1, 1, 1, 0}},
        {"one-byte header of length 1 is an empty row",
         1,
         2,
         {0x01, 0x03, 0x01, 0x04},
         {"0:0", "3:4"},
         {0, 4},
         {0, 1}},
        {"one-byte header of length 0 is an empty row",
         1,
         2,
         {0x00, 0x03, 0x01, 0x04},
         {"0:0", "3:4"},
         {0, 4},
         {0, 1}},
        {"missing second header byte ends decoding",
         1,
         2,
         {0x02, 0x01, 0x85},
         {"0:0", "0:0"},
         {0, 0},
         {0, 0}},
        {"a row's length stops its codes",
         2,
         2,
         {0x03, 0x02, 0x05, 0x06, 0x03, 0x01, 0x08},
         {"3:5", "0:0", "3:1", "3:8"},
         {5, 0, 1, 8},
         {1, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        const SpriteFrame f = frame_of(c.data, c.w, c.h, 3);
        auto img = decode_sprite_frame(f);
        ASSERT_TRUE(img) << c.what;
        EXPECT_EQ(sprite_pixels(*img), c.sprite) << c.what;
        auto lad = lad_decode(f);
        ASSERT_TRUE(lad) << c.what;
        EXPECT_EQ(lad->indices, c.indices) << c.what;
        EXPECT_EQ(lad->mask, c.mask) << c.what;
    }
}

TEST(SpriteDecode, TruncatedRowsLeaveTheRestTransparent) {
    Bytes data;
    for (std::uint8_t r = 0; r < 5; ++r) {
        // Four code bytes and a one-byte header make 5 bytes a row, which the cut below relies on:
        // 13 bytes keep two rows and, of the third, the header, the count and the first pixel.
        const Bytes row = support::rle_row(
            {0x02, static_cast<std::uint8_t>(10 + r), static_cast<std::uint8_t>(20 + r), 0x00});
        data.insert(data.end(), row.begin(), row.end());
    }
    data.resize(5 * 2 + 3);  // ends after the first pixel of the third row
    const SpriteFrame f = frame_of(data, 2, 5, 3);
    auto img = decode_sprite_frame(f);
    ASSERT_TRUE(img);
    EXPECT_EQ(sprite_pixels(*img), (std::vector<std::string>{"3:10", "3:20", "3:11", "3:21", "3:12",
                                                             "0:0", "0:0", "0:0", "0:0", "0:0"}));
    auto lad = lad_decode(f);
    ASSERT_TRUE(lad);
    EXPECT_EQ(lad->indices, (Bytes{10, 20, 11, 21, 12, 0, 0, 0, 0, 0}));
    EXPECT_EQ(lad->mask, (Bytes{1, 1, 1, 1, 1, 0, 0, 0, 0, 0}));
}

TEST(SpriteDecode, EncodedImagesDecodeAlikeInBothDecoders) {
    // 150 columns force two-byte row headers and literal runs split at 0x7F.
    const std::int32_t w = 150, h = 4;
    Bytes indices(w * h), mask(w * h);
    std::uint32_t s = 1;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        s = s * 1103515245u + 12345u;
        indices[i] = static_cast<std::uint8_t>(s >> 16);
        // Transparent pixels fall in the first eleven columns only: seven at the start of row 0,
        // none in row 1, one in row 2 and five in row 3. Row 1 is therefore a literal stretch of
        // 150, more than one run can hold.
        mask[i] = (i / 7 + i / 90) % 3 != 0 || i % 150 > 10 ? 1 : 0;
        // Both decoders report 0 for a skipped pixel, so the input must hold 0 there too for the
        // comparison to match.
        if (mask[i] == 0) indices[i] = 0;
    }
    const Bytes data = support::rle_encode(w, h, indices, mask);
    auto lad = lad_decode(frame_of(data, w, h, 3));
    ASSERT_TRUE(lad);
    EXPECT_EQ(lad->indices, indices);
    EXPECT_EQ(lad->mask, mask);
    auto img = decode_sprite_frame(frame_of(data, w, h, 3));
    ASSERT_TRUE(img);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const auto x = static_cast<std::int32_t>(i % w), y = static_cast<std::int32_t>(i / w);
        EXPECT_EQ(img->kind(x, y),
                  mask[i] ? SpritePixelKind::Colour : SpritePixelKind::Transparent);
        EXPECT_EQ(img->value(x, y), indices[i]);
    }
}

}  // namespace
}  // namespace kelbo::formats
