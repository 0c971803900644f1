/*
 * Builds a terrain grid from the tiles, marks the track cells, recomputes the layers, adds
 * territory borders and writes the result back to the tiles. The per-tile flags are taken between
 * the recompute and the border pass, so they describe the recomputed ground.
 */
#include "sim/convert/terrain_rebuild.hpp"

#include <algorithm>

#include "formats/terrain/terrain.hpp"
#include "formats/terrain/terrain_overlays.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"

namespace kelbo::sim {

formats::Bytes terrain_rebuild_from_tiles(formats::Map& map, formats::ByteView junction,
                                          std::uint32_t& rng) {
    auto grid = formats::TerrainGrid::from_tiles(map);
    if (!grid) return {};
    // A junction grid shorter than the map marks only the cells it covers.
    const std::size_t marked = std::min(junction.size(), grid->cells.size());
    for (std::size_t i = 0; i < marked; ++i) {
        if (junction[i] == 0) continue;
        auto& layers = grid->cells[i].layers;
        // The field word goes in front of the existing layers, and before the recompute, so that
        // the recompute takes it into account.
        layers.insert(layers.begin(), formats::LAYER_FIELD);
    }
    grid->recompute_all(rng);

    formats::Bytes out(grid->cells.size(), 0);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto& layers = grid->cells[i].layers;
        out[i] = std::any_of(layers.begin(), layers.end(),
                             [](std::uint32_t w) { return formats::layer_class(w) == 0; })
                     ? 1
                     : 0;
    }

    // The border pass takes one territory number per tile, in the order of the tile list.
    formats::Bytes ids(map.tiles.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
        ids[i] = map.tiles[i].get(formats::TileFields::territory);
    formats::terrain_borders_rect(*grid, 0, 0, static_cast<std::int32_t>(map.width) - 1,
                                  static_cast<std::int32_t>(map.height) - 1, ids,
                                  map.pool(TerritoryRecord::pool));
    (void)grid->write_tiles(map);
    return out;
}

}  // namespace kelbo::sim
