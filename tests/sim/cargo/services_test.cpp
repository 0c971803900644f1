// The services the post-load rebuild runs: track tile refresh, station links
// and their removal, and freeing a train's planned route.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "formats/map/map.hpp"
#include "sim/build/sites/station_link.hpp"
#include "sim/build/track/tiles.hpp"
#include "sim/cargo/link_record.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/cargo/station_unlink.hpp"
#include "sim/core/counters.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/trains/route_free.hpp"
#include "support/data_image_builder.hpp"

namespace kelbo::sim {
namespace {

using formats::Bytes;
using formats::load_i32;
using formats::load_u8;
using formats::Map;
using formats::MapPool;
using formats::store_le;

// An empty map with tile and corner storage sized to fit: elevation has one more column and row
// than the tiles, so a 3 by 3 map has 16 corners. Pools default to 64-byte records; those given
// their own size below are wider or narrower, and the tests write at offsets such as 187 in a
// train.
Map grid(std::uint32_t w, std::uint32_t h) {
    Map m;
    m.version = formats::MAP_VERSION_2348;
    m.width = w;
    m.height = h;
    m.tiles.resize(std::size_t{w} * h);
    m.elevation.resize(std::size_t{w + 1} * (h + 1));
    for (auto& p : m.pools) {
        p.record_size = 64;
        p.grow_step = 8;
    }
    m.pool(MapPool::Objects).record_size = 160;
    m.pool(MapPool::Pool58).record_size = 14;
    m.pool(MapPool::Stations).record_size = 1223;
    m.pool(MapPool::Trains).record_size = 333;
    return m;
}
// The result is dereferenced without a check, so the id must be one that is in the pool.
Bytes& rec(Map& m, MapPool p, std::uint64_t id) {
    return *pool_get_mut(m.pool(p), id);
}
std::int32_t station_field(const Map& m, std::uint64_t id,
                           formats::Field<StationRecord, std::int32_t> f) {
    return find_record<StationRecord>(m, id)->get(f);
}

// A track piece on (x, y) with the given directions and flags.
std::uint64_t lay(Map& m, std::int32_t x, std::int32_t y, std::uint8_t dirs,
                  std::uint8_t flags = 0) {
    Bytes piece(64, 0);
    piece[0] = dirs;
    piece[35] = flags;
    const auto id = *pool_alloc(m, MapPool::TrackPieces, piece);
    formats::Tile& t = m.tiles[static_cast<std::size_t>(y) * m.width + x];
    // The piece id is split over two tile bytes, low byte first; an id of 258 would be stored as 2
    // and 1. The tile also needs its track bit, set below.
    t.bytes[7] = static_cast<std::uint8_t>(id);
    t.bytes[8] = static_cast<std::uint8_t>(id >> 8);
    t.bytes[2] |= formats::TILE_BYTE2_TRACK;
    return id;
}

// Two opposite directions are bits n and n + 4, and the code is 4 + n: 0x22 has bits 1 and 5 and
// gives 5. A lone direction has its own code, while a right angle or an empty set gives -1.
TEST(TrackMastCode, AxesAndCurves) {
    EXPECT_EQ(track_mast_code(0x11), 4);   // north-south
    EXPECT_EQ(track_mast_code(0x44), 6);   // east-west
    EXPECT_EQ(track_mast_code(0x22), 5);   // north-east to south-west
    EXPECT_EQ(track_mast_code(0x88), 7);   // south-east to north-west
    EXPECT_EQ(track_mast_code(0x01), 0);   // dead end north
    EXPECT_EQ(track_mast_code(0x05), -1);  // right angle
    EXPECT_EQ(track_mast_code(0x00), -1);
}

TEST(TrackTiles, StraightPieceShowsKnownShapeAndGetsMast) {
    test::DataImageBuilder data;
    // Direction set 0x11 -> shape (1, 2) -> piece 7; corner shapes unknown.
    for (std::uint32_t s = 0; s < 256; ++s)
        data.set_u8(0x5365E8 + 2 * s, 99);
    for (std::uint32_t k = 0; k < 16; ++k)
        data.set_u8(0x5369E8 + 2 * k, 99);
    // Each direction set has a two-byte entry, so 0x11 (17) lies at offsets 34 and 35. The pair
    // (1, 2) then selects byte 4 * 1 + 2 = 6 of the shape table, which the next line fills.
    data.set_u8(0x5365E8 + 2 * 0x11, 1).set_u8(0x5365E8 + 2 * 0x11 + 1, 2);
    data.set_u8(0x536594 + 4 * 1 + 2, 7);
    const formats::DataImage image = data.image();

    Map m = grid(3, 3);
    // On a map three tiles wide, (1, 1) is tile 4 and (0, 0) is tile 0, the indexes checked below.
    const auto straight = lay(m, 1, 1, 0x11, 0x10);  // electric
    const auto curve = lay(m, 0, 0, 0x05, 0x10);
    TileRefreshContext ctx{m, image};
    EXPECT_TRUE(tile_track_junction(ctx, 1, 1));
    EXPECT_FALSE(tile_track_junction(ctx, 0, 0));
    EXPECT_FALSE(tile_track_junction(ctx, 5, 5));
    // The rectangle reaches past the map on all sides, so the call has to cut it to the 3 by 3
    // tiles before it touches one.
    track_tiles_recompute(ctx, -4, -4, 9, 9);
    EXPECT_TRUE(m.tiles[4].bytes[6] & TILE6_JUNCTION);
    EXPECT_TRUE(m.tiles[4].bytes[2] & formats::TILE_BYTE2_CLEARED);
    EXPECT_FALSE(m.tiles[0].bytes[6] & TILE6_JUNCTION);
    // Both pieces are electric, yet only the straight one gains bit 0x08. Its directions have a
    // mast code of 4, while those of the curve, 0x05, give -1.
    EXPECT_EQ(rec(m, MapPool::TrackPieces, straight)[35] & 0x08, 0x08);
    EXPECT_EQ(rec(m, MapPool::TrackPieces, straight)[15], 0);
    EXPECT_EQ(rec(m, MapPool::TrackPieces, curve)[35] & 0x08, 0);

    // Removing the piece, with the shapes taken before the change, clears the
    // mark and restores the ground bit from the terrain (a base slot: clear).
    const JunctionSnapshot before{{1, 1, 1, 1}, {1}};
    // The context holds a pointer, so the snapshot must outlive each call that uses it. It covers
    // just tile (1, 1) and says that the tile was a junction before the change.
    ctx.snapshot = &before;
    // Zero in both id bytes takes the piece off the tile; its record stays in the pool.
    m.tiles[4].bytes[7] = m.tiles[4].bytes[8] = 0;
    track_tiles_recompute(ctx, 0, 0, 2, 2);
    EXPECT_FALSE(m.tiles[4].bytes[6] & TILE6_JUNCTION);
    EXPECT_FALSE(m.tiles[4].bytes[2] & formats::TILE_BYTE2_CLEARED);
    // Without the snapshot a road tile keeps its mark.
    m.tiles[4].bytes[6] |= TILE6_JUNCTION;
    m.tiles[4].bytes[3] |= 0x20;
    // With no earlier shapes to compare with, the mark on the road tile cannot be put down to
    // track that has gone, so it must survive.
    ctx.snapshot = nullptr;
    track_tiles_recompute(ctx, 0, 0, 2, 2);
    EXPECT_TRUE(m.tiles[4].bytes[6] & TILE6_JUNCTION);
}

// One station at (10, 10) on an otherwise empty map, with reaches 2, 4 and 6 for sizes 0 to 2. The
// order of the members matters: tables is built from grids, and members are initialised in the
// order they are declared.
struct LinkWorld {
    Map m = grid(40, 40);
    std::array<formats::FootprintGrid, 2> grids{};
    StationReachTables tables{{2, 4, 6}, grids};
    std::uint64_t station = 0;

