/*
 * Projects a building type's footprint cells onto map tiles and applies the result to the map and
 * the building's record. Each loop over the cells tests one flag of the cell word and converts
 * column and row with footprint_tile_x and footprint_tile_y from an anchor. footprint_placement
 * derives that anchor from the building position; passing the same anchor to
 * footprint_level_ground and footprint_mark_tiles makes them work on the tiles the placement
 * describes. store_footprint_placement writes the placement into a record.
 */
#include "sim/map/footprint.hpp"

#include <algorithm>
#include <vector>

#include "sim/industries/industry_record.hpp"
#include "sim/map/tile_objects.hpp"

namespace kelbo::sim {

using formats::DataImage;
using formats::FOOTPRINT_SIDE;
using formats::Map;

std::uint8_t building_type_byte(const DataImage& image, std::uint32_t type) {
    if (type >= formats::BUILDING_TYPE_COUNT) return 0;
    return image.u8_at(formats::BUILDING_TABLE_VA + formats::BUILDING_ROW_LEN * type).value_or(0);
}

// An unreadable cell becomes 0, which has no flag set, so the loops below treat it as empty
// ground.
std::uint16_t footprint_cell_word(const DataImage& image, std::uint32_t type, std::uint32_t row,
                                  std::uint32_t col) {
    return formats::building_footprint_cell(image, type, row, col).value_or(0);
}

std::optional<FootprintPlacement> footprint_placement(const DataImage& image, std::uint32_t type,
                                                      std::int32_t pos_x, std::int32_t pos_y,
                                                      std::int32_t map_width,
                                                      std::int32_t map_height) {
    const auto bounds = formats::footprint_bounds(image, type);
    if (!bounds) return std::nullopt;
    FootprintPlacement p;
    // Integer division: a width of 5 moves the anchor 2 tiles from the position.
    const std::int32_t ax = pos_x + bounds->width / 2;
    const std::int32_t ay = pos_y + bounds->height / 2;
    const std::int64_t w = map_width;
    const std::int64_t h = map_height;
    // Start values for the extent. If no cell is occupied they remain, leaving min above max.
    std::int16_t min_x = 9999, min_y = 9999, max_x = 0, max_y = 0;

    // One pass per corner, each picking the core tile that lies furthest in its direction. The
    // extent does not depend on k, so the first pass gathers it from the occupied cells.
    for (std::uint32_t k = 0; k < 4; ++k) {
        // Scores on the map are not negative, so any core tile there beats -1; a footprint without
        // core cells leaves the corner at (-1, -1).
        std::int64_t best = -1;
        std::int32_t best_x = -1, best_y = -1;
        for (std::uint32_t r = 0; r < FOOTPRINT_SIDE; ++r) {
            for (std::uint32_t c = 0; c < FOOTPRINT_SIDE; ++c) {
                const std::uint16_t cell = footprint_cell_word(image, type, r, c);
                const std::int32_t x = footprint_tile_x(ax, c);
                const std::int32_t y = footprint_tile_y(ay, r);
                if (k == 0 && (cell & CELL_OCCUPIED) != 0) {
                    const auto x16 = static_cast<std::int16_t>(x);
                    const auto y16 = static_cast<std::int16_t>(y);
                    min_x = std::min(min_x, x16);
                    min_y = std::min(min_y, y16);
                    max_x = std::max(max_x, x16);
                    max_y = std::max(max_y, y16);
                }
                if ((cell & CELL_CORE) == 0) continue;
                std::int64_t score = 0;
                // The factor 1000 ranks tiles by the sum of both distances and the extra 1 breaks
                // ties along one axis. In pass 0, (12, 10) scores 22012 and (11, 11) scores 22011,
                // so the larger x wins. Passes 1 and 3 break ties by y, pass 2 by the smaller x.
                switch (k) {
                    case 0:
                        score = 1001 * std::int64_t{x} + 1000 * std::int64_t{y};
                        break;
                    case 1:
                        score = 1001 * std::int64_t{y} + 1000 * (w - x);
                        break;
                    case 2:
                        score = 1001 * (w - x) + 1000 * (h - y);
                        break;
                    default:
                        score = 1001 * (h - y) + 1000 * std::int64_t{x};
                        break;
                }
                if (score > best) {
                    best = score;
                    best_x = x;
                    best_y = y;
                }
            }
        }
        p.corner_x[k] = static_cast<std::int16_t>(best_x);
        p.corner_y[k] = static_cast<std::int16_t>(best_y);
    }
    p.min_x = min_x;
    p.min_y = min_y;
    p.max_x = max_x;
    p.max_y = max_y;
    p.pos_x = static_cast<std::int16_t>(pos_x);
    p.pos_y = static_cast<std::int16_t>(pos_y);
    p.anchor_x = static_cast<std::int16_t>(ax);
    p.anchor_y = static_cast<std::int16_t>(ay);
    p.centre_x = static_cast<std::int16_t>(ax - bounds->centre_col);
    p.centre_y = static_cast<std::int16_t>(ay - bounds->centre_row);
    return p;
}

bool store_footprint_placement(formats::MutableByteView record, const FootprintPlacement& p) {
    // Checked whole before the first write, so no fault can be counted.
    formats::RecordFaults faults;
    const formats::RecordSpan<IndustryRecord> b(record, faults);
    if (!b.has(IndustryRecord::placement_bytes)) return false;
    // The order must match IndustryRecord::placement entry by entry: four corner x values, four
    // corner y values, then the single points and the extent.
    const std::array<std::int16_t, 18> values{
        p.corner_x[0], p.corner_x[1], p.corner_x[2], p.corner_x[3], p.corner_y[0], p.corner_y[1],
        p.corner_y[2], p.corner_y[3], p.pos_x,       p.pos_y,       p.anchor_x,    p.anchor_y,
        p.centre_x,    p.centre_y,    p.min_x,       p.min_y,       p.max_x,       p.max_y,
    };
    for (std::size_t i = 0; i < values.size(); ++i)
        b.set(IndustryRecord::placement[i], values[i]);
    return true;
}

// Moves the ground under the levelled cells halfway towards its mean height, so one call softens a
// slope rather than flattening it.
void footprint_level_ground(Map& map, const DataImage& image, std::uint32_t type,
                            std::int32_t anchor_x, std::int32_t anchor_y) {
    // At most four corners per cell, each kept once.
    std::vector<std::size_t> corners;
    // Elevations belong to tile corners, one more per row than there are tiles. On a map 100 wide
    // the stride is 101, and tile (3, 2) has the corners 205, 206, 307 and 306.
    const std::size_t stride = std::size_t{map.width} + 1;
    for (std::uint32_t r = 0; r < FOOTPRINT_SIDE; ++r) {
        for (std::uint32_t c = 0; c < FOOTPRINT_SIDE; ++c) {
            if ((footprint_cell_word(image, type, r, c) & CELL_LEVELLED) == 0) continue;
            const std::int32_t x = footprint_tile_x(anchor_x, c);
            const std::int32_t y = footprint_tile_y(anchor_y, r);
            // Must precede the casts below, which would turn a negative coordinate into a huge
            // index.
            if (map_tile(map, x, y) == nullptr) continue;
            const auto ux = static_cast<std::size_t>(x);
            const auto uy = static_cast<std::size_t>(y);
            for (const std::size_t index : {ux + uy * stride, ux + 1 + uy * stride,
                                            ux + 1 + (uy + 1) * stride, ux + (uy + 1) * stride}) {
                // A short elevation list only comes from a damaged map.
                if (index >= map.elevation.size()) continue;
                if (std::find(corners.begin(), corners.end(), index) == corners.end())
                    corners.push_back(index);
            }
        }
    }
    // Also keeps the division by n from dividing by zero.
    if (corners.empty()) return;
    // The mean is complete before any height changes. A corner shared by neighbouring tiles counts
    // once here and moves once below.
    std::int32_t sum = 0;
    for (const std::size_t i : corners)
        sum += map.elevation[i];
    const auto n = static_cast<std::int32_t>(corners.size());
    // Adding n / 2 rounds a positive mean to the nearest: heights 10, 10, 14 and 15 sum to 49, and
    // (49 + 2) / 4 gives 12. The loop then makes them 11, 11, 13 and 14, before the clamp to the
    // level range.
    const std::int32_t mean = (sum + n / 2) / n;
    for (const std::size_t i : corners) {
        const std::int32_t e = map.elevation[i];
        map.elevation[i] =
            static_cast<std::int16_t>(std::clamp((e + mean + 1) >> 1, LEVEL_MIN, LEVEL_MAX));
    }
}

void footprint_mark_tiles(Map& map, const DataImage& image, std::uint32_t type,
                          std::uint16_t building_id, std::int32_t anchor_x, std::int32_t anchor_y) {
    for (std::uint32_t r = 0; r < FOOTPRINT_SIDE; ++r) {
        for (std::uint32_t c = 0; c < FOOTPRINT_SIDE; ++c) {
            // Tests the occupied flag, not the levelled one, so the tiles that list the building
            // can differ from those whose ground was moved.
            if ((footprint_cell_word(image, type, r, c) & CELL_OCCUPIED) == 0) continue;
            const std::int32_t x = footprint_tile_x(anchor_x, c);
            const std::int32_t y = footprint_tile_y(anchor_y, r);
            if (map_tile(map, x, y) == nullptr) continue;
            tile_add_object(map, x, y, OBJECT_BUILDING, building_id);
        }
    }
}

}  // namespace kelbo::sim
