/*
 * Builds, or only prices, track and stations for a computer company: a line between two places, a
 * link from a standing station, or a new station joined to existing track. Where new sites are
 * chosen, their tiles carry the structure bit while the route is planned or laid, and the old bits
 * return before any building is placed. ai_connect_place sits on top, looking for the nearest
 * track of the company and handing it to one of the two linking functions. An estimate takes the
 * same path but stops at the planner's answer and its cost.
 */
#include "sim/ai/line.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "formats/exe/footprint.hpp"
#include "formats/map/map_blocks.hpp"
#include "formats/terrain/terrain.hpp"
#include "sim/ai/sites.hpp"
#include "sim/build/sites/improve.hpp"
#include "sim/build/sites/station.hpp"
#include "sim/build/track/path.hpp"
#include "sim/build/track/route.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/track/rules.hpp"

namespace kelbo::sim {

namespace {

constexpr std::uint16_t CELL_RESERVED = 0x003;
// The station type's construction price lies 9 bytes before its table row.
constexpr std::uint32_t TYPE_COST_BEFORE_ROW = 9;

struct Point {
    std::int32_t x = 0, y = 0;
};

Point place_centre(const TrainStepView& view, std::int32_t place) {
    // The casts read the stored coordinates as signed 16-bit numbers, so 65535 becomes -1.
    return {static_cast<std::int16_t>(view.read(PlaceRecord::x, place)),
            static_cast<std::int16_t>(view.read(PlaceRecord::y, place))};
}

Point station_tile(const TrainStepView& view, std::int32_t station) {
    return {view.read(StationRecord::station_x, station),
            view.read(StationRecord::station_y, station)};
}

std::int32_t type_cost(const OpContext& ctx, std::int32_t type) {
    // Type 0 has its price 9 bytes before the table itself begins. A price that cannot be read
    // from the image counts as 0.
    const std::uint32_t va = formats::BUILDING_TABLE_VA +
                             formats::BUILDING_ROW_LEN * static_cast<std::uint32_t>(type) -
                             TYPE_COST_BEFORE_ROW;
    return static_cast<std::int32_t>(ctx.image().u32_at(va).value_or(0));
}

// Bridge kinds: the first line and new-station links turn to stone in 1840,
// links from a standing station stay wooden until iron comes in 1880.
}  // namespace

// Kind 1 is wood, 2 stone and 3 iron. In 1850 a link from a standing station gets 1 and other
// routes get 2. With the limits lifted the year no longer matters.
std::int32_t ai_bridge_kind(const TrainStepView& view, bool from_station) {
    const auto state = state_block(view.map);
    if (state.has(formats::StateBlock::limits_lifted) &&
        state.get(formats::StateBlock::limits_lifted) != 0)
        return 3;
    if (view.year >= 1880) return 3;
    if (from_station) return 1;
    return view.year >= 1840 ? 2 : 1;
}

namespace {

bool electric(const TrainStepView& view, std::int32_t company) {
    return view.read(CompanyRecord::ai_engine_kind2, company) != 0;
}

// Notes the tile's old structure bit before setting it. Footprints may overlap, so one tile can be
// listed twice, the second time with the bit already set. Tiles off the map are left out of the
// list.
void reserve_tile(OpContext& ctx, Reservation& list, std::int32_t x, std::int32_t y) {
    formats::Tile* tile = map_tile(ctx.view.map, x, y);
    if (!tile) return;
    list.push_back(
        {x, y, static_cast<std::uint8_t>(tile->bytes[2] & formats::TILE_BYTE2_STRUCTURE)});
    tile->bytes[2] |= formats::TILE_BYTE2_STRUCTURE;
}

RoutePlan estimate_route(OpContext& ctx, Point from, Point to, std::int32_t start_dir,
                         std::int32_t end_dir) {
    RouteRequest rq;
    rq.start_x = from.x;
    rq.start_y = from.y;
    rq.target_x = to.x;
    rq.target_y = to.y;
    rq.start_dir = start_dir;
    rq.target_dir = end_dir;
    rq.company = ctx.company;
    rq.build = true;
    rq.want_route = true;
    return plan_track_route(ctx, rq);
}

// Any result other than 1 counts as failure. The request never asks for single track, and whether
// it is electric follows from the company's engine field.
bool lay(OpContext& ctx, Point from, Point to, std::int32_t d1, std::int32_t d2,
         std::int32_t bridge) {
    LayRequest rq;
    rq.company = ctx.company;
    rq.x1 = from.x;
    rq.y1 = from.y;
    rq.x2 = to.x;
    rq.y2 = to.y;
    rq.d1 = d1;
    rq.d2 = d2;
    rq.bridge = bridge;
    rq.single = false;
    rq.electric = electric(ctx.view, ctx.company);
    return track_lay_route(ctx, rq).ok == 1;
}

// The footprints of the station and of its reversed twin of the largest
// size, and in an estimate the tile behind the site.
void reserve_site(OpContext& ctx, Reservation& list, const StationSite& site, std::int32_t hi,
                  std::int32_t dir, bool estimate) {
    ai_reserve_footprint(ctx, list, station_type(site.orientation, site.size), site.x, site.y);
    ai_reserve_footprint(ctx, list, station_type((site.orientation & 7) ^ 4, hi), site.x, site.y);
    if (estimate) {
        // Directions run from 0 to 7 and flipping bit 4 gives the opposite one, so a site facing 2
        // has its back tile in direction 6.
        const auto back = static_cast<std::size_t>((dir ^ 4) & 7);
        reserve_tile(ctx, list, site.x + DIR_DX[back], site.y + DIR_DY[back]);
    }
}

Point track_end(const OpContext& ctx, Point at, Point toward) {
    const auto [x, y] = station_track_end(ctx.view.map, {at.x, at.y}, {toward.x, toward.y});
    return {x, y};
}

void place_station(OpContext& ctx, const StationSite& site) {
    const std::int32_t type = station_type(site.orientation, site.size);
    // The site names a marked cell of the station, so it is first converted into the position that
    // building_place takes.
    const auto [px, py] = marked_cell_placement(ctx, type, site.x, site.y);
    BuildingParams params;
    params.x = px;
    params.y = py;
    params.shape = type;
    params.company = ctx.company;
    const std::int32_t building = building_place(ctx, params);
    // An id of 0 means nothing was placed, and there is then no station to read or upgrade.
    if (building == 0) return;
    const std::int32_t station = ctx.view.read(IndustryRecord::station, building);
    if (station != 0) ai_station_upgrades(ctx, station);
}

}  // namespace

// The station's tile must lie in the place's bounding box, edges included, and less than 9 tiles
// from its centre in a straight line. Offsets of 6 and 6 give about 8.5 and pass, while 6 and 7
// give about 9.2 and fail.
bool station_serves_place(const OpContext& ctx, std::int32_t place, std::int32_t station) {
    const TrainStepView& view = ctx.view;
    const Point s = station_tile(view, station);
    const std::int32_t x0 = static_cast<std::int16_t>(view.read(PlaceRecord::bbox_x0, place));
    const std::int32_t y0 = static_cast<std::int16_t>(view.read(PlaceRecord::bbox_y0, place));
    const std::int32_t x1 = static_cast<std::int16_t>(view.read(PlaceRecord::bbox_x1, place));
    const std::int32_t y1 = static_cast<std::int16_t>(view.read(PlaceRecord::bbox_y1, place));
    if (s.x < x0 || s.x > x1 || s.y < y0 || s.y > y1) return false;
    const Point c = place_centre(view, place);
    const double dx = static_cast<double>(s.x) - c.x, dy = static_cast<double>(s.y) - c.y;
    return std::sqrt(dx * dx + dy * dy) < 9.0;
}

// Counts matches from 1 in pool order and returns 0 when there are fewer than n. Asking for the
// first one thus doubles as a test for whether the place is served at all.
std::int32_t nth_serving_station(const OpContext& ctx, std::int32_t place, std::int32_t n) {
    std::int32_t k = 0;
    for (const std::int32_t s : pool_ids_i32(ctx.view.map, StationRecord::pool))
        if (station_serves_place(ctx, place, s) && ++k == n) return s;
    return 0;
}

void ai_reserve_footprint(OpContext& ctx, Reservation& list, std::int32_t type, std::int32_t x,
                          std::int32_t y) {
    // A type outside the table reserves nothing.
    if (type < 0 || static_cast<std::uint32_t>(type) >= formats::BUILDING_TYPE_COUNT) return;
    const auto [ax, ay] = station_track_cell(ctx, type, x, y);
    for (std::uint32_t i = 0; i < formats::FOOTPRINT_SIDE; ++i)
        for (std::uint32_t j = 0; j < formats::FOOTPRINT_SIDE; ++j) {
            const std::uint16_t c = formats::building_footprint_cell(
                                        ctx.image(), static_cast<std::uint32_t>(type), i, j)
                                        .value_or(0);
            // Cells run backwards from the anchor: row 1, column 2 is the tile 2 less in x and 1
            // less in y. An unreadable cell was turned into 0 and reserves nothing.
            if (c & CELL_RESERVED)
                reserve_tile(ctx, list, ax - static_cast<std::int32_t>(j),
                             ay - static_cast<std::int32_t>(i));
        }
}

void ai_restore_reservation(OpContext& ctx, Reservation& list) {
    // Going backwards matters for tiles listed twice: the later entry holds the set bit and the
    // earlier one the true old value, which has to be written last. Only the structure bit is
    // changed, so whatever the laying did to the rest of the byte stays.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (formats::Tile* tile = map_tile(ctx.view.map, it->x, it->y))
            tile->bytes[2] = static_cast<std::uint8_t>(
                (tile->bytes[2] & ~formats::TILE_BYTE2_STRUCTURE) | it->old_bit);
    list.clear();
}

std::int32_t ai_direction_towards(std::int32_t x, std::int32_t y, std::int32_t tx,
                                  std::int32_t ty) {
    const std::int64_t dx = std::int64_t{tx} - x, dy = std::int64_t{ty} - y;
    // The longer axis decides: 0 is towards smaller y, 2 larger x, 4 larger y and 6 smaller x.
    // Equal offsets go to x, so (0,0) to (5,5) gives 2, and two identical points give 6.
    if (std::llabs(dx) < std::llabs(dy)) return ty > y ? 4 : 0;
    return tx > x ? 2 : 6;
}

// Both sites are chosen before any tile is reserved, so the early returns have nothing to undo.
// The cost is written only by a successful estimate and may be null.
bool ai_build_first_line(OpContext& ctx, std::int32_t place_a, std::int32_t place_b, bool estimate,
                         std::int32_t* cost) {
    TrainStepView& view = ctx.view;
    const Point a = place_centre(view, place_a), b = place_centre(view, place_b);
    const std::int32_t l = ai_direction_towards(a.x, a.y, b.x, b.y);
    // The second station looks back at the first: with l at 2, m is 6.
    const std::int32_t m = l ^ 4;
    const auto [lo_a, hi_a] = ai_station_size_range(ctx, place_a);
    const auto site_a = ai_choose_station_site(ctx, place_a, ctx.company, l, lo_a, hi_a);
    if (!site_a) return false;
    const auto [lo_b, hi_b] = ai_station_size_range(ctx, place_b);
    const auto site_b = ai_choose_station_site(ctx, place_b, ctx.company, m, lo_b, hi_b);
    if (!site_b) return false;
    const double dx = static_cast<double>(site_a->x) - site_b->x;
    const double dy = static_cast<double>(site_a->y) - site_b->y;
    // Sites less than 8 tiles apart are refused; offsets of 5 and 6 come to about 7.8.
    if (std::sqrt(dx * dx + dy * dy) < 8.0) return false;

    Reservation list;
    reserve_site(ctx, list, *site_a, hi_a, l, estimate);
    reserve_site(ctx, list, *site_b, hi_b, m, estimate);
    const Point pa{site_a->x, site_a->y}, pb{site_b->x, site_b->y};
    bool ok = false;
    if (estimate) {
        const RoutePlan plan = estimate_route(ctx, pa, pb, l, m);
        ok = plan.found;
        // The total is the route plus the price of both station types, added as unsigned numbers
        // so that an overflow wraps instead of being undefined.
        if (ok && cost)
            *cost = static_cast<std::int32_t>(
                static_cast<std::uint32_t>(plan.total_cost) +
                static_cast<std::uint32_t>(
                    type_cost(ctx, station_type(site_a->orientation, site_a->size))) +
                static_cast<std::uint32_t>(
                    type_cost(ctx, station_type(site_b->orientation, site_b->size))));
    } else {
        // The layer takes the start direction turned round, m where the planner was given l.
        // ai_build_station_and_link does the same with w ^ 4.
        ok = lay(ctx, pa, pb, m, m, ai_bridge_kind(view, false));
    }
    // This has to run after failures too, and before the stations are placed, or the old bits
    // would be written over any that the new buildings set.
    ai_restore_reservation(ctx, list);
    if (!estimate && ok) {
        place_station(ctx, *site_a);
        place_station(ctx, *site_b);
    }
    return ok;
}

bool ai_link_station_track(OpContext& ctx, std::int32_t sx, std::int32_t sy, std::int32_t tx,
                           std::int32_t ty, bool estimate, std::int32_t& cost) {
    // The station's tile lies under its building, where the planner lets no
    // route begin: the link leaves from the end of the station's track
    // nearer the target, and reaches a station tile it aims at likewise.
    const Point from = track_end(ctx, {sx, sy}, {tx, ty});
    // The far end is chosen by its nearness to the start just found, so the two calls cannot be
    // swapped.
    const Point to = track_end(ctx, {tx, ty}, from);
    if (estimate) {
        const RoutePlan plan = estimate_route(ctx, from, to, -1, -1);
        cost = plan.total_cost;
        return plan.found;
    }
    return lay(ctx, from, to, -1, -1, ai_bridge_kind(ctx.view, true));
}

bool ai_build_station_and_link(OpContext& ctx, std::int32_t place, std::int32_t tx, std::int32_t ty,
                               std::int32_t lo, std::int32_t hi, bool estimate,
                               std::int32_t& cost) {
    const Point p = place_centre(ctx.view, place);
    const std::int32_t first = ai_direction_towards(p.x, p.y, tx, ty);
    // The second try faces along the other axis. A target 10 more in x and 3 more in y gives 2
    // first and then 4.
    const std::int32_t other = (first == 2 || first == 6) ? (ty > p.y ? 4 : 0) : (tx > p.x ? 2 : 6);
    for (const std::int32_t w : {first, other}) {
        const auto site = ai_choose_station_site(ctx, place, ctx.company, w, lo, hi);
        if (!site) continue;
        // A station tile aimed at is reached at the end of its track.
        const Point to = track_end(ctx, {tx, ty}, {site->x, site->y});
        Reservation list;
        reserve_site(ctx, list, *site, hi, w, estimate);
        bool ok = false;
        if (estimate) {
            const RoutePlan plan = estimate_route(ctx, {site->x, site->y}, to, w, -1);
            // The cost is overwritten before success is known, so it means something only when the
            // function returns true.
            cost = plan.total_cost;
            ok = plan.found;
            if (ok)
                cost = static_cast<std::int32_t>(
                    static_cast<std::uint32_t>(cost) +
                    static_cast<std::uint32_t>(
                        type_cost(ctx, station_type(site->orientation, site->size))));
        } else {
            ok = lay(ctx, {site->x, site->y}, to, w ^ 4, -1, ai_bridge_kind(ctx.view, false));
        }
        ai_restore_reservation(ctx, list);
        // The reservation is already undone here, so the next direction starts from unmarked
        // tiles.
        if (!ok) continue;
        if (!estimate) place_station(ctx, *site);
        return true;
    }
    return false;
}

// Aims at up to three track tiles of the company, nearest to the place first, until one can be
// joined. Each failure shuts out the area around its tile, which makes the next attempt try
// another stretch of track.
bool ai_connect_place(OpContext& ctx, std::int32_t place, bool estimate, std::int32_t& cost) {
    TrainStepView& view = ctx.view;
    const std::int32_t company = ctx.company;
    const auto [lo, hi] = ai_station_size_range(ctx, place);
    const std::int32_t existing = nth_serving_station(ctx, place, 1);
    const std::int32_t min_x = view.read(CompanyRecord::track_extent[0], company);
    const std::int32_t min_y = view.read(CompanyRecord::track_extent[1], company);
    const std::int32_t max_x = view.read(CompanyRecord::track_extent[2], company);
    const std::int32_t max_y = view.read(CompanyRecord::track_extent[3], company);
    // A box whose maximum lies below its minimum holds no tiles, so there is nothing to join.
    if (max_y < min_y || max_x < min_x) return false;
    // The stored box is only a hint: the scan keeps to the map.
    const std::int32_t x0 = std::max(min_x, 0), y0 = std::max(min_y, 0);
    const std::int32_t x1 = std::min<std::int64_t>(max_x, std::int64_t{view.map.width} - 1);
    const std::int32_t y1 = std::min<std::int64_t>(max_y, std::int64_t{view.map.height} - 1);
    const Point c = place_centre(view, place);
    struct Box {
        std::int32_t x0, y0, x1, y1;
    };
    std::vector<Box> excluded;
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::optional<Point> best;
        std::int64_t best_g = 0;
        for (std::int32_t y = y0; y <= y1; ++y)
            for (std::int32_t x = x0; x <= x1; ++x) {
                if (view.tile_track_piece(x, y) == 0 ||
                    track_owner_at(view.map, x, y) != static_cast<std::uint8_t>(company))
                    continue;
                const std::int64_t dy = std::int64_t{y} - c.y, dx = std::int64_t{x} - c.x;
                std::int64_t g = dy * dy + dx * dx;
                // A station tile gets a sixteenth off its squared distance: 400 becomes 375 and so
                // beats plain track at 380.
                if (view.tile_byte(x, y, 6) & formats::TILE_BYTE6_STATION) g -= g >> 4;
                const bool out = std::any_of(excluded.begin(), excluded.end(), [&](const Box& b) {
                    return x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1;
                });
                if (out) continue;
                // On equal distances the tile met first stays, which is the one with the smaller y
                // and then the smaller x.
                if (!best || g < best_g) {
                    best = Point{x, y};
                    best_g = g;
                }
            }
        if (!best) return false;
        // A place that is already served is linked from its first serving station; otherwise a new
        // station is built along with the link.
        const bool ok = existing != 0 ? ai_link_station_track(ctx, station_tile(view, existing).x,
                                                              station_tile(view, existing).y,
                                                              best->x, best->y, estimate, cost)
                                      : ai_build_station_and_link(ctx, place, best->x, best->y, lo,
                                                                  hi, estimate, cost);
        if (ok) return true;
        // Five tiles each way make a square of 11 by 11 that later attempts skip.
        excluded.push_back({best->x - 5, best->y - 5, best->x + 5, best->y + 5});
    }
    return false;
}

}  // namespace kelbo::sim
