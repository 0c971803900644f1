/*
 * Prices and clears a round patch of the map, and takes stations out of the game.
 * bulldoze_building first checks and prices the whole patch without changing anything, then
 * charges the company, then clears tile by tile. Clearing goes from bulldoze_tile through
 * bulldoze_rect and bulldoze_track_piece to tile_track_edit, which keeps the counters and adds up
 * the value of the removed track; the reason functions walk the same tiles beforehand and only
 * report what stands in the way. station_remove works on its own: it closes the station's books
 * and links, marks the record as frozen and then repairs companies and trains that still refer to
 * it.
 */
#include "sim/build/sites/bulldoze.hpp"

#include <algorithm>
#include <cmath>

#include "formats/map/map_blocks.hpp"
#include "formats/numeric.hpp"
#include "formats/terrain/terrain.hpp"
#include "sim/ai/replan.hpp"
#include "sim/build/dispatch.hpp"
#include "sim/build/money.hpp"
#include "sim/build/precheck.hpp"
#include "sim/build/track/network.hpp"
#include "sim/build/track/route.hpp"
#include "sim/build/track/tiles.hpp"
#include "sim/build/train.hpp"
#include "sim/cargo/link_record.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/counters.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/map/struct_record.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/map/tile_rect.hpp"
#include "sim/map/tilemark.hpp"
#include "sim/track/rules.hpp"
#include "sim/track/track_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trains/train_stop.hpp"
#include "sim/trainstep/cost.hpp"
#include "sim/trainstep/mem.hpp"
#include "sim/trainstep/stops/arrive.hpp"

