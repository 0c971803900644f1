/*
 * Lays track along a planned route and keeps the books that depend on it. track_lay_route gets the
 * route from the planner, shapes the ground, puts a piece on the tiles through track_piece_put,
 * doubles them through track_set_double, then spreads the cost over the pieces, charges the
 * company and refreshes extents, networks and trains. The electric and bridge choices travel to
 * track_piece_put through the context, and the corner log and junction snapshot there live for the
 * length of one laying. Map counters for single, double and electric track are changed together
 * with the pieces they count.
 */
#include "sim/build/track/route.hpp"

#include <algorithm>
#include <cmath>

#include "formats/numeric.hpp"
#include "sim/build/money.hpp"
#include "sim/build/track/grade.hpp"
#include "sim/build/track/network.hpp"
#include "sim/build/track/path.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/track/rules.hpp"
#include "sim/track/track_record.hpp"
#include "sim/trains/claim_record.hpp"
#include "sim/trains/physics.hpp"
#include "sim/trainstep/cost.hpp"
#include "sim/trainstep/mem.hpp"

namespace kelbo::sim {

namespace {

using C = CompanyRecord;
using K = TrackRecord;
using SB = formats::StateBlock;

constexpr std::uint8_t MARK_OCEAN = 0x08;
constexpr std::int32_t EXTENT_WINDOW = 20;

// A missing record is skipped without a note, and the sum is cut to the width of the field.
template <typename Layout, typename T>
void add_to(formats::Map& map, std::int32_t id, formats::Field<Layout, T> f, T delta) {
    if (auto r = find_record_mut<Layout>(map, id)) r->set(f, static_cast<T>(r->get(f) + delta));
}

// A negative delta works by unsigned wrap-around: adding -1 cast to uint32_t takes one off.
void state_add(formats::Map& map, formats::Field<SB, std::uint32_t> f, std::int32_t delta) {
    auto s = state_block(map);
    s.set(f, s.get(f) + static_cast<std::uint32_t>(delta));
}

std::uint16_t track_id_at(const formats::Map& map, std::int32_t x, std::int32_t y) {
    const formats::Tile* t = map_tile(map, x, y);
    return t ? t->get(formats::TileFields::track) : 0;
}

// Grows an extent (least x, least y, greatest x, greatest y), each bound
// compared and written on its own.
template <typename Span, typename Row>
void widen_extent(Span& span, Row row, std::int32_t x, std::int32_t y) {
    if (x < span.get(row[0])) span.set(row[0], x);
    if (x > span.get(row[2])) span.set(row[2], x);
    if (y < span.get(row[1])) span.set(row[1], y);
    if (y > span.get(row[3])) span.set(row[3], y);
}

}  // namespace

double track_grade(const std::array<std::int32_t, 4>& corners, std::int32_t a, std::int32_t b) {
    return track_grade([&](std::uint32_t i) { return corners[i]; }, {0, 1, 2, 3},
                       static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b));
}

// Switches one piece between single and double track and moves one unit between the two counters,
// for the owner and for the map. A piece already in the wanted state returns first, so repeated
// calls do not count twice. Doubling is refused on tiles marked against it and on bridges of kind
// 1.
void track_set_double(OpContext& ctx, std::int32_t x, std::int32_t y, bool on) {
    formats::Map& map = ctx.view.map;
    formats::Tile* tile = map_tile(map, x, y);
    if (!tile) return;
    const std::uint16_t id = tile->get(formats::TileFields::track);
    auto piece = find_record_mut<TrackRecord>(map, id);
    if (piece) {
        if (((piece->get(K::track_flags) & K::flag_double) != 0) == on) return;
    } else if (!on) {
        return;
    }
    if (on) {
        if (tile->bytes[3] & formats::TILE_BYTE3_NO_DOUBLE) return;
        if ((tile->bytes[2] & formats::TILE_BYTE2_BRIDGE) && piece &&
            piece->get(K::bridge_kind) == 1)
            return;
    }
    // Reached without a piece just when doubling was asked for; asking for single track on such a
    // tile has returned above.
    if (!piece) return ctx.view.note_missing(PoolKind::Track, id);
    const std::int32_t delta = on ? 1 : -1;
    if (const std::uint8_t owner = piece->get(K::owner); owner != 0) {
        add_to(map, owner, C::track_double, delta);
        add_to(map, owner, C::track_single, -delta);
    }
    state_add(map, SB::track_double_total, delta);
    state_add(map, SB::track_single_total, -delta);
    piece->set(K::track_flags,
               static_cast<std::uint8_t>((on ? 1 : 0) | (piece->get(K::track_flags) & 0xfe)));
}

