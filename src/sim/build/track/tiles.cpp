/*
 * Re-derives track state that is stored on tiles and pieces but follows from the track around
 * them. track_tiles_recompute notes the old junction bits of the rectangle, runs a Single and then
 * a Double pass of pass_tile over it, and lets marks write the junction and ground bits from the
 * old and new results. The two passes also rewrite crossing marks, bridge sprites and masts, and
 * they share the no-double bit in tile byte 3, which one step sets and later steps read.
 * tile_track_junction answers the same shape question for one tile without writing anything.
 */
#include "sim/build/track/tiles.hpp"

#include <array>
#include <bit>
#include <vector>

#include "formats/exe/image_addresses.hpp"
#include "formats/terrain/terrain.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/map/tilemark.hpp"
#include "sim/track/rules.hpp"
#include "sim/track/track_record.hpp"

namespace kelbo::sim {

namespace {

using formats::Map;
using formats::Tile;

// Track-piece tables of the data image, two bytes (class, variant) per
// entry, 99 meaning none.
constexpr std::uint32_t SHAPE_BY_CORNERS_VA = 0x5369E8;
// One byte per entry, indexed by 4 * class + variant: class 3, variant 2 reads offset 14.
constexpr std::uint32_t PIECE_BY_SHAPE_VA = 0x536594;
constexpr std::uint8_t NO_ENTRY = 99;

using K = TrackRecord;

// The diagonals of the four straight neighbours that cut a tile's corners.
struct Probe {
    std::int32_t dx, dy;
    // Direction bit the neighbour's piece must have for its diagonal to cut the corner.
    std::uint8_t mask;
    std::uint8_t corner;
};
// Each corner appears twice because a diagonal can be recorded at either end: corner 0 is cut by
// the SE arm of the tile above or by the NW arm of the tile to the right.
constexpr std::array<Probe, 8> PROBES{{
    {0, -1, DIR_SE, 0},
    {1, 0, DIR_NW, 0},
    {1, 0, DIR_SW, 1},
    {0, 1, DIR_NE, 1},
    {0, 1, DIR_NW, 2},
    {-1, 0, DIR_SE, 2},
    {-1, 0, DIR_NE, 3},
    {0, -1, DIR_SW, 3},
}};

// A piece belongs to exactly one pass, chosen by its double flag, so single and double track are
// matched against the shape tables separately.
enum class Pass : std::uint8_t { Single = 4, Double = 5 };

// A tile's track piece as the passes read it; a track id without a record
// reads as zeros.
struct Piece {
    // Stays true for a non-zero track id whose record is missing; such a piece reads as zeros and
    // ignores writes.
    bool present = false;
    std::optional<RecordSpan<TrackRecord>> record;
    std::uint8_t field(TrackRecord::F8 f) const { return record ? record->get(f) : 0; }
    // Const because it changes the map's record through the span, not this object.
    void set(TrackRecord::F8 f, std::uint8_t v) const {
        if (record) record->set(f, v);
    }
    std::uint8_t dirs() const { return field(K::dirs); }
    bool counts_in(Pass pass) const {
        const bool dbl = (field(K::track_flags) & K::flag_double) != 0;
        return pass == Pass::Double ? dbl : !dbl;
    }
};

std::uint16_t track_id(const Tile& t) {
    return t.get(formats::TileFields::track);
}

// A short-lived view over the context, which must outlive it. The methods are const but several of
// them write to the map's tiles and track records.
class Refresh {
  public:
    explicit Refresh(const TileRefreshContext& ctx) : ctx_(ctx), map_(ctx.map) {}

    Tile* tile(std::int32_t x, std::int32_t y) const { return map_tile(map_, x, y); }

    Piece piece(const Tile* t) const {
        if (!t || track_id(*t) == 0) return {};
        return {true, find_record_mut<TrackRecord>(map_, track_id(*t))};
    }

