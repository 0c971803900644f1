/*
 * Checks load_track_tables, which collects factors, footprint grids, word tables and direction-set
 * markers from fixed addresses of an executable. One test plants recognisable values with
 * ExeImageBuilder and looks for them in the result. The other puts a section border or the end of
 * the mapped data inside a table and expects success or the exact failing address and length.
 */
#include "formats/exe/track_tables.hpp"

#include <gtest/gtest.h>

#include "support/exe_image_builder.hpp"

namespace kelbo::formats {
namespace {

using test::ExeImageBuilder;

TEST(TrackTables, LoadsEveryTableFromItsAddress) {
    ExeImageBuilder b;
    for (std::uint32_t k = 0; k < 19; ++k)
        b.set_f32(0x540AA0 + 192 * k, 0.5f * static_cast<float>(k));
    b.set_u8(0x5458C5 + 340 * 3, 0xA1).set_u8(0x5458C5 + 340 * 3 - 198, 0xB2);
    // Cell (4, 7) of type 3, which becomes grid byte 10 * 4 + 7 = 47.
    b.set_u8(0x5458C5 + 340 * 3 - 20 * 4 - 2 * 7, 0xC3);
    for (std::uint32_t i = 0; i < 12; ++i)
        b.set_u32(0x53CE60 + 4 * i, 1000 + i);
    for (std::uint32_t i = 0; i < 5; ++i)
        b.set_u32(0x5504A8 + 4 * i, 2000 + i);
    for (std::uint32_t i = 0; i < 3; ++i)
        b.set_u32(0x54FD9C + 4 * i, 3000 + i);
    // Marker entries are two bytes wide. The 99 in entry 5's first byte clears its flag, while the
    // one in entry 6's second byte must be ignored.
    b.set_u8(0x5365E8 + 2 * 5, 99).set_u8(0x5365E8 + 2 * 6 + 1, 99);
    b.set_u8(0x5367E8 + 2 * 255, 99).set_u8(0x5367E8, 98);

    auto t = load_track_tables(b.exe());
    ASSERT_TRUE(t.has_value()) << t.error().message();
    for (std::size_t k = 0; k < 19; ++k)
        EXPECT_EQ(t->factors_540aa0[k], 0.5f * static_cast<float>(k));
    ASSERT_EQ(t->footprint_grids.size(), 122u);
    EXPECT_EQ(t->footprint_grids[3][0], 0xA1);
    EXPECT_EQ(t->footprint_grids[3][99], 0xB2);
    EXPECT_EQ(t->footprint_grids[3][47], 0xC3);
    EXPECT_EQ(t->words_53ce60[11], 1011u);
    EXPECT_EQ(t->words_5504a8[4], 2004u);
    EXPECT_EQ(t->words_54fd9c[2], 3002u);
    // Only a first byte of 99 marks a direction set without a track piece.
    EXPECT_FALSE(t->mask_piece_flags[5]);
    EXPECT_TRUE(t->mask_piece_flags[6]);
    EXPECT_TRUE(t->mask_piece_flags[0]);
    EXPECT_FALSE(t->mask_piece_flags_2[255]);
    EXPECT_TRUE(t->mask_piece_flags_2[0]);
}

TEST(TrackTables, GridBytesMayStraddleSectionsButWordBlocksMayNot) {
    struct Case {
        const char* name;
        // Address where one section ends and the next begins, with 0 for no split. In the same way
        // cut is where the mapped data ends.
        std::uint32_t split;
        std::uint32_t cut;
        std::optional<ExeError> error;
    };
    // Grid bytes are read singly, so a border between two cells does no harm. A word or marker
    // table is one read: a split 44 bytes into the 48-byte block fails at the block's start. A cut
    // also removes the tables at higher addresses, so its expected error depends on the order in
    // which the tables are read.
    const Case cases[] = {
        {"building row split", footprint_cell_va(60, 4, 5), 0, std::nullopt},
        {"no sections", 0, DATA_IMAGE_BASE, ExeError::unmapped(0x540AA0, 4)},
        {"factor row cut", 0, 0x540AA0 + 192 * 7 + 2, ExeError::unmapped(0x540AA0 + 192 * 7, 4)},
        {"grid byte cut", 0, footprint_cell_va(120, 0, 0),
         ExeError::unmapped(footprint_cell_va(120, 0, 0), 1)},
        {"12 words split", 0x53CE60 + 44, 0, ExeError::unmapped(0x53CE60, 48)},
        {"5 words split", 0x5504A8 + 4, 0, ExeError::unmapped(0x5504A8, 20)},
        {"3 words split", 0x54FD9C + 8, 0, ExeError::unmapped(0x54FD9C, 12)},
        {"marker table split", 0x5365E8 + 510, 0, ExeError::unmapped(0x5365E8, 512)},
        {"second marker table split", 0x5367E8 + 1, 0, ExeError::unmapped(0x5367E8, 512)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExeImageBuilder b;
        if (c.split) b.split_at(c.split);
        if (c.cut) b.cut_at(c.cut);
        auto t = load_track_tables(b.exe());
        if (c.error) {
            ASSERT_FALSE(t.has_value());
            EXPECT_EQ(t.error(), *c.error);
        } else {
            EXPECT_TRUE(t.has_value()) << t.error().message();
        }
    }
}

}  // namespace
}  // namespace kelbo::formats
