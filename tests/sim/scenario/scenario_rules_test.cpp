// Rule records: decoding both block lengths, encoding, edits that keep the
// classic bytes, and new rules.

#include <gtest/gtest.h>

#include <numeric>

#include "formats/bytes.hpp"
#include "sim/scenario/rules/edit.hpp"

namespace kelbo::sim {
namespace {

using formats::load_le;
using formats::store_le;

// Reads a little-endian value straight from the encoded bytes, so the tests check the layout
// without the decoder. The result of load_le is dereferenced unchecked, so the offset must leave
// room for a whole T.
template <typename T>
T at(const formats::Bytes& b, std::size_t offset) {
    return *load_le<T>(b, offset);
}

formats::Rule rule_of_length(std::size_t len) {
    formats::Rule r;
    r.fixed.assign(len, 0);
    return r;
}

// The short block has 273 effect bytes per table (at 100 and 373) and the long one 350 (at 100 and
// 450). Fields after the tables therefore move by 2 * 77 = 154 bytes: 650 becomes 804, 654 becomes
// 808, 695 becomes 849 and 708 becomes 862, which takes the block from 712 to 866 bytes.
TEST(EventRecord, ShortBlockDecodesToTheLongLayout) {
    formats::Rule r = rule_of_length(712);
    store_le<std::int32_t>(r.fixed, 16, 1);      // scheduled
    store_le<std::int32_t>(r.fixed, 52, 0x105);  // trigger: its low byte
    store_le<std::int32_t>(r.fixed, 96, 2);      // choice
    r.fixed[100] = 0xF6;                         // table 0, effect 0: -10
    r.fixed[100 + 272] = 5;                      // table 0, effect 272
    r.fixed[373 + 1] = 7;                        // table 1, effect 1
    store_le<std::int32_t>(r.fixed, 650, 1);     // each territory
    store_le<std::int16_t>(r.fixed, 654, 3);     // territory filter
    r.fixed[695] = 2;                            // game mode
    store_le<std::int32_t>(r.fixed, 708, 24);    // effect months 1

    const RuleDef d = event_record_decode(r);
    EXPECT_TRUE(d.scheduled);
    EXPECT_EQ(d.trigger, 5);
    EXPECT_EQ(d.message_kind, 2);
    EXPECT_EQ(d.effects[0][0], -10);
    EXPECT_EQ(d.effects[0][272], 5);
    EXPECT_EQ(d.effects[1][1], 7);
    EXPECT_TRUE(d.each_territory);
    EXPECT_EQ(d.territory_filter, 3);
    EXPECT_EQ(d.game_mode, 2);
    EXPECT_EQ(d.effect_months[1], 24);

    const formats::Rule e = event_record_encode(d);
    ASSERT_EQ(e.fixed.size(), 866u);
    EXPECT_EQ(e.fixed[100], 0xF6);
    EXPECT_EQ(e.fixed[372], 5);
    EXPECT_EQ(e.fixed[451], 7);
    // Effects 273 to 349 have no byte in the short block, so both long tables must hold 0 there.
    // Without that, table 1 or the tail fields read at short offsets would show up as extra
    // effects.
    for (std::size_t k = 273; k < 350; ++k)
        EXPECT_EQ(e.fixed[100 + k] | e.fixed[450 + k], 0) << k;
    EXPECT_EQ(at<std::int32_t>(e.fixed, 804), 1);
    EXPECT_EQ(at<std::int16_t>(e.fixed, 808), 3);
    EXPECT_EQ(e.fixed[849], 2);
    EXPECT_EQ(at<std::int32_t>(e.fixed, 862), 24);
    EXPECT_EQ(event_record_decode(e), d);
}

// A field is read only if the block holds it whole. With 30 bytes the month at 24 to 27 fits, but
// the word starting at 28 does not, so its stray 9 is dropped and the field keeps its default.
TEST(EventRecord, MissingFieldsAndOddKinds) {
    formats::Rule r = rule_of_length(30);
    store_le<std::int32_t>(r.fixed, 16, 1);
    store_le<std::int32_t>(r.fixed, 20, 1875);
    store_le<std::int32_t>(r.fixed, 24, 6);
    r.fixed[28] = 9;  // the player word would need 32 bytes
    RuleDef d = event_record_decode(r);
    EXPECT_TRUE(d.scheduled);
    EXPECT_EQ(d.due_year, 1875);
    EXPECT_EQ(d.due_month, 6);
    RuleDef want;
    want.scheduled = true;
    want.due_year = 1875;
    want.due_month = 6;
    EXPECT_EQ(d, want);

    // Kind 3 falls back to 0, whereas the 2 in the test above is kept.
    formats::Rule k = rule_of_length(866);
    store_le<std::int32_t>(k.fixed, 96, 3);
    EXPECT_EQ(event_record_decode(k).message_kind, 0);
    EXPECT_EQ(event_record_decode(rule_of_length(0)), RuleDef{});
}

TEST(EventRecord, EditKeepsClassicBytesAndTheEditedCompany) {
    formats::Rule previous = rule_of_length(866);
    // Byte i holds i + 1 modulo 256, so a byte that was copied differs from one written as 0,
    // except at 255, 511 and 767.
    std::iota(previous.fixed.begin(), previous.fixed.end(), std::uint8_t{1});
    RuleDef d = event_record_decode(previous);
    d.company_id = 12;
    d.only_once = true;
    // The text is UTF-8 in memory: the last letter takes the two bytes C3 A9 here and the single
    // byte E9 in the stored blob.
    d.message = "Caf\xc3\xa9";
    ASSERT_TRUE(d.tokens_a.empty());
    d.set_condition("GameYear > 1900", *scenario_tokenize("GameYear > 1900"));

    const formats::Rule out = scenario_rule_edit(d, &previous);
    ASSERT_EQ(out.fixed.size(), 866u);
    // Both ends of these ranges are inclusive. They are the bytes an edit must carry over from the
    // previous block, since a fresh encoding would lose them.
    for (auto [first, last] : {std::pair{0, 3}, {8, 15}, {80, 95}, {818, 846}})
        for (int b = first; b <= last; ++b)
            EXPECT_EQ(out.fixed[b], previous.fixed[b]) << b;
    EXPECT_EQ(at<std::int32_t>(out.fixed, 32), 12);
    EXPECT_EQ(at<std::int32_t>(out.fixed, 4), 3);
    EXPECT_EQ(at<std::int32_t>(out.fixed, 72), 1);
    // The previous block is nonzero at 44, 48 and 800, so these zeros prove that the edit rewrites
    // the words. The company condition further down turns the word at 44 into 1.
    EXPECT_EQ(at<std::int32_t>(out.fixed, 44), 0);
    EXPECT_EQ(at<std::int32_t>(out.fixed, 48), 0);
    EXPECT_EQ(at<std::int32_t>(out.fixed, 800), 0);
    // Texts are stored as Latin-1, each blob ending in one 0 byte.
    EXPECT_EQ(out.raw_blobs[1], (formats::Bytes{'C', 'a', 'f', 0xE9, 0}));
    // An empty text is still written as a blob, made of its ending 0 byte alone.
    EXPECT_EQ(out.raw_blobs[4], formats::Bytes{0});
    EXPECT_EQ(out.message, d.message);

    d.set_condition("CompanyCash > 1", *scenario_tokenize("CompanyCash > 1"));
    EXPECT_EQ(at<std::int32_t>(scenario_rule_edit(d, &previous).fixed, 44), 1);

    // Over an older block, or none, the fresh encoding is stored.
    formats::Rule old = rule_of_length(712);
    std::iota(old.fixed.begin(), old.fixed.end(), std::uint8_t{1});
    const formats::Rule fresh = scenario_rule_edit(d, &old);
    ASSERT_EQ(fresh.fixed.size(), 866u);
    // The old block starts with 1, 2, 3, 4, so a 0 here shows that nothing was carried over from
    // it. Only a previous block of the long layout has its bytes kept.
    EXPECT_EQ(at<std::int32_t>(fresh.fixed, 0), 0);
    EXPECT_EQ(fresh.fixed, scenario_rule_edit(d, nullptr).fixed);
}

TEST(RuleDef, NewRules) {
    const RuleDef d = RuleDef::new_default();
    EXPECT_EQ(d.trigger, 3);
    EXPECT_TRUE(d.only_once);
    EXPECT_TRUE(d.ai_companies && d.human_companies && d.ai_players && d.human_players);
    EXPECT_TRUE(d.effect_permanent[0] && d.effect_permanent[1]);
    EXPECT_EQ(d.message_kind, 0);
    EXPECT_TRUE(d.condition.empty());

    // The scope follows from the words of the condition: PlayerCash asks for a player, so only
    // each_player is set. Unlike new_default, such a rule may fire again.
    auto c = RuleDef::from_condition("PlayerCash > 5", 1);
    ASSERT_TRUE(c.has_value());
    EXPECT_TRUE(c->each_player);
    EXPECT_FALSE(c->each_company || c->each_territory || c->only_once);
    EXPECT_EQ(c->trigger, 1);
    EXPECT_EQ(RuleDef::from_condition("PlayerCash > Foo", 1).error(),
              TokenizeError{UnknownWord{"Foo"}});
}

}  // namespace
}  // namespace kelbo::sim