namespace kelbo::sim {

namespace {

using K = TrackRecord;
using Co = CompanyRecord;
using SB = formats::StateBlock;

constexpr std::uint8_t ALL_DIRS = 0xFF;
constexpr std::uint32_t CATEGORY_BULLDOZE = 304;
constexpr std::uint32_t CLEARING_CATEGORY = 5;
constexpr std::uint16_t TEXTURE_WORD_LAST = 39231;

// Gives null outside the map, so the helpers below can be called with neighbour coordinates
// without a range check of their own.
const formats::Tile* tile(const formats::Map& map, std::int32_t x, std::int32_t y) {
    return on_map(map, x, y) ? map_tile(map, x, y) : nullptr;
}

bool has_bit(const formats::Map& map, std::int32_t x, std::int32_t y, std::size_t byte,
             std::uint8_t bit) {
    const formats::Tile* t = tile(map, x, y);
    return t && (t->bytes[byte] & bit) != 0;
}

bool station_on_tile(const formats::Map& map, std::int32_t x, std::int32_t y) {
    for (std::int32_t s : pool_ids_i32(map, StationRecord::pool)) {
        const auto r = find_record<StationRecord>(map, s);
        // A removed station keeps its record with supply_frozen set, so without this test its old
        // tile would stay blocked.
        if (r && r->get(StationRecord::supply_frozen) == 0 &&
            r->get(StationRecord::station_x) == x && r->get(StationRecord::station_y) == y)
            return true;
    }
    return false;
}

// The check of one piece against the mask: 0 when it may go (or nothing of
// it would change).
std::uint8_t piece_reason(const OpContext& ctx, std::int32_t x, std::int32_t y, std::uint8_t mask,
                          std::int32_t company) {
    const formats::Map& map = ctx.view.map;
    const formats::Tile* t = tile(map, x, y);
    if (!t || (t->bytes[2] & formats::TILE_BYTE2_TRACK) == 0) return 0;
    const auto p = find_record<TrackRecord>(map, t->get(formats::TileFields::track));
    if (!p || (p->get(K::dirs) & mask) == 0) return 0;
    // The order decides which reason is reported: a train on the piece (3) comes before a station
    // (1), and a station before a foreign owner (2). bulldoze_building subtracts 1 from these to
    // get its refusal codes.
    if (p->get(K::occupancy) != 0) return 3;
    if (station_on_tile(map, x, y)) return 1;
    if (company != p->get(K::owner)) return 2;
    return 0;
}

// The same opening tests as in piece_reason, needed separately because a 0 from there does not
// tell a removable piece from no piece at all.
bool piece_changes(const OpContext& ctx, std::int32_t x, std::int32_t y, std::uint8_t mask) {
    const formats::Map& map = ctx.view.map;
    const formats::Tile* t = tile(map, x, y);
    if (!t || (t->bytes[2] & formats::TILE_BYTE2_TRACK) == 0) return false;
    const auto p = find_record<TrackRecord>(map, t->get(formats::TileFields::track));
    return p && (p->get(K::dirs) & mask) != 0;
}

struct PatchBox {
    std::int32_t x0, y0, x1, y1;
};

// The ring of tiles around the box, each with the mask of its directions
// pointing into the box, in clearing order.
template <typename F>
void for_each_ring(const formats::Map& map, const PatchBox& b, F&& f) {
    const auto w = static_cast<std::int32_t>(map.width), h = static_cast<std::int32_t>(map.height);
    // The rows above and below include the corners. Around the single tile (5, 5) the row above
    // gives (4, 4) the mask SE, (5, 4) S and (6, 4) SW. Sides beyond the map edge are skipped, and
    // a true from f ends the walk.
    for (std::int32_t x = b.x0 - 1; x <= b.x1 + 1; ++x) {
        if (x < 0 || x >= w) continue;
        const bool inside = x >= b.x0 && x <= b.x1;
        if (b.y0 > 0) {
            const std::uint8_t m = static_cast<std::uint8_t>(
                (inside ? DIR_S : 0) | (x < b.x1 ? DIR_SE : 0) | (x > b.x0 ? DIR_SW : 0));
            if (f(x, b.y0 - 1, m)) return;
        }
        if (b.y1 < h - 1) {
            const std::uint8_t m = static_cast<std::uint8_t>(
                (inside ? DIR_N : 0) | (x < b.x1 ? DIR_NE : 0) | (x > b.x0 ? DIR_NW : 0));
            if (f(x, b.y1 + 1, m)) return;
        }
    }
    for (std::int32_t y = b.y0; y <= b.y1; ++y) {
        if (b.x0 > 0) {
            const std::uint8_t m = static_cast<std::uint8_t>(DIR_E | (y > b.y0 ? DIR_NE : 0) |
                                                             (y < b.y1 ? DIR_SE : 0));
            if (f(b.x0 - 1, y, m)) return;
        }
        if (b.x1 < w - 1) {
            const std::uint8_t m = static_cast<std::uint8_t>(DIR_W | (y > b.y0 ? DIR_NW : 0) |
                                                             (y < b.y1 ? DIR_SW : 0));
            if (f(b.x1 + 1, y, m)) return;
        }
    }
}

// Cuts the rectangle to the map, and gives nothing when no part of it lies on the map.
std::optional<PatchBox> clamp(const formats::Map& map, std::int32_t x0, std::int32_t y0,
                              std::int32_t x1, std::int32_t y1) {
    const auto w = static_cast<std::int32_t>(map.width), h = static_cast<std::int32_t>(map.height);
    PatchBox b{std::max(x0, 0), std::max(y0, 0), std::min(x1, w - 1), std::min(y1, h - 1)};
    if (b.x0 > b.x1 || b.y0 > b.y1) return std::nullopt;
    return b;
}

// The check of one rectangle: the reason its clearing would meet first.
std::uint8_t rect_reason(const OpContext& ctx, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                         std::int32_t y1, std::int32_t company) {
    const formats::Map& map = ctx.view.map;
    const auto b = clamp(map, x0, y0, x1, y1);
    if (!b) return 0;
    // Collects the bounds of the tiles that would lose track, as bulldoze_rect does. Only the ring
    // around those is looked at, so the neighbours of an empty tile cannot cause a refusal.
    std::optional<PatchBox> changed;
    for (std::int32_t y = b->y0; y <= b->y1; ++y)
        for (std::int32_t x = b->x0; x <= b->x1; ++x) {
            if (const std::uint8_t r = piece_reason(ctx, x, y, ALL_DIRS, company)) return r;
            if (!piece_changes(ctx, x, y, ALL_DIRS)) continue;
            if (!changed)
                changed = PatchBox{x, y, x, y};
            else
                changed = PatchBox{std::min(changed->x0, x), std::min(changed->y0, y),
                                   std::max(changed->x1, x), std::max(changed->y1, y)};
        }
    if (!changed) return 0;
    std::uint8_t reason = 0;
    for_each_ring(map, *changed, [&](std::int32_t x, std::int32_t y, std::uint8_t m) {
        // A neighbour is edited too, since it loses its directions into the box. A foreign owner
        // or a train there therefore refuses the clearing, but only if the neighbour's piece has
        // one of the masked directions.
        reason = piece_reason(ctx, x, y, m, company);
        return reason != 0;
    });
    return reason;
}

// Calls f on each tile of the tile's crossing cleared with it, in clearing
// order, the tile itself last. An ocean crossing is walked as f leaves it:
// each step looks at the next tile after the tiles before it were cleared.
template <typename F>
void for_each_crossing_tile(const formats::Map& map, std::int32_t x, std::int32_t y, F&& f) {
    const formats::Tile* t = tile(map, x, y);
    if (!t) return;
    const auto p = find_record<TrackRecord>(map, t->get(formats::TileFields::track));
    // The directions are copied before f runs, because clearing a neighbour also edits this tile's
    // piece and may free it.
    const std::uint8_t d = p ? p->get(K::dirs) : 0;
    if ((t->bytes[3] & formats::TILE_BYTE3_NO_DOUBLE) != 0) {
        for (std::size_t j = 0; j < 8; ++j) {
            if ((d & (1u << j)) == 0) continue;
            // Follows each direction of the piece for as long as the flag continues. has_bit is
            // false off the map, which ends the walk at the edge.
            for (std::int32_t nx = x + DIR_DX[j], ny = y + DIR_DY[j];
                 has_bit(map, nx, ny, 3, formats::TILE_BYTE3_NO_DOUBLE);
                 nx += DIR_DX[j], ny += DIR_DY[j])
                if (f(nx, ny)) return;
        }
    } else if ((t->bytes[2] & formats::TILE_BYTE2_BRIDGE) != 0) {
        // A crossing tile none of whose directions leads to another
        // crossing tile clears only itself.
        for (std::size_t m = 0; m < 8; ++m) {
            // Only the first direction that leads to another bridge tile is followed, so at most
            // three tiles are cleared here.
            if ((d & (1u << m)) == 0) continue;
            const std::int32_t nx = x + DIR_DX[m], ny = y + DIR_DY[m];
            if (!has_bit(map, nx, ny, 2, formats::TILE_BYTE2_BRIDGE)) continue;
            const std::int32_t fx = x + 2 * DIR_DX[m], fy = y + 2 * DIR_DY[m];
            const std::int32_t bx = x - DIR_DX[m], by = y - DIR_DY[m];
            // The third tile is the one beyond the neighbour, or else the one behind the start.
            // From x = 10 going east, that is 12 if it is a bridge tile, otherwise 9 if that one
            // is. It must be chosen before f clears the neighbour and changes the bits being
            // tested.
            std::optional<std::pair<std::int32_t, std::int32_t>> partner;
            if (has_bit(map, fx, fy, 2, formats::TILE_BYTE2_BRIDGE))
                partner = {fx, fy};
            else if (has_bit(map, bx, by, 2, formats::TILE_BYTE2_BRIDGE))
                partner = {bx, by};
            if (f(nx, ny)) return;
            if (partner && f(partner->first, partner->second)) return;
            break;
        }
    }
    f(x, y);
}

void counter_add(formats::Map& map, std::int32_t company, Field<CompanyRecord, std::int32_t> f,
                 formats::Field<SB, std::uint32_t> total, std::int32_t delta) {
    // The total changes even when the company has no record. There the sum is unsigned, so a delta
    // of -1 wraps round and lowers the total by one.
    if (auto c = find_record_mut<CompanyRecord>(map, company)) c->set(f, c->get(f) + delta);
    auto st = state_block(map);
    if (st.has(total)) st.set(total, static_cast<std::uint32_t>(st.get(total) + delta));
}

}  // namespace

std::vector<std::pair<std::int32_t, std::int32_t>> bulldoze_footprint(
    std::int32_t width, std::int32_t height, std::int32_t x, std::int32_t y, std::int32_t radius) {
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    for (std::int32_t tx = x - radius; tx <= x + radius; ++tx)
        for (std::int32_t ty = y - radius; ty <= y + radius; ++ty) {
            if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
            const double dy = static_cast<double>(static_cast<float>(y - ty));
            const double dx = static_cast<double>(static_cast<float>(x - tx));
            // Cutting off the fraction widens the circle: a tile counts while its distance is
            // below radius + 1. Radius 1 gives the full 3 x 3 square, as the corners at 1.41
            // become 1, and radius 3 gives the 7 x 7 square without its four corners, which lie at
            // 4.24.
            const double d = std::trunc(std::sqrt(dy * dy + dx * dx));
            if (d <= radius) out.emplace_back(tx, ty);
        }
    return out;
}

std::uint8_t bulldoze_tile_reason(const OpContext& ctx, std::int32_t x, std::int32_t y,
                                  std::int32_t company) {
    std::uint8_t reason = 0;
    // Nothing is cleared during this walk, so the tiles are seen as they stand now. The first tile
    // with a reason ends it.
    for_each_crossing_tile(ctx.view.map, x, y, [&](std::int32_t tx, std::int32_t ty) {
        reason = rect_reason(ctx, tx, ty, tx, ty, company);
        return reason != 0;
    });
    return reason;
}

// Sets the directions of a tile's track, or takes the track away when dirs is 0. Counters change
// only on removal, and only with real set and an owner on the piece. The value of a removed piece
// is added to what the caller already has in value, so the caller must initialise it.
void tile_track_edit(OpContext& ctx, std::int32_t x, std::int32_t y, std::uint8_t dirs,
                     std::int32_t company, bool real, std::int64_t& value) {
    formats::Map& map = ctx.view.map;
    formats::Tile* t = on_map(map, x, y) ? map_tile(map, x, y) : nullptr;
    if (!t) return;
    // The piece changes its directions or goes: remembered ways go.
    map.track_mark.bump();
    const std::uint16_t id = t->get(formats::TileFields::track);
    auto piece = find_record_mut<TrackRecord>(map, id);
    if (dirs != 0) {
        // The company is used only for a new piece; one that exists keeps its owner.
        if (!piece) return track_piece_put(ctx, x, y, dirs, 0, 0, company);
        piece->set(K::dirs, dirs);
        t->bytes[2] |= formats::TILE_BYTE2_TRACK;
        return;
    }
    if (!piece) return;
    const std::uint8_t owner = piece->get(K::owner);
    const std::uint8_t flags = piece->get(K::track_flags);
    if (real && owner != 0) {
        const std::uint8_t territory = t->bytes[9];
        if (territory != 0)
            if (auto tr = find_record_mut<TerritoryRecord>(map, territory))
                tr->set(TerritoryRecord::track_tiles,
                        static_cast<std::int16_t>(tr->get(TerritoryRecord::track_tiles) - 1));
        // Territory 0 has no territory record to adjust above, but the company still counts its
        // track there. The bound keeps the index inside the company's array.
        if (territory < Co::territory_blocks)
            if (auto c = find_record_mut<CompanyRecord>(map, owner))
                c->set(Co::territory_track[territory],
                       static_cast<std::uint16_t>(c->get(Co::territory_track[territory]) - 1));
        counter_add(map, owner, Co::track_laid, SB::track_laid_total, -1);
        if ((flags & K::flag_double) != 0)
            counter_add(map, owner, Co::track_double, SB::track_double_total, -1);
        else
            counter_add(map, owner, Co::track_single, SB::track_single_total, -1);
        if ((flags & K::flag_electric) != 0)
            counter_add(map, owner, Co::track_electric, SB::track_electric_total, -1);
    }
    piece = find_record_mut<TrackRecord>(map, id);
    // A piece with a track_value of 250 adds 2000. Narrowing a piece to fewer directions returned
    // earlier and adds nothing.
    value += 8 * std::int64_t{piece->get(K::track_value)};
    // While dirs_extra is set the record is still needed, so only the main directions go, and the
    // crossing and bridge flags are dropped only where the marks and flags do not hold them.
    // Otherwise the record is freed and the tile's references and flags are reset along with it.
    if (piece->get(K::dirs_extra) != 0) {
        piece->set(K::dirs, 0);
        if ((t->bytes[3] & formats::TILE_BYTE3_NO_DOUBLE) != 0 &&
            (piece->get(K::marks) & K::marks_crossing) == 0)
            t->bytes[3] &= static_cast<std::uint8_t>(~formats::TILE_BYTE3_NO_DOUBLE);
        if (piece->get(K::bridge_kind) != 0 && (flags & K::flag_keep_sprite) == 0) {
            piece->set(K::bridge_kind, 0);
            t->bytes[2] &= static_cast<std::uint8_t>(~formats::TILE_BYTE2_BRIDGE);
        }
    } else {
        pool_free(map.pool(K::pool), id);
        t->bytes[7] = 0;
        t->bytes[8] = 0;
        t->bytes[2] &= static_cast<std::uint8_t>(~formats::TILE_BYTE2_BRIDGE);
        t->bytes[3] &= static_cast<std::uint8_t>(~formats::TILE_BYTE3_NO_DOUBLE);
    }
    // Cleared in both cases, so the piece tests above no longer find track here even if the record
    // stays.
    t->bytes[2] &= static_cast<std::uint8_t>(~formats::TILE_BYTE2_TRACK);
}

bool bulldoze_track_piece(OpContext& ctx, std::int32_t x, std::int32_t y, std::uint8_t mask,
                          std::int32_t, std::int64_t& value) {
    if (!piece_changes(ctx, x, y, mask)) return false;
    const formats::Map& map = ctx.view.map;
    const auto p = find_record<TrackRecord>(map, tile(map, x, y)->get(formats::TileFields::track));
    // Directions 0x44 with mask 0x04 leave 0x40, and the piece stays. When nothing is left,
    // tile_track_edit removes the whole piece, so a neighbour whose only direction led into the
    // cleared tile disappears as well.
    const std::uint8_t dirs = static_cast<std::uint8_t>(p->get(K::dirs) & ~mask);
    // The piece's own owner is passed on. The company that clears is not compared here, so
    // ownership must have been checked before.
    tile_track_edit(ctx, x, y, dirs, p->get(K::owner), true, value);
    return true;
}

void bulldoze_rect(OpContext& ctx, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                   std::int32_t y1, std::int32_t company, std::int64_t& value) {
    formats::Map& map = ctx.view.map;
    const auto b = clamp(map, x0, y0, x1, y1);
    if (!b) return;
    // Taken before the first edit and dropped at the end, so the snapshot serves this one clearing
    // only. Its margin of 2 tiles reaches beyond the margin of 1 that is recomputed afterwards.
    track_junction_snapshot(ctx, b->x0 - 2, b->y0 - 2, b->x1 + 2, b->y1 + 2);
    std::optional<PatchBox> changed;
    for (std::int32_t y = b->y0; y <= b->y1; ++y)
        for (std::int32_t x = b->x0; x <= b->x1; ++x) {
            if (!bulldoze_track_piece(ctx, x, y, ALL_DIRS, company, value)) continue;
            if (!changed)
                changed = PatchBox{x, y, x, y};
            else
                changed = PatchBox{std::min(changed->x0, x), std::min(changed->y0, y),
                                   std::max(changed->x1, x), std::max(changed->y1, y)};
        }
    if (changed) {
        // The ring is built from the final bounds, after the whole rectangle has been cleared.
        // Returning false keeps the walk going over all its tiles.
        for_each_ring(map, *changed, [&](std::int32_t x, std::int32_t y, std::uint8_t m) {
            bulldoze_track_piece(ctx, x, y, m, company, value);
            return false;
        });
        track_tiles_recompute(ctx, changed->x0 - 1, changed->y0 - 1, changed->x1 + 1,
                              changed->y1 + 1);
        // On an AI turn the networks and the routes of trains are left as they are here.
        if (!ctx.ai_turn) {
            station_networks_rebuild_or_defer(ctx);
            trains_route_free_all(ctx);
        }
    }
    ctx.junction_snapshot.reset();
}

// Clears without asking about trains, stations or owners. The caller must first have got 0 from
// bulldoze_tile_reason.
void bulldoze_tile(OpContext& ctx, std::int32_t x, std::int32_t y, std::int32_t company,
                   std::int64_t& value) {
    for_each_crossing_tile(ctx.view.map, x, y, [&](std::int32_t tx, std::int32_t ty) {
        bulldoze_rect(ctx, tx, ty, tx, ty, company, value);
        return false;
    });
}

namespace {

// The building the bulldozer clears on the tile, 0 for none. A station's
// own building stays with its station, which the bulldozer never takes, so
// it is neither charged for nor cleared.
std::int32_t cleared_building(const TrainStepView& view, std::int32_t x, std::int32_t y) {
    const std::int32_t ref = view.read(StructRecord::ref, view.tile_find_object(x, y, 3));
    if (ref < 1) return 0;
    const auto b = find_record<IndustryRecord>(view.map, ref);
    if (!b || b->get(IndustryRecord::destroyed) != 0 || b->get(IndustryRecord::station) != 0)
        return 0;
    return ref;
}

}  // namespace

std::vector<std::uint16_t> bulldoze_patch_buildings(const TrainStepView& view, std::int32_t x,
                                                    std::int32_t y, std::int32_t radius) {
    std::vector<std::uint16_t> out;
    for (const auto& [tx, ty] :
         bulldoze_footprint(static_cast<std::int32_t>(view.map.width),
                            static_cast<std::int32_t>(view.map.height), x, y, radius)) {
        const std::int32_t ref = cleared_building(view, tx, ty);
        // Ids are returned as 16-bit numbers, so a larger reference is left out rather than cut to
        // a wrong id.
        if (ref < 1 || ref > 0xFFFF) continue;
        const auto id = static_cast<std::uint16_t>(ref);
        // A building can meet several tiles of the patch but is listed once, in the order in which
        // the footprint reaches it.
        if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
    }
    return out;
}

std::uint64_t bulldoze_building(OpContext& ctx, std::int32_t c, std::int32_t x, std::int32_t y,
                                std::int32_t radius, bool dry_run) {
    TrainStepView& view = ctx.view;
    formats::Map& map = view.map;
    const formats::DataImage& image = ctx.image();
    // A company without a record has no cash to check.
    if (c != 0 && !find_record<CompanyRecord>(map, c)) return build_refused(CODE_NO_SUCH_OBJECT);
    const auto patch = bulldoze_footprint(static_cast<std::int32_t>(map.width),
                                          static_cast<std::int32_t>(map.height), x, y, radius);
    std::int32_t cost = 0, works = 0;
    // Checks and prices the whole patch before anything is changed, so a refusal at the last tile
    // leaves the first ones untouched.
    for (const auto& [tx, ty] : patch) {
        const formats::Tile* t = tile(map, tx, ty);
        const bool track = (t->bytes[2] & formats::TILE_BYTE2_TRACK) != 0;
        if (track) {
            if (const std::uint8_t r = bulldoze_tile_reason(ctx, tx, ty, c))
                return build_refused(static_cast<std::uint8_t>(r - 1));
            cost += 1000;
        }
        if (const std::int32_t ref = cleared_building(view, tx, ty)) {
            const auto b = *find_record<IndustryRecord>(map, ref);
            const std::int32_t o = b.get(IndustryRecord::owner);
            const bool industry = b.get(IndustryRecord::industry_type) != 0;
            // A company may clear its own buildings and industries without an owner. An ownerless
            // building that is not an industry is refused to it.
            if (o != c && !(o == 0 && industry)) return build_refused(5);
            std::int32_t link = b.get(IndustryRecord::link_head);
            // Each linked station must belong to the same company, so that clearing does not cut
            // off somebody else's supply. A missing link or station counts as owner 0 and
            // therefore refuses any real company.
            for (std::int32_t k = 0; k < b.get(IndustryRecord::link_count); ++k) {
                const auto l = find_record<LinkRecord>(map, link);
                const std::int32_t s = l ? l->get(LinkRecord::other_end) : 0;
                const auto st = find_record<StationRecord>(map, s);
                const std::int32_t owner = st ? st->get(StationRecord::owner) : 0;
                if (owner != c) return build_refused(6);
                link = l ? l->get(LinkRecord::next) : 0;
            }
            // At a base price of 40000 and a multiplier of 1, an own building costs 4000 and an
            // ownerless industry 30000. The sum goes into cost and also into works, because this
            // share is booked to a different account.
            const double v = static_cast<double>(
                                 building_base_price(image, b.get(IndustryRecord::building_type))) *
                             static_cast<double>(cost_multiplier(
                                 map, CATEGORY_BULLDOZE, c, 0, b.get(IndustryRecord::territory))) *
                             (o == c ? 0.1 : 0.75);
            cost = formats::saturating_cast<std::int32_t>(std::trunc(cost + v));
            works = formats::saturating_cast<std::int32_t>(std::trunc(works + v));
        }
        // The low four bits of byte 2 set the price of a tile without track: 0 is free, 3, 6 and
        // anything above 9 cost 1000, and the rest cost 1000 times the low five bits of byte 3, so
        // 5 there means 5000.
        if (!track) {
            const std::uint8_t k = t->bytes[2] & 0x0F;
            if (k > 9 || k == 3 || k == 6)
                cost += 1000;
            else if (k != 0)
                cost += 1000 * (t->bytes[3] & 31);
        }
    }
    // Cash equal to the cost is enough, and company 0 is not asked for money.
    if (c != 0 && company_cash(map, c) < static_cast<double>(cost)) return build_refused(4);
    // Only the reported figure is rounded down to thousands: a cost of 12750 is reported as 12000
    // but charged in full.
    const auto thousands = static_cast<std::uint32_t>(cost / 1000 * 1000);
    // A dry run has passed the same checks and leaves before the first change.
    if (dry_run) return build_result(false, 0, thousands);
    if (c != 0 && cost != 0) {
        company_capital_post(view, c, WORKS_ACCOUNT, works);
        const std::int32_t n = cost - works;
        company_ledger_add(view, c, CLEARING_CATEGORY, -static_cast<double>(n));
        if (auto co = find_record_mut<CompanyRecord>(map, c)) {
            // Only the share outside works adds to the loss of goodwill: n = 10000 costs 300
            // points, and a patch with nothing but buildings costs 200.
            const double loss = n > 0 ? 200.0 + std::sqrt(static_cast<double>(n)) : 200.0;
            co->set(Co::goodwill, formats::saturating_cast<std::int32_t>(
                                      std::trunc(co->get(Co::goodwill) - loss)));
        }
    }
    const formats::TerrainTypes& types = formats::terrain_types();
    for (const auto& [tx, ty] : patch) {
        // Starts at 0 for each tile, so every write-off covers only the track removed by that one
        // step, including pieces of its neighbours.
        std::int64_t v = 0;
        bulldoze_tile(ctx, tx, ty, c, v);
        if (c != 0 && v != 0) {
            // The removed track is written off: its value leaves the track
            // account as a clearing expense, the cash stays.
            company_ledger_add(view, c, CLEARING_CATEGORY, -static_cast<double>(v));
            company_capital_post(view, c, TRACK_ACCOUNT, -static_cast<double>(v));
        }
        formats::Tile* t = map_tile(map, tx, ty);
        const auto word = static_cast<std::uint16_t>(t->bytes[0] | (t->bytes[1] << 8));
        if (word <= TEXTURE_WORD_LAST) {
            const std::uint8_t cls = types.type_of_word(word);
            if (cls != 0 && cls != 18) {
                if ((t->bytes[2] & 0x0F) == 0) t->bytes[3] &= 0xE0;
                t->bytes[2] &= 0xF0;
            }
        }
        // The marks are refreshed one tile beyond the cleared one, since its neighbours may have
        // changed too.
        tile_marks_rect(map, tx - 1, ty - 1, tx + 1, ty + 1);
    }
    ctx.refresh_dirty_rect();
    return build_result(false, 0, thousands);
}

void tile_objects_remove(OpContext& ctx, std::uint8_t kind, std::int32_t ref) {
    formats::Map& map = ctx.view.map;
    if (map.width == 0 || map.height == 0) return;
    for (std::int32_t y = 0; y < static_cast<std::int32_t>(map.height); ++y)
        for (std::int32_t x = 0; x < static_cast<std::int32_t>(map.width); ++x) {
            const formats::Tile* t = map_tile(map, x, y);
            if (!t) continue;
            // Counts the matches first and removes them afterwards, because removing an object
            // would change the chain being walked. The guard allows one step more than there are
            // structure records, so a chain that loops still ends.
            std::size_t n = 0, guard = map.pool(formats::MapPool::Structures).records.size() + 1;
            for (std::uint16_t id = tile_first_object(*t); id != 0 && guard-- > 0;) {
                const TileObject o = tile_object(map, id);
                if (!o.exists) break;
                n += o.kind == kind && o.ref == ref;
                id = o.next;
            }
            for (; n > 0; --n)
                tile_remove_object(map, x, y, kind, ref);
        }
}

void station_remove(OpContext& ctx, std::int32_t s) {
    TrainStepView& view = ctx.view;
    formats::Map& map = view.map;
    using St = StationRecord;
    // An unknown station has nothing to remove.
    if (s < 1 || !find_record<StationRecord>(map, s)) return;
    // The frozen mark makes a second call harmless: without it the station's worth would be booked
    // out twice.
    if (view.read(St::supply_frozen, s) != 0) return;
    record_step(view.step_counters, "station_remove");
    const std::int32_t b = view.read(St::building, s);
    // A station whose building is uncounted loses only its objects here; the accounts, the station
    // count and the links are skipped.
    const bool inert = b >= 1 && find_record<IndustryRecord>(map, b) &&
                       view.read(IndustryRecord::uncounted, b) != 0;
    if (inert) {
        tile_objects_remove(ctx, OBJECT_CREATED, s);
    } else {
        if (const std::int32_t o = view.read(St::owner, s); o != 0) {
            if (auto c = find_record_mut<CompanyRecord>(map, o))
                c->set(Co::station_count, c->get(Co::station_count) - 1);
            // The price paid leaves the station account and is booked as a clearing expense of the
            // same size.
            const double worth = view.read(IndustryRecord::price_paid, b);
            company_capital_post(view, o, STATION_ACCOUNT, -worth);
            company_ledger_add(view, o, CLEARING_CATEGORY, -worth);
        }
        // The links go before the networks are rebuilt, so the rebuild does not start from links
        // of the removed station.
        station_clear_links(view, s);
        station_networks_rebuild(ctx);
        tile_objects_remove(ctx, OBJECT_CREATED, s);
    }
    if (formats::Tile* t = map_tile(map, view.read(St::station_x, s), view.read(St::station_y, s)))
        t->bytes[6] &= static_cast<std::uint8_t>(~formats::TILE_BYTE6_STATION);
    // The record is marked, not freed, so its fields can still be read. The search for a new first
    // station below relies on this mark to pass over removed stations.
    view.write(St::supply_frozen, s, 1);

    const std::vector<std::int32_t> stations = pool_ids_i32(map, St::pool);
    for (std::int32_t c : pool_ids_i32(map, CompanyRecord::pool)) {
        if (view.read(Co::first_station, c) != s) continue;
        // The replacement is the first live station in pool order with the same owner, or 0 when
        // the company has none left.
        std::int32_t next = 0;
        const std::int32_t id = view.read(Co::company_id, c);
        for (std::int32_t other : stations)
            if (other != s && view.read(St::supply_frozen, other) == 0 &&
                view.read(St::owner, other) == id) {
                next = other;
                break;
            }
        view.write(Co::first_station, c, next);
    }

    for (std::int32_t t : pool_ids_i32(map, TrainRecord::pool)) {
        const std::int32_t n = view.read(TrainRecord::cars, t);
        bool follow = false;
        // Stops are walked from last to first, so that deleting stop k does not move the ones
        // still to be visited.
        for (std::int32_t k = n - 1; k >= 0; --k) {
            // The count is read again at each step because deleting and replanning may have
            // shortened the list. A waypoint stop is not a hit.
            const bool hit = view.read(TrainRecord::cars, t) > k &&
                             view.stop_get(t, static_cast<std::uint32_t>(k), TrainStop::station) ==
                                 static_cast<std::uint16_t>(s) &&
                             (view.stop_get(t, static_cast<std::uint32_t>(k), TrainStop::flags) &
                              TrainStop::flag_waypoint) == 0;
            if (hit) train_stop_delete(ctx, t, k);
            // After the first hit the lower stops are handled as well: with four stops and a hit
            // at 2, stop 3 is skipped, while 2, 1 and 0 each replan an AI train and free the
            // route.
            if (!hit && !follow) continue;
            const std::int32_t company = view.read(TrainRecord::company, t);
            if (!company_is_human(map, company)) {
                const std::int32_t acting = ctx.company;
                // The replanning needs an acting company. If none is set, the train's own company
                // stands in for the call, and the previous value is put back afterwards.
                if (acting <= 0) ctx.company = company;
                ai_replan_train_stops(ctx, t);
                ctx.company = acting;
            }
            train_route_free(view, t);
            follow = true;
        }
    }
    // Rebuilt once more now that the station is frozen and the stops that named it have been
    // handled.
    station_networks_rebuild(ctx);
}

}  // namespace kelbo::sim
