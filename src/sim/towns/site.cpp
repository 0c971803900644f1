/*
 * Judges ground for town growth: whether a building type fits at a position, and how much cover
 * and relief surround a tile. The fit test lays the type's footprint over the map and stops at the
 * first checked cell that is off the map or unsuitable. The surroundings are weighted means over
 * up to nine tiles, each cut into three classes. The map is only read.
 */
#include "sim/towns/site.hpp"

#include <array>
#include <cstdlib>

#include "formats/exe/footprint.hpp"
#include "formats/terrain/terrain.hpp"
#include "sim/core/pool.hpp"
#include "sim/map/footprint.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/map/tilemark.hpp"

namespace kelbo::sim {

using formats::DataImage;
using formats::FOOTPRINT_SIDE;
using formats::Map;
using formats::Tile;

namespace {

// Tile byte 3 bit 6 and tile byte 2 bits 5 and 7: marks set by other parts
// of the simulation that keep buildings off a tile.
constexpr std::uint8_t BYTE3_BIT6 = 0x40;
constexpr std::uint8_t BYTE2_BIT5 = 0x20;
constexpr std::uint8_t BYTE2_BIT7 = 0x80;

// With a junction grid its low bit alone decides, and a tile the grid has no entry for counts as
// free of track.
bool tile_has_track(const Tile& tile, std::int32_t x, std::int32_t y,
                    const JunctionGrid* junctions) {
    if (junctions != nullptr) {
        const auto b = junctions->at(x, y);
        return b && (*b & 1) != 0;
    }
    return (tile.bytes[7] | tile.bytes[8]) != 0;
}

bool cell_fits(const Map& map, const Tile& tile, std::int32_t x, std::int32_t y, std::uint16_t cell,
               std::uint8_t first_byte, bool want_road, const JunctionGrid* junctions) {
    if (tile_has_building(map, x, y)) return false;
    const bool road = (tile.bytes[3] & TILE_ROAD_BIT) != 0;
    // A missing road matters only when the caller wants one; the ban on roads below holds either
    // way.
    if ((cell & CELL_NEEDS_ROAD) != 0 && want_road && !road) return false;
    if ((tile.bytes[0] & (TILE_RIVER_BIT | TILE_RESERVED_BIT)) != 0) return false;
    if ((cell & CELL_NO_ROAD) != 0 && road) return false;
    const std::uint16_t word = tile.terrain();
    // Words above the texture range are not looked up and count as land.
    const bool water = word <= formats::TERRAIN_MAX_TEXTURE_WORD &&
                       formats::terrain_types().type_of_word(word) == formats::TERRAIN_WATER;
    // A cell with neither ground bit fits nowhere, and one with both fits on water and land.
    if ((cell & (water ? CELL_ON_WATER : CELL_ON_LAND)) == 0) return false;
    // Types with a nonzero first byte are kept off by track and two of the marks. For the others
    // only the third mark is tested, and track does not stop them.
    if (first_byte != 0)
        return !tile_has_track(tile, x, y, junctions) && (tile.bytes[3] & BYTE3_BIT6) == 0 &&
               (tile.bytes[2] & BYTE2_BIT7) == 0;
    return (tile.bytes[2] & BYTE2_BIT5) == 0;
}

}  // namespace

bool building_site_ok(const Map& map, const DataImage& image, std::int32_t pos_x,
                      std::int32_t pos_y, std::uint32_t type, bool want_road,
                      const JunctionGrid* junctions) {
    const auto bounds = formats::footprint_bounds(image, type);
    if (!bounds) return false;
    // The footprint is laid out from the middle of its bounds: a width of 5 at pos_x 10 gives 12.
    const std::int32_t ax = pos_x + bounds->width / 2;
    const std::int32_t ay = pos_y + bounds->height / 2;
    const std::uint8_t first_byte = building_type_byte(image, type);
    // A design that claims no tile would fit on any tile for ever: the town
    // fill-up would keep placing it without its site ever filling.
    bool claims_tile = false;
    for (std::uint32_t r = 0; r < FOOTPRINT_SIDE; ++r) {
        for (std::uint32_t c = 0; c < FOOTPRINT_SIDE; ++c) {
            const std::uint16_t cell = footprint_cell_word(image, type, r, c);
            // Unchecked cells may lie on anything, even off the map.
            if ((cell & CELL_CHECKED) == 0) continue;
            claims_tile = true;
            const std::int32_t x = footprint_tile_x(ax, c);
            const std::int32_t y = footprint_tile_y(ay, r);
            const Tile* tile = map_tile(map, x, y);
            if (tile == nullptr) return false;
            if (!cell_fits(map, *tile, x, y, cell, first_byte, want_road, junctions)) return false;
        }
    }
    return claims_tile;
}

GrowthClasses tile_growth_classes(const Map& map, std::int32_t x, std::int32_t y) {
    struct Sample {
        std::int32_t dx, dy, weight;
    };
    // The weights sum to 192. A sample off the map is left out of total as well, so a tile at the
    // edge is averaged over the samples that exist.
    static constexpr std::array<Sample, 9> SAMPLES{{
        {0, 0, 32},
        {-1, 0, 24},
        {0, 1, 24},
        {1, 0, 24},
        {0, -1, 24},
        {-2, 0, 16},
        {0, 2, 16},
        {2, 0, 16},
        {0, -2, 16},
    }};
    std::int64_t total = 0, cover = 0, relief = 0;
    for (const Sample& s : SAMPLES) {
        const std::int32_t tx = x + s.dx;
        const std::int32_t ty = y + s.dy;
        const Tile* tile = map_tile(map, tx, ty);
        if (tile == nullptr) continue;
        total += s.weight;
        const std::uint8_t kind = tile->bytes[2] & 0x0F;
        // Other tiles add no cover but still count in total, and so lower the mean.
        if ((tile->bytes[6] & MARK_OPEN) != 0 && (kind == 1 || kind == 2))
            cover += s.weight * (tile->bytes[3] & 0x1F);
        relief += s.weight * std::abs(std::int32_t{corner_elevation(map, tx, ty)} -
                                      corner_elevation(map, tx + 1, ty + 1));
    }
    // The caller passes a tile of the map; without any sample there is
    // nothing to weigh and both classes are the lowest.
    if (total == 0) return {};
    // If only the centre tile has cover, of amount 1, 3200 / 192 gives 16 and class 1. A corner
    // difference of 2 on all samples gives relief 200, also class 1.
    const std::int64_t c = cover * 100 / total;
    const std::int64_t d = relief * 100 / total;
    GrowthClasses out;
    out.cover = c < 4 ? 0 : (c <= 20 ? 1 : 2);
    out.relief = d <= 180 ? 0 : (d <= 500 ? 1 : 2);
    return out;
}

}  // namespace kelbo::sim
