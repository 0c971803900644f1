// Building a World from an older file: it runs on the converted map, with
// the post-load passes applied.

#include <gtest/gtest.h>

#include <memory>

#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "sim/core/pool.hpp"
#include "sim/world/world.hpp"
#include "support/map_image_builder.hpp"

namespace kelbo::sim {
namespace {

using formats::MapPool;

TEST(WorldFromLoaded, OlderFileRunsConvertedWithPostLoadPasses) {
    support::MapImageBuilder b(formats::MAP_VERSION_233C, 3, 3);
    b.date(1850, 1, 1);
    b.poke_le<std::uint8_t>(support::MapBlock::trailer(), 50, 0x47);
    b.poke_le<std::uint8_t>(support::MapBlock::header(), 34543, 0);
    // A train with a queued route whose head car is not on the map.
    formats::Bytes train(323, 0);
    formats::store_le<std::int32_t>(train, 97, 4);
    b.train(1, 1, 2, 1, train);
    auto map = formats::Map::parse(b.build());
    ASSERT_TRUE(map.has_value());

    auto tables = std::make_shared<const formats::ExeTables>();
    World w = World::from_loaded(*map, tables, 5);
    ASSERT_TRUE(w.sim);
    const formats::Map& m = w.sim->map;
    EXPECT_EQ(m.version, formats::MAP_VERSION_2348);
    EXPECT_EQ(m.header.size(), 35412u);
    EXPECT_EQ(m.header[34543], 1);  // from the trailer's option bits
    EXPECT_EQ(m.state[14478], 1);
    EXPECT_EQ(*formats::load_i32(m.state, 14486), 9999);
    EXPECT_EQ(*formats::load_i32(m.state, 14900), 0);
    ASSERT_TRUE(w.sim->ground_flags.has_value());
    EXPECT_EQ(w.sim->ground_flags->size(), 9u);
    // The route was looked at: the train stands off the map, so it is kept
    // and the difference noted.
    EXPECT_NE(w.sim->deviation_notes.find("train_route_free"), nullptr);
    EXPECT_EQ(*formats::load_i32(*pool_get(m.pool(MapPool::Trains), 1), 97), 4);

    // The converted game saves as 0x2348 and reads back.
    auto again = formats::Map::parse(w.to_save().to_bytes());
    ASSERT_TRUE(again.has_value()) << again.error().message();
    EXPECT_EQ(again->version, formats::MAP_VERSION_2348);
}

// A person count word of INT32_MIN is an empty roster: the saved game's
// summary words say so, with -1 as the last (count - 1).
TEST(WorldFromLoaded, AMostNegativePersonCountSavesAsAnEmptyRoster) {
    support::MapImageBuilder b(formats::MAP_VERSION_2348, 3, 3);
    b.date(1850, 1, 1);
    b.poke_le<std::int32_t>(support::MapBlock::state(), 653, INT32_MIN);
    auto map = formats::Map::parse(b.build());
    ASSERT_TRUE(map.has_value());
    World w = World::from_loaded(*map, std::make_shared<const formats::ExeTables>(), 5);
    ASSERT_TRUE(w.sim);
    auto saved = formats::Map::parse(w.to_save().to_bytes());
    ASSERT_TRUE(saved.has_value()) << saved.error().message();
    const std::int32_t want[] = {0, 0, 1, 0, 0, -1};
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_EQ(*formats::load_i32(saved->header, 336 + 4 * k), want[k]) << k;
}

}  // namespace
}  // namespace kelbo::sim
