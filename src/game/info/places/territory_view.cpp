/*
 * Supplies the two halves of a territory map picture: a colour for an entry, and a coarse grid
 * whose cells hold indexes into a list of entries. The index joins them, since a cell's value
 * selects the entry to colour and also serves as the entry index for the political palette. The
 * list must therefore keep its order between sampling and colouring.
 */
#include "game/info/places/territory_view.hpp"

#include <algorithm>
#include <array>

#include "sim/map/tile_objects.hpp"

namespace kelbo::game {
namespace {

// Red sits in the lowest byte, so (200, 74, 74) becomes 0xFF4A4AC8. Arguments must not exceed 255,
// or they spill into the next channel.
constexpr std::uint32_t tv_rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return 0xFF000000u | (b << 16) | (g << 8) | r;
}

// Chosen by entry index modulo 12, so entry 12 has the colour of entry 0.
constexpr std::array<std::uint32_t, 12> POLITICAL_PALETTE = {
    tv_rgb(0xC8, 0x5A, 0x4A), tv_rgb(0x4A, 0x8A, 0xC8), tv_rgb(0x6A, 0xB0, 0x5A),
    tv_rgb(0xD0, 0xB0, 0x4A), tv_rgb(0x9A, 0x6A, 0xC0), tv_rgb(0x4A, 0xB0, 0xA8),
    tv_rgb(0xC8, 0x8A, 0x4A), tv_rgb(0xB0, 0x5A, 0x8A), tv_rgb(0x8A, 0xA0, 0x4A),
    tv_rgb(0x5A, 0x6A, 0xB8), tv_rgb(0xB8, 0x9A, 0x7A), tv_rgb(0x7A, 0xB8, 0xD8)};

// The longest side of the grid in cells.
constexpr std::uint32_t GRID_CELLS = 120;

// The clamp comes before the cast because converting a negative float to an unsigned integer is
// undefined.
std::uint32_t tv_channel(float v) {
    return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 255.0f));
}

}  // namespace

std::uint32_t territory_view_colour(std::uint8_t view, std::uint32_t entry_index,
                                    const TerritoryViewEntry& entry) {
    if (view == TERRITORY_VIEW_POLITICAL)
        return POLITICAL_PALETTE[entry_index % POLITICAL_PALETTE.size()];
    if (view == TERRITORY_VIEW_RIGHTS) {
        // Only the four rights bits count: none gives red, all four green, any mix yellow.
        const std::uint8_t bits = entry.rights & 0x0F;
        return bits == 0      ? tv_rgb(200, 74, 74)
               : bits == 0x0F ? tv_rgb(90, 192, 90)
                              : tv_rgb(216, 192, 74);
    }
    // Reached for every view other than the first two. The scales meet at 0 in (192, 128, 80);
    // goodwill -5000 gives c = -0.5 and (192, 64, 80), and 10000 gives (0, 224, 80).
    const float c = std::clamp(static_cast<float>(entry.goodwill) / 10000.0f, -1.0f, 1.0f);
    if (c < 0) return tv_rgb(192, tv_channel((c + 1) * 128), 80);
    return tv_rgb(tv_channel((1 - c) * 192), tv_channel(c * 96 + 128), 80);
}

MapGrid sample_map_grid(const formats::Map& map, const std::vector<TerritoryViewEntry>& entries) {
    // An empty map counts as one tile by one, so that w - 1 and h - 1 below cannot wrap around.
    const std::uint32_t w = std::max<std::uint32_t>(map.width, 1);
    const std::uint32_t h = std::max<std::uint32_t>(map.height, 1);
    // Tiles per cell side, rounded up to keep within the limit: a 400 x 300 map gives 519 / 120 =
    // 4, hence 100 columns and 75 rows.
    const std::uint32_t block =
        std::max<std::uint32_t>((std::max(w, h) + GRID_CELLS - 1) / GRID_CELLS, 1);
    MapGrid grid;
    grid.columns = (w + block - 1) / block;
    grid.rows = (h + block - 1) / block;
    grid.cells.reserve(static_cast<std::size_t>(grid.columns) * grid.rows);
    for (std::uint32_t r = 0; r < grid.rows; ++r)
        for (std::uint32_t c = 0; c < grid.columns; ++c) {
            // Each cell samples the middle tile of its block. The last block may be cut off by the
            // map's edge, hence the clamp: with 401 tiles and blocks of 4, column 100 would ask
            // for 402 and gets 400.
            const std::uint32_t x = std::min(block / 2 + block * c, w - 1);
            const std::uint32_t y = std::min(block / 2 + block * r, h - 1);
            std::optional<std::uint32_t> cell;
            if (const formats::Tile* tile = sim::map_tile(map, static_cast<std::int32_t>(x),
                                                          static_cast<std::int32_t>(y))) {
                const auto t = static_cast<std::uint8_t>(tile->get(formats::TileFields::territory));
                // Territory 0, or one that no entry names, leaves the cell empty. If two entries
                // share an index, the first is taken.
                for (std::size_t i = 0; t != 0 && i < entries.size(); ++i)
                    if (entries[i].territory == t) {
                        cell = static_cast<std::uint32_t>(i);
                        break;
                    }
            }
            grid.cells.push_back(cell);
        }
    return grid;
}

}  // namespace kelbo::game