// Puts track on one tile, as a new pool record if the tile has none, else by adding directions to
// the piece there. An existing piece keeps its owner whatever company is passed. Reads electric
// and bridge from the context, so these must be set before the call.
void track_piece_put(OpContext& ctx, std::int32_t x, std::int32_t y, std::uint8_t dirs,
                     std::uint8_t river, std::uint8_t ocean, std::int32_t company) {
    formats::Map& map = ctx.view.map;
    formats::Tile* tile = map_tile(map, x, y);
    if (!tile) return;
    // A new piece, new directions or the wire: remembered ways go.
    map.track_mark.bump();
    const std::uint8_t river_byte = (river == 2 || river == 4 || river == 7) ? K::flag_on_river : 0;
    const std::uint16_t id = tile->get(formats::TileFields::track);
    if (id == 0) {
        if (company != 0) {
            add_to(map, company, C::track_laid, 1);
            const std::uint8_t t = tile->bytes[9];
            if (t != 0) add_to(map, t, TerritoryRecord::track_tiles, std::int16_t{1});
            // A territory index beyond the company's blocks touches none.
            if (t < C::territory_blocks)
                add_to(map, company, C::territory_track[t], std::uint16_t{1});
            add_to(map, company, C::track_single, 1);
            state_add(map, SB::track_laid_total, 1);
            state_add(map, SB::track_single_total, 1);
            if (ctx.electric) {
                add_to(map, company, C::track_electric, 1);
                state_add(map, SB::track_electric_total, 1);
            }
        }
        formats::Bytes rec(K::size, 0);
        auto span = record_span<TrackRecord>(map, rec);
        span.set(K::dirs, dirs);
        span.set(K::owner, static_cast<std::uint8_t>(company));
        if (ocean != 0) span.set(K::marks, MARK_OCEAN);
        if (river != 0) {
            span.set(K::bridge_kind, static_cast<std::uint8_t>(ctx.bridge));
            tile->bytes[2] |= formats::TILE_BYTE2_BRIDGE;
        }
        span.set(K::track_flags,
                 static_cast<std::uint8_t>((ctx.electric ? K::flag_electric : 0) + river_byte));
        const auto new_id = pool_alloc(map, PoolKind::Track, rec, &ctx.view.deviation_notes);
        if (!new_id) return ctx.view.note_violation("track_piece_put", "the track pool is full");
        // The tile stores the record id low byte first: id 300 becomes 44 and 1. An id of 0 stands
        // for no track.
        tile->bytes[7] = static_cast<std::uint8_t>(*new_id);
        tile->bytes[8] = static_cast<std::uint8_t>(*new_id >> 8);
    } else {
        auto piece = find_record_mut<TrackRecord>(map, id);
        if (!piece) return ctx.view.note_missing(PoolKind::Track, id);
        piece->set(K::dirs, piece->get(K::dirs) | dirs);
        // Wiring is counted when the flag is first set, and for the owner of the piece, not for
        // the company laying the track.
        if (ctx.electric && !(piece->get(K::track_flags) & K::flag_electric)) {
            piece->set(K::track_flags, piece->get(K::track_flags) | K::flag_electric);
            if (const std::uint8_t owner = piece->get(K::owner); owner != 0) {
                add_to(map, owner, C::track_electric, 1);
                state_add(map, SB::track_electric_total, 1);
            }
        }
        if (river != 0) {
            piece->set(K::bridge_kind, static_cast<std::uint8_t>(ctx.bridge));
            // Wooden bridges carry single track: the double bit goes with
            // its counters, so they keep matching the pieces.
            if (ctx.bridge == 1) track_set_double(ctx, x, y, false);
            // track_set_double may just have changed the flags of this record, so the piece is
            // fetched again before they are rewritten.
            piece = find_record_mut<TrackRecord>(map, id);
            piece->set(K::track_flags,
                       static_cast<std::uint8_t>((piece->get(K::track_flags) & 0x9f) + river_byte));
            tile->bytes[2] |= formats::TILE_BYTE2_BRIDGE;
        }
        // 0xf7 clears the ocean mark and leaves the other marks, so the mark follows the latest
        // laying over this tile.
        piece->set(K::marks, static_cast<std::uint8_t>((piece->get(K::marks) & 0xf7) |
                                                       (ocean != 0 ? MARK_OCEAN : 0)));
    }
    tile->bytes[2] |= formats::TILE_BYTE2_TRACK;
}

