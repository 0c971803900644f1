/*
 * Checks how id lists and number runs are read out of raw byte blocks: the state block, territory,
 * place and person records, and the data image. Ranges are half-open, from a first index up to but
 * not including a last one. What happens at the end of the data depends on the reader: roster
 * counts are clamped, state and person runs read zeros past the block, while place weights and
 * data image runs are refused as a whole. A shared helper builds the state block whose
 * recognisable ids the roster tests look for.
 */
#include "sim/core/id_lists.hpp"

#include <gtest/gtest.h>

#include "support/data_image_builder.hpp"

#include <cstdint>
#include <expected>
#include <vector>

#include "formats/bytes.hpp"

namespace {

using namespace kelbo::sim;
using kelbo::formats::Bytes;
using kelbo::formats::store_le;

// Company ids are 100 + k and person ids 0x8000 + k, so a value tells its list and slot. The 36
// company slots end at 581 + 72 = 653, where the person count starts, so one more would overwrite
// it; person slots likewise stop before 734.
Bytes state_with_rosters(std::uint32_t companies, std::uint32_t persons) {
    Bytes state(1000, 0);
    store_le<std::uint32_t>(state, 577, companies);
    store_le<std::uint32_t>(state, 653, persons);
    for (std::uint16_t k = 0; k < 40; ++k) {
        if (k < 36)
            store_le<std::uint16_t>(state, 581 + 2 * k, static_cast<std::uint16_t>(100 + k));
        if (657 + 2 * k + 2 <= 734)
            store_le<std::uint16_t>(state, 657 + 2 * k, static_cast<std::uint16_t>(0x8000 + k));
    }
    return state;
}

// The count word is taken as signed: 0x80000005 and 0xFFFFFFFF are negative and give 0, not the
// limit. A count of 40 is cut to whichever limit the caller passes, 36 or 32.
TEST(RosterCounts, ClampedToTheCallersLimits) {
    struct Case {
        std::uint32_t word;
        std::int64_t limit;
        std::int64_t expected;
    } cases[] = {
        {0, ROSTER_LIMIT, 0},   {0x80000005u, ROSTER_LIMIT, 0}, {7, ROSTER_LIMIT, 7},
        {40, ROSTER_LIMIT, 36}, {40, PLAYER_LIST_LIMIT, 32},    {0xFFFFFFFFu, 36, 0},
    };
    for (const auto& c : cases) {
        const Bytes state = state_with_rosters(c.word, c.word);
        EXPECT_EQ(state_company_count(state, c.limit), c.expected) << c.word;
        EXPECT_EQ(state_person_count(state, c.limit), c.expected) << c.word;
    }
    EXPECT_EQ(state_company_count(Bytes(100, 0xFF)), 0);  // block too short for the count
}

TEST(Rosters, CollectTheRequestedRange) {
    // The stored company count is 40, yet the list below ends at id 135, the 36th slot, because
    // the count is clamped first.
    const Bytes state = state_with_rosters(40, 3);
    const auto n = state_company_count(state);
    const auto ids = state_roster_companies(state, 0, n);
    ASSERT_EQ(ids.size(), 36u);
    EXPECT_EQ(ids.front(), 100u);
    EXPECT_EQ(ids.back(), 135u);
    EXPECT_EQ(state_roster_companies_i32(state, 2, 4), (std::vector<std::int32_t>{102, 103}));
    EXPECT_TRUE(state_roster_companies(state, 5, 5).empty());
    EXPECT_TRUE(state_roster_companies(state, 5, 2).empty());
    // One slot read alone is the list's element; 0 before the run and past
    // the state bytes, as the list reads them.
    for (const std::int64_t k : {0, 1, 17, 35, 40})
        EXPECT_EQ(state_roster_company(state, k), state_roster_companies(state, k, k + 1)[0]) << k;
    EXPECT_EQ(state_roster_company(state, -1), 0u);
    // Slot 0 takes bytes 581 and 582, so a block of 582 bytes cuts it in half and reads 0, while
    // 583 bytes hold it whole.
    EXPECT_EQ(state_roster_company(Bytes(582, 0xFF), 0), 0u);
    EXPECT_EQ(state_roster_company(Bytes(583, 0xFF), 0), 0xFFFFu);
    // Person ids are zero-extended, not sign-extended.
    EXPECT_EQ(state_roster_persons(state, 0, 2), (std::vector<std::uint64_t>{0x8000, 0x8001}));
    EXPECT_EQ(state_roster_persons_u16(state, 1, 2), (std::vector<std::uint16_t>{0x8001}));
}

TEST(ModifierRuns, StateRunReadsZeroBeyondTheBlock) {
    // Values start at 734 and are signed 16-bit. Ten are present and 320 are asked for, so the run
    // keeps its full length and index 10 onwards is 0.
    Bytes state(734 + 2 * 10, 0);  // ten values
    for (int k = 0; k < 10; ++k)
        store_le<std::int16_t>(state, 734 + 2 * k, static_cast<std::int16_t>(-k));
    const auto run = state_modifier_run(state, 0, 320);
    ASSERT_EQ(run.size(), 320u);
    EXPECT_EQ(run[9], -9);
    EXPECT_EQ(run[10], 0);
    EXPECT_EQ(run[319], 0);

    // Territory values start at 88, so 100 bytes hold (100 - 88) / 2 = 6 of them, the last at 98.
    Bytes territory(100, 0);
    store_le<std::int16_t>(territory, 88, -120);
    store_le<std::int16_t>(territory, 98, 55);
    EXPECT_EQ(territory_modifier_run(territory, 0, (100 - 88) / 2),
              (std::vector<std::int16_t>{-120, 0, 0, 0, 0, 55}));
}

TEST(RecordRuns, PlaceWeightsNeedTheWholeRun) {
    // 53 weights from offset 74 end exactly at byte 180. The stored 0xFFFF comes back as -1, so
    // the values are signed.
    Bytes place(74 + 2 * 53, 0);
    store_le<std::uint16_t>(place, 74, 0xFFFF);
    store_le<std::uint16_t>(place, 74 + 2 * 52, 500);
    const auto weights = record_u16_run(place, 0, 53);
    ASSERT_TRUE(weights.has_value());
    ASSERT_EQ(weights->size(), 53u);
    EXPECT_EQ((*weights)[0], -1);
    EXPECT_EQ((*weights)[52], 500);
    // A record one byte short of the run (the 150-byte records of the older
    // layout are far shorter) is not read at all.
    EXPECT_FALSE(record_u16_run(Bytes(74 + 2 * 53 - 1, 0), 0, 53).has_value());
    EXPECT_FALSE(record_u16_run(Bytes(150, 0), 0, 53).has_value());
    // An empty range succeeds even though this record ends before offset 74.
    EXPECT_TRUE(record_u16_run(Bytes(10, 0), 4, 4).value().empty());

    // Holdings are 32-bit values from 467. The record has room for three, and the fourth asked for
    // reads 0.
    Bytes person(467 + 4 * 3, 0);
    store_le<std::int32_t>(person, 467 + 4, -7);
    EXPECT_EQ(person_holdings(person, 0, 4), (std::vector<std::int32_t>{0, -7, 0, 0}));
}

TEST(DataImageRuns, BytePairsSkipZeroFirstBytes) {
    using kelbo::formats::DATA_IMAGE_BASE;
    using kelbo::formats::DATA_IMAGE_END;
    kelbo::test::DataImageBuilder b;
    const std::uint32_t at = DATA_IMAGE_BASE + 0x1000;
    // Each pair becomes one word with its first byte low: 5, 10 gives 0x0A05 and 3, 1 gives
    // 0x0103. The pairs 0, 7 and 0, 0 are dropped, so the result can be shorter than the range.
    b.set_bytes(at, Bytes{5, 10, 0, 7, 3, 1, 0, 0});
    const auto img = b.image();
    const auto pairs = data_image_byte_pairs(img, at, 0, 4);
    ASSERT_TRUE(pairs.has_value());
    EXPECT_EQ(*pairs, (std::vector<std::uint16_t>{0x0A05, 0x0103}));
    // The second byte of a pair is read only behind a non-zero first byte:
    // a zero first byte in the image's last byte is fine, a non-zero one is not.
    kelbo::test::DataImageBuilder edge;
    edge.set_u8(DATA_IMAGE_END - 1, 0);
    EXPECT_TRUE(data_image_byte_pairs(edge.image(), DATA_IMAGE_END - 1, 0, 1).has_value());
    edge.set_u8(DATA_IMAGE_END - 1, 5);
    EXPECT_FALSE(data_image_byte_pairs(edge.image(), DATA_IMAGE_END - 1, 0, 1).has_value());
    EXPECT_FALSE(data_image_byte_pairs(img, DATA_IMAGE_BASE - 2, 0, 1).has_value());

    kelbo::test::DataImageBuilder words;
    // Bytes that were never set inside the image read as 0, hence the zeros on both sides of -2.
    words.set_i32(at + 4, -2);
    EXPECT_EQ(data_image_i32_run(words.image(), at, 0, 3).value(),
              (std::vector<std::int32_t>{0, -2, 0}));
    // Three words need 12 bytes and just 8 are left before the image ends, so the whole run is
    // refused instead of being filled with zeros.
    EXPECT_FALSE(data_image_i32_run(words.image(), DATA_IMAGE_END - 8, 0, 3).has_value());
    EXPECT_FALSE(data_image_i32_run(words.image(), DATA_IMAGE_BASE - 4, 0, 1).has_value());
}

}  // namespace
