/*
 * Checks UTF-8 validation, two ways of repairing bad bytes, and conversion to and from UTF-32. One
 * table runs each input through all the functions, so their answers are compared on the same
 * bytes. Decoding must place replacement characters just as utf8_lossy does, because encoding the
 * decoded text has to give the lossy result.
 */
#include "formats/text/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kelbo::formats {
namespace {

// Builds from a list because a string made from a plain literal would stop at the first zero byte.
std::string bytes(std::initializer_list<unsigned char> list) {
    return std::string(list.begin(), list.end());
}

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

TEST(Utf8, CheckingAndRepairTable) {
    struct Case {
        const char* what;
        std::string in;
        bool valid;
        std::string lossy;     // one U+FFFD per maximal ill-formed part
        std::string bytewise;  // one U+FFFD per byte that starts no valid sequence
        std::u32string decoded;
    };
    // The repairs differ only for cut sequences: E2 82 is one ill-formed part but two bytes, so
    // lossy gives one mark and bytewise two. In ED A0 80 the second byte is already not allowed
    // after ED, so each byte stands alone and both give three. The literal before "A" is split
    // because \x82A would be read as one escape.
    const Case cases[] = {
        {"empty", "", true, "", "", U""},
        {"ascii", "ab", true, "ab", "ab", U"ab"},
        {"zero bytes kept", bytes({'a', 0, 0, 'b'}), true, bytes({'a', 0, 0, 'b'}),
         bytes({'a', 0, 0, 'b'}), std::u32string(U"a\0\0b", 4)},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true,
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         U"\u00E9\u20AC\U0001F600"},
        {"cut two-byte", "a\xC3", false, "a" + R, "a" + R, U"a\uFFFD"},
        {"cut three-byte", "\xE2\x82", false, R, R + R, U"\uFFFD"},
        {"cut three-byte before ascii",
         "\xE2\x82"
         "A",
         false, R + "A", R + R + "A", U"\uFFFDA"},
        {"cut four-byte", "a\xF0\x9F\x98", false, "a" + R, "a" + R + R + R, U"a\uFFFD"},
        {"stray continuation", "a\x80z", false, "a" + R + "z", "a" + R + "z", U"a\uFFFDz"},
        {"never a lead byte", "a\xFFz", false, "a" + R + "z", "a" + R + "z", U"a\uFFFDz"},
        {"overlong two-byte", "\xC0\xAF", false, R + R, R + R, U"\uFFFD\uFFFD"},
        {"overlong three-byte", "\xE0\x80\xAF", false, R + R + R, R + R + R, U"\uFFFD\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", false, R + R + R, R + R + R, U"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false, R + R + R + R, R + R + R + R,
         U"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_valid_utf8(c.in), c.valid) << c.what;
        EXPECT_EQ(utf8_lossy(c.in), c.lossy) << c.what;
        const ByteView view(reinterpret_cast<const std::uint8_t*>(c.in.data()), c.in.size());
        EXPECT_EQ(utf8_lossy(view), c.lossy) << c.what;
        EXPECT_EQ(utf8_lossy_bytewise(c.in), c.bytewise) << c.what;
        EXPECT_EQ(utf8_decode(c.in), c.decoded) << c.what;
        EXPECT_EQ(utf8_encode(c.decoded), c.lossy) << c.what;
        // Repaired text must itself be valid, whichever repair made it.
        EXPECT_TRUE(is_valid_utf8(c.lossy) && is_valid_utf8(c.bytewise)) << c.what;
    }
}

TEST(Utf8, EncodingReplacesWhatIsNoScalarValue) {
    EXPECT_EQ(utf8_encode(std::u32string{U'a', char32_t{0xD800}, char32_t{0x110000}}), "a" + R + R);
}

}  // namespace
}  // namespace kelbo::formats
