/*
 * Puts new buildings and stations on the map and finds the track end at which a route leaves a
 * station. building_place takes a pool slot and hands it to building_create, which fills the
 * record, marks and levels the ground and, for kind 0, goes through station_create and
 * station_track before the price is charged. The steps build on each other: the scenery survey
 * reads the levelled ground, and the price uses the territory the station settled on. Work passes
 * through the shared context, whose track settings are changed for a while and put back. Inert
 * buildings get a footprint but no station record, track or charge.
 */
#include "sim/build/sites/station.hpp"

#include <algorithm>
#include <optional>

#include "formats/exe/footprint.hpp"
#include "formats/exe/image_addresses.hpp"
#include "formats/map/directions.hpp"
#include "formats/map/map_blocks.hpp"
#include "formats/numeric.hpp"
#include "formats/terrain/terrain.hpp"
#include "sim/build/naming.hpp"
#include "sim/build/precheck.hpp"
#include "sim/build/track/grade.hpp"
#include "sim/build/track/network.hpp"
#include "sim/build/track/route.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/counters.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/map/footprint.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/map/tile_rect.hpp"
#include "sim/map/tilemark.hpp"
#include "sim/towns/growth_create.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/track/rules.hpp"
#include "sim/track/track_record.hpp"
#include "sim/trainstep/cost.hpp"

