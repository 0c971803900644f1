/*
 * Tests the primitives beneath the messages: NetWriter appends values to a byte buffer, NetCursor
 * reads them back in the same order, and NetError describes what went wrong. The bytes carry no
 * type marks, so reader and writer have to agree on the sequence of calls. Most tests give a
 * cursor short or invalid bytes and compare the exact error.
 */
#include "net/codec/wire.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kelbo::net {
namespace {

using formats::Bytes;

TEST(NetWire, WriterPutsEveryPrimitiveLittleEndian) {
    NetWriter out;
    out.put(std::uint8_t{0xab});
    out.put(true);
    out.put(false);
    out.put(std::uint16_t{0x0102});
    out.put(std::uint32_t{0x03040506});
    out.put(std::int32_t{-2});
    out.put(std::uint64_t{0x0708090a0b0c0d0eull});
    out.put(std::int8_t{-1});
    // An array of fixed size is written without a length, unlike the text and the byte string
    // after it, which each get a 32-bit length in front.
    out.put(std::array<std::uint8_t, 3>{9, 8, 7});
    out.net_string("abc");
    out.net_bytes(Bytes{0xff, 0x00});
    out.count(2);
    // The signed -2 is stored as 0xfffffffe and so appears as fe ff ff ff.
    const Bytes expected = {0xab, 1,    0,    0x02, 0x01, 0x06, 0x05, 0x04, 0x03, 0xfe, 0xff,
                            0xff, 0xff, 0x0e, 0x0d, 0x0c, 0x0b, 0x0a, 0x09, 0x08, 0x07, 0xff,
                            9,    8,    7,    3,    0,    0,    0,    'a',  'b',  'c',  2,
                            0,    0,    0,    0xff, 0x00, 2,    0,    0,    0};
    EXPECT_EQ(out.take(), expected);
}

TEST(NetWire, CursorReadsWhatTheWriterPut) {
    NetWriter out;
    out.put(std::uint16_t{65535});
    // Lies above the largest signed 32-bit value, 2147483647, so a detour through a signed type
    // would show.
    out.put(std::uint32_t{4000000000u});
    out.put(std::int32_t{-123456});
    out.put(std::uint64_t{0xfedcba9876543210ull});
    out.net_string("h\xc3\xa9llo");
    out.net_bytes(Bytes{0xc0, 0xff});
    const Bytes bytes = out.take();

    NetCursor in(bytes);
    EXPECT_EQ(in.u16().value(), 65535);
    EXPECT_EQ(in.u32().value(), 4000000000u);
    EXPECT_EQ(in.i32().value(), -123456);
    EXPECT_EQ(in.u64().value(), 0xfedcba9876543210ull);
    EXPECT_EQ(in.net_string().value(), "h\xc3\xa9llo");
    EXPECT_EQ(in.net_bytes().value(), (Bytes{0xc0, 0xff}));
    // Shows that the reads consumed exactly what was written, which matching values alone would
    // not prove.
    EXPECT_TRUE(in.at_end());
}

// The reader accepts more than the writer produces, which is only 0 or 1. The fifth read finds no
// byte left and must report an error instead of returning false.
TEST(NetWire, BoolIsTrueForAnyByteButZero) {
    const Bytes bytes = {0, 1, 7, 255};
    NetCursor in(bytes);
    EXPECT_FALSE(in.boolean().value());
    EXPECT_TRUE(in.boolean().value());
    EXPECT_TRUE(in.boolean().value());
    EXPECT_TRUE(in.boolean().value());
    EXPECT_EQ(in.boolean().error(), NetError::malformed("truncated message"));
}

TEST(NetWire, MalformedInputsName) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::string text;
    };
    // The bytes c0 80 are a two-byte form of code point 0, which UTF-8 forbids because one byte is
    // enough. The huge length has to be refused by comparing it with the bytes left, not by trying
    // to read that much.
    const std::vector<Case> cases = {
        {"text that is not UTF-8", {2, 0, 0, 0, 'a', 0xff}, "text is not UTF-8"},
        {"overlong UTF-8 form", {2, 0, 0, 0, 0xc0, 0x80}, "text is not UTF-8"},
        {"text length beyond the bytes left", {4, 0, 0, 0, 'a', 'b', 'c'}, "truncated message"},
        {"text length cut", {4, 0, 0}, "truncated message"},
        {"huge text length", {0xff, 0xff, 0xff, 0xff, 'a'}, "truncated message"},
    };
    for (const Case& c : cases) {
        NetCursor in(c.bytes);
        auto text = in.net_string();
        ASSERT_FALSE(text.has_value()) << c.what;
        EXPECT_EQ(text.error(), NetError::malformed(c.text)) << c.what;
    }
}

