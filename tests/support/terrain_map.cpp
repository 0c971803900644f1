/*
 * Fills a map's tiles with ground words chosen by terrain type and derives the terrain grid from
 * it.
 */
#include "support/terrain_map.hpp"

#include "formats/terrain/terrain.hpp"

namespace kelbo::support {

std::uint16_t base_word(std::uint8_t type, std::uint16_t low) {
    // The slot goes above the low six bits: slot 5 with low 3 gives 5 * 64 + 3 = 323.
    return static_cast<std::uint16_t>((formats::terrain_types().r0(type) << 6) | (low & 0x3F));
}

formats::Map terrain_map(std::uint32_t width, std::uint32_t height,
                         const std::vector<std::uint8_t>& types) {
    formats::Map map;
    map.width = width;
    map.height = height;
    map.version = formats::MAP_VERSION_2348;
    map.tiles.resize(std::size_t{width} * height);
    // Tiles beyond the list get type 0; surplus types are ignored.
    for (std::size_t i = 0; i < map.tiles.size(); ++i)
        map.tiles[i].set_terrain(base_word(i < types.size() ? types[i] : 0));
    return map;
}

formats::TerrainGrid terrain_grid(std::uint32_t width, std::uint32_t height,
                                  const std::vector<std::uint8_t>& types) {
    return formats::TerrainGrid::from_tiles(terrain_map(width, height, types)).value();
}

}  // namespace kelbo::support
