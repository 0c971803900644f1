/*
 * Finds where a station can stand by testing map tiles, without changing them.
 * ai_station_size_range weighs nearby industries into a size range, and ai_choose_station_site
 * tries those sizes from the largest down on tiles around the place. A tile goes through
 * ai_site_test, which checks the line with ai_step_check and then the ground with
 * ai_footprint_fits. Footprint cells are counted backwards from an anchor tile, rows along y and
 * columns along x, and the helpers that convert between tile, anchor and corner must agree on
 * this.
 */
#include "sim/ai/sites.hpp"

#include <cmath>
#include <cstdlib>

#include "formats/exe/footprint.hpp"
#include "formats/map/map_blocks.hpp"
#include "formats/numeric.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/map/tile_rect.hpp"
#include "sim/map/tilemark.hpp"
#include "sim/saves/ruleset.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/towns/site.hpp"
#include "sim/track/rules.hpp"

namespace kelbo::sim {

namespace {

constexpr std::uint8_t RIGHT_STATIONS = 0x08;
constexpr std::uint8_t INDUSTRY_TYPE_WEIGHT_2 = 18;

std::uint32_t row_va(std::int32_t type) {
    return formats::BUILDING_TABLE_VA +
           formats::BUILDING_ROW_LEN * static_cast<std::uint32_t>(type);
}

// A type outside the table, or a byte that can't be read, gives 0.
std::uint8_t row_byte(const OpContext& ctx, std::int32_t type, std::uint32_t i) {
    if (type < 0 || static_cast<std::uint32_t>(type) >= formats::BUILDING_TYPE_COUNT) return 0;
    return ctx.image().u8_at(row_va(type) + i).value_or(0);
}

std::uint16_t cell_of(const OpContext& ctx, std::int32_t type, std::uint32_t i, std::uint32_t j) {
    // Tested before the cast, which would turn a negative type into a huge index.
    if (type < 0) return 0;
    return formats::building_footprint_cell(ctx.image(), static_cast<std::uint32_t>(type), i, j)
        .value_or(0);
}

// The first track cell of the type, rows first or columns first.
std::optional<std::pair<std::int32_t, std::int32_t>> track_cell(const OpContext& ctx,
                                                                std::int32_t type,
                                                                bool columns_first) {
    for (std::uint32_t a = 0; a < formats::FOOTPRINT_SIDE; ++a)
        for (std::uint32_t b = 0; b < formats::FOOTPRINT_SIDE; ++b) {
            // Only the search order changes; the result is row then column either way. The order
            // matters only for a type with several track cells.
            const std::uint32_t i = columns_first ? b : a, j = columns_first ? a : b;
            if (cell_of(ctx, type, i, j) & CELL_TRACK_ENTRY)
                return std::pair{static_cast<std::int32_t>(i), static_cast<std::int32_t>(j)};
        }
    return std::nullopt;
}

// The route planner's rights flag for the company.
bool rights_flag(const formats::Map& map, std::int32_t company) {
    // Company 0 needs no rights, while a company whose record is missing is treated as needing
    // them.
    if (company == 0) return false;
    const auto c = find_record<CompanyRecord>(map, company);
    return !c || c->get(CompanyRecord::all_track_rights) == 0;
}

bool tile_free(const TrainStepView& view, std::int32_t x, std::int32_t y) {
    return view.tile_track_piece(x, y) == 0 && !(view.tile_byte(x, y, 0) & TILE_RIVER_BIT) &&
           !(view.tile_byte(x, y, 3) & TILE_ROAD_BIT) &&
           !(view.tile_byte(x, y, 2) & formats::TILE_BYTE2_STRUCTURE);
}

std::int32_t place_coord(const TrainStepView& view, Field<PlaceRecord, std::uint16_t> f,
                         std::int32_t place) {
    return static_cast<std::int16_t>(view.read(f, place));
}

}  // namespace

std::pair<std::int32_t, std::int32_t> station_track_cell(const OpContext& ctx, std::int32_t type,
                                                         std::int32_t x, std::int32_t y) {
    const auto c = track_cell(ctx, type, false);
    if (!c) return {x, y};
    // Adding the offset undoes the subtraction in ai_footprint_fits: with the track cell at row 1,
    // column 2 and the tile (10, 10), the anchor is (12, 11).
    return {x + c->second, y + c->first};
}

bool ai_step_check(const OpContext& ctx, std::int32_t company, std::int32_t x, std::int32_t y,
                   std::int32_t step, std::int32_t join, bool end, bool primary_only) {
    PlannerState state;
    state.company = company;
    state.rights_needed = rights_flag(ctx.view.map, company);
    // Masking lets callers pass a direction plus or minus one: -1 becomes 7 and 8 becomes 0.
    return route_step_allowed(ctx, state, x, y, step & 7, join & 7, end, primary_only, 0, 0);
}

// Sums weights of 2 or 3 for industries inside three reaches. An industry counted in a nearer
// reach is counted in the wider ones too, so the differences between the sums measure the outer
// rings alone.
std::pair<std::int32_t, std::int32_t> ai_station_size_range(const OpContext& ctx,
                                                            std::int32_t place) {
    const TrainStepView& view = ctx.view;
    const std::int32_t px = place_coord(view, PlaceRecord::x, place);
    const std::int32_t py = place_coord(view, PlaceRecord::y, place);
    const auto& reach = ctx.params.station_reach;
    std::int32_t s1 = 0, s2 = 0, s3 = 0;
    for (const std::int32_t b : pool_ids_i32(view.map, IndustryRecord::pool)) {
        if (view.read(IndustryRecord::destroyed, b) != 0) continue;
        // In 64 bits, so no pair of 16-bit positions can overflow the sum or
        // the squares.
        const std::int64_t dx = std::int64_t{view.read(IndustryRecord::pos_x, b)} - px;
        const std::int64_t dy = std::int64_t{view.read(IndustryRecord::pos_y, b)} - py;
        // This limit counts steps along the axes, so an industry at offset (10, 5) is dropped
        // although its straight distance is only 11.
        if (std::llabs(dx) + std::llabs(dy) > 14) continue;
        const std::int32_t weight =
            view.read(IndustryRecord::industry_type, b) == INDUSTRY_TYPE_WEIGHT_2 ? 2 : 3;
        const auto d = formats::saturating_cast<std::int32_t>(
            std::sqrt(static_cast<double>(dx * dx + dy * dy)));
        if (d < reach[2]) {
            s3 += weight;
            if (d < reach[1]) {
                s2 += weight;
                if (d < reach[0]) s1 += weight;
            }
        }
    }
    // Size 2 needs a weight of 7 in the outermost ring: three industries of weight 3 are enough,
    // two are not.
    const std::int32_t e = s3 >= s2 + 7 ? 2 : 1;
    const std::uint8_t size = view.read(PlaceRecord::size_class, place);
    if (size == 4) return {2, 2};
    if (size != 0) return {1, e};
    // For size class 0, a middle ring weighing less than 4 allows only the smallest station.
    return s2 < s1 + 4 ? std::pair{0, 0} : std::pair{0, e};
}

// Sizes are tried from the largest down and the first with a fitting tile wins, so a smaller
// station on a better tile is not considered. Within a size, the score favours tiles near the
// centre with room for track behind.
std::optional<StationSite> ai_choose_station_site(const OpContext& ctx, std::int32_t place,
                                                  std::int32_t company, std::int32_t w,
                                                  std::int32_t lo, std::int32_t hi) {
    const TrainStepView& view = ctx.view;
    const auto width = static_cast<std::int32_t>(view.map.width);
    const auto height = static_cast<std::int32_t>(view.map.height);
    const std::int32_t px = place_coord(view, PlaceRecord::x, place);
    const std::int32_t py = place_coord(view, PlaceRecord::y, place);
    if (hi < lo) return std::nullopt;
    const std::int32_t x0 = std::max(0, px - 3), x1 = std::min(width - 1, px + 3);
    const std::int32_t y0 = std::max(0, py - 3), y1 = std::min(height - 1, py + 3);
    // Flipping bit 2 gives the opposite direction: 1 becomes 5, and 6 becomes 2.
    const std::int32_t back = (w ^ 4) & 7;
    // A small term from the game minute, unsigned 32-bit as it was stored.
    const auto minute = static_cast<std::uint32_t>(view.clock);
    const auto rnd = static_cast<std::int32_t>(((minute * 413293u + 12345u) >> 16) & 7u);
    for (std::int32_t size = hi; size >= lo; --size) {
        std::int32_t best = 0;
        std::optional<StationSite> found;
        for (std::int32_t y = y0; y <= y1; ++y) {
            // Rows and columns within four tiles of the map's edge are left out.
            if (y < 4 || y >= height - 4) continue;
            for (std::int32_t x = x0; x <= x1; ++x) {
                if (!(x > 3 && x < width - 4)) continue;
                const std::int32_t manhattan = std::abs(x - px) + std::abs(y - py);
                if (manhattan > 4 || !tile_free(view, x, y)) continue;
                // A station's track runs at right angles to its orientation, so a line along 0
                // needs orientation 2 or 6. The second is tried only when the first fails.
                std::int32_t o = (w + 2) & 7;
                if (!ai_site_test(ctx, x, y, size, company, o, w)) {
                    o = (w + 6) & 7;
                    if (!ai_site_test(ctx, x, y, size, company, o, w)) continue;
                }
                // The game minute's term is the same for all tiles of a call. The lowest possible
                // score is 50 - 12 - 9 = 29, so any fitting tile beats the starting best of 0.
                const std::int32_t base = rnd + 50 - 3 * manhattan;
                std::int32_t score = base;
                for (std::int32_t k = 1; k <= 6; ++k) {
                    const std::int32_t bx = x + k * DIR_DX[static_cast<std::size_t>(back)];
                    const std::int32_t by = y + k * DIR_DY[static_cast<std::size_t>(back)];
                    if (!ai_step_check(ctx, company, bx, by, w, back, false, false)) {
                        // The nearer the obstacle, the larger the loss: 9 at the first tile
                        // behind, as much as three tiles of distance, and 4 at the sixth. Six
                        // clear tiles lose nothing.
                        score = base - (10 - k);
                        break;
                    }
                }
                // On equal scores the first tile found stays, which is the one in the lower row
                // number, then the lower column.
                if (score > best) {
                    best = score;
                    found = StationSite{x, y, size, o};
                }
            }
        }
        if (found) return found;
    }
    return std::nullopt;
}

// The cheap line tests come first. Track must be able to end on the tile from both directions, and
// the next tile along f must let it go on straight or with a turn of one direction step.
bool ai_site_test(const OpContext& ctx, std::int32_t x, std::int32_t y, std::int32_t size,
                  std::int32_t company, std::int32_t orientation, std::int32_t f) {
    if (!ai_step_check(ctx, company, x, y, f, f, true, true) ||
        !ai_step_check(ctx, company, x, y, f ^ 4, f ^ 4, true, true))
        return false;
    const std::int32_t nx = x + DIR_DX[static_cast<std::size_t>(f & 7)];
    const std::int32_t ny = y + DIR_DY[static_cast<std::size_t>(f & 7)];
    if (!ai_step_check(ctx, company, nx, ny, f, f ^ 4, true, true) &&
        !ai_step_check(ctx, company, nx, ny, f + 1, f ^ 4, true, true) &&
        !ai_step_check(ctx, company, nx, ny, f - 1, f ^ 4, true, true))
        return false;
    const std::int32_t type = station_type(orientation, size);
    const auto [ax, ay] = station_track_cell(ctx, type, x, y);
    const std::int32_t w = row_byte(ctx, type, 3), h = row_byte(ctx, type, 4);
    // The corner is the anchor less half the width and height, and ai_footprint_fits adds the same
    // rounded halves back, so both must divide alike. Reserved tiles are accepted here, no
    // industry is exempt, and cells that ask for a road are not held to it.
    return ai_footprint_fits(ctx, ax - w / 2, ay - h / 2, type, company, true, 0, true, false);
}

// Checks the ground under each marked cell, then, if station checks are asked for, the track tile,
// its two neighbours along the track and the company's rights there.
bool ai_footprint_fits(const OpContext& ctx, std::int32_t x0, std::int32_t y0, std::int32_t type,
                       std::int32_t company, bool skip_reserved, std::int32_t allowed_building,
                       bool station_checks, bool roads) {
    const TrainStepView& view = ctx.view;
    const formats::Map& map = view.map;
    const std::int32_t ax = x0 + row_byte(ctx, type, 3) / 2;
    const std::int32_t ay = y0 + row_byte(ctx, type, 4) / 2;
    const std::uint8_t kind = row_byte(ctx, type, 0);
    for (std::uint32_t i = 0; i < formats::FOOTPRINT_SIDE; ++i) {
        for (std::uint32_t j = 0; j < formats::FOOTPRINT_SIDE; ++j) {
            const std::uint16_t c = cell_of(ctx, type, i, j);
            // Unmarked cells are skipped before the map test, so they may even lie off the map.
            if (!(c & CELL_CHECKED)) continue;
            const std::int32_t x = ax - static_cast<std::int32_t>(j);
            const std::int32_t y = ay - static_cast<std::int32_t>(i);
            if (!on_map(map, x, y)) return false;
            const bool road = (view.tile_byte(x, y, 3) & TILE_ROAD_BIT) != 0;
            if ((c & CELL_NEEDS_ROAD) && roads && !road) return false;
            // Only a reference to an existing industry blocks the cell, and the caller can exempt
            // one by its id.
            if (const auto ref = tile_has_object_kind(map, x, y, 3);
                ref && *ref > 0 && find_record<IndustryRecord>(map, *ref) &&
                *ref != allowed_building)
                return false;
            const std::uint8_t b0 = view.tile_byte(x, y, 0);
            if (!skip_reserved && (b0 & TILE_RESERVED_BIT)) return false;
            if ((b0 & TILE_RIVER_BIT) || ((c & CELL_NO_ROAD) && road)) return false;
            const bool water = tile_terrain_type(map, x, y) == TERRAIN_OCEAN;
            // A cell carries separate bits for ocean and land, so one with both bits may stand on
            // either.
            if (!(c & (water ? CELL_ON_WATER : CELL_ON_LAND))) return false;
            if (kind != 0 || (view.tile_byte(x, y, 2) & formats::TILE_BYTE2_TRACK)) return false;
        }
    }
    if (!station_checks || kind != 0) return true;

    // Rebuilds the type number as station_type does, eight per size plus the orientation: bytes 2
    // and 6 give 22.
    const std::int32_t t2 = 8 * row_byte(ctx, type, 1) + row_byte(ctx, type, 2);
    const auto tc = track_cell(ctx, t2, true);
    if (!tc) return false;
    const std::int32_t tx = ax - tc->second, ty = ay - tc->first;
    const std::int32_t orientation = row_byte(ctx, type, 2);
    const std::int32_t o2 = (orientation + 2) & 7, o6 = (orientation + 6) & 7;
    const std::int32_t s2x = tx + DIR_DX[static_cast<std::size_t>(o2)];
    const std::int32_t s2y = ty + DIR_DY[static_cast<std::size_t>(o2)];
    const std::int32_t s6x = tx + DIR_DX[static_cast<std::size_t>(o6)];
    const std::int32_t s6y = ty + DIR_DY[static_cast<std::size_t>(o6)];
    // The neighbours must be on the map too, since their track is read below.
    if (!on_map(map, tx, ty) || !on_map(map, s2x, s2y) || !on_map(map, s6x, s6y)) return false;
    if (company != 0) {
        const std::uint8_t need = (view.fix_bits & FIX_TERRITORY_RIGHTS_PER_KIND)
                                      ? RIGHT_STATIONS
                                      : CompanyRecord::right_track;
        if (!(company_rights(map, company, view.tile_byte(tx, ty, 9)) & need)) return false;
    }
    const std::uint8_t e = tile_track_directions(map, tx, ty);
    const std::uint8_t axis = dir_bit(o2) | dir_bit(o6);
    // Track already on the tile is accepted only if it runs along the station's own axis; a branch
    // or crossing rules the site out.
    if (e & ~axis) return false;
    if (view.tile_find_object(tx, ty, 4) != 0) return false;
    // Track already runs through the tile and both neighbours join it, so no new step has to be
    // tested.
    if ((e & axis) == axis && (tile_track_directions(map, s2x, s2y) & dir_bit(o6)) &&
        (tile_track_directions(map, s6x, s6y) & dir_bit(o2)))
        return true;
    if (!ai_step_check(ctx, company, tx, ty, o2, o2, true, true) ||
        !ai_step_check(ctx, company, tx, ty, o6, o6, true, true) ||
        !ai_step_check(ctx, company, s2x, s2y, o6, o6, true, true))
        return false;
    // It is enough that the company may build at one of the three tiles, so a station can join at
    // either end.
    return company_may_build_at(map, company, tx, ty) ||
           company_may_build_at(map, company, s2x, s2y) ||
           company_may_build_at(map, company, s6x, s6y);
}

}  // namespace kelbo::sim