    LinkWorld() {
        grids[1][0] = 0x01;  // one counting cell at the origin
        station = *pool_alloc(m, MapPool::Stations, Bytes{});
        store_le<std::int32_t>(rec(m, MapPool::Stations, station), 10, 10);
        store_le<std::int32_t>(rec(m, MapPool::Stations, station), 14, 10);
    }
    std::uint64_t building(std::uint8_t kind, std::int16_t x, std::int16_t y,
                           std::uint16_t owner = 0) {
        Bytes b(160, 0);
        b[6] = 1;
        b[7] = kind;
        store_le<std::uint16_t>(b, 8, owner);
        // Both coordinates are stored twice, x at 26 and 30 and y at 28 and 32, so the two points
        // of a building coincide here. The last test block sets them apart.
        for (std::size_t at : {26u, 30u})
            store_le<std::int16_t>(b, at, x);
        for (std::size_t at : {28u, 32u})
            store_le<std::int16_t>(b, at, y);
        return *pool_alloc(m, MapPool::Objects, b);
    }
};

// Five buildings, of which two may link: close, which is within reach, and own, whose owner is
// station 1. The others each fail for one reason: near is too far, other belongs to station 9, and
// barred has byte 79 set although it stands on the station's own tile.
TEST(StationLinks, ReachOwnBuildingListsAndClearing) {
    LinkWorld w;
    const auto near = w.building(5, 13, 14);    // distance 5 > reach 2 of size 0
    const auto close = w.building(5, 11, 11);   // distance 1
    const auto own = w.building(0, 10, 12, 1);  // the station's own building
    const auto other = w.building(0, 10, 11, 9);
    const auto barred = w.building(5, 10, 10);
    rec(w.m, MapPool::Objects, barred)[79] = 1;
    rec(w.m, MapPool::Stations, w.station)[8] = 0;
    station_link_industries(w.m, w.tables, 1);

    EXPECT_EQ(station_field(w.m, w.station, StationRecord::link_count), 2);
    EXPECT_EQ(find_record<IndustryRecord>(w.m, near)->get(IndustryRecord::link_count), 0);
    EXPECT_EQ(find_record<IndustryRecord>(w.m, other)->get(IndustryRecord::link_count), 0);
    EXPECT_EQ(find_record<IndustryRecord>(w.m, barred)->get(IndustryRecord::link_count), 0);
    EXPECT_EQ(find_record<IndustryRecord>(w.m, close)->get(IndustryRecord::link_count), 1);
    // The station's list starts with the later building in pool order.
    const auto head =
        static_cast<std::uint64_t>(station_field(w.m, w.station, StationRecord::link_head));
    const auto first = find_record<LinkRecord>(w.m, head);
    // New links go in at the head. own was added after close, so it comes first, at distance 12 -
    // 10 = 2.
    EXPECT_EQ(first->get(LinkRecord::industry), own);
    EXPECT_EQ(first->get(LinkRecord::distance), 2);

    // Twice doubles; one clearing removes every link of every building to
    // the station, and a second finds nothing left.
    station_link_industries(w.m, w.tables, 1);
    // Linking does not look for an existing link, so callers that rebuild must clear first or the
    // counts grow.
    EXPECT_EQ(find_record<IndustryRecord>(w.m, close)->get(IndustryRecord::link_count), 2);
    station_clear_links(w.m, 1);
    EXPECT_EQ(station_field(w.m, w.station, StationRecord::link_count), 0);
    EXPECT_EQ(find_record<IndustryRecord>(w.m, close)->get(IndustryRecord::link_count), 0);
    EXPECT_EQ(w.m.pool(MapPool::Pool58).records.size(), 0u);
    EXPECT_EQ(find_record<IndustryRecord>(w.m, close)->get(IndustryRecord::link_head), 0);
    station_clear_links(w.m, 1);
    EXPECT_EQ(w.m.pool(MapPool::Pool58).records.size(), 0u);

    // A far placement point is out of reach without a look at the footprint.
    const ReachBuilding far{1, 10 + 2 + 12, 10, 10, 10};
    // The placement point is 14 tiles away, one more than the limit of reach 2 plus 11. The
    // footprint point lies on the station itself, so only the early test can refuse it.
    EXPECT_EQ(station_in_reach(w.tables, 10, 10, 0, far), (ReachResult{false, 0}));
    const ReachBuilding edge{1, 10 + 2 + 11, 10, 10, 10};
    // At 13 tiles the early test passes and the footprint decides, at distance 0. Size 3 has no
    // entry among the three reaches and so reaches nothing.
    EXPECT_EQ(station_in_reach(w.tables, 10, 10, 0, edge), (ReachResult{true, 0}));
    EXPECT_EQ(station_in_reach(w.tables, 10, 10, 3, edge), (ReachResult{false, 0}));
}

TEST(TrainRouteFree, CutsTheRingAndTestsTheWire) {
    test::DataImageBuilder data;
    data.set_u8(formats::CAR_TABLE_VA + 57 * 3 + 47, 2);     // car type 3 -> engine 2
    data.set_u8(formats::ENGINE_TABLE_VA + 58 * 2 + 40, 2);  // electric
    const formats::DataImage image = data.image();

    // The route is a ring of 32 entries, 10 of them in use, and is cut back to the window. From 12
    // to 8 drops 4 and leaves 6; from 2 back to 30 wraps, 2 - 30 + 32 = 4, and also leaves 6.
    const struct { std::int32_t tail, window, want; } cases[] = {{12, 8, 6}, {2, 30, 6}};
    for (const auto& c : cases) {
        Map m = grid(4, 4);
        Bytes car(64, 0);
        car[8] = 3;
        car[42] = 1;
        store_le<std::int16_t>(car, 9, 1);
        store_le<std::int16_t>(car, 11, 1);
        const auto car_id = *pool_alloc(m, MapPool::Pool70, car);
        const auto train = *pool_alloc(m, MapPool::Trains, Bytes{});
        Bytes& t = rec(m, MapPool::Trains, train);
        store_le<std::int32_t>(t, 0, static_cast<std::int32_t>(car_id));
        store_le<std::int32_t>(t, 89, 32);
        store_le<std::int32_t>(t, 93, c.tail);
        store_le<std::int32_t>(t, 97, 10);
        store_le<std::int32_t>(t, 101, 1);
        store_le<std::int16_t>(t, 149, static_cast<std::int16_t>(c.window));
        t[146] = 1;
        t[156] = 1;
        // The car at (1, 1) leads to an electric engine while this piece lacks the 0x10 flag,
        // which is why bit 0x08 of train byte 187 is expected afterwards.
        lay(m, 1, 1, 0x11);  // not electrified
        DeviationNotes notes;
        train_route_free(m, image, notes, static_cast<std::int32_t>(train));
        const Bytes& after = rec(m, MapPool::Trains, train);
        EXPECT_EQ(*load_i32(after, 93), c.window);
        EXPECT_EQ(*load_i32(after, 97), c.want);
        EXPECT_EQ(after[146], 0);
        EXPECT_EQ(after[187] & 0x08, 0x08);
        EXPECT_TRUE(notes.notes.empty());

        // Off the map: the route stays and a note is kept.
        rec(m, MapPool::Pool70, car_id)[42] = 0;
        // The first call left 6 here, so the length is put back to 10 to show that the second call
        // leaves it alone. Bit 0x08 is still set from that first call and has to be cleared by
        // this one.
        store_le<std::int32_t>(rec(m, MapPool::Trains, train), 97, 10);
        train_route_free(m, image, notes, static_cast<std::int32_t>(train));
        EXPECT_EQ(*load_i32(rec(m, MapPool::Trains, train), 97), 10);
        EXPECT_EQ(rec(m, MapPool::Trains, train)[187] & 0x08, 0);
        EXPECT_NE(notes.find("train_route_free"), nullptr);
    }
}

}  // namespace
}  // namespace kelbo::sim