    // Whether the (class, variant) entry at `va` names a piece.
    bool shape_at(std::uint32_t va) const {
        // Two lookups must both succeed: the pair at the address gives class and variant, and
        // these index the piece table. A failed read or a 99 at either stage means no shape.
        const auto a = ctx_.image.u8_at(va);
        const auto b = ctx_.image.u8_at(va + 1);
        if (!a || !b || *a == NO_ENTRY) return false;
        const auto p = ctx_.image.u8_at(PIECE_BY_SHAPE_VA + 4u * *a + *b);
        return p && *p != NO_ENTRY;
    }
    bool dirs_shape(std::uint8_t dirs) const {
        return shape_at(formats::TRACK_SHAPE_BY_DIRS_VA + 2u * dirs);
    }
    bool corner_shape(std::uint8_t mask) const { return shape_at(SHAPE_BY_CORNERS_VA + 2u * mask); }

    struct Corners {
        // Bit n is set when corner n is cut, so corners 0 and 2 together give 5.
        std::uint8_t mask = 0;
        // True once one cutting neighbour is neither a bridge nor marked no-double; the others may
        // be either.
        bool open = false;
    };
    // Reads the neighbours' no-double bits, which pass_tile rewrites while it walks the rectangle.
    // Neighbours already visited show their new bit, later ones the bit from before, so the row
    // order of the walk matters.
    Corners corners(std::int32_t x, std::int32_t y, Pass pass) const {
        Corners c;
        for (const Probe& p : PROBES) {
            const Tile* n = tile(x + p.dx, y + p.dy);
            const Piece np = piece(n);
            // A present piece implies that the tile pointer is not null, which the reads below
            // rely on.
            if (!np.present || (np.dirs() & p.mask) == 0 || !np.counts_in(pass)) continue;
            c.mask |= static_cast<std::uint8_t>(1u << p.corner);
            if (!(n->bytes[2] & formats::TILE_BYTE2_BRIDGE) &&
                !(n->bytes[3] & formats::TILE_BYTE3_NO_DOUBLE))
                c.open = true;
        }
        return c;
    }

    bool junction(std::int32_t x, std::int32_t y) const {
        const Tile* t = tile(x, y);
        if (!t) return false;
        const Piece own = piece(t);
        const std::uint8_t g = own.dirs();
        for (Pass pass : {Pass::Single, Pass::Double}) {
            const Corners c = corners(x, y, pass);
            if (c.mask != 0 && c.open && corner_shape(c.mask)) return true;
            // The crossing mark is tested directly here, since this query does not run
            // crossing_marks, the step that would set the no-double bit in a pass.
            if (g != 0 && !(t->bytes[3] & formats::TILE_BYTE3_NO_DOUBLE) &&
                !(own.field(K::marks) & K::marks_crossing) && own.field(K::bridge_kind) == 0 &&
                own.counts_in(pass) && dirs_shape(g))
                return true;
            // A tile with its own track and a corner cut by double track counts without any table
            // lookup.
            if (g != 0 && pass == Pass::Double && c.mask != 0) return true;
        }
        return false;
    }

    void crossing_marks(std::int32_t x, std::int32_t y, Tile& t, const Piece& own) const {
        // Set before anything else because masts and the own-shape test in pass_tile read this bit
        // right afterwards.
        t.bytes[3] |= formats::TILE_BYTE3_NO_DOUBLE;
        const std::uint8_t f = own.dirs() | own.field(K::dirs_extra);
        int found = 0;
        std::int32_t last = 0;
        for (std::int32_t d = 0; d < 8; ++d) {
            if (!(f & (1u << d))) continue;
            const Piece n = piece(tile(x + DIR_DX[d], y + DIR_DY[d]));
            if (!n.present || !(n.field(K::marks) & K::marks_crossing)) continue;
            ++found;
            last = d;
        }
        const std::uint8_t low = own.field(K::marks) & 0x0F;
        // With exactly one adjoining crossing piece, the upper bits hold 0x10 and the direction
        // away from it: a neighbour in direction 2 gives (2 + 4) & 7 = 6, so 0xC0 | 0x10 = 0xD0
        // above the kept low four bits.
        if (found == 1) {
            own.set(K::marks, static_cast<std::uint8_t>(low | 0x10 | (((last + 4) & 7) << 5)));
        } else {
            // With none or several, just the axis of the highest direction found is kept: 6 & 3 =
            // 2 gives 0x40, and no neighbour gives 0.
            own.set(K::marks, static_cast<std::uint8_t>(low | ((last & 3) << 5)));
        }
    }

