/*
 * Covers small helpers for raw bytes and numbers: bounds-checked little-endian loads and stores, a
 * reader that advances through a buffer, Latin-1 text conversion and saturating number casts.
 * Loads report failure through an empty optional and stores through false. A refused store or read
 * leaves the buffer or the position as it was.
 */
#include "formats/bytes.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "formats/text/latin1.hpp"
#include "formats/numeric.hpp"

namespace kelbo::formats {
namespace {

TEST(Bytes, ReadsLittleEndianAndRefusesOutOfBounds) {
    const Bytes b{0x01, 0x02, 0x03, 0x04, 0xFF};
    EXPECT_EQ(load_u16(b, 0), 0x0201);
    EXPECT_EQ(load_u32(b, 1), 0xFF040302u);
    EXPECT_EQ(load_i16(b, 3), static_cast<std::int16_t>(0xFF04));
    EXPECT_FALSE(load_u32(b, 2).has_value());
    EXPECT_FALSE(load_u8(b, 5).has_value());
    // Offset plus 2 would wrap round to 1 here and look in bounds, so the bounds check must not
    // rely on that sum.
    EXPECT_FALSE(load_u16(b, std::numeric_limits<std::size_t>::max()).has_value());
}

TEST(Bytes, StoreRefusesWithoutWritingWhenItDoesNotFit) {
    Bytes b(3, 0xAA);
    EXPECT_FALSE(store_le<std::uint32_t>(b, 0, 0x11223344));
    EXPECT_EQ(b, Bytes(3, 0xAA));
    // Offset 1 plus 2 bytes ends exactly at the buffer's size of 3, which still fits.
    EXPECT_TRUE(store_le<std::uint16_t>(b, 1, 0x1122));
    EXPECT_EQ(b, (Bytes{0xAA, 0x22, 0x11}));
}

TEST(Bytes, ReaderFailsWholeAndKeepsPosition) {
    const Bytes b{1, 0, 0, 0, 9};
    ByteReader r(b);
    EXPECT_EQ(r.u32(), 1u);
    // Only one byte is left. The refused reads must not consume it, or the u8 read below would not
    // find the 9.
    EXPECT_FALSE(r.u16().has_value());
    EXPECT_EQ(r.pos(), 4u);
    EXPECT_FALSE(r.take(2).has_value());
    EXPECT_EQ(r.u8(), 9);
    EXPECT_TRUE(r.at_end());
}

TEST(Latin1, HighBytesBecomeTwoByteUtf8) {
    const Bytes b{'C', 'a', 'f', 0xE9, 0x00, 'x'};
    // The text stops before the NUL, so 'x' is dropped, and 0xE9 becomes the UTF-8 pair C3 A9.
    // Without a NUL the whole input is kept.
    EXPECT_EQ(latin1_to_string(until_nul(b)), "Caf\xC3\xA9");
    const Bytes no_nul{'a', 'b'};
    EXPECT_EQ(until_nul(no_nul).size(), 2u);
}

TEST(Saturating, ClampsAndMapsNanToZero) {
    constexpr auto max32 = std::numeric_limits<std::int32_t>::max();
    constexpr auto min32 = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(saturating_cast<std::int32_t>(1e20), max32);
    EXPECT_EQ(saturating_cast<std::int32_t>(-1e20f), min32);
    EXPECT_EQ(saturating_cast<std::int32_t>(2147483647.0), max32);
    EXPECT_EQ(saturating_cast<std::int32_t>(-2147483648.9), min32);
    EXPECT_EQ(saturating_cast<std::int32_t>(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(saturating_cast<std::int32_t>(std::numeric_limits<float>::infinity()), max32);
    // The cast drops the fraction towards zero; saturating_round instead moves halves away from
    // zero, so -2.5 gives -3.
    EXPECT_EQ(saturating_cast<std::int32_t>(-7.9), -7);
    EXPECT_EQ(saturating_cast<std::uint8_t>(-3.0), 0);
    EXPECT_EQ(saturating_cast<std::uint8_t>(300.0f), 255);
    EXPECT_EQ(saturating_round<std::int32_t>(-2.5), -3);
    EXPECT_EQ(saturating_round<std::int32_t>(2.5f), 3);
}

}  // namespace
}  // namespace kelbo::formats
