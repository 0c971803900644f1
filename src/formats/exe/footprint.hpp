#pragma once
// Building footprints: every building type's row of the classic building
// table holds a 10 x 10 grid of cell words saying which tiles around the
// building's position it occupies and how. Read from the data image.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "formats/exe/data_image.hpp"

namespace kelbo::formats {

inline constexpr std::uint32_t BUILDING_TABLE_VA = 0x5457F8;
inline constexpr std::uint32_t BUILDING_ROW_LEN = 340;
inline constexpr std::uint32_t BUILDING_TYPE_COUNT = 122;
inline constexpr std::uint32_t FOOTPRINT_SIDE = 10;

// Low-byte bit of a cell that makes the building's creators redraw the farm
// fields around it.
inline constexpr std::uint8_t FOOTPRINT_FARM_FLAG = 0x40;

// Classic address of cell (row, col) of a type: row 0, column 0 is the cell at
// the highest address; a column step is 2 bytes down, a row step 20.
constexpr std::uint32_t footprint_cell_va(std::uint32_t type, std::uint32_t row,
                                          std::uint32_t col) {
    return BUILDING_TABLE_VA + 205 + BUILDING_ROW_LEN * type - 20 * row - 2 * col;
}

// Byte 10 * row + col is the low byte of cell (row, col).
using FootprintGrid = std::array<std::uint8_t, FOOTPRINT_SIDE * FOOTPRINT_SIDE>;

// The cell word; none for a type outside the table or a row or column above 9.
std::optional<std::uint16_t> building_footprint_cell(const DataImage& image, std::uint32_t type,
                                                     std::uint32_t row, std::uint32_t col);

struct FootprintBounds {
    std::int32_t width = 0;   // 1 + the highest column holding a non-zero cell
    std::int32_t height = 0;  // 1 + the highest row holding a non-zero cell
    std::int32_t centre_col = 0;
    std::int32_t centre_row = 0;
    friend bool operator==(const FootprintBounds&, const FootprintBounds&) = default;
};

// Extent and centre core cell (a cell with bit 0 or 1) of a type's footprint;
// none for a type outside the table.
std::optional<FootprintBounds> footprint_bounds(const DataImage& image, std::uint32_t type);

struct FootprintCell {
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    std::uint8_t low = 0;  // the cell word's low byte
    friend bool operator==(const FootprintCell&, const FootprintCell&) = default;
};

// The cells of a type in row order over rows [row_begin, row_end), each row
// from column 0 to 9, read one at a time straight from the image. Resumable:
// after a match the next call continues with the following cell. A type
// outside the table yields nothing.
class FootprintCells {
  public:
    FootprintCells(const DataImage& image, std::uint32_t type, std::uint32_t row_begin = 0,
                   std::uint32_t row_end = FOOTPRINT_SIDE);

    std::optional<FootprintCell> next();
    // The next cell whose low byte has any bit of `mask`.
    std::optional<FootprintCell> next_with(std::uint8_t mask);

  private:
    const DataImage* image_;
    std::uint32_t type_;
    std::uint32_t row_;
    std::uint32_t col_ = 0;
    std::uint32_t row_end_;
};

// The grids of types [type_begin, type_end) in type order; none when a type
// lies outside the table.
std::optional<std::vector<FootprintGrid>> footprint_grids_from_image(const DataImage& image,
                                                                     std::uint32_t type_begin,
                                                                     std::uint32_t type_end);

}  // namespace kelbo::formats
