/*
 * Checks pcx_decode, which turns a PCX file into separate colour planes, and pcx_pixel, which
 * reads one value from them. Oversized pictures are refused from the header, and rows that the
 * data does not reach are counted but not stored. Some inputs are put together by hand from
 * header, others come from the writer in support, which also adds the palette for a single plane.
 */
#include "formats/images/pcx.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "support/pcx_writer.hpp"

namespace kelbo::formats {
namespace {

using support::pcx_file;
using support::pcx_flat;

Bytes header(std::uint16_t xmax, std::uint16_t ymax, std::uint8_t planes) {
    // The other fields stay 0, xmin and ymin among them, so the picture is xmax + 1 wide and ymax
    // + 1 high.
    Bytes h(128, 0);
    store_le<std::uint16_t>(h, 8, xmax);
    store_le<std::uint16_t>(h, 10, ymax);
    h[65] = planes;
    return h;
}

TEST(PcxDecode, RefusesEachFaultWithItsOwnError) {
    Bytes one_plane = header(0, 0, 1);
    one_plane.push_back(5);  // 129 bytes: the row, then no room for a palette
    struct Case {
        const char* what;
        Bytes file;
        PcxError::Kind kind;
    };
    const std::vector<Case> cases{
        {"127 bytes", Bytes(127, 0), PcxError::Kind::TooShort},
        {"no planes", header(3, 3, 0), PcxError::Kind::BadPlanes},
        {"five planes", header(3, 3, 5), PcxError::Kind::BadPlanes},
        {"129 bytes, one plane", one_plane, PcxError::Kind::NoPalette},
        // Refused from the header alone: 65536 pixels a side would need
        // gigabytes of planes.
        {"65536 a side", header(65535, 65535, 4), PcxError::Kind::TooLarge},
        {"8193 wide", header(8192, 0, 1), PcxError::Kind::TooLarge},
        // 8192 a side is allowed, but four such planes exceed 64 MiB.
        {"four large planes", header(8191, 8191, 4), PcxError::Kind::TooLarge},
    };
    // Several cases share a kind, but their messages must still differ: zero planes and five
    // planes may not give the same text.
    std::set<std::string> texts;
    for (const Case& c : cases) {
        const auto got = pcx_decode(c.file);
        ASSERT_FALSE(got.has_value()) << c.what;
        EXPECT_EQ(got.error().kind, c.kind) << c.what;
        texts.insert(got.error().message());
    }
    EXPECT_EQ(texts.size(), cases.size());
}

TEST(PcxDecode, ReadsRunsPlanesAndPalette) {
    // Xmax = 2: three pixels, lines of 4 (the pad column is kept).
    support::PcxPicture p = pcx_flat(2, 1, 3, 0);
    // In the file a byte from 0xC0 up is read as a run count, so the 200s here and the single 255s
    // in the next plane have to be written as runs to come back unchanged.
    p.planes[0] = {1, 200, 200, 0, 2, 2, 2, 2};
    p.planes[1] = {9, 9, 9, 9, 0, 255, 0, 255};
    p.planes[2] = {7, 6, 5, 4, 3, 2, 1, 0};
    const auto got = pcx_decode(pcx_file(p));
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->line_len, 4u);
    EXPECT_EQ(got->rows, 2u);
    EXPECT_EQ(got->planes, p.planes);
    EXPECT_TRUE(got->palette.empty());