    std::uint8_t river_neighbours(std::int32_t x, std::int32_t y) const {
        // The qualified name is needed because this member hides the namespace function of the
        // same name.
        return sim::river_neighbours(map_, false, x, y);
    }

    // The river probe of a diagonal bridge: its own tile when the piece lies
    // on the river, else the neighbour along the diagonal that is a bridge,
    // else the one opposite.
    std::uint8_t probe_river(std::int32_t x, std::int32_t y, const Piece& own, std::int32_t dx,
                             std::int32_t dy) const {
        if (own.field(K::track_flags) & K::flag_on_river) return river_neighbours(x, y);
        const Tile* n = tile(x + dx, y + dy);
        if (n && (n->bytes[2] & formats::TILE_BYTE2_BRIDGE))
            return river_neighbours(x + dx, y + dy);
        return river_neighbours(x - dx, y - dy);
    }

    // Packs kind, orientation and double bit into one byte. Kind 3 on a NE-SW diagonal with the
    // river bits set and a double sprite gives (3 - 1) * 32 + 10 + 16 = 90. The direction tests
    // run in order, so a north or south arm decides before any diagonal is looked at.
    void bridge_sprite(std::int32_t x, std::int32_t y, const Piece& own) const {
        const std::uint8_t d = own.dirs();
        std::int32_t o = 6;
        if (d & (DIR_N | DIR_S)) {
            o = 0;
        } else if (d & (DIR_NE | DIR_SW)) {
            o = (probe_river(x, y, own, 1, -1) & (0x10 | 0x40)) ? 10 : 2;
        } else if (d & (DIR_E | DIR_W)) {
            o = 4;
        } else if (probe_river(x, y, own, 1, 1) & (0x04 | 0x10)) {
            o = 14;
        }
        const std::int32_t dbl = (own.field(K::track_flags) & K::flag_double_sprite) ? 0x10 : 0;
        own.set(K::bridge_sprite,
                static_cast<std::uint8_t>(((own.field(K::bridge_kind) - 1) << 5) + o + dbl));
    }

    void masts(const Tile& t, const Piece& own) const {
        const std::uint8_t flags = own.field(K::track_flags);
        const auto without = static_cast<std::uint8_t>(flags & ~K::flag_mast);
        // Bridges and no-double tiles carry no mast, even when the piece is electric.
        if ((t.bytes[2] & formats::TILE_BYTE2_BRIDGE) ||
            (t.bytes[3] & formats::TILE_BYTE3_NO_DOUBLE)) {
            own.set(K::track_flags, without);
            return;
        }
        if ((flags & K::flag_electric) || (ctx_.electric && (t.bytes[6] & TILE6_ELECTRIC_OK))) {
            const std::int32_t m = track_mast_code(own.dirs() | own.field(K::dirs_extra));
            if (m == -1) {
                own.set(K::track_flags, without);
            } else {
                own.set(K::track_flags, flags | K::flag_mast);
                // Masking folds the straight-line codes 4 to 7 onto axes 0 to 3, so code 6 is
                // stored as axis 2.
                own.set(K::mast_axis, static_cast<std::uint8_t>(m & 3));
            }
            return;
        }
        own.set(K::track_flags, without);
    }

