/*
 * Decides whether track may be laid from a tile to its neighbour and what the track on a tile
 * costs. Small queries on rivers, ocean, owners and rights feed route_step_allowed, a chain of
 * refusals that a step must pass in full. tile_cost gathers the map data into plain structs, and
 * track_tile_cost does the arithmetic without touching the map. Directions run from 0 to 7, even
 * ones straight and odd ones diagonal; `^ 4` gives the opposite, and sets of directions are kept
 * as one bit each in a byte. The river and ocean kinds passed in select the branch taken.
 */
#include "sim/track/rules.hpp"

#include <cmath>

#include "formats/numeric.hpp"
#include "formats/terrain/terrain.hpp"
#include "sim/build/context.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/map/tile_rect.hpp"
#include "sim/map/tilemark.hpp"
#include "sim/track/track_record.hpp"
#include "sim/trainstep/cost.hpp"

namespace kelbo::sim {

namespace {

using formats::Map;
using formats::Tile;
using formats::TileFields;
using K = TrackRecord;

constexpr std::uint8_t RIGHT_TRAINS = 1;
constexpr std::size_t TERRITORY_BLOCKS = CompanyRecord::territory_blocks;

// The rivers beside a diagonal step: the two straight directions around it.
constexpr std::array<std::uint8_t, 8> FLANK{0, 0x05, 0, 0x14, 0, 0x50, 0, 0x41};

// A tile off the map reads as 0, so flag tests on it fail without a bounds check by the caller.
std::uint8_t byte_of(const Map& map, std::int32_t x, std::int32_t y, std::size_t i) {
    const Tile* t = map_tile(map, x, y);
    return t ? t->bytes[i] : 0;
}

std::optional<RecordView<TrackRecord>> piece_at(const Map& map, std::int32_t x, std::int32_t y) {
    const Tile* t = map_tile(map, x, y);
    if (!t) return std::nullopt;
    return find_record<TrackRecord>(map, t->get(TileFields::track));
}

// These are the kinds river_crossing_kind gives when the starting tile itself is a river; 1 and 6
// mean that only the next tile is.
bool is_river_value(std::uint8_t river) {
    return river == 2 || river == 4 || river == 7;
}

// The direction mask is the index, so each combination of directions on a tile has its own entry.
// The end of a route uses a separate table.
bool table_allows(const OpContext& ctx, bool end, std::uint8_t mask) {
    return end ? ctx.params.junction_flags_b[mask] : ctx.params.junction_flags_a[mask];
}

}  // namespace

bool tile_is_ocean(const Map& map, std::int32_t x, std::int32_t y) {
    return on_map(map, x, y) && tile_terrain_type(map, x, y) == TERRAIN_OCEAN;
}

bool tile_is_river(const Map& map, std::int32_t x, std::int32_t y) {
    return (byte_of(map, x, y, 0) & 0x01) != 0;
}

std::uint8_t river_neighbours(const Map& map, bool, std::int32_t x, std::int32_t y) {
    // Tiles off the map read as dry, so the interior flag changes nothing.
    if (!tile_is_river(map, x, y)) return 0;
    std::uint8_t m = 0;
    // Only the straight directions are visited, so the result holds no bits but 0x01, 0x04, 0x10
    // and 0x40. The FLANK masks and the 0x11 and 0x44 tests rely on that.
    for (std::int32_t d = 0; d < 8; d += 2)
        if (tile_is_river(map, x + DIR_DX[d], y + DIR_DY[d])) m |= dir_bit(d);
    return m;
}

// The starting tile takes precedence over the next one. For direction 1 on a river tile, a river
// neighbour in direction 0 or 2 gives 4, and neighbours only in 4 or 6 give 7.
std::uint8_t river_crossing_kind(const Map& map, bool interior, std::int32_t x, std::int32_t y,
                                 std::int32_t dir) {
    const auto d = static_cast<std::size_t>(dir & 7);
    const std::int32_t nx = x + DIR_DX[d], ny = y + DIR_DY[d];
    if ((d & 1) == 0) {
        if (tile_is_river(map, x, y)) return 2;
        return tile_is_river(map, nx, ny) ? 1 : 0;
    }
    if (tile_is_river(map, x, y)) return (river_neighbours(map, interior, x, y) & FLANK[d]) ? 4 : 7;
    // Seen from the next tile the step points backwards, so the flank of the opposite direction
    // applies: 0x50 for direction 1.
    if (tile_is_river(map, nx, ny))
        return (river_neighbours(map, interior, nx, ny) & FLANK[d ^ 4]) ? 6 : 0;
    return 0;
}

// The first match wins: 2 for the tile itself, 1 for the tile ahead, 3 for the tile behind.
std::uint8_t ocean_crossing_kind(const Map& map, std::int32_t x, std::int32_t y, std::int32_t dir) {
    const auto d = static_cast<std::size_t>(dir & 7);
    if (tile_is_ocean(map, x, y)) return 2;
    if (tile_is_ocean(map, x + DIR_DX[d], y + DIR_DY[d])) return 1;
    if (tile_is_ocean(map, x - DIR_DX[d], y - DIR_DY[d])) return 3;
    return 0;
}

// An unknown company or a territory number outside the table has no rights.
std::uint8_t company_rights(const Map& map, std::int32_t company, std::int32_t t) {
    if (t < 0 || static_cast<std::size_t>(t) >= TERRITORY_BLOCKS) return 0;
    const auto c = find_record<CompanyRecord>(map, company);
    return c ? c->get(CompanyRecord::territory_rights[static_cast<std::size_t>(t)]) : 0;
}

bool rights_or_ocean(const Map& map, std::int32_t company, std::uint8_t mask, std::int32_t x,
                     std::int32_t y) {
    // Byte 9 of the tile is its territory number. One matching bit of the mask is enough, and
    // without a valid company only ocean passes.
    if (company > 0 && find_record<CompanyRecord>(map, company) &&
        (company_rights(map, company, byte_of(map, x, y, 9)) & mask))
        return true;
    return tile_is_ocean(map, x, y);
}

// A structure blocks unless it resolves to a building of industry type 0 with a station and an odd
// building type. A structure whose object or record cannot be found blocks too.
bool corner_blocks_diagonal(const Map& map, std::int32_t x, std::int32_t y) {
    if (!(byte_of(map, x, y, 2) & formats::TILE_BYTE2_STRUCTURE)) return false;
    const auto ref = tile_has_object_kind(map, x, y, 3);
    if (!ref || *ref < 1) return true;
    const auto b = find_record<IndustryRecord>(map, *ref);
    if (!b) return true;
    const bool station_odd = b->get(IndustryRecord::industry_type) == 0 &&
                             b->get(IndustryRecord::station) != 0 &&
                             (b->get(IndustryRecord::building_type) & 1) != 0;
    return !station_odd;
}

std::uint8_t tile_track_directions(const Map& map, std::int32_t x, std::int32_t y) {
    const auto p = piece_at(map, x, y);
    return p ? p->get(K::dirs) : 0;
}

std::uint8_t track_owner_at(const Map& map, std::int32_t x, std::int32_t y) {
    const auto p = piece_at(map, x, y);
    return p ? p->get(K::owner) : 0;
}

// A missing company or chairman record counts as not human.
bool company_is_human(const Map& map, std::int32_t company) {
    const auto c = find_record<CompanyRecord>(map, company);
    if (!c) return false;
    const auto p = find_record<PersonRecord>(map, c->get(CompanyRecord::chairman));
    return p && p->get(PersonRecord::human) != 0;
}

bool company_may_build_at(const Map& map, std::int32_t company, std::int32_t x, std::int32_t y) {
    // This also lets through a company number without a record, so the lookup of `c` below is sure
    // to succeed.
    if (!company_is_human(map, company)) return true;
    const auto state = state_block(map);
    // The size test comes first so that a shorter state block is not read past its end; both rules
    // then count as off.
    const bool rule_a = map.state.size() >= 475 && state.get(formats::StateBlock::track_rule_a);
    const bool rule_any =
        map.state.size() >= 475 && state.get(formats::StateBlock::track_rule_any) != 0;
    if (rule_a && rule_any) return true;
    const auto c = find_record<CompanyRecord>(map, company);
    // A company that has laid no track yet may start on whichever tile it likes. Tiles off the map
    // pass here as well.
    if (c->get(CompanyRecord::track_laid) <= 0 || !on_map(map, x, y)) return true;
    if (!(byte_of(map, x, y, 2) & formats::TILE_BYTE2_TRACK)) return false;
    // With this rule on, another owner's track is enough. Otherwise the company needs its own
    // track on the tile or within two tiles of it, a 5 by 5 square.
    if (rule_any) return true;
    const auto own = static_cast<std::uint8_t>(company);
    if (piece_at(map, x, y) && track_owner_at(map, x, y) == own) return true;
    for (std::int32_t j = -2; j <= 2; ++j)
        for (std::int32_t i = -2; i <= 2; ++i)
            if (on_map(map, x + i, y + j) && piece_at(map, x + i, y + j) &&
                track_owner_at(map, x + i, y + j) == own)
                return true;
    return false;
}

// Checks the step from (x, y) in direction `c`. Both tiles must accept it: `cmask` collects the
// directions at the start and `kmask` those at the next tile, and each is looked up in the
// junction table. `d` matters only in the test of blocked corners.
bool route_step_allowed(const OpContext& ctx, const PlannerState& state, std::int32_t x,
                        std::int32_t y, std::int32_t c, std::int32_t d, bool end, bool primary_only,
                        std::uint8_t river, std::uint8_t ocean) {
    const Map& map = ctx.view.map;
    // Must come before the offset tables are indexed with `c`.
    if (c < 0 || c > 7) return false;
    const std::int32_t nx = x + DIR_DX[static_cast<std::size_t>(c)];
    const std::int32_t ny = y + DIR_DY[static_cast<std::size_t>(c)];
    const bool at_end = end || (nx == state.target_x && ny == state.target_y);
    // The straight line through the tile: direction 1 gives 0x02 | 0x20 = 0x22. Later tests use it
    // to ask whether existing track already runs along the step.
    const std::uint8_t w = dir_bit(c) | dir_bit(c ^ 4);
    if (!state.interior && (!on_map(map, x, y) || !on_map(map, nx, ny))) return false;

    const std::uint8_t b2 = byte_of(map, x, y, 2), b3 = byte_of(map, x, y, 3);
    const auto here = piece_at(map, x, y);
    std::uint8_t cmask = dir_bit(c);
    if (here) {
        const std::uint8_t p = here->get(K::dirs);
        const std::uint8_t e =
            primary_only ? p : static_cast<std::uint8_t>(p | here->get(K::dirs_extra));
        if (river != 0 && ocean != 0 && (p & ~w)) return false;
        // Track already on a bridge tile can be followed but not branched from; the NO_DOUBLE flag
        // below has the same effect.
        if ((b2 & formats::TILE_BYTE2_BRIDGE) && !(e & w)) return false;
        cmask = e | dir_bit(c);
        if ((b3 & formats::TILE_BYTE3_NO_DOUBLE) && !(e & w)) return false;
    }
    if ((c & 1) && ocean != 0 && x > 0 && y > 0 && static_cast<std::uint32_t>(x) + 1 < map.width &&
        static_cast<std::uint32_t>(y) + 1 < map.height) {
        // The two straight directions beside the diagonal, wrapping at the end: 1 gives 0 and 2, 7
        // gives 6 and 0. Track on either neighbour refuses the ocean diagonal.
        const auto s1 = static_cast<std::size_t>((c - 1) & 6);
        const auto s2 = static_cast<std::size_t>((c + 1) & 6);
        if (piece_at(map, x + DIR_DX[s1], y + DIR_DY[s1]) ||
            piece_at(map, x + DIR_DX[s2], y + DIR_DY[s2]))
            return false;
    }
    if (!table_allows(ctx, at_end, cmask)) return false;
    const std::uint8_t n2 = byte_of(map, nx, ny, 2), n3 = byte_of(map, nx, ny, 3);
    if ((b3 & formats::TILE_BYTE3_ROAD) && (n3 & formats::TILE_BYTE3_ROAD)) return false;
    if (ocean == 0 && tile_is_ocean(map, nx, ny)) return false;
    if (n2 & formats::TILE_BYTE2_STRUCTURE) return false;
    // Territory rights are not asked for on an ocean crossing, nor for company 0.
    if (ocean == 0 && state.rights_needed && state.company != 0) {
        if (state.company < 1 || !find_record<CompanyRecord>(map, state.company)) return false;
        const std::uint8_t r = company_rights(map, state.company, byte_of(map, nx, ny, 9));
        if (!(r & CompanyRecord::right_track)) return false;
        // A company that is not run by a human needs the second right as well.
        if (!(r & RIGHT_TRAINS) && !company_is_human(map, state.company)) return false;
    }
    if (is_river_value(river)) {
        const std::uint8_t rn = river_neighbours(map, state.interior, x, y);
        // Track may not leave the tile in a direction where the river continues.
        if (rn & cmask) return false;
        // Unless the river has neighbours on both axes, only a straight crossing is allowed. With
        // neighbours 0x11, direction 2 passes and direction 1 does not.
        if (!(rn & 0x11) || !(rn & 0x44)) {
            if (c & 1) return false;
        } else {
            if (!(c & 1)) return false;
            // Three or four river neighbours are refused. What remains is a bend, crossed only by
            // the diagonal that runs between its two arms: 0x05 allows directions 1 and 5, 0x14
            // allows 3 and 7.
            if ((rn & 0x11) == 0x11 || (rn & 0x44) == 0x44) return false;
            const bool ne_sw = rn == 0x05 || rn == 0x50;
            const bool se_nw = rn == 0x14 || rn == 0x41;
            if (!((ne_sw && (c == 1 || c == 5)) || (se_nw && (c == 3 || c == 7)))) return false;
        }
    } else if (tile_is_river(map, x, y)) {
        // A river tile can be left only under one of the river kinds above.
        return false;
    }
    // A diagonal passes between the two tiles at (nx, y) and (x, ny). If either blocks, the step
    // is allowed only where the piece already has both `c` and `d`.
    if ((c & 1) && (corner_blocks_diagonal(map, nx, y) || corner_blocks_diagonal(map, x, ny))) {
        const std::uint8_t own = here ? here->get(K::dirs) : 0;
        if (!(own & dir_bit(c)) || !(own & dir_bit(d))) return false;
    }
    // The next tile is entered from the opposite side, so its mask starts with that bit.
    std::uint8_t kmask = dir_bit(c ^ 4);
    if (const auto next = piece_at(map, nx, ny)) {
        const std::uint8_t l =
            primary_only ? next->get(K::dirs)
                         : static_cast<std::uint8_t>(next->get(K::dirs) | next->get(K::dirs_extra));
        if (((n2 & formats::TILE_BYTE2_BRIDGE) || (n3 & formats::TILE_BYTE3_NO_DOUBLE)) && !(l & w))
            return false;
        kmask |= l;
    }
    if (!table_allows(ctx, at_end, kmask)) return false;
    // Station tiles, at either end of the step, accept only a step along track they already have.
    // One without a piece has no directions and refuses.
    if ((byte_of(map, x, y, 6) & formats::TILE_BYTE6_STATION) &&
        !(tile_track_directions(map, x, y) & w))
        return false;
    if ((byte_of(map, nx, ny, 6) & formats::TILE_BYTE6_STATION) &&
        !(tile_track_directions(map, nx, ny) & w))
        return false;
    return true;
}

// Ocean is priced first, then a river under the tile, and only then ordinary track. For ordinary
// track `g` builds up the cost and `f` the upgrade part, one half of the tile for each direction
// given; a negative direction adds nothing.
TileCostResult track_tile_cost(const ParamSnapshot& params, const TileCostTile& tile,
                               const TileCostPiece* piece, const TileCostInput& in,
                               std::int32_t out_dir, std::int32_t in_dir, std::uint8_t river,
                               std::uint8_t ocean) {
    const double f_bridge = static_cast<double>(in.bridge_factor);
    const bool bridge_tile = (tile.byte2 & formats::TILE_BYTE2_BRIDGE) != 0;
    // A bridge kind outside the price table prices nothing.
    auto price = [&](std::int64_t kind, bool single) -> double {
        // Each kind has two prices, the double one first: kind 3 reads entry 6 for double and 7
        // for single.
        const std::int64_t i = 2 * kind + (single ? 1 : 0);
        if (kind < 0 || kind > 5) return 0.0;
        return static_cast<double>(params.piece_costs[static_cast<std::size_t>(i)]);
    };
    if (ocean != 0)
        return {false, 0,
                (tile.byte3 & formats::TILE_BYTE3_NO_DOUBLE)
                    ? 0
                    : formats::trunc_i32(f_bridge * 120000.0)};
    bool s = in.single;
    if (river != 0) s = in.single || in.bridge == 1;
    const bool dbl = piece && piece->dbl;
    const std::uint8_t r = piece ? piece->dirs : 0;
    if (is_river_value(river)) {
        TileCostResult res;
        if (bridge_tile) {
            const std::int32_t k = piece ? piece->bridge_kind : 0;
            const bool d2 = piece && piece->dbl;
            // Returns an untouched result when the bridge belongs to someone else, or when the
            // same kind already stands and is double or only single is wanted.
            if ((piece && piece->owner != static_cast<std::uint8_t>(in.company)) ||
                (!piece && in.company != 0) || ((d2 || s) && in.bridge == k))
                return res;
            res.upgrade = formats::trunc_i32(f_bridge * price(k, d2));
        }
        res.cost = formats::trunc_i32(f_bridge * price(in.bridge, s));
        return res;
    }
    double d = 0.0;
    if (river == 0) {
        d = static_cast<double>(in.base_cost);
        if (bridge_tile) s = dbl;
    }
    // A new double half costs one and a half times the single one. The truncations here and below
    // shape the final amount, so merging or reordering steps can change it.
    const double d_side = s ? d : std::trunc(1.5 * d);
    double g = 0.0, f = 0.0;
    if (out_dir >= 0) {
        if (r & dir_bit(out_dir)) {
            // Doubling existing single track: with a base of 1000 the cost is 1000 and the upgrade
            // part 500, against 1500 for a new double half. Track that is already double, or an
            // order for single, adds nothing.
            if (!dbl && !s) {
                g = d;
                f = 0.5 * d;
            }
        } else {
            g = d_side;
        }
        if (out_dir & 1) {
            g = std::trunc(g * 1.4);
            f = f * 1.4;
        }
        f = std::trunc(f);
        // Wiring is charged with the outgoing half only, and not where the piece is already
        // electric. At 100 for single track, a new direction adds 100, while an existing one adds
        // 130 to the cost and 30 to the upgrade part.
        if (in.electric && !(piece && piece->electric)) {
            const double m = static_cast<double>(in.electric_cost);
            const double e = (s && (!piece || !dbl)) ? m : std::trunc(1.5 * m);
            if (r & dir_bit(out_dir)) {
                g = std::trunc(g + 1.3 * e);
                f = std::trunc(f + 0.3 * e);
            } else {
                g = g + e;
            }
        }
    }
    if (in_dir >= 0) {
        const bool odd = (in_dir & 1) != 0;
        if (r & dir_bit(in_dir)) {
            if (!dbl && !s) {
                g = odd ? std::trunc(g + 1.4 * d) : g + d;
                f = odd ? std::trunc(f + 0.5 * 1.4 * d) : std::trunc(f + 0.5 * d);
            }
        } else {
            g = odd ? std::trunc(g + 1.4 * d_side) : g + d_side;
        }
    }
    // Only a tile without track pays for its ground. Low bits of 3, 6 or above 9 add a flat 1000;
    // other nonzero values add 1000 times the low five bits of byte 3, so 4 there adds 4000.
    if (!(tile.byte2 & formats::TILE_BYTE2_TRACK)) {
        const std::uint8_t k = tile.byte2 & 0x0F;
        if (k == 3 || k == 6 || k > 9) {
            g += 1000.0;
        } else if (k != 0) {
            g += 1000.0 * (tile.byte3 & 0x1F);
        }
    }
    // A terrain number past the table uses its last entry.
    const auto terrain = std::min<std::size_t>(tile.terrain, params.terrain_factors.size() - 1);
    g = std::trunc(static_cast<double>(params.terrain_factors[terrain]) * formats::trunc_i32(g));
    // The economy index is not checked here; tile_cost clamps it to 0..4 before the call.
    g = std::trunc(static_cast<double>(params.cost_factors[in.economy]) * formats::trunc_i32(g));
    return {true, formats::trunc_i32(f), formats::trunc_i32(g)};
}

TileCost tile_cost(const OpContext& ctx, std::int32_t x, std::int32_t y, std::int32_t out_dir,
                   std::int32_t in_dir, std::uint8_t river, std::uint8_t ocean,
                   std::int32_t company) {
    const Map& map = ctx.view.map;
    const std::int32_t economy =
        std::clamp(state_block(map).get(formats::StateBlock::economy_state), 0, 4);
    TileCostInput in{
        .economy = static_cast<std::uint64_t>(economy),
        .bridge = ctx.bridge,
        .company = company,
        .base_cost = ctx.planner_limit,
        .electric_cost = ctx.planner_cost,
        .bridge_factor = cost_multiplier(map, 14, company, 0, byte_of(map, x, y, 9)),
        .single = ctx.single,
        .electric = ctx.electric,
    };
    const TileCostTile tile{tile_terrain_type(map, x, y), byte_of(map, x, y, 2),
                            byte_of(map, x, y, 3)};
    std::optional<TileCostPiece> piece;
    if (const Tile* t = map_tile(map, x, y); t && t->get(TileFields::track) != 0) {
        // A track number without a matching record still yields a piece with default values, so
        // the pricing sees a piece and not null.
        piece = TileCostPiece{};
        if (const auto p = piece_at(map, x, y)) {
            const std::uint8_t flags = p->get(K::track_flags);
            piece = TileCostPiece{(flags & K::flag_double) != 0, (flags & K::flag_electric) != 0,
                                  p->get(K::dirs), p->get(K::owner), p->get(K::bridge_kind)};
        }
    }
    const TileCostResult r = track_tile_cost(ctx.params, tile, piece ? &*piece : nullptr, in,
                                             out_dir, in_dir, river, ocean);
    // The upgrade amount is passed on only when the result is marked ok; the cost is passed on
    // either way.
    return {r.cost, r.ok ? r.upgrade : 0};
}

}  // namespace kelbo::sim
