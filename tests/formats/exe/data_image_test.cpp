/*
 * Tests the data image, a block of memory covering addresses 0x535000 to 0x564FFF that is read by
 * address, and build_data_image, which fills it from an executable. The fill copies two runs,
 * 0x4000 bytes from 0x535000 and 0x2C000 bytes from 0x539000. A linking step then writes car row
 * numbers and total weights into the engine rows and copies the engines' years into the car rows.
 * The tests of that step set up rows with ExeImageBuilder and read the results back at row address
 * plus field offset.
 */
#include "formats/exe/data_image.hpp"

#include <gtest/gtest.h>

#include "support/data_image_builder.hpp"
#include "support/exe_image_builder.hpp"

namespace kelbo::formats {
namespace {

using test::ExeImageBuilder;

// Builds the image for tests that expect success. A failure is recorded with EXPECT because ASSERT
// needs a function returning void; the default image then lets the caller carry on. The error text
// is only evaluated when the check fails.
DataImage build(const ExeImageBuilder& b) {
    auto image = build_data_image(b.exe());
    EXPECT_TRUE(image.has_value()) << image.error().message();
    return image ? *image : DataImage{};
}

TEST(DataImage, ReadsByClassicAddressInsideTheImageOnly) {
    test::DataImageBuilder b;
    b.set_u8(0x535000, 0x12).set_u8(0x564FFF, 0xAB).set_u32(0x540000, 0xDEADBEEF);
    const DataImage image = b.image();
    EXPECT_EQ(image.u8_at(0x535000), 0x12);
    EXPECT_EQ(image.u8_at(0x564FFF), 0xAB);
    // The first byte is inside the image but the second is not, and a read is refused whole.
    EXPECT_EQ(image.u16_at(0x564FFF), std::nullopt);
    EXPECT_EQ(image.u32_at(0x564FFD), std::nullopt);
    EXPECT_EQ(image.u8_at(0x534FFF), std::nullopt);
    EXPECT_EQ(image.u8_at(0), std::nullopt);
    EXPECT_EQ(image.u8_at(0x565000), std::nullopt);
    EXPECT_EQ(image.u32_at(0x540000), 0xDEADBEEFu);
    // Values are little-endian, so the upper half of 0xDEADBEEF lies 2 bytes further on.
    EXPECT_EQ(image.u16_at(0x540002), 0xDEAD);
    EXPECT_FALSE(DataImage::from_bytes(Bytes(DATA_IMAGE_SIZE - 1)).has_value());
}

TEST(DataImage, TheTwoRunsMayLieInDifferentSectionsButNotCrossOne) {
    struct Case {
        const char* name;
        std::uint32_t split;
        std::uint32_t cut;
        std::optional<ExeError> error;
    };
    // A zero split or cut means that step is not applied. The expected error names the start and
    // length of the whole run, not the address where it breaks: a cut at 0x538000 reports 0x535000
    // and 0x4000. A cut at 0x564FFF removes a single byte and still loses the second run.
    const Case cases[] = {
        {"split between the runs", 0x539000, 0, std::nullopt},
        {"first run cut", 0, 0x538000, ExeError::unmapped(0x535000, 0x4000)},
        {"second run split", 0x550000, 0, ExeError::unmapped(0x539000, 0x2C000)},
        {"second run cut", 0, 0x564FFF, ExeError::unmapped(0x539000, 0x2C000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExeImageBuilder b;
        // This address lies in the second run, so reading 77 back shows that run landed at its
        // right place.
        b.set_u8(0x53A000, 77);
        if (c.split) b.split_at(c.split);
        if (c.cut) b.cut_at(c.cut);
        auto image = build_data_image(b.exe());
        if (c.error) {
            EXPECT_EQ(image.error(), *c.error);
        } else {
            ASSERT_TRUE(image.has_value());
            EXPECT_EQ(image->u8_at(0x53A000), 77);
        }
    }
}

TEST(DataImage, LinksCarRowsToTheirEnginesAndTotalsTheWeights) {
    ExeImageBuilder b;
    b.plain_cars();
    // Engine 5 has a locomotive row and a tender; engine 6 only a locomotive.
    b.set_u16(engine_row_va(5) + 1, 1870).set_u16(engine_row_va(5) + 3, 1910);
    // The arguments are car row, kind, engine index and loaded weight; kind 0 is a locomotive and
    // 1 a tender.
    b.set_car_row(10, 0, 5, 300);
    b.set_car_row(11, 1, 5, 45);
    b.set_car_row(12, 0, 6, 120);
    // The filler differs from zero, so the checks at the end can tell cleared bytes from bytes
    // that were never set.
    b.fill(car_row_va(10) + 8, 16, 0xEE).fill(car_row_va(10) + 34, 4, 0xEE);
    // A stale total is planted to show that the sum replaces the field: adding 120 to it would
    // wrap to 119.
    b.set_u32(engine_row_va(6) + 46, 0xFFFFFFFF);

    const DataImage image = build(b);
    // Byte 43 tells whether there is a tender, and bytes 44 and 45 hold the locomotive and tender
    // row numbers. The total at offset 46 is 300 + 45 = 345.
    EXPECT_EQ(image.u8_at(engine_row_va(5) + 43), 1);
    EXPECT_EQ(image.u8_at(engine_row_va(5) + 44), 10);
    EXPECT_EQ(image.u8_at(engine_row_va(5) + 45), 11);
    EXPECT_EQ(image.u32_at(engine_row_va(5) + 46), 345u);
    // Without a tender only the locomotive's weight counts.
    EXPECT_EQ(image.u8_at(engine_row_va(6) + 43), 0);
    EXPECT_EQ(image.u32_at(engine_row_va(6) + 46), 120u);
    // Both rows of engine 5 carry its years; the scratch bytes are cleared.
    for (std::uint32_t k : {10u, 11u}) {
        EXPECT_EQ(image.u16_at(car_row_va(k) + 28), 1870);
        EXPECT_EQ(image.u16_at(car_row_va(k) + 30), 1910);
    }
    for (std::uint32_t i = 8; i < 24; ++i)
        EXPECT_EQ(image.u8_at(car_row_va(10) + i), 0);
    for (std::uint32_t i = 34; i < 38; ++i)
        EXPECT_EQ(image.u8_at(car_row_va(10) + i), 0);
}

TEST(DataImage, LaterRowWinsAndUnnamedEnginesKeepTheFileLinks) {
    ExeImageBuilder b;
    b.plain_cars();
    b.set_car_row(20, 0, 7, 100);
    b.set_car_row(21, 0, 7, 200);  // the later locomotive row of engine 7 wins
    // Engine 8 is named by no row: its file bytes 43..45 stay and are used.
    b.set_u8(engine_row_va(8) + 43, 1)
        .set_u8(engine_row_va(8) + 44, 30)
        .set_u8(engine_row_va(8) + 45, 31);
    // The weights go straight to offset 26 because set_car_row would also make these rows name an
    // engine. The linked rows 30 and 31 then add up to 9 + 4 = 13.
    b.set_i16(car_row_va(30) + 26, 9).set_i16(car_row_va(31) + 26, 4);
    const DataImage image = build(b);
    EXPECT_EQ(image.u8_at(engine_row_va(7) + 44), 21);
    EXPECT_EQ(image.u32_at(engine_row_va(7) + 46), 200u);
    EXPECT_EQ(image.u8_at(engine_row_va(8) + 43), 1);
    EXPECT_EQ(image.u32_at(engine_row_va(8) + 46), 13u);
}

TEST(DataImage, CarRowNamingAnEngineOutsideTheTableIsSkipped) {
    ExeImageBuilder b;
    b.plain_cars();
    // Engine indices run from 0 to 65, so -1 and 66 are the nearest values outside on each side.
    // Writing through them would touch the row before or after the table.
    b.set_car_row(40, 1, -1, 50);
    b.set_car_row(41, 0, 66, 50);
    b.set_car_row(42, 0, 3, 1);  // keeps the 1955 correction away from car row 0
    const DataImage image = build(b);
    // Nothing was written before or after the engine table.
    for (std::uint32_t va = engine_row_va(0) - ENGINE_ROW_LEN; va < engine_row_va(0); ++va)
        EXPECT_EQ(image.u8_at(va), 0) << std::hex << va;
    for (std::uint32_t va = engine_row_va(66); va < car_row_va(0) + 42; ++va)
        EXPECT_EQ(image.u8_at(va), 0) << std::hex << va;
    // A skipped row gets no years copied into it either.
    EXPECT_EQ(image.u16_at(car_row_va(40) + 28), 0);
}

TEST(DataImage, EngineThreeIsOfferedFrom1955) {
    ExeImageBuilder b;
    b.plain_cars();
    b.set_u16(engine_row_va(3) + 1, 1948).set_u16(engine_row_va(3) + 3, 1990);
    b.set_car_row(50, 0, 3, 10);
    b.set_car_row(51, 1, 3, 10);
    // The year is raised after the years have been copied to the car rows. That is why the tender
    // row still shows 1948, while the engine row and its locomotive row show 1955.
    const DataImage image = build(b);
    EXPECT_EQ(image.u16_at(engine_row_va(3) + 1), 1955);
    EXPECT_EQ(image.u16_at(car_row_va(50) + 28), 1955);
    // The last year and the tender row keep the file's values.
    EXPECT_EQ(image.u16_at(car_row_va(50) + 30), 1990);
    EXPECT_EQ(image.u16_at(car_row_va(51) + 28), 1948);
}

}  // namespace
}  // namespace kelbo::formats