    // Five pixels make a line of 6, as the line length is rounded up to even. A single plane also
    // brings a palette of 256 * 3 = 768 bytes, in which entry 200 starts with the value 200.
    support::PcxPicture grey = pcx_flat(4, 0, 1, 3);
    const auto one = pcx_decode(pcx_file(grey));
    ASSERT_TRUE(one.has_value());
    ASSERT_EQ(one->palette.size(), 768u);
    EXPECT_EQ(one->palette[3 * 200], 200);
    EXPECT_EQ(one->planes[0], Bytes(6, 3));
}

TEST(PcxDecode, CutsLongRuns) {
    // Two planes of 4: a run of 63 fills one line and its rest is dropped;
    // the next row starts after it.
    Bytes f = header(3, 1, 2);
    // 0xFF is a run of 63, but a row here is two planes of 4, or 8 bytes, so 55 are dropped. 0xC8
    // is then a run of 8 that fills the second row.
    f.insert(f.end(), {0xFF, 9, 0xC8, 4});
    const auto cut = pcx_decode(f);
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->planes[0], (Bytes{9, 9, 9, 9, 4, 4, 4, 4}));
    EXPECT_EQ(cut->planes[1], (Bytes{9, 9, 9, 9, 4, 4, 4, 4}));
}

// Rows after the end of the data read as zero and are not stored: a header
// cannot make the reader hold more than the file's bytes fill.
TEST(PcxDecode, KeepsOnlyTheRowsTheDataGives) {
    Bytes few = header(99, 99, 3);
    few.insert(few.end(), {0xC5, 7});
    // 2730 rows of 3 * 8192 bytes come to 67,092,480, just under 64 MiB, so the header is accepted
    // with four bytes of rows behind it. 0xC5 gives a run of five.
    Bytes big = header(8191, 2729, 3);
    big.insert(big.end(), {0xC5, 7, 0xC5, 9});
    // One plane of 8192 by 8192 is exactly 64 MiB and within the limit, so the refusal has to come
    // from the palette check: the marker 12 follows the header at once, with no row data between.
    Bytes palette_only = header(8191, 8191, 1);
    palette_only.push_back(12);
    palette_only.resize(palette_only.size() + PCX_PALETTE_LEN, 7);
    const Bytes whole = pcx_file(pcx_flat(9, 5, 2, 3));
    struct Pixel {
        std::uint32_t plane, row, col;
        std::uint8_t value;
    };
    struct Case {
        const char* what;
        Bytes file;
        std::optional<PcxError::Kind> refused;
        std::uint32_t rows = 0;
        std::uint32_t stored = 0;
        std::vector<Pixel> pixels;
    };
    const std::vector<Case> cases{
        {"100 x 100, three planes, 2 bytes of rows",
         few,
         std::nullopt,
         100,
         1,
         {{0, 0, 4, 7}, {0, 0, 5, 0}, {1, 0, 0, 0}, {2, 99, 99, 0}, {0, 1, 0, 0}}},
        {"8192 x 2730, three planes, 4 bytes of rows",
         big,
         std::nullopt,
         2730,
         1,
         {{0, 0, 4, 7}, {0, 0, 5, 9}, {0, 0, 9, 9}, {0, 0, 10, 0}, {2, 2729, 8191, 0}}},
        {"8192 x 8192, one plane, then a palette",
         palette_only,
         PcxError::Kind::NoPalette,
         0,
         0,
         {}},
        {"10 x 6, two planes, every row",
         whole,
         std::nullopt,
         6,
         6,
         {{0, 0, 0, 3}, {1, 5, 9, 3}, {1, 5, 10, 0}, {0, 6, 0, 0}, {2, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        const auto got = pcx_decode(c.file);
        if (c.refused) {
            ASSERT_FALSE(got.has_value()) << c.what;
            EXPECT_EQ(got.error().kind, *c.refused) << c.what;
            continue;
        }
        ASSERT_TRUE(got.has_value()) << c.what;
        EXPECT_EQ(got->rows, c.rows) << c.what;
        EXPECT_EQ(pcx_stored_rows(*got), c.stored) << c.what;
        for (const Bytes& plane : got->planes)
            EXPECT_EQ(plane.size(), std::size_t{c.stored} * got->line_len) << c.what;
        for (const Pixel& px : c.pixels)
            EXPECT_EQ(pcx_pixel(*got, px.plane, px.row, px.col), px.value)
                << c.what << " plane " << px.plane << " at " << px.row << "," << px.col;
    }
}

}  // namespace
}  // namespace kelbo::formats