    // One pass over one tile; returns whether it shows a shape in this pass.
    bool pass_tile(std::int32_t x, std::int32_t y, Pass pass) const {
        // The tile is dereferenced unchecked: callers must pass coordinates on the map, as the
        // clamped loops do.
        Tile& t = *tile(x, y);
        // Cleared first so that a tile that has stopped being a crossing loses the bit;
        // crossing_marks sets it again where it still applies.
        t.bytes[3] &= static_cast<std::uint8_t>(~formats::TILE_BYTE3_NO_DOUBLE);
        const Corners c = corners(x, y, pass);
        const Piece own = piece(&t);
        bool shows = false;
        bool details = true;  // crossing marks and bridge sprite
        if (c.mask != 0 && c.open) {
            if (corner_shape(c.mask)) {
                shows = true;
            } else {
                // An open corner pattern that the tables do not know leaves the crossing marks and
                // the bridge sprite as they were.
                details = false;
            }
        }
        if (!own.present) return shows;
        if (details) {
            if (own.field(K::marks) & K::marks_crossing) {
                crossing_marks(x, y, t, own);
            } else if ((t.bytes[2] & formats::TILE_BYTE2_BRIDGE) &&
                       !(own.field(K::track_flags) & K::flag_keep_sprite)) {
                bridge_sprite(x, y, own);
            }
        }
        // Has to follow crossing_marks, whose no-double bit suppresses the mast.
        masts(t, own);
        const std::uint8_t d = own.dirs();
        if (d != 0 && !(t.bytes[3] & formats::TILE_BYTE3_NO_DOUBLE) &&
            own.field(K::bridge_kind) == 0 && own.counts_in(pass) && dirs_shape(d))
            shows = true;
        if (pass == Pass::Double && c.mask != 0 && d != 0) shows = true;
        return shows;
    }

    // Whether the tile showed a shape before the change.
    bool junction_before(std::int32_t x, std::int32_t y) const {
        // The snapshot answers for tiles inside its rectangle. With x0 = 10 and x1 = 14 the row
        // width is 5, so the tile two columns and two rows in is byte 12. Elsewhere the answer
        // comes from the map as it is now.
        if (const JunctionSnapshot* s = ctx_.snapshot) {
            const TileRect& r = s->rect;
            if (x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1) {
                const std::size_t w = static_cast<std::size_t>(r.x1 - r.x0) + 1;
                const std::size_t i =
                    static_cast<std::size_t>(y - r.y0) * w + static_cast<std::size_t>(x - r.x0);
                if (i < s->bytes.size()) return s->bytes[i] != 0;
            }
        }
        return junction(x, y);
    }

    // Byte 2 bit 6 of a tile whose shape went: set when the texture slot lies
    // outside the base-to-mixed range of its terrain type.
    static void ground_from_terrain(Tile& t) {
        const formats::TerrainTypes& types = formats::terrain_types();
        const std::uint16_t word = t.terrain();
        const std::int32_t slot = word >> 6;
        const std::uint8_t type = types.type_of_word(word);
        // Both branches write the bit, so nothing of the earlier ground state remains.
        if (slot < types.r0(type) || slot > types.r4(type)) {
            t.bytes[2] |= formats::TILE_BYTE2_CLEARED;
        } else {
            t.bytes[2] &= static_cast<std::uint8_t>(~formats::TILE_BYTE2_CLEARED);
        }
    }

    // A tile that shows a shape now gets the mark. One that has lost its shape keeps an old mark
    // if free is true, and otherwise loses it and has its ground bit worked out again. A tile with
    // neither is left alone.
    void marks(std::int32_t x, std::int32_t y, bool was, bool now) const {
        Tile& t = *tile(x, y);
        bool free = true;
        if (!(t.bytes[0] & 0x01) && !(t.bytes[3] & formats::TILE_BYTE3_ROAD)) {
            free = !junction_before(x, y);
            if (!free && ctx_.whole_map_grid) {
                const std::size_t i =
                    static_cast<std::size_t>(y) * map_.width + static_cast<std::size_t>(x);
                // The whole-map grid overrides the earlier answer: a non-zero byte keeps the old
                // mark.
                if (i < ctx_.whole_map_grid->size()) free = (*ctx_.whole_map_grid)[i] != 0;
            }
        }
        if (now || (free && was)) {
            t.bytes[6] |= TILE6_JUNCTION;
            t.bytes[2] |= formats::TILE_BYTE2_CLEARED;
        } else if (was) {
            t.bytes[6] &= static_cast<std::uint8_t>(~TILE6_JUNCTION);
            ground_from_terrain(t);
        }
    }

