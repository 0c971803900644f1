#include "game/view/footprint_preview.hpp"

#include <gtest/gtest.h>

#include "support/data_image_builder.hpp"

namespace kelbo::game {
namespace {

using Tiles = std::vector<std::pair<std::int32_t, std::int32_t>>;

TEST(FootprintPreview, OccupiedCellsAndTheirTiles) {
    test::DataImageBuilder b;
    // Bits 0x3C3 occupy; 0x3C (and the high bits beyond 0x3C3) do not.
    b.set_u16(formats::footprint_cell_va(5, 0, 0), 0x0001);
    b.set_u16(formats::footprint_cell_va(5, 0, 1), 0x003C);
    b.set_u16(formats::footprint_cell_va(5, 1, 2), 0x0200);
    b.set_u16(formats::footprint_cell_va(5, 2, 1), 0x0080);
    b.set_u16(formats::footprint_cell_va(5, 2, 3), 0x0400);
    const formats::DataImage image = b.image();

    const auto cells = footprint_cells(image, 5);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(std::pair(cells[0].row, cells[0].col), std::pair(0u, 0u));
    EXPECT_EQ(std::pair(cells[1].row, cells[1].col), std::pair(1u, 2u));
    EXPECT_EQ(std::pair(cells[2].row, cells[2].col), std::pair(2u, 1u));

    // Non-zero cells reach column 3 and row 2: a 4 x 3 footprint whose
    // centre is the origin plus (2, 1).
    EXPECT_EQ(footprint_preview_tiles(image, 5, 10, 20), (Tiles{{12, 21}, {10, 20}, {11, 19}}));
    EXPECT_TRUE(footprint_cells(image, formats::BUILDING_TYPE_COUNT).empty());
}

}  // namespace
}  // namespace kelbo::game
