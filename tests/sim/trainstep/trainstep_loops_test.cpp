// Ten trains running round two loops for a month: the state they reach is
// pinned, so that work on the speed of the train step (its look-ups, its
// tile objects, its path search) cannot change a single byte of a result.

#include <gtest/gtest.h>

#include <cstdint>

#include "formats/map/map.hpp"
#include "formats/map/map_blocks.hpp"
#include "sim/build/track/tiles.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/world/world.hpp"
#include "support/map_image_builder.hpp"
#include "trainstep_loops.hpp"

namespace kelbo::sim {
namespace {

namespace loops = test::loops;

// Each tile of the loops is what laying its piece leaves: the piece's id,
// the has-track bit and the marks of a tile showing track; the tiles off
// the loops carry none of them.
TEST(TrainLoops, EveryTileWithAPieceHasTrack) {
    auto map =
        formats::Map::parse(support::MapImageBuilder(formats::MAP_VERSION_2348, 136, 108).build());
    ASSERT_TRUE(map.has_value());
    const formats::Map m = loops::loop_network(std::move(*map), 1, 2);
    std::size_t pieces = 0;
    for (const formats::Tile& t : m.tiles) {
        const bool piece = t.get(formats::TileFields::track) != 0;
        pieces += piece;
        EXPECT_EQ((t.bytes[2] & formats::TILE_BYTE2_TRACK) != 0, piece);
        EXPECT_EQ((t.bytes[6] & TILE6_JUNCTION) != 0, piece);
    }
    EXPECT_EQ(pieces, 2 * loops::loop_tiles(10, 10, 110, 46).size());
}

TEST(TrainLoops, AMonthOfTenTrainsReachesThePinnedState) {
    auto map =
        formats::Map::parse(support::MapImageBuilder(formats::MAP_VERSION_2348, 136, 108).build());
    ASSERT_TRUE(map.has_value());
    World w =
        World::build(loops::loop_network(std::move(*map), 1, 2), loops::loop_tables(), 12345, 6789);
    w.advance(MINUTES_PER_DAY);
    const std::uint64_t placed = loops::run_hash(w);
    const World start = w;
    w.advance(MINUTES_PER_MONTH);
    EXPECT_NE(loops::run_hash(w), placed);
    // Every train is on the map and its head car got somewhere, so the pin
    // covers its moves.
    for (const std::int32_t t : pool_ids_i32(w.sim->map, formats::MapPool::Trains)) {
        const auto r = *find_record<TrainRecord>(w.sim->map, t);
        EXPECT_EQ(r.get(TrainRecord::active), 1) << t;
        const auto a = find_record<CarRecord>(
            start.sim->map,
            find_record<TrainRecord>(start.sim->map, t)->get(TrainRecord::head_car));
        const auto b = find_record<CarRecord>(w.sim->map, r.get(TrainRecord::head_car));
        ASSERT_TRUE(a && b) << t;
        EXPECT_TRUE(a->get(CarRecord::tile_x) != b->get(CarRecord::tile_x) ||
                    a->get(CarRecord::tile_y) != b->get(CarRecord::tile_y))
            << t;
    }
    EXPECT_EQ(loops::run_hash(w), 0x1cceaf372f98b3ebu);
}

}  // namespace
}  // namespace kelbo::sim