  private:
    const TileRefreshContext& ctx_;
    Map& map_;
};

}  // namespace

// Later tests override earlier ones, so straight lines end as 4 for N-S, 5 for NE-SW, 6 for E-W
// and 7 for NW-SE. Other sets fall back to the highest set bit, and an empty set gives -1.
std::int32_t track_mast_code(std::uint8_t f) {
    auto has = [f](std::uint8_t d) { return (f & d) != 0; };
    const std::int32_t b = f == 0 ? -1 : 7 - std::countl_zero(f);
    std::int32_t a = -1;
    if (has(DIR_N) && has(DIR_S) && !has(DIR_E)) a = has(DIR_W) ? -1 : 0;
    if (has(DIR_NE) && has(DIR_SW) && !has(DIR_SE) && !has(DIR_NW)) a = 1;
    if (has(DIR_E) && has(DIR_W) && !has(DIR_N) && !has(DIR_S)) a = 2;
    if (has(DIR_SE) && has(DIR_NW) && !has(DIR_NE) && !has(DIR_SW)) a = 3;
    if (has(DIR_NW) && has(DIR_SE) && !has(DIR_NE) && !has(DIR_SW)) return 7;
    if (has(DIR_N) && has(DIR_S) && !has(DIR_E) && !has(DIR_W)) a = 4;
    std::int32_t c = (has(DIR_NE) && has(DIR_SW) && !has(DIR_SE) && !has(DIR_NW)) ? 5 : a;
    if (has(DIR_E) && has(DIR_W) && !has(DIR_N) && !has(DIR_S)) c = 6;
    if (c != -1) return c;
    // A second arm at a right angle to the highest one rules out a mast: 0x05 has highest bit 2,
    // and bit 0 lies two steps away, so the result is -1. 0x10 alone gives 4.
    if (b >= 0 && (has(static_cast<std::uint8_t>(1u << ((b + 2) & 7))) ||
                   has(static_cast<std::uint8_t>(1u << ((b + 6) & 7)))))
        return -1;
    return b;
}

bool tile_track_junction(const TileRefreshContext& ctx, std::int32_t x, std::int32_t y) {
    return Refresh(ctx).junction(x, y);
}

void track_tiles_recompute(TileRefreshContext& ctx, std::int32_t x0, std::int32_t y0,
                           std::int32_t x1, std::int32_t y1) {
    const auto rect = clamp_to_map(ctx.map, x0, y0, x1, y1);
    // A rectangle off the map or a tile vector shorter than the map leaves everything untouched;
    // the unchecked tile access below depends on this test.
    if (!rect || ctx.map.tiles.size() < std::size_t{ctx.map.width} * ctx.map.height) return;
    const Refresh r(ctx);
    const std::size_t w = static_cast<std::size_t>(rect->x1 - rect->x0) + 1;
    const std::size_t h = static_cast<std::size_t>(rect->y1 - rect->y0) + 1;
    std::vector<std::uint8_t> was(w * h);
    std::vector<std::uint8_t> now(w * h, 0);
    auto index = [&](std::int32_t x, std::int32_t y) {
        return static_cast<std::size_t>(y - rect->y0) * w + static_cast<std::size_t>(x - rect->x0);
    };
    for (std::int32_t y = rect->y0; y <= rect->y1; ++y)
        for (std::int32_t x = rect->x0; x <= rect->x1; ++x)
            was[index(x, y)] = (r.tile(x, y)->bytes[6] & TILE6_JUNCTION) ? 1 : 0;
    // One pass finishes the whole rectangle before the next starts, so Double sees the no-double
    // bits that Single has settled. A shape in either pass is enough.
    for (Pass pass : {Pass::Single, Pass::Double})
        for (std::int32_t y = rect->y0; y <= rect->y1; ++y)
            for (std::int32_t x = rect->x0; x <= rect->x1; ++x)
                if (r.pass_tile(x, y, pass)) now[index(x, y)] = 1;
    // Runs after both passes because junction_before may evaluate neighbours on the live map and
    // needs their final no-double bits.
    for (std::int32_t y = rect->y0; y <= rect->y1; ++y)
        for (std::int32_t x = rect->x0; x <= rect->x1; ++x)
            r.marks(x, y, was[index(x, y)] != 0, now[index(x, y)] != 0);
    tile_marks_rect(ctx.map, rect->x0 - 1, rect->y0 - 1, rect->x1 + 1, rect->y1 + 1);
}

}  // namespace kelbo::sim
