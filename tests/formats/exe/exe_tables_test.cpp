/*
 * Tests load_exe_tables, which reads tables at fixed addresses of an executable into typed lists
 * and also keeps the linked data image. Loading stops at the first read that fails and returns its
 * address and length, so the order of reads is part of the tested behaviour. Most tables come
 * before the data image, while the cell rows and growth tables come after it. Engine weights are
 * worked out separately by engine_weight_link on the typed rows, not taken from the image.
 */
#include "formats/exe/exe_tables.hpp"

#include <gtest/gtest.h>

#include "support/exe_image_builder.hpp"

namespace kelbo::formats {
namespace {

using test::ExeImageBuilder;

TEST(ExeTables, LoadsTheSpeedFactorsAndParameterBlocks) {
    ExeImageBuilder b;
    // The values all differ, so an entry read from a neighbouring slot would show up.
    const float speeds[11] = {0, 0.25f, 0.5f, 1, 2, 3, 4, 6, 8, 12, 16};
    for (std::uint32_t i = 0; i < 11; ++i)
        b.set_f32(0x536508 + 4 * i, speeds[i]);
    // For the longer blocks only the last element is set, which checks the address and the length
    // together: offset 40 is element 10 of 11 floats.
    b.set_f32(0x55C52C + 40, 0.75f);
    b.set_f32(0x552AE8, 1.25f).set_f32(0x552AF4 + 8, 2.5f);
    b.set_u32(0x550524 + 36, 10).set_u32(0x55050C, 6).set_u32(0x5504BC + 16, 5);
    b.set_u32(0x550448 + 40, 11).set_u32(0x55041C, 12).set_f32(0x550494 + 16, 0.9f);
    // params_550074 is joined from two places: 20 words from 0x550074 fill elements 0 to 19, and 5
    // words from 0x5504D0 fill 20 to 24.
    for (std::uint32_t i = 0; i < 20; ++i)
        b.set_u32(0x550074 + 4 * i, 100 + i);
    for (std::uint32_t i = 0; i < 5; ++i)
        b.set_u32(0x5504D0 + 4 * i, 200 + i);
    // The amounts are signed, so negative values must survive the load.
    for (std::uint32_t i = 0; i < 8; ++i)
        b.set_i32(0x53A4B0 + 4 * i, -1000 * static_cast<int>(i));
    // Cell row 349: the kept fields only.
    const std::uint32_t cell = 0x550550 + 16 * 349;
    // Row 349 is the last one: it starts at 0x550550 + 16 * 349 = 0x551B20 and ends where the
    // 5600-byte block ends.
    b.set_u16(cell, 0x1234).set_u8(cell + 2, 2).set_u8(cell + 3, 9).set_u8(cell + 6, 0xFF).set_u8(cell + 11, 1);
    b.set_u16(cell + 12, 0xBEEF).set_u16(cell + 14, 0x0102);

    auto t = load_exe_tables(b.exe());
    ASSERT_TRUE(t.has_value()) << t.error().message();
    for (std::size_t i = 0; i < 11; ++i)
        EXPECT_EQ(t->speed_factors[i], speeds[i]) << i;
    EXPECT_EQ(t->engine_class_factors[10], 0.75f);
    EXPECT_EQ(t->purchase_factors_a[0], 1.25f);
    EXPECT_EQ(t->purchase_factors_b[2], 2.5f);
    EXPECT_EQ(t->params_550524[9], 10u);
    EXPECT_EQ(t->params_55050c[0], 6u);
    EXPECT_EQ(t->params_5504bc[4], 5u);
    EXPECT_EQ(t->params_550448[10], 11u);
    EXPECT_EQ(t->params_55041c[0], 12u);
    EXPECT_EQ(t->economy_factors[4], 0.9f);
    for (std::size_t i = 0; i < 20; ++i)
        EXPECT_EQ(t->params_550074[i], 100 + i);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(t->params_550074[20 + i], 200 + i);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(t->town_bonus_amounts[i], -1000 * static_cast<int>(i));
    // The size has to be asserted first, because the next check indexes row 349.
    ASSERT_EQ(t->cell_rows.size(), CELL_ROW_COUNT);
    EXPECT_EQ(t->cell_rows[349], (CellRow{.word0 = 0x1234,
                                          .flags = {true, true, false, false},
                                          .selectable = 2,
                                          .flag11 = true,
                                          .word12 = 0xBEEF,
                                          .word14 = 0x0102}));
    EXPECT_EQ(t->cargo_types.size(), CARGO_COUNT);
    EXPECT_EQ(t->industry_types[0].size(), INDUSTRY_TYPE_COUNT);
    EXPECT_EQ(t->industry_types[1].size(), INDUSTRY_TYPE_COUNT);
    EXPECT_EQ(t->car_types.size(), CAR_ROW_COUNT);
    EXPECT_EQ(t->engine_types.size(), ENGINE_ROW_COUNT);
    EXPECT_EQ(t->track_tables.footprint_grids.size(), BUILDING_TYPE_COUNT);
    EXPECT_EQ(t->growth.rows.size(), 53u);
}

TEST(ExeTables, EngineRowsKeepTheFileYearAndGetTheirWeightTotals) {
    ExeImageBuilder b;
    b.plain_cars();
    b.set_i16(engine_row_va(3) + 1, 1948).set_i16(engine_row_va(3) + 3, 1990);
    // Kind 2 is neither locomotive nor tender, so this row links to no engine. Its weight of 17
    // appears only through the fallback.
    b.set_car_row(0, 2, 0, 17);  // car entry 0: the fallback of unnamed engines
    b.set_car_row(10, 0, 3, 300);
    b.set_car_row(11, 1, 3, 45);    // engine 3 has a tender
    b.set_car_row(12, 0, 4, 120);   // engine 4 has none
    // Rows 13 and 14 are left out of the weight link but are still loaded, so car_types[13] keeps
    // its index of -2.
    b.set_car_row(13, 1, -2, 999);  // outside the engine list: ignored
    b.set_car_row(14, 0, 66, 999);
    // Offset 24 is the signed empty value and offset 48 the cargo number, both checked in the car
    // entry below.
    b.set_i16(car_row_va(12) + 24, -7).set_u8(car_row_va(12) + 48, 33);

    auto t = load_exe_tables(b.exe());
    ASSERT_TRUE(t.has_value()) << t.error().message();
    const auto& e = t->engine_types;
    EXPECT_EQ(e[3].first_year, 1948);  // the 1955 correction is the data image's only
    EXPECT_EQ(t->data_image.u16_at(engine_row_va(3) + 1), 1955);
    EXPECT_EQ(e[3].last_year, 1990);
    // Engine 3 adds locomotive and tender, 300 + 45. Engine 4 has only its locomotive, and engines
    // 5 and 65 are named by no row and take car entry 0.
    EXPECT_EQ(e[3].engine_weight, 345);
    EXPECT_EQ(e[4].engine_weight, 120);
    EXPECT_EQ(e[5].engine_weight, 17);
    EXPECT_EQ(e[65].engine_weight, 17);
    EXPECT_EQ(
        t->car_types[12],
        (CarTypeEntry{
            .empty_value = -7, .loaded_value = 120, .kind = 0, .engine_index = 4, .cargo = 33}));
    EXPECT_EQ(t->car_types[13].engine_index, -2);
}

// With no car entries there is nothing to fall back on and the weights stay 0. In the second call
// the only entry is a tender of engine 1. Engine 0 takes entry 0 as its first row, giving 8.
// Engine 1 does the same and adds the tender, which is that very entry, so 8 + 8 = 16.
TEST(ExeTables, WeightLinkOnListsWithoutAnyCarRow) {
    std::vector<EngineTypeRow> engines(2);
    engine_weight_link(engines, {});
    EXPECT_EQ(engines[0].engine_weight, 0);
    engine_weight_link(engines, {CarTypeEntry{.loaded_value = 8, .kind = 1, .engine_index = 1}});
    EXPECT_EQ(engines[0].engine_weight, 8);  // car entry 0 stands in for the missing first row
    EXPECT_EQ(engines[1].engine_weight, 16);
}

TEST(ExeTables, TheFirstFailingReadInLoadOrderIsReported) {
    struct Case {
        const char* name;
        std::uint32_t split;
        std::uint32_t cut;
        ExeError error;
    };
    // Tables read row by row report the failing row, while blocks read at once report the whole
    // block. A split above 0x539000 also breaks the data image's second run, so getting a table's
    // own error shows that the table is read before the image. A cut removes the higher addresses
    // too: the one at 0x550074 + 6 also takes away 0x5504D0, so its error shows that the row words
    // are read before that block.
    const Case cases[] = {
        {"no sections", 0, DATA_IMAGE_BASE, ExeError::unmapped(0x536508, 44)},
        // Speed factors readable, the cargo table cut inside row 20.
        {"cargo cut", 0, 0x5404B1 + 33 * 20 + 10, ExeError::unmapped(0x5404B1 + 33 * 20, 33)},
        {"industry row across sections", industry_row_va(1, 7) + 100, 0,
         ExeError::unmapped(industry_row_va(1, 7), 144)},
        {"car row across sections", car_row_va(100) + 1, 0,
         ExeError::unmapped(car_row_va(100), 57)},
        {"engine row across sections", engine_row_va(65) + 57, 0,
         ExeError::unmapped(engine_row_va(65), 58)},
        {"engine class factors", 0x55C52C + 4, 0, ExeError::unmapped(0x55C52C, 44)},
        {"purchase factors", 0x552AF4 + 4, 0, ExeError::unmapped(0x552AF4, 12)},
        {"params_550524", 0x550524 + 4, 0, ExeError::unmapped(0x550524, 40)},
        {"economy factors", 0x550494 + 4, 0, ExeError::unmapped(0x550494, 20)},
        {"track tables", 0x53CE60 + 4, 0, ExeError::unmapped(0x53CE60, 48)},
        {"params_550074 block", 0x5504D0 + 4, 0, ExeError::unmapped(0x5504D0, 20)},
        // Each row word is read alone, so a split between words passes; a cut
        // stops at the first missing word.
        {"params_550074 rows", 0x550074 + 8, 0, ExeError::unmapped(0x539000, 0x2C000)},
        {"params_550074 row word", 0x550074 + 6, 0, ExeError::unmapped(0x550074 + 4, 4)},
        // The town bonus words too: the split only stops the data image.
        {"town bonus split", 0x53A4B4, 0, ExeError::unmapped(0x539000, 0x2C000)},
        {"data image", 0x560000, 0, ExeError::unmapped(0x539000, 0x2C000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh builder per case keeps one case's split or cut out of the next.
        ExeImageBuilder b;
        if (c.split) b.split_at(c.split);
        if (c.cut) b.cut_at(c.cut);
        auto t = load_exe_tables(b.exe());
        // This has to be an ASSERT, since error() may only be used on a result without a value.
        ASSERT_FALSE(t.has_value());
        EXPECT_EQ(t.error(), c.error) << t.error().debug();
    }
}

TEST(ExeTables, CellRowsAndGrowthTablesComeAfterTheDataImage) {
    // A section placed first in the table that claims a few addresses without
    // file data stops only the reads that fall wholly inside it.
    struct Case {
        const char* name;
        std::uint32_t start;
        std::uint32_t end;
        ExeError error;
    };
    // The data image's runs are longer than either shadow, so the lookup passes over it and finds
    // them in the real section. The cell rows are read in one go as 350 * 16 = 5600 bytes, and the
    // C0 block as 20 bytes; each fits its shadow exactly and fails.
    const Case cases[] = {
        {"cell rows", 0x550550, 0x550550 + 5600, ExeError::unmapped(0x550550, 5600)},
        {"growth table C0", 0x5503F4, 0x550408, ExeError::unmapped(0x5503F4, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExeImageBuilder b;
        b.shadow_unbacked(c.start, c.end);
        auto t = load_exe_tables(b.exe());
        ASSERT_FALSE(t.has_value());
        EXPECT_EQ(t.error(), c.error) << t.error().debug();
    }
}

}  // namespace
}  // namespace kelbo::formats
