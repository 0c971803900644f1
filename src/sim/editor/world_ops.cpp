// The World's editor operations on the ground: each runs its worker on the
// map with the World's generator word, then refreshes in the order flat
// marks, marks, shading, field textures, pending shading.

#include <algorithm>

#include "formats/images/pcx.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/brush.hpp"
#include "sim/editor/newmap/editor_pcx.hpp"
#include "sim/editor/height.hpp"
#include "sim/editor/layers.hpp"
#include "sim/editor/newmap/preview.hpp"
#include "sim/editor/refresh.hpp"
#include "sim/editor/strokes.hpp"
#include "sim/map/ground_blocks.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/map/tilemark.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

// Changes heights only, so neither the ground flags nor the field textures are touched here. The
// changed rectangle is also merged into shade_dirty, which the next field redraw receives through
// its context.
void World::editor_height(std::uint8_t mode, std::int32_t x, std::int32_t y, std::int32_t radius,
                          std::int32_t strength) {
    if (!sim) return;
    const TileRect r = height_brush(sim->map, mode, x, y, brush_radius(radius), strength);
    // A first corner beyond the last marks an empty rectangle: the brush changed nothing, and
    // shade_dirty must not be widened by it.
    if (r.x0 > r.x1 || r.y0 > r.y1) return;
    refresh_tiles(sim->map, r);
    widen(sim->shade_dirty, r);
}

void World::editor_paint_solid(std::int32_t x, std::int32_t y, std::int32_t radius,
                               std::uint8_t terrain) {
    if (sim) paint_solid_stroke(*sim, seed_word, x, y, radius, terrain);
}

void World::editor_paint_mixed(std::int32_t x, std::int32_t y, std::int32_t radius,
                               std::uint8_t mix_row) {
    if (sim) paint_mixed_stroke(*sim, seed_word, x, y, radius, mix_row);
}

bool World::editor_fill(std::int32_t x, std::int32_t y, std::uint8_t terrain, std::uint8_t mode,
                        bool adjacent) {
    // Without a Sim the && stops before the dereference and the answer is false, the same as for a
    // fill that changed nothing.
    return sim && fill_stroke(*sim, seed_word, x, y, terrain, mode, adjacent);
}

void World::editor_trees(std::int32_t x, std::int32_t y, std::int32_t radius,
                         std::int32_t direction, std::uint8_t kind) {
    if (!sim) return;
    const std::int32_t r = brush_radius(radius);
    if (!brush_square(sim->map, x, y, r)) return;
    // The brush runs first, as the argument, and returns the rectangle to refresh. It advances
    // seed_word, so it must run once per stroke.
    refresh_tiles(sim->map, vegetation_brush(sim->map, seed_word, x, y, r, direction, kind));
}

void World::editor_lay_river(std::int32_t x, std::int32_t y, bool set) {
    if (!sim || map_tile(sim->map, x, y) == nullptr) return;
    // Only the clicked tile's river bit changes; the river's other tiles
    // turn, which the ground flags do not read.
    ground_flags_before_change(*sim, x, y, x, y);
    refresh_tiles(sim->map, lay_river_tile(sim->map, x, y, set));
}

void World::editor_lay_road(std::int32_t x, std::int32_t y, bool set) {
    if (!sim) return;
    formats::Tile* t = map_tile(sim->map, x, y);
    // Setting a road where one lies, or clearing where none does, ends here, before the flag cache
    // is told of a change.
    if (t == nullptr || ((t->bytes[3] & TILE_ROAD_BIT) != 0) == set) return;
    ground_flags_before_change(*sim, x, y, x, y);
    t->bytes[3] =
        static_cast<std::uint8_t>(set ? t->bytes[3] | TILE_ROAD_BIT : t->bytes[3] & ~TILE_ROAD_BIT);
    // Only the marks depend on this call; flat marks, shading and field textures are left as they
    // are.
    tile_marks_rect(sim->map, x, y, x, y);
}

void World::editor_toggle_reserved(std::int32_t x, std::int32_t y, std::int32_t radius) {
    if (!sim) return;
    const auto sq = brush_square(sim->map, x, y, brush_radius(radius));
    if (!sq) return;
    // The bit is flipped, not set: a second stroke over the same square restores it, and where two
    // strokes overlap the tiles return to their earlier state. The unchecked map_tile result
    // relies on brush_square giving only tiles on the map.
    for (std::int32_t cx = sq->x0; cx <= sq->x1; ++cx)
        for (std::int32_t cy = sq->y0; cy <= sq->y1; ++cy)
            map_tile(sim->map, cx, cy)->bytes[0] ^= TILE_RESERVED_BIT;
}

void World::editor_paint_territory(std::int32_t x, std::int32_t y, std::int32_t radius,
                                   std::uint8_t territory) {
    if (!sim) return;
    const auto sq = brush_square(sim->map, x, y, brush_radius(radius));
    if (!sq) return;
    // Only the territory byte of each tile is written, so no marks, shading or ground flags are
    // refreshed afterwards.
    for (std::int32_t cy = sq->y0; cy <= sq->y1; ++cy)
        for (std::int32_t cx = sq->x0; cx <= sq->x1; ++cx)
            map_tile(sim->map, cx, cy)->set(formats::TileFields::territory, territory);
}

void World::editor_import_image(const formats::PcxImage& image, std::int32_t height_scale) {
    if (!sim) return;
    // No rectangle is given, since an import can alter the whole map. It must precede
    // import_heightmap, even though that may still turn out to change nothing.
    ground_flags_before_change(*sim);
    formats::Map& map = sim->map;
    const TileRect r = import_heightmap(map, seed_word, image, height_scale);
    if (r.x0 > r.x1 || r.y0 > r.y1) return;
    widen(sim->shade_dirty, r);
    const auto w = static_cast<std::int32_t>(map.width);
    const auto h = static_cast<std::int32_t>(map.height);
    // Starts one tile outside the map and ends one tile outside it: a width of 100 gives columns
    // -1 to 100.
    fields_refresh_rect(*sim, seed_word, -1, -1, w + 2, h + 2);
}

void World::editor_restore_map(formats::Map snapshot) {
    if (!sim) return;
    // The old map goes first, so two whole maps are never held at once
    // beyond the snapshot itself.
    sim->map = formats::Map{};
    sim->map = std::move(snapshot);
    // Both caches were built from the old map. A junction window left in place would be taken by
    // the next fields_refresh_rect as if it described the restored one.
    ground_flags_drop(*sim);
    sim->junction_window.reset();
}

void World::store_map_preview() {
    if (!sim) return;
    const formats::Bytes preview = map_preview_image(sim->map);
    const auto out = header_block(sim->map).run_mut(formats::HeaderBlock::preview);
    // Copies the shorter of the two lengths, so neither the image nor the header field is overrun;
    // header bytes beyond a shorter image keep their old content.
    std::copy_n(preview.begin(), std::min(preview.size(), out.size()), out.begin());
}

}  // namespace kelbo::sim
