#include "sim/growth.hpp"

#include "formats/map.hpp"

namespace kelbo::sim {

JunctionGrid junction_grid(const Sim& /*sim*/, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                           std::int32_t y1) {
    // TODO: fill each byte from the construction's track-junction test of the
    // tile (tile_track_junction); until that test exists no tile is marked.
    JunctionGrid grid{.cells = {}, .x0 = x0, .y0 = y0, .width = 0, .height = 0};
    const std::int64_t w = std::int64_t{x1} - x0 + 1;
    const std::int64_t h = std::int64_t{y1} - y0 + 1;
    grid.width = static_cast<std::int32_t>(w);
    grid.height = static_cast<std::int32_t>(h);
    // No map is wider or higher than MAX_MAP_SIDE; a larger request holds no
    // cells rather than an allocation of any size.
    constexpr std::int64_t MAX_SIDE = formats::MAX_MAP_SIDE + 1;
    if (w > 0 && h > 0 && w <= MAX_SIDE && h <= MAX_SIDE)
        grid.cells.assign(static_cast<std::size_t>(w * h), 0);
    return grid;
}

std::uint16_t town_building_create(TownSiteHost& /*host*/, std::uint8_t /*type*/,
                                   std::int32_t /*x*/, std::int32_t /*y*/) {
    // TODO: create the Industry record (place chain, dates, heap pattern,
    // first-of-type notice), store footprint_placement at bytes 10..45, level
    // and mark the footprint, lay the farm fields and keep their chain head,
    // link the building to the stations in reach. Until town growth exists no
    // building is made.
    return 0;
}

}  // namespace kelbo::sim
