// Town growth: the track-junction grids and building destruction.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "formats/map/map_blocks.hpp"
#include "sim/build/track/tiles.hpp"
#include "sim/cargo/link_create.hpp"
#include "sim/cargo/lot_record.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/towns/growth.hpp"
#include "sim/towns/growth_destroy.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/world/world.hpp"
#include "support/data_image_builder.hpp"

namespace kelbo::sim {
namespace {

using formats::Bytes;
using formats::Map;
using formats::MapPool;

// A 4 x 3 map whose data image knows one track shape: north-south (0x11).
Sim junction_sim() {
    test::DataImageBuilder data;
    // Both tables have entries two bytes apart, and 99 in the first byte leaves a shape without a
    // match. All entries are filled so that only the one set below is known.
    for (std::uint32_t s = 0; s < 256; ++s)
        data.set_u8(0x5365E8 + 2 * s, 99);
    for (std::uint32_t k = 0; k < 16; ++k)
        data.set_u8(0x5369E8 + 2 * k, 99);
    // Shape 0x11 gets the pair 1 and 2, and the next line sets the cell at row 1, column 2 of a
    // table with four bytes to a row.
    data.set_u8(0x5365E8 + 2 * 0x11, 1).set_u8(0x5365E8 + 2 * 0x11 + 1, 2);
    data.set_u8(0x536594 + 4 * 1 + 2, 7);
    auto tables = std::make_shared<formats::ExeTables>();
    // The image is taken only after the last byte is set.
    tables->data_image = data.image();

    Sim sim;
    Map& m = sim.map;
    m.version = formats::MAP_VERSION_2348;
    m.width = 4;
    m.height = 3;
    m.tiles.resize(12);
    // Elevation is kept per corner, one more than the tiles each way: 5 * 4 = 20 for 4 x 3 tiles.
    m.elevation.resize(20);
    for (auto& p : m.pools) {
        p.record_size = 64;
        p.grow_step = 8;
    }
    sim.tables = tables;
    return sim;
}

// Puts a track piece on a tile that must lie on the map. The tile holds the piece's id in bytes 7
// and 8, low byte first, and the track bit is added to byte 2 without touching its other bits.
void lay(Map& m, std::int32_t x, std::int32_t y, std::uint8_t dirs) {
    Bytes piece(64, 0);
    piece[0] = dirs;
    const auto id = *pool_alloc(m, MapPool::TrackPieces, piece);
    formats::Tile& t = m.tiles[static_cast<std::size_t>(y) * m.width + x];
    t.bytes[7] = static_cast<std::uint8_t>(id);
    t.bytes[8] = static_cast<std::uint8_t>(id >> 8);
    t.bytes[2] |= formats::TILE_BYTE2_TRACK;
}

TEST(JunctionGrid, MarksKnownShapesAndKeepsTheAskedSizePastTheMap) {
    Sim sim = junction_sim();
    lay(sim.map, 1, 1, 0x11);  // known shape
    lay(sim.map, 3, 2, 0x05);  // unknown shape
    // Both corners are inclusive: x from -1 to 5 gives 7 columns and y from -2 to 3 gives 6 rows,
    // so 42 cells, though the map has only 12 tiles.
    const JunctionGrid g = junction_grid(sim, -1, -2, 5, 3);
    EXPECT_EQ(g.width, 7);
    EXPECT_EQ(g.height, 6);
    ASSERT_EQ(g.cells.size(), 42u);
    std::size_t marked = 0;
    // Cells hold 0 or 1, so their sum is the number of marked ones.
    for (auto c : g.cells)
        marked += c;
    EXPECT_EQ(marked, 1u);
    EXPECT_EQ(g.at(1, 1), 1);
    EXPECT_EQ(g.at(3, 2), 0);
    EXPECT_EQ(g.at(5, 3), 0);  // off the map, inside the grid
    // Cells are asked for by map coordinates, not by place in the grid: x = 6 is past the right
    // edge at 5, although the grid is 7 wide.
    EXPECT_EQ(g.at(6, 0), std::nullopt);
}

TEST(JunctionGrid, EmptyAndTracklessRectangles) {
    Sim sim = junction_sim();
    struct Case {
        std::int32_t x0, y0, x1, y1;
        std::size_t cells;
    };
    // The first rectangle ends left of its start and the second above it. One reversed axis is
    // enough to give no cells, even when the other spans several tiles.
    for (const Case c : {Case{2, 0, 1, 2, 0}, Case{0, 2, 3, 1, 0}, Case{0, 0, 3, 2, 12}}) {
        const JunctionGrid g = junction_grid(sim, c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(g.cells.size(), c.cells);
        for (auto v : g.cells)
            EXPECT_EQ(v, 0);
    }
}

TEST(JunctionGridFull, TakesTheCacheOrBuildsAgain) {
    Sim sim = junction_sim();
    // Two bytes of 7 could not come from this map of 12 tiles, so getting them back proves that
    // the cache was used. Taking it also empties it.
    sim.ground_flags = Bytes{7, 7};
    EXPECT_EQ(junction_grid_full(sim), (Bytes{7, 7}));
    EXPECT_FALSE(sim.ground_flags.has_value());
    const Bytes first = junction_grid_full(sim);
    EXPECT_EQ(first.size(), 12u);
    // A grid that was built is not stored, so this call builds it again and the cache stays empty.
    EXPECT_EQ(junction_grid_full(sim), first);
    EXPECT_FALSE(sim.ground_flags.has_value());
}

// A place with houses a -> b -> c (type 18) on a map with a building count.
struct Town {
    Sim sim;
    std::uint16_t place = 0;
    std::uint16_t a = 0, b = 0, c = 0;
};

Town town() {
    Town t;
    Map& m = t.sim.map;
    m.width = 8;
    m.height = 8;
    m.tiles.resize(64);
    m.elevation.resize(81);
    // The building count is kept in the state block, which must be long enough to hold it.
    m.state.resize(15000);
    for (auto& p : m.pools) {
        p.record_size = 32;
        p.grow_step = 8;
    }
    // These pools need their own record lengths before anything is allocated from them.
    m.pool(MapPool::Objects).record_size = 160;
    m.pool(MapPool::Places).record_size = 180;
    m.pool(MapPool::Pool7c).record_size = 21;
    m.pool(MapPool::Pool58).record_size = 14;
    m.pool(MapPool::Stations).record_size = 1223;
    m.pool(MapPool::Structures).record_size = 7;
    t.place = static_cast<std::uint16_t>(*pool_alloc(m, MapPool::Places, Bytes(180, 0)));
    std::uint16_t next = 0;
    // The chain is built from its tail, so the id of the following house is known when each record
    // is written: c gets 0, b gets c and a gets b.
    for (std::uint16_t* id : {&t.c, &t.b, &t.a}) {
        Bytes rec(160, 0);
        rec[7] = 18;
        *id = static_cast<std::uint16_t>(*pool_alloc(m, MapPool::Objects, rec));
        auto r = *find_record_mut<IndustryRecord>(m, *id);
        r.set(IndustryRecord::place, t.place);
        r.set(IndustryRecord::next_in_place, next);
        next = *id;
    }
    find_record_mut<PlaceRecord>(m, t.place)->set(PlaceRecord::first_building, t.a);
    // The count must agree with the three houses above, as the tests expect it to fall to 2.
    state_block(m).set(formats::StateBlock::building_count, 3);
    return t;
}

std::vector<std::uint16_t> chain(const Town& t) {
    std::vector<std::uint16_t> out;
    std::uint16_t cur =
        find_record<PlaceRecord>(t.sim.map, t.place)->get(PlaceRecord::first_building);
    // An id of 0 ends the chain. The limit of 10 makes a chain that loops fail the comparison
    // instead of running on.
    for (int k = 0; cur != 0 && k < 10; ++k) {
        out.push_back(cur);
        cur = find_record<IndustryRecord>(t.sim.map, cur)->get(IndustryRecord::next_in_place);
    }
    return out;
}

// Removing the first house moves the place's head to b, removing the middle one links a to c, and
// removing the last one ends the chain at b.
TEST(BuildingDestroy, SplicesThePlaceChainAndCountsDownOnce) {
    struct Case {
        int which;  // 0 first, 1 middle, 2 last
        std::vector<int> left;
    };
    for (const Case& c : {Case{0, {1, 2}}, Case{1, {0, 2}}, Case{2, {0, 1}}}) {
        Town t = town();
        const std::array<std::uint16_t, 3> ids{t.a, t.b, t.c};
        std::uint32_t rng = 1;
        EXPECT_TRUE(building_destroy(t.sim, rng, 0, nullptr, ids[c.which]));
        std::vector<std::uint16_t> want;
        for (int k : c.left)
            want.push_back(ids[k]);
        EXPECT_EQ(chain(t), want);
        // The record itself stays in its pool, marked destroyed and without a place. The mark lets
        // the second call be refused.
        const auto rec = *find_record<IndustryRecord>(t.sim.map, ids[c.which]);
        EXPECT_EQ(rec.get(IndustryRecord::destroyed), 1);
        EXPECT_EQ(rec.get(IndustryRecord::place), 0);
        EXPECT_EQ(state_block(t.sim.map).get(formats::StateBlock::building_count), 2);

        // The second time nothing changes and no step is counted.
        const StepCounters steps = t.sim.step_counters;
        // Without this refusal the building count would fall again, from 2 to 1, for the same
        // house.
        EXPECT_FALSE(building_destroy(t.sim, rng, 0, nullptr, ids[c.which]));
        EXPECT_EQ(state_block(t.sim.map).get(formats::StateBlock::building_count), 2);
        EXPECT_EQ(t.sim.step_counters, steps);
    }
}

TEST(BuildingDestroy, CarriedLotSurvivesWithoutOriginOthersAreFreed) {
    Town t = town();
    Map& m = t.sim.map;
    auto lot = [&](std::uint16_t car, std::uint16_t next) {
        Bytes rec(21, 0);
        const auto id = static_cast<std::uint16_t>(*pool_alloc(m, MapPool::Pool7c, rec));
        auto r = *find_record_mut<LotRecord>(m, id);
        r.set(LotRecord::origin, t.b);
        r.set(LotRecord::carrier_car, car);
        r.set(LotRecord::next_of_origin, next);
        return id;
    };
    const std::uint16_t waiting = lot(0, 0);
    // The waiting lot is made first because the carried one links to it. The building's list
    // therefore runs from the carried lot to the waiting one, and the walk must go on past the lot
    // it keeps.
    const std::uint16_t carried = lot(9, waiting);
    find_record_mut<IndustryRecord>(m, t.b)->set(IndustryRecord::lot_head, carried);
    // A linked station counts the waiting lot (cargo 0).
    const auto station =
        static_cast<std::int32_t>(*pool_alloc(m, MapPool::Stations, Bytes(1223, 0)));
    ASSERT_TRUE(link_create(m, t.b, station, 1));
    // Set by hand to match the one waiting lot. Freeing that lot has to take it off the linked
    // station's count as well, from 1 to 0.
    find_record_mut<StationRecord>(m, station)->set(StationRecord::waiting[0], 1);
    std::uint32_t rng = 1;
    ASSERT_TRUE(building_destroy(t.sim, rng, 0, nullptr, t.b));
    EXPECT_FALSE(find_record<LotRecord>(m, waiting).has_value());
    EXPECT_EQ(find_record<StationRecord>(m, station)->get(StationRecord::waiting[0]), 0);
    const auto kept = find_record<LotRecord>(m, carried);
    ASSERT_TRUE(kept.has_value());
    // The lot rides on car 9 and outlives its building, so its origin is cleared rather than left
    // pointing at a destroyed record.
    EXPECT_EQ(kept->get(LotRecord::origin), 0);
}

TEST(BuildingDestroy, UnknownOrStationBuildings) {
    Town t = town();
    std::uint32_t rng = 1;
    // Neither 0, the id for none, nor an id without a record is destroyed, and the count stays at
    // 3.
    EXPECT_FALSE(building_destroy(t.sim, rng, 0, nullptr, 0));
    EXPECT_FALSE(building_destroy(t.sim, rng, 0, nullptr, 999));
    // A station building (type 0) leaves the building count alone.
    find_record_mut<IndustryRecord>(t.sim.map, t.c)->set(IndustryRecord::industry_type, 0);
    // The call succeeds as it does for a house, but the count stays at 3 where a house of type 18
    // would bring it to 2.
    EXPECT_TRUE(building_destroy(t.sim, rng, 0, nullptr, t.c));
    EXPECT_EQ(state_block(t.sim.map).get(formats::StateBlock::building_count), 3);
}

}  // namespace
}  // namespace kelbo::sim
