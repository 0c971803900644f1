/*
 * Reads a building type's cell words from the loaded data image and derives its extent, a centre
 * cell, filtered walks and low-byte grids. building_footprint_cell does the range checks and the
 * reading; the bounds scan and the FootprintCells cursor both go through it.
 * footprint_grids_from_image in turn drives one cursor per type. A cursor keeps a pointer to its
 * image, which must outlive it.
 */
#include "formats/exe/footprint.hpp"

#include <algorithm>

namespace kelbo::formats {

namespace {

constexpr std::uint16_t CORE_BITS = 0x0003;
// Larger than any row or column index, so the first core cell found replaces it in the minimum.
constexpr std::int32_t NO_CORE = 999;

}  // namespace

std::optional<std::uint16_t> building_footprint_cell(const DataImage& image, std::uint32_t type,
                                                     std::uint32_t row, std::uint32_t col) {
    // Types come from classic tables and from map records; one outside the
    // table would read the neighbouring rows or tables.
    if (type >= BUILDING_TYPE_COUNT || row >= FOOTPRINT_SIDE || col >= FOOTPRINT_SIDE)
        return std::nullopt;
    // Cell words run downwards from byte 205 of the type's row: cell (0, 0) is there, cell (9, 9)
    // at 205 - 180 - 18 = byte 7.
    return image.u16_at(footprint_cell_va(type, row, col));
}

std::optional<FootprintBounds> footprint_bounds(const DataImage& image, std::uint32_t type) {
    if (type >= BUILDING_TYPE_COUNT) return std::nullopt;
    std::array<std::array<std::uint16_t, FOOTPRINT_SIDE>, FOOTPRINT_SIDE> cells{};
    FootprintBounds out;
    std::int32_t c_lo = NO_CORE, c_hi = 0, r_lo = NO_CORE, r_hi = 0;
    for (std::int32_t c = 0; c < static_cast<std::int32_t>(FOOTPRINT_SIDE); ++c) {
        for (std::int32_t r = 0; r < static_cast<std::int32_t>(FOOTPRINT_SIDE); ++r) {
            auto cell = building_footprint_cell(image, type, static_cast<std::uint32_t>(r),
                                                static_cast<std::uint32_t>(c));
            if (!cell) return std::nullopt;
            cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = *cell;
            if (*cell != 0) {
                out.width = std::max(out.width, c + 1);
                out.height = std::max(out.height, r + 1);
            }
            if ((*cell & CORE_BITS) != 0) {
                c_lo = std::min(c_lo, c);
                c_hi = std::max(c_hi, c);
                r_lo = std::min(r_lo, r);
                r_hi = std::max(r_hi, r);
            }
        }
    }
    // Middle of the core cells' span, rounded up and down: columns 2..5 give 4 and 3, columns 2..4
    // give 3 both times. With no core cell, lo stays 999 and hi 0, and all four values come out as
    // 500.
    const std::int32_t c_up = c_lo + (c_hi - c_lo + 1) / 2;
    const std::int32_t c_dn = c_lo + (c_hi - c_lo) / 2;
    const std::int32_t r_up = r_lo + (r_hi - r_lo + 1) / 2;
    const std::int32_t r_dn = r_lo + (r_hi - r_lo) / 2;
    // The range test must come before the lookup, since 500 would index outside the array.
    auto is_core = [&](std::int32_t r, std::int32_t c) {
        const auto side = static_cast<std::int32_t>(FOOTPRINT_SIDE);
        return r >= 0 && r < side && c >= 0 && c < side &&
               (cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] & CORE_BITS) != 0;
    };
    // A footprint without core cells keeps the unchecked last candidate.
    if (is_core(r_up, c_up)) {
        out.centre_row = r_up, out.centre_col = c_up;
    } else if (is_core(r_up, c_dn)) {
        out.centre_row = r_up, out.centre_col = c_dn;
    } else if (is_core(r_dn, c_up)) {
        out.centre_row = r_dn, out.centre_col = c_up;
    } else {
        out.centre_row = r_dn, out.centre_col = c_dn;
    }
    return out;
}

FootprintCells::FootprintCells(const DataImage& image, std::uint32_t type, std::uint32_t row_begin,
                               std::uint32_t row_end)
    : image_(&image), type_(type), row_(row_begin), row_end_(std::min(row_end, FOOTPRINT_SIDE)) {}

std::optional<FootprintCell> FootprintCells::next() {
    if (row_ >= row_end_) return std::nullopt;
    auto cell = building_footprint_cell(*image_, type_, row_, col_);
    if (!cell) {
        // Ends the walk for good, so later calls return nothing without reading again.
        row_ = row_end_;
        return std::nullopt;
    }
    FootprintCell out{.row = row_, .col = col_, .low = static_cast<std::uint8_t>(*cell)};
    if (++col_ == FOOTPRINT_SIDE) {
        col_ = 0;
        ++row_;
    }
    return out;
}

// Skipped cells are consumed too. A mask of 0 matches nothing and runs the walk to its end.
std::optional<FootprintCell> FootprintCells::next_with(std::uint8_t mask) {
    while (auto cell = next())
        if ((cell->low & mask) != 0) return cell;
    return std::nullopt;
}

std::optional<std::vector<FootprintGrid>> footprint_grids_from_image(const DataImage& image,
                                                                     std::uint32_t type_begin,
                                                                     std::uint32_t type_end) {
    // The order test also keeps the unsigned subtraction below from wrapping; equal ends give an
    // empty list.
    if (type_end > BUILDING_TYPE_COUNT || type_begin > type_end) return std::nullopt;
    std::vector<FootprintGrid> grids;
    grids.reserve(type_end - type_begin);
    for (std::uint32_t t = type_begin; t < type_end; ++t) {
        FootprintGrid grid{};
        FootprintCells cells(image, t);
        while (auto cell = cells.next())
            grid[FOOTPRINT_SIDE * cell->row + cell->col] = cell->low;
        grids.push_back(grid);
    }
    return grids;
}

}  // namespace kelbo::formats