namespace kelbo::sim {

namespace {

using B = IndustryRecord;
using S = StationRecord;

// These flags sit in the cells of a shape's footprint grid. CELL_RESERVED covers two bits, and
// either one is enough to reserve the tile.
constexpr std::uint8_t CELL_STATION_TILE = 0x10;
constexpr std::uint8_t CELL_SURVEY_TILE = 0x20;
constexpr std::uint8_t CELL_RESERVED = 0x0C;
// The reserved bit is set in byte 0 of a tile, while the survey mark is read from byte 6.
constexpr std::uint8_t TILE_RESERVED = 0x08;
constexpr std::uint8_t TILE_SURVEY_MARK = 0x04;
constexpr std::uint8_t TRACK_ELECTRIC = 0x10;
constexpr std::uint8_t OBJECT_STATION = 4;
constexpr std::int32_t STATION_TIMER_MINUTES = 2419200;
constexpr std::uint32_t CATEGORY_LIMIT = 9, CATEGORY_TRACK = 11;
// Larger than every distance threshold in the survey, so a feature that was not found fails each
// "closer than" test.
constexpr std::int32_t SURVEY_NONE = 999;
// Tile words from this value on are not looked up in the terrain types.
constexpr std::uint16_t TEXTURE_WORD_END = 39232;

// Byte i of the shape's row in the building table: 0 is the kind, 1 the station size and 2 the
// station's direction. An address outside the image reads as 0.
std::uint8_t type_row_byte(const OpContext& ctx, std::int32_t shape, std::uint32_t i) {
    return ctx.image()
        .u8_at(formats::BUILDING_TABLE_VA +
               formats::BUILDING_ROW_LEN * static_cast<std::uint32_t>(shape) + i)
        .value_or(0);
}

// The grid is stored row by row, ten cells to a row. A shape without a grid reads as cells with no
// flags.
std::uint8_t cell(const OpContext& ctx, std::int32_t shape, std::uint32_t r, std::uint32_t c) {
    const auto& grids = ctx.params.building_footprints;
    if (shape < 0 || static_cast<std::size_t>(shape) >= grids.size()) return 0;
    return grids[static_cast<std::size_t>(shape)][10 * r + c];
}

std::uint8_t territory_at(const formats::Map& map, std::int32_t x, std::int32_t y) {
    const formats::Tile* t = map_tile(map, x, y);
    return t ? t->bytes[9] : 0;
}

// The scenery class of a station from the tiles up to 5 away along the eight
// directions around the survey tile.
std::int32_t terrain_survey(const OpContext& ctx, std::int32_t cx, std::int32_t cy) {
    const formats::Map& map = ctx.view.map;
    // Each of these keeps the smallest distance at which its feature was seen, from 0 to 5.
    std::int32_t water = SURVEY_NONE, open = SURVEY_NONE, c1 = SURVEY_NONE, c2 = SURVEY_NONE,
                 c7 = SURVEY_NONE, c9 = SURVEY_NONE, river = SURVEY_NONE, k7 = SURVEY_NONE,
                 steep = SURVEY_NONE, hilly = SURVEY_NONE;
    std::int32_t n = 0, marked = 0, sum = 0;
    const formats::TerrainTypes& types = formats::terrain_types();
    // At r = 0 the eight directions all fall on the centre tile, so it counts eight times in n,
    // marked and sum. A survey wholly on the map has 48 samples.
    for (std::int32_t r = 0; r <= 5; ++r) {
        for (std::size_t k = 0; k < 8; ++k) {
            const std::int32_t x = cx + r * DIR_DX[k], y = cy + r * DIR_DY[k];
            const formats::Tile* t = map_tile(map, x, y);
            if (!t || !on_map(map, x, y)) continue;
            ++n;
            const auto word = static_cast<std::uint16_t>(t->bytes[0] | (t->bytes[1] << 8));
            if (word < TEXTURE_WORD_END) {
                const std::uint8_t cls = types.type_of_word(word);
                if (cls == 18) water = std::min(water, r);
                if (cls >= 1 && cls <= 4) open = std::min(open, r);
                if (cls == 2) c2 = std::min(c2, r);
                if (cls == 1) c1 = std::min(c1, r);
                if (cls == 9 || cls == 10) c9 = std::min(c9, r);
                if (cls == 7) c7 = std::min(c7, r);
                if (cls == 12) open = std::min(open, r);
            }
            if ((word & 1) != 0) river = std::min(river, r);
            if ((t->bytes[6] & TILE_SURVEY_MARK) != 0) {
                ++marked;
                if ((t->bytes[2] & 0x0F) == 7) k7 = std::min(k7, r);
            }
            const std::array<std::int16_t, 4> h = tile_corner_heights(ctx, {0, 1, 2, 3}, x, y);
            const std::int32_t span =
                *std::max_element(h.begin(), h.end()) - *std::min_element(h.begin(), h.end());
            sum += span;
            // A tile is either steep or hilly, not both: a height span of 13 to 25 counts as
            // hilly, 26 and more as steep.
            if (span >= 26)
                steep = std::min(steep, r);
            else if (span >= 13)
                hilly = std::min(hilly, r);
        }
    }
    const float mean = n > 0 ? static_cast<float>(sum) / static_cast<float>(n) : 0.0f;
    // The first rule that fits decides, so the order of these tests is part of the result.
    if (c1 < 2) return 0;
    // c7 can be 0 at the least, so class 12 needs terrain type 7 on the centre tile itself.
    if (water < 4) return c7 <= 0 ? 12 : (mean >= 5.0f && hilly < 4) ? 6 : 5;
    if (mean >= 15.0f && steep < 3) return 2;
    if (c1 < 5) return 0;
    // Distances end at 5, so k7 < 9 asks whether such a tile was found at all; steep < 7 below
    // works the same way.
    if (c2 < 4 && k7 < 9) return 7;
    // The parity of the coordinates picks between two classes: (10, 4) gives 9 and (10, 5) gives
    // 4.
    if (river < 4) return (cx + cy) % 2 == 0 ? 9 : 4;
    if (mean >= 11.0f && steep < 7) return 3;
    // Of 48 samples 20 marked ones are enough (0.417), while 19 are not (0.396).
    if (hilly < 5 && n > 0 &&
        static_cast<double>(static_cast<float>(marked) / static_cast<float>(n)) > 0.4)
        return 1;
    if (mean <= 10.0f && c9 < 5) return 11;
    if (open < 2 && mean < 7.0f) return 10;
    return 8;
}

// One electric piece within four tiles in x and y settles it. Otherwise the owner's network
// decides: at least half of the track laid must be electric, so 50 of 100 is enough and 49 is not.
// The sum is done in 64 bits so that doubling cannot overflow.
bool electric_near(const OpContext& ctx, std::int32_t sx, std::int32_t sy, std::int32_t owner) {
    const formats::Map& map = ctx.view.map;
    for (std::int32_t y = sy - 4; y <= sy + 4; ++y)
        for (std::int32_t x = sx - 4; x <= sx + 4; ++x) {
            if (!on_map(map, x, y)) continue;
            const std::uint16_t piece = ctx.view.tile_track_piece(x, y);
            if (piece != 0 &&
                (ctx.view.read(TrackRecord::track_flags, piece) & TRACK_ELECTRIC) != 0)
                return true;
        }
    if (owner < 1) return false;
    const auto c = find_record<CompanyRecord>(map, owner);
    if (!c || c->get(CompanyRecord::track_laid) == 0) return false;
    return std::int64_t{2} * c->get(CompanyRecord::track_electric) >=
           c->get(CompanyRecord::track_laid);
}

// The station's own piece and one lead-out piece on each side across the
// station's direction; the lead-out cost goes to the company's account 3.
void station_track(OpContext& ctx, std::int32_t sx, std::int32_t sy, std::uint8_t d,
                   std::int32_t owner, bool inert) {
    formats::Map& map = ctx.view.map;
    // The two directions lie a quarter turn to either side of d and opposite each other: d = 0
    // gives a = 6 and b = 2, and the station's piece gets the mask 0x44.
    const std::int32_t a = (d + 6) % 8, b = (d + 2) % 8;
    const bool saved_electric = ctx.electric;
    ctx.electric = electric_near(ctx, sx, sy, owner);
    // The snapshot has to be taken before any piece is laid; the recompute at the end covers the
    // same 3 by 3 tiles, and the snapshot is dropped after it.
    track_junction_snapshot(ctx, sx - 1, sy - 1, sx + 1, sy + 1);
    if (!inert && on_map(map, sx, sy)) {
        track_piece_put(ctx, sx, sy, static_cast<std::uint8_t>((1u << a) | (1u << b)), 0, 0, owner);
        if (ctx.ai_turn) track_set_double(ctx, sx, sy, true);
    }
    std::int32_t total = 0;
    // The tile stepped to in one direction gets the opposite bit, so its piece points back at the
    // station: with d = 0 the tile in direction 2 gets bit 6.
    const std::array<std::pair<std::int32_t, std::int32_t>, 2> sides{{{b, a}, {a, b}}};
    for (const auto& [step, bit] : sides) {
        const std::int32_t nx = sx + DIR_DX[static_cast<std::size_t>(step)];
        const std::int32_t ny = sy + DIR_DY[static_cast<std::size_t>(step)];
        if (!on_map(map, nx, ny)) continue;
        // The cost is worked out with fixed settings: single, not electric, bridge 1 and limits
        // for the territory of this tile. The caller's values are saved here and restored before
        // the piece is laid, so the piece itself follows the electric choice made above.
        const bool single = ctx.single, electric = ctx.electric;
        const std::int32_t bridge = ctx.bridge, limit = ctx.planner_limit,
                           planner = ctx.planner_cost;
        ctx.single = true;
        ctx.bridge = 1;
        ctx.electric = false;
        const std::int32_t t = territory_at(map, nx, ny);
        const auto base =
            static_cast<std::int32_t>(ctx.image().u32_at(formats::PLANNER_COST_VA).value_or(0));
        ctx.planner_cost =
            formats::trunc_i32(static_cast<double>(base) * static_cast<double>(cost_multiplier(
                                                               map, CATEGORY_TRACK, owner, 0, t)));
        ctx.planner_limit = formats::trunc_i32(
            static_cast<double>(cost_multiplier(map, CATEGORY_LIMIT, owner, 0, t)) * 2000.0);
        const std::int32_t cost = tile_cost(ctx, nx, ny, a, a, 0, 0, owner).cost;
        ctx.single = single;
        ctx.electric = electric;
        ctx.bridge = bridge;
        ctx.planner_limit = limit;
        ctx.planner_cost = planner;
        if (!inert) {
            track_piece_put(ctx, nx, ny, static_cast<std::uint8_t>(1u << bit), 0, 0, owner);
            if (ctx.ai_turn) track_set_double(ctx, nx, ny, true);
            // The piece is read after laying, since track_piece_put has just changed the tile. An
            // eighth of the cost is added to its value, so a cost of 1000 adds 125; the sum is
            // kept to 16 bits.
            const std::uint16_t piece = ctx.view.tile_track_piece(nx, ny);
            const std::uint16_t value = ctx.view.read(TrackRecord::track_value, piece);
            ctx.view.write(
                TrackRecord::track_value, piece,
                static_cast<std::uint16_t>(value + (static_cast<std::uint32_t>(cost) >> 3)));
        }
        total += cost;
    }
    ctx.electric = saved_electric;
    if (!inert && owner != 0) company_capital_post(ctx.view, owner, 3, total);
    track_tiles_recompute(ctx, sx - 1, sy - 1, sx + 1, sy + 1);
    ctx.junction_snapshot.reset();
}

// Scans row by row without stopping, so the last flagged cell wins. The result is row first,
// column second, and -1, -1 when no cell has the flag.
std::pair<std::int32_t, std::int32_t> last_cell_with(const OpContext& ctx, std::int32_t shape,
                                                     std::uint8_t flag) {
    std::pair<std::int32_t, std::int32_t> at{-1, -1};
    for (std::uint32_t r = 0; r < 10; ++r)
        for (std::uint32_t c = 0; c < 10; ++c)
            if ((cell(ctx, shape, r, c) & flag) != 0)
                at = {static_cast<std::int32_t>(r), static_cast<std::int32_t>(c)};
    return at;
}

// Station creation for a station building; the station tile is returned.
void station_create(OpContext& ctx, std::int32_t building, const BuildingParams& p,
                    std::int32_t owner, std::int32_t ox, std::int32_t oy) {
    formats::Map& map = ctx.view.map;
    const std::int32_t shape = p.shape;
    std::int32_t sx = 0, sy = 0;
    // This scan goes column by column and takes the first flagged cell of a column, unlike
    // last_cell_with.
    for (std::uint32_t c = 0; c < 10 && sx == 0 && sy == 0; ++c)
        for (std::uint32_t r = 0; r < 10; ++r)
            if ((cell(ctx, shape, r, c) & CELL_STATION_TILE) != 0) {
                // Grid cells count backwards from the origin: column 3 with ox = 50 is tile 47.
                sx = ox - static_cast<std::int32_t>(c);
                sy = oy - static_cast<std::int32_t>(r);
                break;
            }
    // s stays 0 for an inert building and when the pool has no free slot; the steps further down
    // test it to leave out track and links.
    std::int32_t s = 0;
    if (!p.inert) {
        if (formats::Tile* t = map_tile(map, sx, sy)) t->bytes[6] |= formats::TILE_BYTE6_STATION;
        const formats::Bytes zero(static_cast<std::size_t>(pool_read_len(map, S::pool)), 0);
        const auto id = pool_alloc(map, S::pool, zero, &ctx.view.deviation_notes);
        if (id) s = static_cast<std::int32_t>(*id);
    }
    auto st = find_record_mut<StationRecord>(map, s);
    if (st) {
        ctx.view.write(B::station, building, static_cast<std::uint16_t>(s));
        const std::uint8_t size = type_row_byte(ctx, shape, 1);
        const formats::Bytes name = station_name_compose(ctx, sx, sy);
        // The record is looked up again, as composing the name was given the mutable context. The
        // name bytes are then written up to 31, with zeros after the end of the name.
        st = find_record_mut<StationRecord>(map, s);
        formats::MutableByteView run = st->run_mut(S::name);
        for (std::size_t i = 0; i < 31 && i < run.size(); ++i)
            run[i] = i < std::min(name.size(), STATION_NAME_BYTES) ? name[i] : 0;
        st->set(S::station_id, s);
        st->set(S::building, building);
        st->set(S::size_class, size);
        st->set(S::station_x, sx);
        st->set(S::station_y, sy);
        const auto [r10, c10] = last_cell_with(ctx, shape, CELL_STATION_TILE);
        const auto [r20, c20] = last_cell_with(ctx, shape, CELL_SURVEY_TILE);
        // Because cells count backwards, the offset is the station cell minus the survey cell:
        // columns 4 and 2 put the survey tile two to the right of sx.
        const std::int32_t cx = sx + c10 - c20, cy = sy + r10 - r20;
        st->set(S::survey_x, cx);
        st->set(S::survey_y, cy);
        st->set(S::owner, owner);
        st->set(S::scenery_class, terrain_survey(ctx, cx, cy));
        // A new station starts with exactly one size bit: 1, 2 or 4 for size classes 0, 1 and
        // anything above.
        st->set(S::improvements, size == 0 ? 1 : size == 1 ? 2 : 4);
        const std::int32_t place = place_at(ctx, sx, sy, false);
        st->set(S::place, place);
        const std::int32_t territory = territory_at(map, sx, sy);
        st->set(S::territory, territory);
        // Replaces the territory that building_create took from the centre of the footprint; the
        // price is worked out from this one.
        ctx.view.write(B::territory, building, static_cast<std::int8_t>(territory));
        st->set(S::sharing_companies, 1);
        if (owner != 0) {
            if (auto c = find_record_mut<CompanyRecord>(map, owner)) {
                // The first station is kept once set, while the count goes up with each new
                // station.
                if (c->get(CompanyRecord::first_station) == 0)
                    c->set(CompanyRecord::first_station, s);
                c->set(CompanyRecord::station_count, c->get(CompanyRecord::station_count) + 1);
            }
        }
        if (place != 0)
            ctx.view.write(PlaceRecord::protected_until, place,
                           ctx.view.clock + STATION_TIMER_MINUTES);
        station_networks_rebuild(ctx);
        ctx.view.tile_add_object(sx, sy, OBJECT_STATION, s);
        for (std::uint32_t r = 0; r < 10; ++r)
            for (std::uint32_t c = 0; c < 10; ++c) {
                if ((cell(ctx, shape, r, c) & CELL_RESERVED) == 0) continue;
                const std::int32_t x = ox - static_cast<std::int32_t>(c);
                const std::int32_t y = oy - static_cast<std::int32_t>(r);
                // The last column and row of the map keep no reserved mark.
                if (x < 0 || y < 0 || x >= static_cast<std::int32_t>(map.width) - 1 ||
                    y >= static_cast<std::int32_t>(map.height) - 1)
                    continue;
                if (formats::Tile* t = map_tile(map, x, y)) t->bytes[0] |= TILE_RESERVED;
            }
    }
    // Written for inert buildings too, in place of the -1 that building_create stored.
    ctx.view.write(B::word_62, building, static_cast<std::int16_t>(sx));
    ctx.view.write(B::word_64, building, static_cast<std::int16_t>(sy));
    station_track(ctx, sx, sy, type_row_byte(ctx, shape, 2), owner, p.inert || s == 0);
    if (s != 0) {
        // Links and supply come last, when the record, its tile object and the track are in place.
        station_link_industries(ctx.view, s);
        station_recompute_supply_demand(ctx.view, s);
    }
}

}  // namespace

// The row is -1 when the scan finds no marked cell, so a row of 0 or more means the shape has one.
bool building_type_has_station_tile(const OpContext& ctx, std::int32_t shape) {
    return last_cell_with(ctx, shape, CELL_STATION_TILE).first >= 0;
}

std::array<std::int16_t, 4> tile_corner_heights(const OpContext& ctx,
                                                const std::array<std::int32_t, 4>& corners,
                                                std::int32_t x, std::int32_t y) {
    std::array<std::int16_t, 4> h{};
    for (std::size_t i = 0; i < corners.size(); ++i)
        h[i] = corner_height(ctx, x, y, corners[i]);
    return h;
}

// Takes the first marked cell row by row and shifts x and y by its column and row, less half the
// footprint rounded down: width 5 and column 3 turn x into x + 1. Without a marked cell only the
// half size is taken off, and without bounds the halves are 0.
std::pair<std::int32_t, std::int32_t> marked_cell_placement(const OpContext& ctx,
                                                            std::int32_t shape, std::int32_t x,
                                                            std::int32_t y) {
    const auto bounds = formats::footprint_bounds(ctx.image(), static_cast<std::uint32_t>(shape));
    const std::int32_t hw = bounds ? bounds->width >> 1 : 0;
    const std::int32_t hh = bounds ? bounds->height >> 1 : 0;
    for (std::uint32_t r = 0; r < 10; ++r)
        for (std::uint32_t c = 0; c < 10; ++c)
            if ((cell(ctx, shape, r, c) & CELL_STATION_TILE) != 0)
                return {x + static_cast<std::int32_t>(c) - hw,
                        y + static_cast<std::int32_t>(r) - hh};
    return {x - hw, y - hh};
}

// Returns the new building's id, or 0 when the pool has no slot; nothing is built then. The slot
// starts zeroed, and its heap bytes are filled before building_create writes the fields, since
// that method sets just the fields it knows.
std::int32_t building_place(OpContext& ctx, const BuildingParams& params) {
    formats::Map& map = ctx.view.map;
    const std::uint64_t len = pool_read_len(map, B::pool);
    const formats::Bytes zero(static_cast<std::size_t>(len), 0);
    formats::SlotPool& pool = map.pool(B::pool);
    const auto id = pool_alloc(pool, zero, len, &ctx.view.deviation_notes);
    if (!id) return 0;
    if (auto b = find_record_mut<IndustryRecord>(map, *id))
        building_heap_fill(pool, ctx.view.industry_slots, *id, len, b->run_mut(B::heap_bytes));
    const auto building = static_cast<std::int32_t>(*id);
    building_create(ctx, building, params);
    return building;
}

// Fills an already allocated record and puts the building on the map. Kind 0 is a station; other
// kinds are industries, which get no price or charge here. The record is looked up again after
// calls that work on the map, so a reference should not be carried across them.
void building_create(OpContext& ctx, std::int32_t building, const BuildingParams& p) {
    formats::Map& map = ctx.view.map;
    const formats::DataImage& image = ctx.image();
    record_step(ctx.view.step_counters, "building_create");
    const std::uint8_t kind = type_row_byte(ctx, p.shape, 0);
    auto state = state_block(map);
    std::int32_t place = 0;
    if (!p.inert) {
        // An inert building keeps place 0, so it is neither counted nor entered in a place's list.
        // For others a place below 1 is replaced by the one found at the tile.
        place = p.place;
        if (kind != 0 && state.has(formats::StateBlock::building_count))
            state.set(formats::StateBlock::building_count,
                      state.get(formats::StateBlock::building_count) + 1);
        if (place < 1) place = place_at(ctx, p.x, p.y, false);
    }
    // A company of -1 means no owner, which the record stores as 0.
    const std::int32_t owner = p.company == -1 ? 0 : p.company;
    auto b = find_record_mut<IndustryRecord>(map, building);
    if (!b) return ctx.view.note_missing(PoolKind::Industry, building);
    b->set(B::industry_type, kind);
    b->set(B::place, static_cast<std::uint16_t>(place));
    b->set(B::industry_id, static_cast<std::uint16_t>(building));
    b->set(B::owner, static_cast<std::int16_t>(owner));
    b->set(B::profit_ratio, 0.5f);
    b->set(B::building_type, static_cast<std::uint8_t>(p.shape));
    b->set(B::unit_factor, 1.0f);
    b->set(B::word_62, -1);
    b->set(B::word_64, -1);
    b->set(B::uncounted, p.inert ? 1 : 0);
    b->set(B::built_year, ctx.view.year);
    if (kind == 0) {
        std::uint8_t arch = 0;
        // The hint counts just for the first human company and when it is not -1. Other stations
        // copy the architecture of the nearest place, or keep 0 if there is none.
        if (owner == first_human_company(ctx) && p.hint != -1) {
            arch = static_cast<std::uint8_t>(p.hint);
        } else {
            const std::int32_t np = nearest_place(ctx, p.x, p.y);
            if (np >= 1) arch = ctx.view.read(PlaceRecord::architecture, np);
        }
        b = find_record_mut<IndustryRecord>(map, building);
        b->set(B::architecture, arch);
    }
    const formats::IndustryTypeRow none{};
    const formats::IndustryTypeRow& row =
        kind < ctx.view.industry_inputs.size() ? ctx.view.industry_inputs[kind] : none;
    // The call is handed the shared random generator, so moving it past other draws would change
    // the sequence they get.
    const std::array<std::int32_t, 4> dates =
        building_set_date(ctx.view.crt_rng, row, ctx.view.year, ctx.view.clock, false);
    const auto placed = footprint_placement(image, static_cast<std::uint32_t>(p.shape), p.x, p.y,
                                            static_cast<std::int32_t>(map.width),
                                            static_cast<std::int32_t>(map.height));
    // When no placement is found the default one is used and creation goes on.
    const FootprintPlacement fp = placed.value_or(FootprintPlacement{});
    b = find_record_mut<IndustryRecord>(map, building);
    for (std::size_t k = 0; k < dates.size(); ++k)
        b->set(B::slot_dates[k], dates[k]);
    store_footprint_placement(b->bytes(), fp);
    b->set(B::uncounted, p.inert ? 1 : 0);
    b->set(B::territory, static_cast<std::int8_t>(territory_at(map, fp.centre_x, fp.centre_y)));

    const auto type = static_cast<std::uint32_t>(p.shape);
    // Marking and levelling come before station_create, whose survey reads the corner heights of
    // the finished ground.
    footprint_mark_tiles(map, image, type, static_cast<std::uint16_t>(building), fp.anchor_x,
                         fp.anchor_y);
    footprint_level_ground(map, image, type, fp.anchor_x, fp.anchor_y);
    // One tile more on each side, so that the neighbours of the footprint are refreshed as well.
    ctx.mark_dirty(TileRect{fp.min_x - 1, fp.min_y - 1, fp.max_x + 1, fp.max_y + 1});
    if (last_cell_with(ctx, p.shape, formats::FOOTPRINT_FARM_FLAG).first >= 0)
        note_deviation(ctx.view.deviation_notes, "building_field_textures",
                       "saved tile data and field textures of a new building are not produced",
                       "building creation: field ground");
    if (kind != 0) {
        if (!p.inert)
            note_deviation(ctx.view.deviation_notes, "building_industry_links",
                           "a new industry is neither linked nor started at creation",
                           "building creation: industry links and production start");
    } else {
        station_create(ctx, building, p, owner, fp.anchor_x, fp.anchor_y);
    }
    tile_marks_rect(map, p.x - 4, p.y - 4, p.x + 4, p.y + 4);
    ctx.refresh_dirty_rect();
    if (!p.inert) {
        if (kind == 0) {
            // Read back from the record, since station_create may have replaced the territory set
            // above.
            const std::int32_t t = ctx.view.read(B::territory, building);
            const double price =
                static_cast<double>(cost_multiplier(map, CATEGORY_STATION, owner, 0, t)) *
                building_base_price(image, p.shape);
            // The fraction is dropped, so 60001.5 is charged as 60001. Without an owner nothing is
            // posted, but the price is still stored as paid.
            const std::int32_t charged = formats::trunc_i32(price);
            if (owner != 0) company_capital_post(ctx.view, owner, 1, charged);
            ctx.view.write(B::price_paid, building, charged);
        }
        auto st = state_block(map);
        // The bound on kind is tested first because it indexes the field array in the next
        // condition.
        if (kind < formats::StateBlock::first_of_type_count &&
            st.has(formats::StateBlock::first_of_type[kind]))
            st.set(formats::StateBlock::first_of_type[kind], 1);
    }
    // The building goes to the front of its place's list: if the place pointed at 12 and the new
    // building is 20, the place now points at 20 and 20 at 12. With place 0 the link is 0.
    std::uint16_t next = 0;
    if (place != 0) {
        next = ctx.view.read(PlaceRecord::first_building, place);
        ctx.view.write(PlaceRecord::first_building, place, static_cast<std::uint16_t>(building));
    }
    ctx.view.write(B::next_in_place, building, next);
}

// Answers with the neighbour tile that the station's piece points to and that lies nearest to
// toward. A tile without a station, without a piece or without a usable direction is returned
// unchanged.
TileXY station_track_end(const formats::Map& map, TileXY at, TileXY toward) {
    const formats::SlotPool& stations = map.pool(StationRecord::pool);
    const bool station_tile_here =
        std::any_of(stations.order.begin(), stations.order.end(), [&](std::uint64_t id) {
            const auto s = find_record<StationRecord>(map, id);
            return s &&
                   TileXY{s->get(StationRecord::station_x), s->get(StationRecord::station_y)} == at;
        });
    if (!station_tile_here) return at;
    const formats::Tile* on = map_tile(map, at.first, at.second);
    const std::uint16_t piece = on ? on->get(formats::TileFields::track) : 0;
    const auto t = piece != 0 ? find_record<TrackRecord>(map, piece) : std::nullopt;
    if (!t) return at;
    const std::uint8_t dirs = t->get_or_zero(TrackRecord::dirs);
    std::optional<TileXY> best;
    std::int64_t best_distance = 0;
    for (std::size_t d = 0; d < formats::DIR_DX.size(); ++d) {
        if ((dirs >> d & 1u) == 0) continue;
        const TileXY end{at.first + formats::DIR_DX[d], at.second + formats::DIR_DY[d]};
        if (!map_tile(map, end.first, end.second)) continue;
        const std::int64_t dx = std::int64_t{toward.first} - end.first;
        const std::int64_t dy = std::int64_t{toward.second} - end.second;
        // Squared distances are enough for comparing, and 64 bits hold them. For a station at (10,
        // 10) with ends (11, 10) and (9, 10) and a target of (20, 10) they are 81 and 121, so (11,
        // 10) wins.
        const std::int64_t distance = dx * dx + dy * dy;
        // The strict comparison keeps the lower direction number on a tie.
        if (!best || distance < best_distance) {
            best = end;
            best_distance = distance;
        }
    }
    return best.value_or(at);
}

}  // namespace kelbo::sim