TEST(NetWire, ByteStringsAreNotCheckedButBounded) {
    const Bytes bytes = {3, 0, 0, 0, 0xff, 0xfe, 0xc0};
    {
        NetCursor in(bytes);
        EXPECT_EQ(in.net_bytes().value(), (Bytes{0xff, 0xfe, 0xc0}));
    }
    {
        // All three bytes are there, but the caller allows two: refused as an
        // over-long string.
        NetCursor in(bytes);
        // The optional argument is the largest length the caller accepts; going over it gives the
        // same text as missing bytes.
        EXPECT_EQ(in.net_bytes(2).error(), NetError::malformed("truncated message"));
    }
    {
        const Bytes cut = {4, 0, 0, 0, 1, 2, 3};
        NetCursor in(cut);
        EXPECT_EQ(in.net_bytes().error(), NetError::malformed("truncated message"));
    }
}

TEST(NetWire, ListCountIsJudgedAgainstItsLimit) {
    const Bytes at_limit = {64, 0, 0, 0};
    const Bytes above = {65, 0, 0, 0};
    NetCursor a(at_limit);
    // 64 is accepted although no entries follow, because count() judges only the number. The
    // caller supplies the text for a count above the limit, while a count that is itself cut short
    // gives the general one.
    EXPECT_EQ(a.count(64, "too many players").value(), 64u);
    NetCursor b(above);
    EXPECT_EQ(b.count(64, "too many players").error(), NetError::malformed("too many players"));
    const Bytes cut = {1, 0};
    NetCursor c(cut);
    EXPECT_EQ(c.count(64, "too many players").error(), NetError::malformed("truncated message"));
}

TEST(NetWire, EveryFixedWidthReadIsBoundsChecked) {
    const Bytes three = {1, 2, 3};
    EXPECT_FALSE(NetCursor(three).u32().has_value());
    EXPECT_FALSE(NetCursor(three).i32().has_value());
    EXPECT_FALSE(NetCursor(three).u64().has_value());
    EXPECT_FALSE(NetCursor(three).raw(4).has_value());
    // The second argument is the starting offset. From offset 2 only one byte is left, too few for
    // 16 bits; from offset 1 the bytes 2 and 3 give 0x0302.
    EXPECT_EQ(NetCursor(three, 2).u16().error(), NetError::malformed("truncated message"));
    EXPECT_EQ(NetCursor(three, 1).u16().value(), 0x0302);
    EXPECT_FALSE(NetCursor(Bytes{}).u8().has_value());
}

TEST(NetError, DisplayTextsOfTheFourKinds) {
    EXPECT_EQ(NetError::malformed("truncated message").message(),
              "malformed message: truncated message");
    EXPECT_EQ(NetError::transport("connection reset").message(), "transport: connection reset");
    EXPECT_EQ(NetError::refused("the game is full").message(), "refused: the game is full");
    // This kind has no prefix, so its text has to make sense alone.
    EXPECT_EQ(NetError::other("only the host in the lobby can start").message(),
              "only the host in the lobby can start");
    EXPECT_EQ(NetError::transport("x").kind, NetError::Kind::Transport);
    EXPECT_EQ(NetError::refused("x").kind, NetError::Kind::Refused);
}

}  // namespace
}  // namespace kelbo::net
