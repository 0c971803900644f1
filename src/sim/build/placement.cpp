/*
 * Decides whether a building type fits at a tile, without changing the map. A first pass holds
 * each checked footprint cell against its tile, and the first conflict refuses. Types of class 0
 * that must connect go on to a second part, which finds the entrance cell, derives the track line
 * through it and tests rights, existing track and the planner's step rules along that line. The
 * result also tells whether the line already meets track.
 */
#include "sim/build/placement.hpp"

#include "formats/exe/footprint.hpp"
#include "sim/build/context.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/map/tile_rect.hpp"
#include "sim/map/tilemark.hpp"
#include "sim/saves/ruleset.hpp"
#include "sim/towns/site.hpp"
#include "sim/track/rules.hpp"

namespace kelbo::sim {

namespace {

constexpr std::uint8_t RIGHT_STATION = 8;

struct Cell {
    std::uint16_t flags = 0;
    std::int32_t x = 0, y = 0;
};

}  // namespace

std::uint8_t building_placement_check(const OpContext& ctx, std::int32_t x, std::int32_t y,
                                      std::int32_t type, std::int32_t company, bool skip_reserved,
                                      std::int32_t own_building, bool connect, bool road_cells) {
    const formats::Map& map = ctx.view.map;
    const formats::DataImage& image = ctx.image();
    if (type < 0 || static_cast<std::uint32_t>(type) >= formats::BUILDING_TYPE_COUNT)
        return PLACEMENT_REFUSED;
    const auto t = static_cast<std::uint32_t>(type);
    const std::uint32_t row_va = formats::BUILDING_TABLE_VA + formats::BUILDING_ROW_LEN * t;
    // Class 0 is the one that can be joined to track below. A byte the image cannot supply also
    // reads as 0.
    const std::uint8_t cls = image.u8_at(row_va).value_or(0);
    const formats::FootprintBounds bounds =
        footprint_bounds(image, t).value_or(formats::FootprintBounds{});
    // Rows and columns count down from the far edge of the footprint: with a width of 3, columns
    // 0, 1 and 2 land on x + 1, x and x - 1.
    auto cell = [&](std::uint32_t r, std::uint32_t c) {
        return Cell{building_footprint_cell(image, t, r, c).value_or(0),
                    x + (bounds.width >> 1) - static_cast<std::int32_t>(c),
                    y + (bounds.height >> 1) - static_cast<std::int32_t>(r)};
    };
    for (std::uint32_t r = 0; r < formats::FOOTPRINT_SIDE; ++r) {
        for (std::uint32_t c = 0; c < formats::FOOTPRINT_SIDE; ++c) {
            const Cell cl = cell(r, c);
            const std::uint16_t f = cl.flags;
            if (!(f & CELL_CHECKED)) continue;
            // This test must come before the tile is dereferenced, since a footprint near the edge
            // reaches outside the map.
            if (!on_map(map, cl.x, cl.y)) return PLACEMENT_REFUSED;
            const formats::Tile& tile = *map_tile(map, cl.x, cl.y);
            const bool road = (tile.bytes[3] & TILE_ROAD_BIT) != 0;
            if (road_cells && (f & CELL_NEEDS_ROAD) && !road) return PLACEMENT_REFUSED;
            // A building standing here blocks unless it is the one being replaced. A reference
            // without a record blocks nothing.
            if (const auto ref = tile_has_object_kind(map, cl.x, cl.y, 3);
                ref && *ref > 0 && find_record<IndustryRecord>(map, *ref) && *ref != own_building)
                return PLACEMENT_REFUSED;
            if (!skip_reserved && (tile.bytes[0] & TILE_RESERVED_BIT)) return PLACEMENT_REFUSED;
            if ((tile.bytes[0] & TILE_RIVER_BIT) || ((f & CELL_NO_ROAD) && road))
                return PLACEMENT_REFUSED;
            const bool ocean = tile_terrain_type(map, cl.x, cl.y) == TERRAIN_OCEAN;
            // The cell must carry the bit for the ground it lands on, so a cell with neither bit
            // refuses on land and on water alike.
            if (!(f & (ocean ? CELL_ON_WATER : CELL_ON_LAND))) return PLACEMENT_REFUSED;
            // Class 0 tolerates no track under a checked cell. Other classes accept plain track,
            // but not a bridge, a tile barred from double track or a junction.
            if (cls == 0) {
                if (tile.bytes[2] & formats::TILE_BYTE2_TRACK) return PLACEMENT_REFUSED;
            } else if ((tile.bytes[2] & formats::TILE_BYTE2_BRIDGE) ||
                       (tile.bytes[3] & formats::TILE_BYTE3_NO_DOUBLE) ||
                       tile_track_junction(ctx, cl.x, cl.y)) {
                return PLACEMENT_REFUSED;
            }
        }
    }
    if (!connect || cls != 0) return PLACEMENT_OK;

    std::optional<Cell> entrance;
    // The search runs column by column, so with several entry cells the one in the lowest column
    // wins, then the one in the lowest row.
    for (std::uint32_t c = 0; c < formats::FOOTPRINT_SIDE && !entrance; ++c)
        for (std::uint32_t r = 0; r < formats::FOOTPRINT_SIDE && !entrance; ++r)
            if (cell(r, c).flags & CELL_TRACK_ENTRY) entrance = cell(r, c);
    // A station type whose track meets no entrance cell cannot be joined.
    if (!entrance || !on_map(map, entrance->x, entrance->y)) return PLACEMENT_REFUSED;
    const std::int32_t ex = entrance->x, ey = entrance->y;
    const std::int32_t d = image.u8_at(row_va + 2).value_or(0);
    // The track runs at right angles to the direction d from the type's row, a quarter turn being
    // 2 of 8 steps. For d = 0 the line goes through directions 6 and 2, for d = 3 through 1 and 5.
    const std::int32_t p1 = (d + 6) & 7, p2 = (d + 2) & 7;
    const std::int32_t p1x = ex + DIR_DX[static_cast<std::size_t>(p1)];
    const std::int32_t p1y = ey + DIR_DY[static_cast<std::size_t>(p1)];
    const std::int32_t p2x = ex + DIR_DX[static_cast<std::size_t>(p2)];
    const std::int32_t p2y = ey + DIR_DY[static_cast<std::size_t>(p2)];
    if (!on_map(map, p1x, p1y) || !on_map(map, p2x, p2y)) return PLACEMENT_REFUSED;
    if (company != 0) {
        const std::uint8_t need = (ctx.view.fix_bits & FIX_TERRITORY_RIGHTS_PER_KIND)
                                      ? RIGHT_STATION
                                      : CompanyRecord::right_track;
        if (!(company_rights(map, company, map_tile(map, ex, ey)->bytes[9]) & need))
            return PLACEMENT_REFUSED;
    }
    const std::uint8_t fe = tile_track_directions(map, ex, ey);
    const std::uint8_t f2 = tile_track_directions(map, p2x, p2y);
    const std::uint8_t f1 = tile_track_directions(map, p1x, p1y);
    const std::uint8_t axis = dir_bit(p1) | dir_bit(p2);
    // Track that leaves the entrance off the line would cross the station, so it refuses.
    if (fe & ~axis) return PLACEMENT_REFUSED;
    // A station already on the entrance is accepted only when it belongs to the building being
    // replaced.
    if (const auto ref = tile_has_object_kind(map, ex, ey, 4)) {
        if (own_building == 0) return PLACEMENT_REFUSED;
        const auto own = find_record<IndustryRecord>(map, own_building);
        if (!own || *ref != own->get(IndustryRecord::station)) return PLACEMENT_REFUSED;
    }
    // A line that already runs through the entrance, with both neighbours pointing back at it,
    // needs no new track, so the planner and building rights tests are skipped.
    if ((fe & axis) == axis && (f2 & dir_bit(p1)) && (f1 & dir_bit(p2))) return PLACEMENT_OK;
    PlannerState st;
    st.company = company;
    if (company != 0) {
        const auto c = find_record<CompanyRecord>(map, company);
        st.rights_needed = !c || c->get(CompanyRecord::all_track_rights) == 0;
    }
    // Track must be able to leave the entrance both ways, and the step from the p2 tile back to
    // the entrance must be allowed too.
    if (!route_step_allowed(ctx, st, ex, ey, p2, p2, true, true, 0, 0) ||
        !route_step_allowed(ctx, st, ex, ey, p1, p1, true, true, 0, 0) ||
        !route_step_allowed(ctx, st, p2x, p2y, p1, p1, true, true, 0, 0))
        return PLACEMENT_REFUSED;
    // The right to build at any one of the three tiles is enough.
    if (!company_may_build_at(map, company, ex, ey) &&
        !company_may_build_at(map, company, p2x, p2y) &&
        !company_may_build_at(map, company, p1x, p1y))
        return PLACEMENT_REFUSED;
    if (fe & axis) return PLACEMENT_OK;
    // Counts track on the p2 tile that lies on the line or within one step of p2. For d = 0 these
    // are directions 1, 2, 3 and 6; the p1 tile is tested below with 5, 6, 7 and 2.
    if (f2 & (dir_bit(d + 3) | dir_bit(d + 1) | dir_bit(p1) | dir_bit(p2))) return PLACEMENT_OK;
    if (!(f1 & (dir_bit(d - 1) | dir_bit(d + 5) | dir_bit(p1) | dir_bit(p2))))
        return PLACEMENT_OK_NO_TRACK;
    return PLACEMENT_OK;
}

}  // namespace kelbo::sim
