/*
 * Checks how building footprints are read out of an executable's data image, for 122 types of ten
 * by ten 16-bit cells. A test draws a footprint as ten strings, which draw turns into cell words
 * and writes through footprint_cell_va into a DataImageBuilder. The built image is then read back
 * by the single-cell reader, the bounds and centre search, the resumable FootprintCells cursor or
 * the bulk grid loader.
 */
#include "formats/exe/footprint.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "support/data_image_builder.hpp"

namespace kelbo::formats {
namespace {

using test::DataImageBuilder;
using Drawing = std::array<std::string_view, 10>;

// One character a cell: '.' empty, 'x' core bit 0, 'c' core bit 1, 'f' the
// farm-field bit 0x40, 'F' core and farm field, 'o' bit 0x80, 'r' only the
// high-byte road bit 0x200.
std::uint16_t cell_word(char ch) {
    switch (ch) {
        case 'x':
            return 0x0001;
        case 'c':
            return 0x0002;
        case 'f':
            return 0x0040;
        case 'F':
            return 0x0041;
        case 'o':
            return 0x0080;
        case 'r':
            return 0x0200;
        default:
            return 0;
    }
}

// Writes the whole ten by ten grid, empty cells included, so drawing a type again replaces its
// earlier cells completely.
void draw(DataImageBuilder& b, std::uint32_t type, const Drawing& rows) {
    for (std::uint32_t r = 0; r < 10; ++r)
        for (std::uint32_t c = 0; c < 10; ++c)
            b.set_u16(footprint_cell_va(type, r, c), cell_word(rows[r][c]));
}

// Core cells fill rows 1 to 3 and columns 1 to 3 except (3, 3), which holds 'o'. The field at (2,
// 5) and the road at (4, 6) lie outside that block, so extent and core box differ.
const Drawing STATION = {
    "..........",  //
    ".xxx......",  //
    ".xxx.f....",  //
    ".xxo......",  //
    "......r...",  //
    "..........",  //
    "..........",  //
    "..........",  //
    "..........",  //
    "..........",  //
};

TEST(Footprint, CellsAreAddressedDownwardFromTheRowEnd) {
    DataImageBuilder b;
    draw(b, 7, STATION);
    b.set_u16(footprint_cell_va(121, 9, 9), 0x1234);
    const DataImage image = b.image();
    // A cell lies at 0x5458C5 + 340 * type - 20 * row - 2 * col, so (9, 9) is 180 + 18 = 198 bytes
    // below (0, 0). The literals matter because draw uses footprint_cell_va too and would follow
    // it to a wrong address unnoticed.
    EXPECT_EQ(footprint_cell_va(7, 0, 0), 0x5458C5u + 340 * 7);
    EXPECT_EQ(footprint_cell_va(7, 9, 9), 0x5458C5u + 340 * 7 - 198);
    EXPECT_EQ(building_footprint_cell(image, 7, 1, 1), 0x0001);
    EXPECT_EQ(building_footprint_cell(image, 7, 2, 5), 0x0040);
    EXPECT_EQ(building_footprint_cell(image, 7, 4, 6), 0x0200);
    EXPECT_EQ(building_footprint_cell(image, 7, 0, 0), 0);
    EXPECT_EQ(building_footprint_cell(image, 121, 9, 9), 0x1234);
    // One past the limit in type, row and column in turn. An index out of range gives nullopt,
    // which stays distinct from an empty cell's 0.
    EXPECT_EQ(building_footprint_cell(image, 122, 0, 0), std::nullopt);
    EXPECT_EQ(building_footprint_cell(image, 7, 10, 0), std::nullopt);
    EXPECT_EQ(building_footprint_cell(image, 7, 0, 10), std::nullopt);
}

TEST(Footprint, BoundsAndCentreOfDrawnFootprints) {
    struct Case {
        const char* name;
        Drawing rows;
        FootprintBounds bounds;
    };
    // Width and height run from cell (0, 0) to the last non-empty column and row, so the station's
    // road at (4, 6) gives 7 by 5. The centre comes from the middle of the core cells' own box: in
    // the second case columns 0 to 3 have the middle 1.5, and column 2 is tried before column 1.
    // The third case shows the higher row being tried first as well.
    const Case cases[] = {
        // A road-only cell still counts for the extent; 'o' is no core cell.
        {"station", STATION, {.width = 7, .height = 5, .centre_col = 2, .centre_row = 2}},
        // (0, 2) is not core; (0, 1) is the second candidate.
        {"second candidate",
         {"xx.c......", "..........", "..........", "..........", "..........", "..........",
          "..........", "..........", "..........", ".........."},
         {.width = 4, .height = 1, .centre_col = 1, .centre_row = 0}},
        // Rows 0..1: (1, 2) and (1, 1) are not core, (0, 2) is.
        {"third candidate",
         {"xxx.......", "...x......", "..........", "..........", "..........", "..........",
          "..........", "..........", "..........", ".........."},
         {.width = 4, .height = 2, .centre_col = 2, .centre_row = 0}},
        // No candidate is core: the last one is taken unchecked.
        {"unchecked last candidate",
         {"x..x......", "..........", "..........", "..........", "..........", "..........",
          "..........", "..........", "..........", ".........."},
         {.width = 4, .height = 1, .centre_col = 1, .centre_row = 0}},
        {"far corner",
         {"..........", "..........", "..........", "..........", "..........", "..........",
          "..........", "..........", "..........", ".........F"},
         {.width = 10, .height = 10, .centre_col = 9, .centre_row = 9}},
        // Without core cells the centre comes from the start values.
        {"no core cell",
         {"..........", "..f.......", "..........", "..........", "..........", "..........",
          "..........", "..........", "..........", ".........."},
         {.width = 3, .height = 2, .centre_col = 500, .centre_row = 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataImageBuilder b;
        draw(b, 40, c.rows);
        EXPECT_EQ(footprint_bounds(b.image(), 40), c.bounds);
    }
    EXPECT_EQ(footprint_bounds(DataImageBuilder().image(), 122), std::nullopt);
}

TEST(Footprint, FarmFieldSearchReadsCellsInRowOrder) {
    DataImageBuilder b;
    draw(b, 0,
         {"..........", "..........", "..........", "..........", "..........", "..........",
          "..........", "..........", "..........", ".........f"});
    draw(b, 1, STATION);
    draw(b, 2,
         {"f.........", "....f.....", "..........", "..........", "..........", "..f.......",
          "..........", "..........", "........f.", ".........."});
    const DataImage image = b.image();

    // The match sits in the last of the 100 cells, so the search must not stop a cell early. The
    // second call then finds the cursor exhausted.
    FootprintCells only_last(image, 0);
    EXPECT_EQ(only_last.next_with(FOOTPRINT_FARM_FLAG),
              (FootprintCell{.row = 9, .col = 9, .low = 0x40}));
    EXPECT_EQ(only_last.next_with(FOOTPRINT_FARM_FLAG), std::nullopt);

    FootprintCells none(image, 3);
    EXPECT_EQ(none.next_with(FOOTPRINT_FARM_FLAG), std::nullopt);

    // Resumable: each call continues after the previous match.
    FootprintCells all(image, 2);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> found;
    while (auto cell = all.next_with(FOOTPRINT_FARM_FLAG))
        found.emplace_back(cell->row, cell->col);
    EXPECT_EQ(found, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                         {0, 0}, {1, 4}, {5, 2}, {8, 8}}));

    // Started at row 5, rows 0..4 are ignored.
    FootprintCells from_five(image, 2, 5);
    EXPECT_EQ(from_five.next_with(FOOTPRINT_FARM_FLAG),
              (FootprintCell{.row = 5, .col = 2, .low = 0x40}));
    FootprintCells station(image, 1, 3, 10);
    EXPECT_EQ(station.next_with(FOOTPRINT_FARM_FLAG), std::nullopt);

    // Plain iteration visits 100 cells; a type outside the table none.
    FootprintCells every(image, 1);
    int n = 0;
    while (every.next())
        ++n;
    EXPECT_EQ(n, 100);
    FootprintCells outside(image, 200);
    EXPECT_EQ(outside.next(), std::nullopt);
}

TEST(Footprint, GridsHoldTheCellsLowBytesInTableOrder) {
    DataImageBuilder b;
    draw(b, 1, STATION);
    // These bytes go to the addresses of cells (0, 0) and (9, 9) of type 5. A cell's low byte
    // comes first in memory, so they turn up at grid index 0 and 99, the index being 10 * row +
    // col.
    b.set_u8(0x5458C5 + 340 * 5, 0x11).set_u8(0x5458C5 + 340 * 5 - 198, 0x99);
    const DataImage image = b.image();
    auto grids = footprint_grids_from_image(image, 0, BUILDING_TYPE_COUNT);
    ASSERT_TRUE(grids.has_value());
    ASSERT_EQ(grids->size(), BUILDING_TYPE_COUNT);
    EXPECT_EQ((*grids)[1][10 * 2 + 5], 0x40);
    EXPECT_EQ((*grids)[1][10 * 4 + 6], 0x00);  // the road bit lies in the high byte
    EXPECT_EQ((*grids)[5][0], 0x11);
    EXPECT_EQ((*grids)[5][99], 0x99);

    // The range is half open: 5 to 6 loads type 5 alone, and the result is indexed from the start
    // of the range, not by type number.
    auto some = footprint_grids_from_image(image, 5, 6);
    ASSERT_TRUE(some.has_value());
    ASSERT_EQ(some->size(), 1u);
    EXPECT_EQ((*some)[0], (*grids)[5]);
    EXPECT_EQ(footprint_grids_from_image(image, 0, 123), std::nullopt);
    EXPECT_EQ(footprint_grids_from_image(image, 6, 5), std::nullopt);
}

}  // namespace
}  // namespace kelbo::formats
