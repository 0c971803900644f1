/*
 * Places and bulldozes buildings for the editor by running the game's own building routines inside
 * a TrainStepView opened on the simulation, then adding the follow-up work. Placing closes the
 * view before the farm fields and town bookkeeping are done, while bulldozing destroys the touched
 * buildings with the view still open. The World methods at the end wrap both operations, preparing
 * the ground flags first.
 */
#include "sim/editor/build_steps.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "formats/exe/footprint.hpp"
#include "sim/build/sites/bulldoze.hpp"
#include "sim/build/context.hpp"
#include "sim/build/placement.hpp"
#include "sim/build/sites/station.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/brush.hpp"
#include "sim/editor/refusal.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/map/fields.hpp"
#include "sim/map/footprint.hpp"
#include "sim/map/ground_blocks.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/towns/growth.hpp"
#include "sim/towns/growth_create.hpp"
#include "sim/towns/growth_destroy.hpp"
#include "sim/trainstep/mem.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {
namespace {

using B = IndustryRecord;

constexpr std::array<std::int32_t, 6> EDITOR_ROTATIONS{-1, 0, 1, 2, 3, 5};

bool has_farm_cells(const formats::DataImage& image, std::uint8_t type) {
    formats::FootprintCells cells(image, type);
    return cells.next_with(formats::FOOTPRINT_FARM_FLAG).has_value();
}

}  // namespace

bool editor_building_request_valid(std::int32_t type, std::int32_t rotation) {
    return type >= 0 && static_cast<std::uint32_t>(type) < EDITOR_BUILDING_TYPES &&
           std::find(EDITOR_ROTATIONS.begin(), EDITOR_ROTATIONS.end(), rotation) !=
               EDITOR_ROTATIONS.end();
}

std::int64_t editor_place_building(Sim& sim, World& world, std::int32_t x, std::int32_t y,
                                   std::int32_t type, std::int32_t rotation) {
    // The type must be in range before anything else runs, because it is later narrowed to eight
    // bits.
    if (!editor_building_request_valid(type, rotation) || map_tile(sim.map, x, y) == nullptr)
        return editor_refused(EditorRefusal::Placement);
    // Stays 0 when the check refuses or nothing is placed, and both cases end in the same refusal
    // below.
    std::int32_t id = 0;
    {
        TrainStepView view = TrainStepView::open(sim, world, world.clock);
        {
            // The inner block ends the life of this context before the view it was opened on is
            // closed.
            OpContext ctx = OpContext::open(view);
            if (building_placement_check(ctx, x, y, type, 0, true, 0, true, false) !=
                PLACEMENT_REFUSED) {
                id = building_place(ctx, {x, y, type, 0, 0, rotation, false});
                ctx.refresh_dirty_rect();
            }
        }
        view.close(sim);
    }
    if (id == 0) return editor_refused(EditorRefusal::Placement);
    editor_finish_building(sim, world, static_cast<std::uint16_t>(id), x, y,
                           static_cast<std::uint8_t>(type));
    // The low half stays zero: id 5 gives 5 << 32 = 21474836480.
    return std::int64_t{id} << 32;
}

void editor_finish_building(Sim& sim, World& world, std::uint16_t id, std::int32_t x,
                            std::int32_t y, std::uint8_t type) {
    if (!sim.tables) return;
    const formats::DataImage& image = sim.tables->data_image;
    const std::uint8_t row_byte = building_type_byte(image, type);
    if (row_byte == 0) return;
    // The origin stored in the record replaces the requested position, so the fields are laid
    // around where the building really stands.
    if (const auto r = find_record<B>(sim.map, id)) {
        x = r->get(B::origin_x);
        y = r->get(B::origin_y);
    }
    if (has_farm_cells(image, type)) {
        // Moving from an optional leaves it engaged, hence the explicit reset. A window that was
        // already there is lent to the field laying and put back afterwards; one built here, 12
        // tiles before the origin to 5 after it, is dropped.
        std::optional<JunctionGrid> area = std::move(sim.junction_window);
        sim.junction_window.reset();
        const bool cached = area.has_value();
        if (!cached) area = junction_grid(sim, x - 12, y - 12, x + 5, y + 5);
        formats::Bytes whole = junction_grid_full(sim);
        RedrawContext ctx{sim.shade_dirty, whole, &*area};
        const auto r = find_record<B>(sim.map, id);
        const std::uint16_t head = r ? r->get(B::field_chain) : 0;
        const std::uint16_t fields =
            farm_fields_for_building(sim.map, ctx, image, world.seed_word, type, x, y, head);
        sim.ground_flags = std::move(whole);
        if (cached) sim.junction_window = std::move(area);
        // The record is looked up again for the write instead of relying on a view opened before
        // the fields were laid.
        if (const auto w = find_record_mut<B>(sim.map, id)) w->set(B::field_chain, fields);
    }
    town_note_building(sim, id);
}

