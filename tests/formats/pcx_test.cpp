#include "formats/pcx.hpp"

#include <gtest/gtest.h>

#include <set>

#include "support/pcx_writer.hpp"

namespace kelbo::formats {
namespace {

using support::pcx_file;
using support::pcx_flat;

Bytes header(std::uint16_t xmax, std::uint16_t ymax, std::uint8_t planes) {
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
    p.planes[0] = {1, 200, 200, 0, 2, 2, 2, 2};
    p.planes[1] = {9, 9, 9, 9, 0, 255, 0, 255};
    p.planes[2] = {7, 6, 5, 4, 3, 2, 1, 0};
    const auto got = pcx_decode(pcx_file(p));
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->line_len, 4u);
    EXPECT_EQ(got->rows, 2u);
    EXPECT_EQ(got->planes, p.planes);
    EXPECT_TRUE(got->palette.empty());

    support::PcxPicture grey = pcx_flat(4, 0, 1, 3);
    const auto one = pcx_decode(pcx_file(grey));
    ASSERT_TRUE(one.has_value());
    ASSERT_EQ(one->palette.size(), 768u);
    EXPECT_EQ(one->palette[3 * 200], 200);
    EXPECT_EQ(one->planes[0], Bytes(6, 3));
}

TEST(PcxDecode, CutsLongRunsAndReadsMissingRowsAsZero) {
    // Two planes of 4: a run of 63 fills one line and its rest is dropped;
    // the next row starts after it.
    Bytes f = header(3, 1, 2);
    f.insert(f.end(), {0xFF, 9, 0xC8, 4});
    const auto cut = pcx_decode(f);
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->planes[0], (Bytes{9, 9, 9, 9, 4, 4, 4, 4}));
    EXPECT_EQ(cut->planes[1], (Bytes{9, 9, 9, 9, 4, 4, 4, 4}));

    // A header for 100 rows with a few bytes of data: the rest is zeros.
    Bytes early = header(99, 99, 3);
    early.insert(early.end(), {0xC5, 7});
    const auto got = pcx_decode(early);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->planes[0][4], 7);
    EXPECT_EQ(got->planes[0][5], 0);
    EXPECT_EQ(std::count(got->planes[2].begin(), got->planes[2].end(), 0),
              static_cast<std::ptrdiff_t>(got->planes[2].size()));
}

}  // namespace
}  // namespace kelbo::formats
