/*
 * Checks the optional tail that carries a save's fix bits: how it is appended, how it is split
 * from the body and which tails are refused. The expected bytes are built field by field in
 * with_footer, which does not call the append function under test and can also write wrong words
 * on request. The last test ties the table of fixes to the mask of known bits.
 */
#include "sim/saves/ruleset.hpp"

#include <gtest/gtest.h>

namespace kelbo::sim {
namespace {

using formats::Bytes;

// Lays out the tail as version (2 bytes), a zero word (2), bits (8), length word (4) and magic
// (8), 24 bytes in all. The default length word of 12 equals the three fields before it: 2 + 2 +
// 8.
Bytes with_footer(Bytes body, std::uint64_t bits, std::uint16_t version = 1,
                  std::uint32_t len_word = 12) {
    formats::ByteWriter w;
    w.bytes(body);
    w.u16(version);
    w.u16(0);
    w.put<std::uint64_t>(bits);
    w.u32(len_word);
    for (char c : RULESET_FOOTER_MAGIC)
        w.u8(static_cast<std::uint8_t>(c));
    return w.take();
}

TEST(RulesetFooter, AppendWritesTheFooterOnlyForNonZeroBits) {
    Bytes image{1, 2, 3};
    append_ruleset_footer(image, 0);
    EXPECT_EQ(image, (Bytes{1, 2, 3}));
    auto plain = split_ruleset_footer(image);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->bits, 0u);
    EXPECT_EQ(plain->body.size(), 3u);

    // The zero-bits call left the image at three bytes, so this footer does not stack on another.
    // 0x7fff sets bits 0 to 14, the whole known mask.
    append_ruleset_footer(image, 0x7fff);
    EXPECT_EQ(image, with_footer({1, 2, 3}, 0x7fff));
    auto split = split_ruleset_footer(image);
    ASSERT_TRUE(split);
    EXPECT_EQ(split->bits, 0x7fffu);
    EXPECT_EQ(Bytes(split->body.begin(), split->body.end()), (Bytes{1, 2, 3}));
}

TEST(RulesetFooter, BoundsOfTheTailTest) {
    // Exactly the footer: empty body.
    Bytes exact = with_footer({}, 0x800);
    ASSERT_EQ(exact.size(), 24u);
    auto split = split_ruleset_footer(exact);
    ASSERT_TRUE(split);
    EXPECT_TRUE(split->body.empty());
    EXPECT_EQ(split->bits, 0x800u);

    // 23 bytes ending in the magic are never a footer.
    Bytes short_file(exact.begin() + 1, exact.end());
    auto whole = split_ruleset_footer(short_file);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->bits, 0u);
    EXPECT_EQ(whole->body.size(), 23u);

    // The version word is not checked.
    auto v2 = split_ruleset_footer(with_footer({9}, 5, 2));
    ASSERT_TRUE(v2);
    EXPECT_EQ(v2->bits, 5u);
}

TEST(RulesetFooter, Refusals) {
    struct Case {
        Bytes file;
        RulesetError error;
        const char* text;
    };
    // The error names just the unknown part: 0x18001 drops the known bit 0 and reports 0x18000.
    const Case cases[] = {
        {with_footer({1}, 0x8000), RulesetError::unknown_fixes(0x8000),
         "ruleset uses fixes unknown to this version (bits 0x8000)"},
        {with_footer({1}, 0x18001), RulesetError::unknown_fixes(0x18000),
         "ruleset uses fixes unknown to this version (bits 0x18000)"},
        {with_footer({1}, 1, 1, 13), RulesetError::malformed(), "malformed ruleset record"},
    };
    for (const Case& c : cases) {
        auto r = split_ruleset_footer(c.file);
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error(), c.error);
        EXPECT_EQ(r.error().message(), c.text);
    }
    EXPECT_EQ(RulesetError::unknown_id("nope").message(), "unknown fix id nope");
}

TEST(GameplayFixes, RowsInBitOrder) {
    // Later checks index the table by bit number, which works only while row and bit agree.
    for (std::size_t i = 0; i < GAMEPLAY_FIXES.size(); ++i)
        EXPECT_EQ(GAMEPLAY_FIXES[i].bit, i);
    EXPECT_EQ(GAMEPLAY_FIXES[11].key, "trains_midnight_minute");
    EXPECT_EQ(1ull << GAMEPLAY_FIXES[11].bit, FIX_TRAINS_MIDNIGHT_MINUTE);
    EXPECT_FALSE(GAMEPLAY_FIXES[13].gameplay);
    EXPECT_EQ((1ull << FIX_COUNT) - 1, KNOWN_FIX_MASK);
}

}  // namespace
}  // namespace kelbo::sim