std::vector<std::uint16_t> editor_bulldoze_targets(const Sim& sim, std::int32_t x, std::int32_t y,
                                                   std::int32_t radius) {
    std::vector<std::uint16_t> out;
    const std::int64_t r = brush_radius(radius);
    const auto sq = clamp_to_map(sim.map, x - r, y - r, x + r, y + r);
    if (!sq) return out;
    for (std::int32_t cx = sq->x0; cx <= sq->x1; ++cx)
        for (std::int32_t cy = sq->y0; cy <= sq->y1; ++cy) {
            // The distance is cut to a whole number, so at radius 3 the offset (3, 2), with root
            // 3.6, counts as 3 and is in, while (3, 3) gives 4 and is out.
            if (brush_distance(std::int64_t{x} - cx, std::int64_t{y} - cy) > r) continue;
            const auto ref = tile_has_object_kind(sim.map, cx, cy, OBJECT_BUILDING);
            // The upper bound matters because the narrowing below would turn a larger reference
            // into the id of another building.
            if (!ref || *ref < 1 || *ref > 0xFFFF || !find_record<B>(sim.map, *ref)) continue;
            const auto id = static_cast<std::uint16_t>(*ref);
            // A building covering several tiles is met once for each of them; the search keeps its
            // first place in the order.
            if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
        }
    return out;
}

std::int64_t editor_bulldoze(Sim& sim, World& world, std::int32_t x, std::int32_t y,
                             std::int32_t r) {
    // Collected before the clearing, while the tiles still name the buildings that stood on them.
    const std::vector<std::uint16_t> targets = editor_bulldoze_targets(sim, x, y, r);
    TrainStepView view = TrainStepView::open(sim, world, world.clock);
    std::int64_t result = 0;
    {
        OpContext ctx = OpContext::open(view);
        result = static_cast<std::int64_t>(bulldoze_building(ctx, 0, x, y, brush_radius(r), false));
    }
    // A refused clearing destroys nothing. Each id is checked again because its record may already
    // be gone after the clearing or an earlier destruction.
    if (!editor_is_refused(result))
        for (std::uint16_t id : targets)
            if (find_record<B>(sim.map, id))
                building_destroy(sim, world.seed_word, world.clock, &view, id);
    view.close(sim);
    // A refusal keeps bit 0 and bits 8..15, so 0x0321 becomes 0x0301; a success loses its low 32
    // bits.
    if (editor_is_refused(result)) return result & 0xFF01;
    return result & ~std::int64_t{0xFFFFFFFF};
}

std::int64_t World::editor_place_building(std::int32_t x, std::int32_t y, std::int32_t type,
                                          std::int32_t rotation) {
    // This value is returned unchanged if with_sim does not run the function it is given.
    std::int64_t out = EDITOR_NO_MAP;
    // What a building changes under it is not bounded here, so ground flags
    // built only in part are built whole first.
    with_sim([&](Sim& s, World& w) {
        ground_flags_before_change(s);
        out = sim::editor_place_building(s, w, x, y, type, rotation);
    });
    return out;
}

std::int64_t World::editor_bulldoze(std::int32_t x, std::int32_t y, std::int32_t radius) {
    std::int64_t out = EDITOR_NO_MAP;
    with_sim([&](Sim& s, World& w) {
        // Must precede the bulldozing, while the map is still unchanged.
        ground_flags_before_change(s);
        out = sim::editor_bulldoze(s, w, x, y, radius);
    });
    return out;
}

}  // namespace kelbo::sim
