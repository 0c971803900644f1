// The decoders of single rows of the classic tables and the growth tables.
#include <gtest/gtest.h>

#include <limits>

#include "formats/exe/cargo_row.hpp"
#include "formats/exe/engine_row.hpp"
#include "formats/exe/growth_tables.hpp"
#include "formats/exe/industry_row.hpp"
#include "support/exe_image_builder.hpp"

namespace kelbo::formats {
namespace {

using test::ExeImageBuilder;

// The row is packed: a flag byte, two 16-bit years, three padding bytes, eight 32-bit values from
// offset 8 and a kind byte at offset 40. Decode and encode take just these 41 bytes, which hold no
// weight, hence the expected zero.
TEST(EngineRow, DecodesTheFieldsAndLeavesTheWeightZero) {
    ByteWriter w;
    // Any nonzero flag decodes as true. Using 3 instead of 1 shows that encoding does not restore
    // the original byte, so the round trip is exact except here.
    w.u8(3);
    w.i16(1850);
    w.i16(-1);
    w.zeros(3);
    // Written in file order at offsets 8, 12, ... 36. All eight values differ, so two swapped
    // fields would fail the comparison.
    for (std::int32_t v : {2, 40000, 900, 55, 1200, 7, 300, 11})
        w.i32(v);
    w.u8(4);
    w.zeros(17);
    // Must hold before the fixed-extent spans below are built: a span of 58 over a vector of
    // another size is undefined behaviour.
    ASSERT_EQ(w.size(), 58u);
    const Bytes row = w.take();
    const auto e = EngineTypeRow::decode(std::span<const std::uint8_t, 58>(row).first<41>());
    EXPECT_EQ(e, (EngineTypeRow{.row_flag = true,
                                .first_year = 1850,
                                .last_year = -1,
                                .reliability = 2,
                                .price = 40000,
                                .running_cost = 900,
                                .top_speed = 55,
                                .power = 1200,
                                .acceleration = 7,
                                .haul_allowance = 300,
                                .fuel_rate = 11,
                                .engine_kind = 4,
                                .engine_weight = 0}));
    // Encoding writes the same bytes back, and leaves the padding and the
    // link data alone.
    Bytes out(58, 0xAA);
    // The 0xAA fill makes skipped bytes visible: whatever encode does not write still reads 0xAA,
    // at offsets 5 to 7 and from 41 on.
    e.encode(std::span<std::uint8_t, 58>(out).first<41>());
    Bytes want = row;
    want[0] = 1;  // the flag is a truth value
    for (std::size_t k : {5u, 6u, 7u})
        want[k] = 0xAA;
    for (std::size_t k = 41; k < 58; ++k)
        want[k] = 0xAA;
    EXPECT_EQ(out, want);
}

TEST(CargoRow, DecodesRatesLifetimeAndYears) {
    struct Case {
        std::int32_t rate;
        std::int32_t days;
        std::int32_t base_rate;
        std::int32_t lifetime;
    };
    // The base rate is the stored rate times 1.4, and the lifetime is days times 1440, so 30 days
    // give 43200. The two overflow differently: the rate clamps to the 32-bit limits, while
    // 2000000 * 1440 = 2880000000 wraps to -1414967296.
    const Case cases[] = {
        {100, 30, 140, 43200},
        {3, 1, 4, 1440},      // 4.2 truncated
        {-3, -1, -4, -1440},  // truncated toward zero
        {std::numeric_limits<std::int32_t>::max(), 2000000,
         std::numeric_limits<std::int32_t>::max(),
         static_cast<std::int32_t>(2000000u * 1440u)},  // saturating, wrapping
        {std::numeric_limits<std::int32_t>::min(), 0, std::numeric_limits<std::int32_t>::min(), 0},
    };
    for (const Case& c : cases) {
        ExeImageBuilder b;
        // Rows are 33 bytes apart, so fields after an odd-numbered row's start need not be
        // aligned.
        const std::uint32_t row = CARGO_TABLE_VA + 33 * 45;
        b.set_i32(row, c.rate).set_i32(row + 4, c.days).set_f32(row + 12, 0.75f);
        b.set_i16(row + 16, 1830).set_i16(row + 20, 1900).set_i16(row + 22, -2);
        // Offset 32 is the row's last byte; its 0xFF has no counterpart in the expected row.
        b.set_i32(row + 24, 77).set_i32(row + 28, 0x40).set_u8(row + 32, 0xFF);
        auto cargo = decode_cargo_row(b.exe(), 45);
        ASSERT_TRUE(cargo.has_value());
        EXPECT_EQ(*cargo, (CargoRow{.base_rate = c.base_rate,
                                    .rate_days = c.days,
                                    .lifetime = c.lifetime,
                                    .distance_weight = 0.75f,
                                    .word_24 = 77,
                                    .storage_bit = 0x40,
                                    .intro_year = 1830,
                                    .town_small_until = 1900,
                                    .town_large_until = -2}));
    }
    ExeImageBuilder cut;
    // The cut falls on the last byte of row 3. The error still names the row's start, 33 * 3 = 99
    // bytes in, and its full length, not the byte that is out of reach.
    cut.cut_at(CARGO_TABLE_VA + 33 * 3 + 32);
    EXPECT_EQ(decode_cargo_row(cut.exe(), 3).error(), ExeError::unmapped(CARGO_TABLE_VA + 99, 33));
}

TEST(IndustryRow, MovesEachClassicSlotFieldToItsPlace) {
    ExeImageBuilder b;
    const std::uint32_t row = industry_row_va(1, 52);
    // The first argument selects a block of 53 rows and the second a row within it, so (1, 52) is
    // row 105 at a stride of 144.
    EXPECT_EQ(row, 0x541AE0u + 144 * (53 + 52));
    // Four packed 32-byte slots fill the first 128 bytes. Values that depend on k show that each
    // slot is read from its own offset.
    for (std::uint32_t k = 0; k < 4; ++k) {
        const std::uint32_t s = row + 32 * k;
        const auto n = static_cast<std::uint8_t>(k);
        b.set_i16(s, static_cast<std::int16_t>(1800 + k)).set_i16(s + 2, 9999).set_u8(s + 4, k & 1);
        b.set_u8(s + 5, 10 + n).set_f32(s + 6, 1.5f + k);
        b.set_u8(s + 10, 20 + n).set_u8(s + 11, 2).set_f32(s + 12, 3.0f).set_u8(s + 16, 1);
        b.set_f32(s + 17, 0.25f);
        // The b group starts at offset 21 and mirrors the a group at 10: cargo, units, amount,
        // stock, demand. NO_CARGO passes through unchanged, and the rest of the group is still
        // decoded.
        b.set_u8(s + 21, NO_CARGO).set_u8(s + 22, 5).set_f32(s + 23, 4.5f).set_u8(s + 27, 7);
        b.set_f32(s + 28, 0.125f);
    }
    // The 16 bytes after the slots split into eight input cargoes and eight demands; the running
    // values 1 to 16 expose a wrong split or order.
    for (std::uint32_t i = 0; i < 16; ++i)
        b.set_u8(row + 128 + i, static_cast<std::uint8_t>(i + 1));

    auto decoded = decode_industry_type_row(b.exe(), 1, 52);
    ASSERT_TRUE(decoded.has_value());
    for (std::uint32_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const auto n = static_cast<std::uint8_t>(k);
        EXPECT_EQ(decoded->slots[k],
                  (IndustrySlot{.amount_a = 3.0f,
                                .demand_a = 0.25f,
                                .cargo_a = static_cast<std::uint8_t>(20 + n),
                                .units_a = 2,
                                .stock_a = 1,
                                .amount_b = 4.5f,
                                .demand_b = 0.125f,
                                .cargo_b = NO_CARGO,
                                .units_b = 5,
                                .stock_b = 7,
                                .slot_rate = 1.5f + static_cast<float>(k),
                                .first_year = static_cast<std::int16_t>(1800 + k),
                                .last_year = 9999,
                                .fixed_rate = static_cast<std::uint8_t>(k & 1),
                                .output_cargo = static_cast<std::uint8_t>(10 + n)}));
    }
    EXPECT_EQ(decoded->input_cargo, (std::array<std::uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(decoded->input_demand, (std::array<std::uint8_t, 8>{9, 10, 11, 12, 13, 14, 15, 16}));

    ExeImageBuilder split;
    // Only the last byte of the row lies beyond the split, yet the whole 144-byte row is refused.
    split.split_at(industry_row_va(0, 9) + 143);
    EXPECT_EQ(decode_industry_type_row(split.exe(), 0, 9).error(),
              ExeError::unmapped(industry_row_va(0, 9), 144));
}

TEST(GrowthTables, LoadsRowsBuildingTypesAndFactorTables) {
    ExeImageBuilder b;
    const std::uint32_t row = GROWTH_ROWS_VA + 39 * 18;
    // The 39-byte row mixes widths: 32-bit weight at 2, 16-bit size points at 10, 32-bit year at
    // 12, then single bytes.
    b.set_i32(row + 2, 150).set_u16(row + 10, 3).set_i32(row + 12, 1860);
    // The ground and relief limits are signed bytes, so 0xFF reads as -1.
    b.set_u8(row + 16, 0xFF).set_u8(row + 17, 2).set_u8(row + 18, 1).set_u8(row + 19, 2);
    // Terrain flags run from offset 20, one byte per type: offset 38 is type 18, the row's last
    // byte. Any nonzero value, here 5, means allowed.
    b.set_u8(row + 20, 1).set_u8(row + 38, 5);
    // Entries are 340 bytes apart, with each word starting 9 bytes before its type byte. Index 121
    // is the last of the 122.
    b.set_u32(BUILDING_TABLE_VA - 9 + 340 * 121, 0xCAFEF00D)
        .set_u8(BUILDING_TABLE_VA + 340 * 121, 18);
    // Table A's ten floats end exactly where table B begins, and B's nine end where C2 begins, so
    // a wrong count would run into the neighbouring table.
    for (std::uint32_t i = 0; i < 10; ++i)
        b.set_f32(0x53A464 + 4 * i, static_cast<float>(i));
    for (std::uint32_t i = 0; i < 9; ++i)
        b.set_f32(0x53A48C + 4 * i, 10.0f + static_cast<float>(i));
    b.set_i32(0x5503F4 + 16, -5).set_i32(0x550408, 64).set_u32(0x53A4B0 + 4, 9);
    b.set_f32(0x5504E4 + 8, 1.25f).set_f32(0x5504F8 + 12, 0.5f);

    auto t = load_growth_tables(b.exe());
    ASSERT_TRUE(t.has_value()) << t.error().message();
    ASSERT_EQ(t->rows.size(), 53u);
    GrowthRow want{.weight_pct = 150,
                   .first_year = 1860,
                   .ground_min = -1,
                   .ground_max = 2,
                   .relief_min = 1,
                   .relief_max = 2,
                   .size_points = 3};
    want.allowed_terrain[0] = true;
    want.allowed_terrain[18] = true;
    EXPECT_EQ(t->rows[18], want);
    ASSERT_EQ(t->building_words.size(), 122u);
    ASSERT_EQ(t->building_types.size(), 122u);
    EXPECT_EQ(t->building_words[121], 0xCAFEF00Du);
    EXPECT_EQ(t->building_types[121], 18);
    EXPECT_EQ(t->table_a[9], 9.0f);
    EXPECT_EQ(t->table_b[8], 18.0f);
    EXPECT_EQ(t->table_c0[4], -5);
    EXPECT_EQ(t->table_c1[0], 64);
    EXPECT_EQ(t->table_c2[1], 9u);
    EXPECT_EQ(t->table_c3[2], 1.25f);
    EXPECT_EQ(t->table_c4[3], 0.5f);
}

TEST(GrowthTables, ATableOutsideOneSectionIsUnmapped) {
    struct Case {
        const char* name;
        std::uint32_t split;
        ExeError error;
    };
    // The first two splits fall inside a single row or word, and the error covers just that item.
    // The others fall between elements, yet the error spans the whole table: a table has to lie in
    // one section even when each of its elements would.
    const Case cases[] = {
        {"growth row", GROWTH_ROWS_VA + 39 * 52 + 1,
         ExeError::unmapped(GROWTH_ROWS_VA + 39 * 52, 39)},
        {"building word", BUILDING_TABLE_VA - 9 + 340 * 4 + 2,
         ExeError::unmapped(BUILDING_TABLE_VA - 9 + 340 * 4, 4)},
        {"table A", 0x53A464 + 36, ExeError::unmapped(0x53A464, 40)},
        {"table B", 0x53A48C + 8, ExeError::unmapped(0x53A48C, 36)},
        {"table C2", 0x53A4B0 + 16, ExeError::unmapped(0x53A4B0, 20)},
        {"table C4", 0x5504F8 + 4, ExeError::unmapped(0x5504F8, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh image per case keeps the earlier splits from causing the error.
        ExeImageBuilder b;
        b.split_at(c.split);
        EXPECT_EQ(load_growth_tables(b.exe()).error(), c.error);
    }
}

}  // namespace
}  // namespace kelbo::formats
