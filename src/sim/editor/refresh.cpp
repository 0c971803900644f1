#include "sim/editor/refresh.hpp"

#include <optional>
#include <utility>

#include "sim/map/ground_blocks.hpp"
#include "sim/map/tilemark.hpp"
#include "sim/towns/growth.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

void refresh_tiles(formats::Map& map, const TileRect& r) {
    tile_flat_marks(map, r.x0, r.y0, r.x1, r.y1);
    tile_marks_rect(map, r.x0, r.y0, r.x1, r.y1);
    // Grown in 64 bits: a rectangle at the end of the i32 range stays put.
    auto grow = [](std::int32_t v, std::int32_t d) {
        const std::int64_t g = std::int64_t{v} + d;
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(g, INT32_MIN, INT32_MAX));
    };
    shade_rect(map, grow(r.x0, -1), grow(r.y0, -1), grow(r.x1, 1), grow(r.y1, 1));
}

void fields_refresh_rect(Sim& sim, std::uint32_t& rng, std::int32_t x, std::int32_t y,
                         std::int32_t w, std::int32_t h, RedrawGrid reach) {
    std::optional<JunctionGrid> area = std::move(sim.junction_window);
    sim.junction_window.reset();
    const bool cached = area.has_value();
    if (!cached) area = junction_grid(sim, x - 6, y - 6, x + w + 6, y + h + 6);
    formats::Bytes flags;
    if (reach == RedrawGrid::Window) {
        // The redraw reads and rewrites the flags of its reach only; the
        // cache starts here even when that is empty, as the whole-map one
        // would.
        const auto g = ground_redraw_reach(sim.map, x, y, w, h);
        ground_flags_need(sim, g ? g->x0 : 1, g ? g->y0 : 1, g ? g->x1 : 0, g ? g->y1 : 0);
        flags = sim.ground_flags ? std::move(*sim.ground_flags) : junction_grid_full(sim);
    } else {
        flags = junction_grid_full(sim);
    }
    RedrawContext ctx{sim.shade_dirty, flags, &*area};
    ground_redraw_rect(sim.map, ctx, rng, x, y, w, h, nullptr, reach);
    sim.ground_flags = std::move(flags);
    if (cached) sim.junction_window = std::move(area);
}

}  // namespace kelbo::sim
