/*
 * Copies the parameter tables of a data image into a plain struct and carries the shared state of
 * one operation around it. open fills the snapshot and ties the context to a view; routines then
 * gather effects, triggers and a dirty rectangle in it, and finish hands the effects over. The
 * tile functions at the end pack the context's snapshot, grid and electric option for the track
 * code, so these must be set before the calls that should see them.
 */
#include "sim/build/context.hpp"

#include <bit>

#include "formats/exe/footprint.hpp"
#include "formats/exe/image_addresses.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/modifiers.hpp"
#include "sim/map/tilemark.hpp"

namespace kelbo::sim {

namespace {

constexpr std::uint32_t FINANCE_PAIR_VA = 0x5504DC;
constexpr std::uint8_t EMPTY_ENTRY = 99;

// Reinterprets the four bytes as a float rather than converting the number; an address that gives
// no value yields 0.0.
float f32_at(const formats::DataImage& image, std::uint32_t va) {
    return std::bit_cast<float>(image.u32_at(va).value_or(0));
}

}  // namespace

ParamSnapshot ParamSnapshot::from_image(const formats::DataImage& image) {
    ParamSnapshot p;
    p.building_footprints.resize(formats::BUILDING_TYPE_COUNT);
    for (std::uint32_t t = 0; t < formats::BUILDING_TYPE_COUNT; ++t)
        for (std::uint32_t m = 0; m < 100; ++m)
            p.building_footprints[t][m] =
                image.u8_at(formats::footprint_cell_va(t, m / 10, m % 10)).value_or(0);
    for (std::uint32_t k = 0; k < 256; ++k) {
        // Entries lie two bytes apart, so direction set 5 is read at offset 10; 99 there means no
        // piece and gives false.
        p.junction_flags_a[k] =
            image.u8_at(formats::TRACK_SHAPE_BY_DIRS_VA + 2 * k).value_or(0) != EMPTY_ENTRY;
        p.junction_flags_b[k] =
            image.u8_at(formats::TRACK_SHAPE_BY_DIRS_B_VA + 2 * k).value_or(0) != EMPTY_ENTRY;
    }
    for (std::uint32_t k = 0; k < p.piece_costs.size(); ++k)
        p.piece_costs[k] = i32_at(image, formats::TRACK_PIECE_COSTS_VA + 4 * k);
    for (std::uint32_t k = 0; k < p.terrain_factors.size(); ++k)
        p.terrain_factors[k] =
            f32_at(image, formats::TERRAIN_FACTORS_VA + formats::TERRAIN_FACTORS_STRIDE * k);
    for (std::uint32_t k = 0; k < p.cost_factors.size(); ++k)
        p.cost_factors[k] = f32_at(image, formats::COST_FACTORS_VA + 4 * k);
    for (std::uint32_t k = 0; k < p.station_reach.size(); ++k)
        p.station_reach[k] = i32_at(image, formats::STATION_REACH_VA + 4 * k);
    for (std::uint32_t k = 0; k < p.finance_block.size(); ++k)
        p.finance_block[k] = image.u8_at(formats::FINANCE_BLOCK_VA + k).value_or(0);
    for (std::uint32_t k = 0; k < p.finance_triple.size(); ++k)
        p.finance_triple[k] = f32_at(image, formats::FINANCE_TRIPLE_VA + 4 * k);
    for (std::uint32_t k = 0; k < p.finance_pair.size(); ++k)
        p.finance_pair[k] = f32_at(image, FINANCE_PAIR_VA + 4 * k);
    return p;
}

// The context keeps a reference to the view, so the view must outlive it.
OpContext OpContext::open(TrainStepView& view) {
    OpContext c{.params = {}, .view = view};
    c.params = ParamSnapshot::from_image(view_image(view));
    c.planner_cost = i32_at(view_image(view), formats::PLANNER_COST_VA);
    c.sim_factor = static_cast<float>(view.scratch.world_factor);
    return c;
}

const formats::DataImage& OpContext::image() const {
    return view_image(view);
}

std::vector<OpEffect> OpContext::finish() {
    // The Sim's flag is raised here but not cleared, and only if a rebuild was deferred and the
    // caller supplied the pointer.
    if (networks_deferred && sim_networks_changed) *sim_networks_changed = true;
    std::vector<OpEffect> out = std::move(effects);
    // A moved-from vector has no guaranteed content; clearing it keeps a second call from handing
    // effects out again.
    effects.clear();
    for (std::uint8_t kind : triggers)
        out.emplace_back(op_effect::Trigger{kind});
    triggers.clear();
    return out;
}

std::int32_t OpContext::modifier_percent(std::int32_t k, std::int32_t company) const {
    return sim::modifier_percent(view.map, static_cast<std::uint32_t>(k), company);
}

void OpContext::mark_dirty(const TileRect& r) {
    // The first rectangle replaces whatever an earlier round left, because refresh_dirty_rect
    // resets the flag but not the rectangle. Later ones extend it to the bounding box: (3,4)-(5,6)
    // joined with (1,5)-(4,9) becomes (1,4)-(5,9).
    if (dirty == 0) {
        dirty_rect = r;
    } else {
        dirty_rect.x0 = std::min(dirty_rect.x0, r.x0);
        dirty_rect.y0 = std::min(dirty_rect.y0, r.y0);
        dirty_rect.x1 = std::max(dirty_rect.x1, r.x1);
        dirty_rect.y1 = std::max(dirty_rect.y1, r.y1);
    }
    dirty = 1;
}

void OpContext::refresh_dirty_rect() {
    if (dirty == 0) return;
    dirty = 0;
    const TileRect r = dirty_rect;
    tile_flat_marks(view.map, r.x0, r.y0, r.x1, r.y1);
    // The uniform-light mark is drawing state: it feeds no decision and
    // stays out of the state digest.
    shade_rect(view.map, r.x0, r.y0, r.x1, r.y1);
}

// The result points into the context, so it must not be kept past a change of the snapshot or the
// grid.
TileRefreshContext tile_refresh_context(const OpContext& ctx) {
    return TileRefreshContext{
        .map = ctx.view.map,
        .image = ctx.image(),
        .snapshot = ctx.junction_snapshot ? &*ctx.junction_snapshot : nullptr,
        .whole_map_grid = ctx.whole_map_junctions ? &*ctx.whole_map_junctions : nullptr,
        .electric = ctx.electric,
    };
}

bool tile_track_junction(const OpContext& ctx, std::int32_t x, std::int32_t y) {
    return tile_track_junction(tile_refresh_context(ctx), x, y);
}

void track_junction_snapshot(OpContext& ctx, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                             std::int32_t y1) {
    JunctionSnapshot snap{TileRect{x0, y0, x1, y1}, {}};
    // The old snapshot goes first, so the refresh context below gets a null snapshot and the tests
    // cannot read back earlier results.
    ctx.junction_snapshot.reset();
    if (x1 >= x0 && y1 >= y0) {
        const TileRefreshContext refresh = tile_refresh_context(ctx);
        snap.bytes.reserve(static_cast<std::size_t>(x1 - x0 + 1) *
                           static_cast<std::size_t>(y1 - y0 + 1));
        // Row by row, tile (x, y) lands at byte (y - y0) * (x1 - x0 + 1) + (x - x0). For x 10..12
        // and y 5..6, tile (11, 6) is byte 1 * 3 + 1 = 4.
        for (std::int32_t y = y0; y <= y1; ++y)
            for (std::int32_t x = x0; x <= x1; ++x)
                snap.bytes.push_back(tile_track_junction(refresh, x, y) ? 1 : 0);
    }
    ctx.junction_snapshot = std::move(snap);
}

void track_tiles_recompute(OpContext& ctx, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                           std::int32_t y1) {
    TileRefreshContext refresh = tile_refresh_context(ctx);
    track_tiles_recompute(refresh, x0, y0, x1, y1);
}

}  // namespace kelbo::sim
