/*
 * Checks pcm_to_i16, which turns a blob of raw sample bytes and a PcmFormat of rate, channels and
 * bits into signed 16-bit samples or a PcmFormatError. The success cases look at the samples and,
 * in places, the rate and channel count. The two table-driven tests compare both the error kind
 * and the exact message text, so rewording a message breaks them.
 */
#include "formats/archives/pcm.hpp"

#include <gtest/gtest.h>

namespace kelbo::formats {
namespace {

PcmFormat format(std::uint8_t channels, std::uint8_t bits) {
    return {11025, channels, bits};
}

// An 8-bit sample is unsigned, and becomes (byte - 0x80) * 256. 0xFF therefore gives 127 * 256 =
// 32512 and not 32767, while 0x00 reaches the full -32768.
TEST(Pcm, EightBitIsCentredOn0x80) {
    const Bytes blob{0x00, 0x80, 0xFF, 0x81};
    const auto pcm = pcm_to_i16(format(1, 8), blob);
    ASSERT_TRUE(pcm.has_value());
    EXPECT_EQ(pcm->samples, (std::vector<std::int16_t>{-32768, 0, 32512, 256}));
    EXPECT_EQ(pcm->rate, 11025u);
    EXPECT_EQ(pcm->channels, 1);
}

TEST(Pcm, StereoStaysInterleaved) {
    const auto pcm = pcm_to_i16({22050, 2, 8}, Bytes{0x80, 0x00, 0xFF, 0x80});
    ASSERT_TRUE(pcm.has_value());
    EXPECT_EQ(pcm->samples, (std::vector<std::int16_t>{0, -32768, 32512, 0}));
    EXPECT_EQ(pcm->rate, 22050u);
    EXPECT_EQ(pcm->channels, 2);

    // 16-bit samples are little-endian and already signed, so they pass through unscaled: 0x00
    // 0x80 is 0x8000, or -32768.
    const auto s16 =
        pcm_to_i16(format(2, 16), Bytes{0x01, 0x00, 0xFF, 0xFF, 0x00, 0x80, 0xFF, 0x7F});
    ASSERT_TRUE(s16.has_value());
    EXPECT_EQ(s16->samples, (std::vector<std::int16_t>{1, -1, -32768, 32767}));
}

// Zero bytes are a whole number of frames, so this is a success with no samples and not an error.
TEST(Pcm, EmptyBlobGivesNoSamples) {
    const auto pcm = pcm_to_i16(format(1, 16), {});
    ASSERT_TRUE(pcm.has_value());
    EXPECT_TRUE(pcm->samples.empty());
}

TEST(Pcm, PartialFrames) {
    struct Case {
        PcmFormat fmt;
        std::size_t len;
        const char* message;
    };
    // A frame is channels * bits / 8 bytes. Three 16-bit channels make 6, and 8 bytes leave 2
    // over.
    for (const Case& c : {
             Case{format(1, 16), 3, "blob of 3 bytes is not a whole number of 2-byte frames"},
             Case{format(2, 8), 5, "blob of 5 bytes is not a whole number of 2-byte frames"},
             Case{format(3, 16), 8, "blob of 8 bytes is not a whole number of 6-byte frames"},
         }) {
        const auto r = pcm_to_i16(c.fmt, Bytes(c.len, 0));
        ASSERT_FALSE(r.has_value()) << c.message;
        EXPECT_EQ(r.error().kind, PcmFormatError::Kind::PartialFrame);
        EXPECT_EQ(r.error().message(), c.message);
    }
}

TEST(Pcm, UnsupportedFormats) {
    struct Case {
        PcmFormat fmt;
        const char* message;
    };
    for (const Case& c : {
             Case{format(0, 16), "unsupported sample format: 0 channels, 16 bits"},
             Case{format(1, 24), "unsupported sample format: 1 channels, 24 bits"},
             Case{format(2, 0), "unsupported sample format: 2 channels, 0 bits"},
         }) {
        // Twelve bytes divide evenly into the 3-byte frames of 24-bit mono, so that case is
        // refused for its bit depth and not its length.
        const auto r = pcm_to_i16(c.fmt, Bytes(12, 0));
        ASSERT_FALSE(r.has_value()) << c.message;
        EXPECT_EQ(r.error().kind, PcmFormatError::Kind::UnsupportedFormat);
        EXPECT_EQ(r.error().message(), c.message);
    }
}

}  // namespace
}  // namespace kelbo::formats
