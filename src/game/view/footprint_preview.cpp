/*
 * Reads a building type's footprint words from the data image and turns the occupied ones into map
 * tiles around an origin.
 */
#include "game/view/footprint_preview.hpp"

namespace kelbo::game {

std::vector<formats::FootprintCell> footprint_cells(const formats::DataImage& image,
                                                    std::uint32_t type) {
    std::vector<formats::FootprintCell> cells;
    for (std::uint32_t r = 0; r < formats::FOOTPRINT_SIDE; ++r) {
        for (std::uint32_t c = 0; c < formats::FOOTPRINT_SIDE; ++c) {
            const auto word = formats::building_footprint_cell(image, type, r, c);
            // One unreadable word drops the cells gathered so far: the result is the whole
            // footprint or nothing.
            if (!word) return {};
            // The mask reaches above the low byte, so a cell with only bit 0x100 set is kept, with
            // a stored byte of 0.
            if ((*word & FOOTPRINT_PREVIEW_MASK) != 0)
                cells.push_back({r, c, static_cast<std::uint8_t>(*word & 0xFF)});
        }
    }
    return cells;
}

std::vector<std::pair<std::int32_t, std::int32_t>> footprint_preview_tiles(
    const formats::DataImage& image, std::uint32_t type, std::int32_t origin_x,
    std::int32_t origin_y) {
    std::vector<std::pair<std::int32_t, std::int32_t>> tiles;
    const auto bounds = formats::footprint_bounds(image, type);
    if (!bounds) return tiles;
    // Columns and rows count down from here: with origin_x 10 and width 3, cx is 11 and columns 0
    // to 2 give x 11, 10 and 9.
    const std::int32_t cx = origin_x + bounds->width / 2;
    const std::int32_t cy = origin_y + bounds->height / 2;
    for (const formats::FootprintCell& cell : footprint_cells(image, type))
        tiles.emplace_back(cx - static_cast<std::int32_t>(cell.col),
                           cy - static_cast<std::int32_t>(cell.row));
    return tiles;
}

}  // namespace kelbo::game
