// A pool whose records are shorter than the ones the simulation reads and
// writes is refused on load, naming the pool and both lengths; a pool of such
// records never takes a new one.

#include "sim/core/record_lengths.hpp"

#include <gtest/gtest.h>

#include "sim/core/pool.hpp"
#include "sim/saves/saved_game.hpp"
#include "sim/trains/car_record.hpp"
#include "support/map_image_builder.hpp"

namespace kelbo::sim {
namespace {

using formats::Bytes;
using formats::MapPool;
using support::MapImageBuilder;

TEST(PoolRecordLengths, ShortPoolsAreRefusedNamingThePoolAndBothLengths) {
    struct Case {
        std::uint32_t version;
        MapPool pool;
        std::uint32_t word;
        bool used;
        const char* error;  // empty = loads
    };
    const Case cases[] = {
        {formats::MAP_VERSION_233C, MapPool::Pool70, 0, false,
         "the pool_70 pool has records of 0 bytes, shorter than the 80 bytes the game needs"},
        {formats::MAP_VERSION_2348, MapPool::Pool70, 79, true,
         "the pool_70 pool has records of 79 bytes, shorter than the 80 bytes the game needs"},
        {formats::MAP_VERSION_2348, MapPool::Pool88, 0, true,
         "the pool_88 pool has records of 0 bytes, shorter than the 7 bytes the game needs"},
        {formats::MAP_VERSION_2348, MapPool::Stations, 923, false,
         "the stations pool has records of 923 bytes, shorter than the 1223 bytes the game "
         "needs"},
        // The older layout fixes the station length; conversion widens it.
        {formats::MAP_VERSION_233C, MapPool::Stations, 0, true, ""},
        {formats::MAP_VERSION_2348, MapPool::Pool70, 80, true, ""},
        {formats::MAP_VERSION_2348, MapPool::Pool70, 96, true, ""},
    };
    for (const Case& c : cases) {
        MapImageBuilder b(c.version, 2, 2);
        b.record_size(c.pool, c.word).slots(c.pool, 3);
        if (c.used) b.record(c.pool, 1);
        const Bytes file = b.build();
        const auto parsed = formats::Map::parse(file);
        ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
        const auto checked = check_pool_record_lengths(*parsed);
        const auto loaded = load_saved_game(file, nullptr, 1);
        if (*c.error == 0) {
            EXPECT_TRUE(checked.has_value()) << checked.error();
            EXPECT_TRUE(loaded.has_value()) << loaded.error().message();
        } else {
            ASSERT_FALSE(checked.has_value());
            EXPECT_EQ(checked.error(), c.error);
            ASSERT_FALSE(loaded.has_value());
            EXPECT_EQ(loaded.error().message(), c.error);
        }
    }
}

// Through the Map, a car is never made shorter than the simulation's car:
// an empty pool takes the car's length, one holding short cars takes none.
TEST(PoolRecordLengths, AllocationNeverMakesAShortRecord) {
    formats::Map m = formats::Map::parse(MapImageBuilder(formats::MAP_VERSION_2348, 2, 2)
                                             .record_size(MapPool::Pool70, 0)
                                             .build())
                         .value();
    const auto car = pool_alloc(m, PoolKind::Car, Bytes{});
    ASSERT_TRUE(car.has_value());
    EXPECT_EQ(pool_get(m.pool(MapPool::Pool70), *car)->size(), CarRecord::size);
    EXPECT_EQ(m.pool(MapPool::Pool70).record_size, CarRecord::size);
    EXPECT_TRUE(check_pool_record_lengths(m).has_value());

    m.pool(MapPool::Pool70).record_size = 40;
    m.pool(MapPool::Pool70).records.clear();
    ASSERT_TRUE(pool_alloc(m.pool(MapPool::Pool70), Bytes{}, 40).has_value());
    EXPECT_FALSE(pool_alloc(m, PoolKind::Car, Bytes{}).has_value());
    EXPECT_EQ(m.pool(MapPool::Pool70).records.size(), 1u);
}

}  // namespace
}  // namespace kelbo::sim
