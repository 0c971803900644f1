/*
 * Draws a map as a square picture with one byte per pixel. A first pass goes from pixels to tiles
 * and lays down a checkerboard of land and water; a second goes from tiles to pixels and puts the
 * map's rim and the territory borders on top. Both share one fixed-point scale and the offsets
 * that centre the map, so they line up only if these change together.
 */
#include "sim/editor/newmap/preview.hpp"

#include <algorithm>
#include <vector>

#include "formats/terrain/terrain.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/map/tile_objects.hpp"

namespace kelbo::sim {
namespace {

// Value 0 is what remains where neither pass draws.
constexpr std::uint8_t PIXEL_OUTLINE = 1;
constexpr std::uint8_t PIXEL_WATER = 2;
constexpr std::uint8_t PIXEL_LAND = 3;

// The terrain type of each tile: from its texture in the current layout,
// from its classic terrain code in the older one.
std::vector<std::uint8_t> tile_types(const formats::Map& map) {
    std::vector<std::uint8_t> types(map.tiles.size(), 0);
    const auto& table = formats::terrain_types();
    const bool older = map.version < formats::MAP_VERSION_2348;
    for (std::size_t i = 0; i < map.tiles.size(); ++i) {
        const std::uint16_t word = map.tiles[i].terrain();
        types[i] = older ? formats::terrain_class_of_code(word) : table.type_of_word(word);
    }
    return types;
}

}  // namespace

formats::Bytes map_preview_image(const formats::Map& map) {
    formats::Bytes image(PREVIEW_SIDE * PREVIEW_SIDE, 0);
    const std::int64_t w = map.width;
    const std::int64_t h = map.height;
    // Gives a blank picture when tiles are lacking, and keeps the scale below from dividing by
    // zero.
    if (w <= 0 || h <= 0 || map.tiles.size() < static_cast<std::size_t>(w * h)) return image;
    const std::vector<std::uint8_t> types = tile_types(map);
    auto index = [&](std::int64_t tx, std::int64_t ty) {
        return static_cast<std::size_t>(ty * w + tx);
    };
    auto water = [&](std::int64_t tx, std::int64_t ty) {
        return types[index(tx, ty)] == formats::TERRAIN_WATER;
    };

    const std::int64_t m = std::max(w, h);
    // Pixels per tile with 16 fraction bits, set by the longer side. For 100 x 50 tiles s is
    // 111411, r0 is 42 and c0 is 0, so the map starts 42 rows down. R0 and C0 are the same
    // offsets, still in fixed point.
    const std::int64_t s = 170 * 65536 / m;
    const std::int64_t r0 = (((m - h) >> 1) * s) >> 16;
    const std::int64_t c0 = (((m - w) >> 1) * s) >> 16;
    const std::int64_t R0 = (((m - h) >> 1) * s) & ~std::int64_t{0xFFFF};
    const std::int64_t C0 = (((m - w) >> 1) * s) & ~std::int64_t{0xFFFF};

    for (std::int64_t i = 0; i < 170; ++i) {
        // Undoes the scaling: in that example row 44 gives 2 * 65536 / 111411, tile row 1.
        const std::int64_t ty = (i * 65536 - R0) / s;
        if (ty < 0 || ty >= h) continue;
        // Starting at 0 or 1 by turns and stepping by 2 leaves every other pixel at 0.
        for (std::int64_t j = (i & 1); j < 170; j += 2) {
            const std::int64_t tx = (j * 65536 - C0) / s;
            if (tx < 0 || tx >= w) continue;
            image[static_cast<std::size_t>(i * 170 + j)] = water(tx, ty) ? PIXEL_WATER : PIXEL_LAND;
        }
    }

    // Territories whose border is shown.
    std::vector<std::uint8_t> shown(256, 0);
    for (const formats::PoolRecord& r : map.pool(TerritoryRecord::pool).records) {
        // A tile names its territory in one byte, so higher ids cannot occur there. A record too
        // short to hold the group byte counts as not shown.
        if (r.id > 255 || r.bytes.size() <= TerritoryRecord::own_group.at) continue;
        shown[r.id] = r.bytes[TerritoryRecord::own_group.at] != 0 ? 1 : 0;
    }
    auto border = [&](std::int64_t tx, std::int64_t ty) {
        if (water(tx, ty)) return false;
        const std::uint8_t v = map.tiles[index(tx, ty)].get(formats::TileFields::territory);
        for (std::int64_t ny = std::max<std::int64_t>(ty - 1, 0); ny <= std::min(ty + 1, h - 1);
             ++ny)
            for (std::int64_t nx = std::max<std::int64_t>(tx - 1, 0); nx <= std::min(tx + 1, w - 1);
                 ++nx) {
                if ((nx == tx && ny == ty) || water(nx, ny)) continue;
                const std::uint8_t n = map.tiles[index(nx, ny)].get(formats::TileFields::territory);
                // Only the lower-numbered side draws, which keeps a border one tile wide: between
                // 1 and 2 the tiles of 1 are marked, provided 2 is shown.
                if (n > v && shown[n]) return true;
            }
        return false;
    };
    for (std::int64_t ty = 0; ty < h; ++ty)
        for (std::int64_t tx = 0; tx < w; ++tx) {
            // The rim is outlined even where it is water, while inner water is skipped.
            const bool edge = tx == 0 || ty == 0 || tx == w - 1 || ty == h - 1;
            if (!edge && !water(tx, ty) && !border(tx, ty)) continue;
            // Above one pixel per tile the outline has gaps: at s 111411, tiles 0, 1 and 2 fall on
            // pixels 0, 1 and 3.
            const std::int64_t u = ((ty * s) >> 16) + r0;
            const std::int64_t v = ((tx * s) >> 16) + c0;
            if (u <= 169 && v <= 169) image[static_cast<std::size_t>(u * 170 + v)] = PIXEL_OUTLINE;
        }
    return image;
}

}  // namespace kelbo::sim