// Plans first and gives up with an empty result before the map is touched if there is no route.
// After that the steps build on each other: the ground is shaped before pieces get their grade,
// the pieces lie before earthwork is shared among them, and extents grow before the networks and
// trains are refreshed.
LayResult track_lay_route(OpContext& ctx, const LayRequest& rq) {
    formats::Map& map = ctx.view.map;
    ctx.single = rq.single;
    ctx.electric = rq.electric;
    ctx.bridge = rq.bridge;

    std::int32_t gx = rq.x2, gy = rq.y2;
    // Without a second point, or with both points equal, the target is the neighbour in direction
    // d1, which gives a route for a single step.
    if (rq.x2 == -1 || (rq.x2 == rq.x1 && rq.y2 == rq.y1)) {
        const auto d = static_cast<std::size_t>(rq.d1 & 7);
        gx = rq.x1 + DIR_DX[d];
        gy = rq.y1 + DIR_DY[d];
    }
    RouteRequest plan_rq;
    plan_rq.start_x = rq.x1;
    plan_rq.start_y = rq.y1;
    plan_rq.target_x = gx;
    plan_rq.target_y = gy;
    // The planner wants the side by which the start is entered, the opposite of the heading: d1 =
    // 2 becomes 6.
    plan_rq.start_dir = rq.d1 == -1 ? -1 : ((rq.d1 & 7) ^ 4);
    plan_rq.target_dir = rq.d2;
    plan_rq.company = rq.company;
    plan_rq.build = true;
    plan_rq.want_route = true;
    plan_rq.count_new_cells = true;
    RoutePlan plan = plan_track_route(ctx, plan_rq);
    if (!plan.found) return {};

    record_step(ctx.view.step_counters, "track_lay_route");
    // Turned round to run from the start, the order plan.costs already has, so costs[i] belongs to
    // route[i].
    std::vector<RouteEntry> route(plan.entries.rbegin(), plan.entries.rend());
    const std::size_t n = route.size();

    TileRect span{9999, 9999, -1, -1};
    for (const RouteEntry& e : route) {
        span.x0 = std::min(span.x0, e.x);
        span.y0 = std::min(span.y0, e.y);
        span.x1 = std::max(span.x1, e.x);
        span.y1 = std::max(span.y1, e.y);
    }
    // One tile more on each side, because neighbours share corners and junctions with the route.
    // The snapshot has to be taken while the old track still stands.
    const TileRect grown{span.x0 - 1, span.y0 - 1, span.x1 + 1, span.y1 + 1};
    track_junction_snapshot(ctx, grown.x0, grown.y0, grown.x1, grown.y1);
    // From here the log collects corner heights as they were before grading; the earthwork below
    // is priced by comparing them with the final heights.
    ctx.corner_log.emplace();

    // The last tile has no step onward and is left out. Neighbouring steps share corners, so a
    // later step can disturb an earlier one, and the passes go over the route again.
    for (int pass = 0; pass < 3; ++pass)
        for (std::size_t i = 0; i + 1 < n; ++i)
            grade_step(ctx, route[i].x, route[i].y, route[i].dir_out, false, pass == 0);
    for (std::size_t i = 1; n >= 3 && i + 2 <= n; ++i) {
        const RouteEntry& e = route[i];
        if ((e.river == 1 || e.river == 4 || e.river == 6) && e.ocean != 1) {
            // The far side of a river lies one tile on for a diagonal and two tiles on for a
            // straight direction.
            const std::size_t t = (e.dir_out & 1) ? i + 1 : i + 2;
            if (t >= n || route[t].river == 0) break;
            grade_crossing(ctx, e.x, e.y, e.dir_out, route[t].x, route[t].y);
        } else if (e.ocean == 1) {
            // Looks for the first later tile of ocean kind 3. If none comes before the last tile,
            // the last one is tested, and without a match nothing is graded.
            std::size_t t = n - 1;
            for (std::size_t j = i + 1; j + 2 <= n; ++j) {
                if (route[j].ocean == 3) {
                    t = j;
                    break;
                }
            }
            if (route[t].ocean == 3)
                grade_crossing(ctx, e.x, e.y, e.dir_out, route[t].x, route[t].y);
        }
    }

    for (std::size_t i = 0; i < n; ++i) {
        const RouteEntry& e = route[i];
        // An end tile gets just the direction that leads into the route; its other one was made up
        // by the planner and would leave a stub of track pointing outward.
        std::uint8_t dirs = 0;
        if (i == n - 1) {
            dirs = dir_bit(e.dir_in);
        } else if (i == 0) {
            dirs = dir_bit(e.dir_out);
        } else {
            dirs = dir_bit(e.dir_in) | dir_bit(e.dir_out);
        }
        const std::uint16_t id = track_id_at(map, e.x, e.y);
        // Another company's piece on a river tile is passed over: it gains no directions and is
        // not doubled.
        if (e.river != 0 && id != 0) {
            if (auto p = find_record_mut<TrackRecord>(map, id)) {
                const std::uint8_t owner = p->get(K::owner);
                if (owner != 0 && owner != static_cast<std::uint8_t>(rq.company)) {
                    p->set(K::track_flags, static_cast<std::uint8_t>(p->get(K::track_flags) & ~2));
                    continue;
                }
            }
        }
        track_piece_put(ctx, e.x, e.y, dirs, e.river, e.ocean, rq.company);
        if (rq.single || e.ocean != 0) continue;
        const formats::Tile* tile = map_tile(map, e.x, e.y);
        // A tile that was a bridge before and is no river tile of this route is left as it is,
        // without doubling.
        if (e.river == 0 && (tile->bytes[2] & formats::TILE_BYTE2_BRIDGE)) continue;
        const auto piece = find_record<TrackRecord>(map, track_id_at(map, e.x, e.y));
        if (!piece || (piece->get(K::track_flags) & K::flag_double)) continue;
        const auto claim = find_record<TrackClaimRecord>(map, piece->get(K::occupancy));
        if (claim && claim->get(TrackClaimRecord::key) != 0)
            note_deviation(ctx.view.deviation_notes, "track_double_under_train",
                           "track doubled under a train standing on it; the classic game first "
                           "moves such trains off the tile",
                           "construction: track laying");
        track_set_double(ctx, e.x, e.y, true);
    }

    const auto w1 = static_cast<std::int64_t>(map.width) + 1;
    for (std::size_t i = 0; i < n; ++i) {
        const RouteEntry& e = route[i];
        std::array<std::int32_t, 4> corners{};
        for (std::int32_t k = 0; k < 4; ++k)
            corners[static_cast<std::size_t>(k)] = corner_height(ctx, e.x, e.y, k);
        // The grade is kept in thousandths, without sign and capped at 120: 0.0254 is stored as
        // 25, and -0.15 gives 150 and is stored as 120.
        const double g = track_grade(corners, e.dir_in, e.dir_out);
        auto piece = find_record_mut<TrackRecord>(map, track_id_at(map, e.x, e.y));
        if (!piece) {
            ctx.view.note_violation("track_lay_route", "a route tile without a track piece");
            continue;
        }
        const std::int64_t grade =
            std::abs(formats::saturating_cast<std::int64_t>(std::trunc(g * 1000.0)));
        piece->set(K::grade, static_cast<std::uint8_t>(std::min<std::int64_t>(grade, 120)));
        const std::uint32_t c =
            i < plan.costs.size() ? static_cast<std::uint32_t>(plan.costs[i]) : 0;
        // Value is kept in eighths of the cost, so a tile costing 400 adds 50.
        piece->set(K::track_value,
                   static_cast<std::uint16_t>(piece->get(K::track_value) + (c >> 3)));
    }

    const std::int64_t unit64 = formats::saturating_cast<std::int64_t>(
        std::trunc(static_cast<double>(cost_multiplier(map, 10, rq.company, 0, 0)) * 600.0));
    const auto unit = static_cast<std::uint32_t>(unit64);
    // The log is moved out and closed, as the grading it served is finished.
    std::vector<CornerLogEntry> log = std::move(*ctx.corner_log);
    ctx.corner_log.reset();
    const auto w = static_cast<std::int32_t>(map.width), h = static_cast<std::int32_t>(map.height);
    const bool border = span.x0 <= 0 || span.y0 <= 0 || span.x1 >= w - 1 || span.y1 >= h - 1;
    std::uint32_t moved = 0;
    for (const CornerLogEntry& c : log) {
        const std::int32_t now =
            (c.index >= 0 && static_cast<std::size_t>(c.index) < map.elevation.size())
                ? map.elevation[static_cast<std::size_t>(c.index)]
                : 0;
        if (now == c.height) continue;
        const auto diff = static_cast<std::uint32_t>(std::abs(now - c.height));
        // Added before the skips below, so the company pays for earthwork at corners whose cost no
        // piece takes on.
        moved += diff;
        // Corners form a grid one wider than the tiles. On a map 100 wide, index 205 is column 205
        // % 101 = 3 in row 2.
        const auto col = static_cast<std::int32_t>(c.index % w1);
        const auto row = static_cast<std::int32_t>(c.index / w1);
        if (border && (col <= 0 || col >= w - 1 || row <= 0 || row >= h - 1)) continue;
        const std::array<std::pair<std::int32_t, std::int32_t>, 4> around{
            {{col, row}, {col - 1, row}, {col - 1, row - 1}, {col, row - 1}}};
        std::int32_t holders = 0;
        for (auto [tx, ty] : around) {
            const formats::Tile* t = map_tile(map, tx, ty);
            if (t && (t->bytes[2] & formats::TILE_BYTE2_TRACK)) ++holders;
        }
        // Also guards the division below, which shares the cost among the tiles with track that
        // touch this corner.
        if (holders == 0) continue;
        // Two units of height at a unit price of 600, shared by two tiles, give 600 each, and 600
        // >> 3 adds 75 to the value.
        const auto share =
            static_cast<std::uint32_t>(static_cast<std::int32_t>(diff * unit) / holders) >> 3;
        for (auto [tx, ty] : around) {
            const formats::Tile* t = map_tile(map, tx, ty);
            if (!t || !(t->bytes[2] & formats::TILE_BYTE2_TRACK)) continue;
            if (auto p = find_record_mut<TrackRecord>(map, t->get(formats::TileFields::track)))
                p->set(K::track_value, static_cast<std::uint16_t>(p->get(K::track_value) + share));
        }
    }
    const auto grading_cost = static_cast<std::int32_t>(moved * unit);
    const auto total = static_cast<std::int32_t>(static_cast<std::uint32_t>(grading_cost) +
                                                 static_cast<std::uint32_t>(plan.total_cost));

    // Recomputing comes before the snapshot is dropped, so the old junctions are still at hand in
    // the context while it runs.
    track_tiles_recompute(ctx, grown.x0, grown.y0, grown.x1, grown.y1);
    ctx.junction_snapshot.reset();
    ctx.mark_dirty(grown);

    // An upgrade total can trigger the posting, but the amount posted is the total of grading and
    // laying alone.
    if (total != 0 || plan.total_upgrade != 0) {
        if (find_record<CompanyRecord>(map, rq.company))
            company_capital_post(ctx.view, rq.company, TRACK_ACCOUNT, static_cast<double>(total));
    }
    // Taken off whether or not the game limits track. The planner refuses a route beyond the
    // allowance just when the limit is on, so without it the figure can fall below zero.
    if (auto c = find_record_mut<CompanyRecord>(map, rq.company))
        c->set(C::track_allowance,
               static_cast<std::int32_t>(static_cast<std::uint32_t>(c->get(C::track_allowance)) -
                                         plan.new_cells));

    auto company = find_record_mut<CompanyRecord>(map, rq.company);
    auto state = state_block(map);
    // The map's extent grows for track of any owner, the company's for its own. The planner sizes
    // its search along existing track by the map's extent, so track missing from it near the edge
    // could be left out of a search.
    auto widen_at = [&](std::int32_t x, std::int32_t y, bool own) {
        if (own && company) widen_extent(*company, C::track_extent, x, y);
        widen_extent(state, SB::track_extent, x, y);
    };
    // Covers up to 41 by 41 tiles around the start, less what lies off the map.
    if (const auto win = clamp_to_map(
            map, std::int64_t{rq.x1} - EXTENT_WINDOW, std::int64_t{rq.y1} - EXTENT_WINDOW,
            std::int64_t{rq.x1} + EXTENT_WINDOW, std::int64_t{rq.y1} + EXTENT_WINDOW)) {
        for (std::int32_t y = win->y0; y <= win->y1; ++y)
            for (std::int32_t x = win->x0; x <= win->x1; ++x)
                if (const auto p = find_record<TrackRecord>(map, track_id_at(map, x, y)))
                    widen_at(x, y, p->get(K::owner) == static_cast<std::uint8_t>(rq.company));
    }
    // The window around the start misses the far end of a long route.
    for (const RouteEntry& e : route)
        widen_at(e.x, e.y, true);

    // These come last because they read the finished track. Stored train routes are freed before
    // replanning, as they were made for the old track.
    station_networks_rebuild_or_defer(ctx);
    trains_route_free_all(ctx);
    trains_replan_all(ctx);
    return {1, total, static_cast<std::int32_t>(n)};
}

}  // namespace kelbo::sim
