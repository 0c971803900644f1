/*
 * Carries out one brush or fill action on the map, from the check of its area to the redrawn field
 * textures. Each stroke returns early when its brush square or selection is missing, hands the
 * tiles it may change to the ground flag cache, runs its worker, then refreshes marks and shading
 * and redraws fields last. The cache call must come before the worker, while the map still holds
 * the old tiles. Worker and redraw share one generator word by reference, so changing their order
 * changes the random results.
 */
#include "sim/editor/strokes.hpp"

#include <algorithm>

#include "sim/editor/brush.hpp"
#include "sim/editor/paint.hpp"
#include "sim/editor/refresh.hpp"
#include "sim/map/ground_blocks.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

void paint_solid_stroke(Sim& sim, std::uint32_t& rng, std::int32_t x, std::int32_t y,
                        std::int32_t radius, std::uint8_t terrain, RedrawGrid reach) {
    const std::int32_t r = brush_radius(radius);
    if (!brush_square(sim.map, x, y, r)) return;
    // The square and the beach ring beyond it, counted from its clipped
    // corner as the beach pass does.
    const std::int64_t bx = std::max<std::int64_t>(std::int64_t{x} - r, 0);
    const std::int64_t by = std::max<std::int64_t>(std::int64_t{y} - r, 0);
    // With x = 10 and r = 2 this covers columns 7 to 14. At x = 1 the corner clips to 0 and the
    // right edge becomes 6, where x + r + 1 would give only 4.
    ground_flags_before_change(sim, std::int64_t{x} - r - 1, std::int64_t{y} - r - 1,
                               bx + 2 * std::int64_t{r} + 2, by + 2 * std::int64_t{r} + 2);
    const RepickResult p =
        repick_terrain_rect(sim.map, rng, x - r, y - r, 2 * r + 1, 2 * r + 1, terrain);
    beach_shores(sim.map, rng, p.x0 - 1, p.y0 - 1, std::int64_t{p.x0} + 2 * r + 2,
                 std::int64_t{p.y0} + 2 * r + 2);
    refresh_tiles(sim.map, {p.x0 - 1, p.y0 - 1, p.x1 + 1, p.y1 + 1});
    // Two tiles beyond the square on every side: for p.x0 = 8 and r = 2 that is 9 columns, 6 to
    // 14.
    fields_refresh_rect(sim, rng, p.x0 - 2, p.y0 - 2, 2 * r + 5, 2 * r + 5, reach);
}

void paint_mixed_stroke(Sim& sim, std::uint32_t& rng, std::int32_t x, std::int32_t y,
                        std::int32_t radius, std::uint8_t mix_row, RedrawGrid reach) {
    const std::int32_t r = brush_radius(radius);
    if (!brush_square(sim.map, x, y, r)) return;
    ground_flags_before_change(sim, std::int64_t{x} - r, std::int64_t{y} - r, std::int64_t{x} + r,
                               std::int64_t{y} + r);
    scatter_mixed_terrain(sim.map, rng, x - r, y - r, 2 * r + 1, 2 * r + 1, mix_row);
    if (const auto g = clamp_to_map(sim.map, std::int64_t{x} - r - 1, std::int64_t{y} - r - 1,
                                    std::int64_t{x} + r + 1, std::int64_t{y} + r + 1))
        refresh_tiles(sim.map, *g);
    fields_refresh_rect(sim, rng, x - r - 1, y - r - 1, 2 * r + 3, 2 * r + 3, reach);
}

bool fill_stroke(Sim& sim, std::uint32_t& rng, std::int32_t x, std::int32_t y, std::uint8_t terrain,
                 std::uint8_t mode, bool adjacent, RedrawGrid reach) {
    const auto selection = fill_select(sim.map, x, y, mode, adjacent);
    if (!selection) return false;
    // Worked out before fill_apply, because the cache needs the rectangle while the tiles are
    // still unchanged.
    const TileRect c = fill_changes(sim.map, *selection);
    ground_flags_before_change(sim, c.x0, c.y0, c.x1, c.y1);
    const FillResult f = fill_apply(sim.map, rng, *selection, terrain);
    if (!f.applied) return false;
    refresh_tiles(sim.map, f.marks);
    fields_refresh_rect(sim, rng, f.fx, f.fy, f.fw, f.fh, reach);
    return true;
}

}  // namespace kelbo::sim
