#include "sim/towns/growth.hpp"

#include "formats/map/map.hpp"
#include "sim/build/track/tiles.hpp"
#include "sim/map/fields.hpp"
#include "sim/map/ground_blocks.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

JunctionGrid junction_grid(Sim& sim, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                           std::int32_t y1) {
    JunctionGrid grid{.cells = {}, .x0 = x0, .y0 = y0, .width = 0, .height = 0};
    const std::int64_t w = std::int64_t{x1} - x0 + 1;
    const std::int64_t h = std::int64_t{y1} - y0 + 1;
    grid.width = static_cast<std::int32_t>(w);
    grid.height = static_cast<std::int32_t>(h);
    // No map is wider or higher than MAX_MAP_SIDE; a larger request holds no
    // cells rather than an allocation of any size.
    constexpr std::int64_t MAX_SIDE = formats::MAX_MAP_SIDE + 1;
    if (w <= 0 || h <= 0 || w > MAX_SIDE || h > MAX_SIDE) return grid;
    grid.cells.assign(static_cast<std::size_t>(w * h), 0);

    formats::Map& map = sim.map;
    // Without track or without the track-piece tables no tile can show a
    // junction shape; the test reads the map only, so no notice can arise.
    if (!sim.tables || map.pool(formats::MapPool::TrackPieces).records.empty()) return grid;
    const TileRefreshContext ctx{map, sim.tables->data_image};
    const std::int64_t ya = std::max<std::int64_t>(y0, 0);
    const std::int64_t yb = std::min<std::int64_t>(y1, std::int64_t{map.height} - 1);
    const std::int64_t xa = std::max<std::int64_t>(x0, 0);
    const std::int64_t xb = std::min<std::int64_t>(x1, std::int64_t{map.width} - 1);
    for (std::int64_t y = ya; y <= yb; ++y)
        for (std::int64_t x = xa; x <= xb; ++x)
            grid.cells[static_cast<std::size_t>((y - y0) * w + (x - x0))] =
                tile_track_junction(ctx, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y))
                    ? 1
                    : 0;
    return grid;
}

formats::Bytes junction_grid_full(Sim& sim) {
    // Its readers need every tile, so a cache of some blocks is built whole.
    ground_flags_complete(sim);
    sim.ground_blocks.reset();
    if (sim.ground_flags) {
        formats::Bytes grid = std::move(*sim.ground_flags);
        sim.ground_flags.reset();
        return grid;
    }
    const auto w = static_cast<std::int32_t>(sim.map.width);
    const auto h = static_cast<std::int32_t>(sim.map.height);
    const JunctionGrid junctions = junction_grid(sim, 0, 0, w - 1, h - 1);
    return ground_base_flags(sim.map, junctions, 0);
}

}  // namespace kelbo::sim
