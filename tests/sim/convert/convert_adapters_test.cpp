// The adapters that run one construction operation for a caller holding
// only the Sim: the placement query of the build tools and the scenario
// effects.

#include <gtest/gtest.h>

#include <cstdint>

#include "formats/exe/footprint.hpp"
#include "sim/convert/adapters.hpp"
#include "train_fixture.hpp"

namespace kelbo::sim {
namespace {

using testing::TrainFixture;

TEST(Adapters, PlacementQueryAnswersFalseOnlyWhenRefused) {
    TrainFixture f;
    // Type 5 is a plain building with no footprint cell to test; type 6 a
    // station type without an entrance cell, which is refused.
    f.image.set_u8(formats::BUILDING_TABLE_VA + formats::BUILDING_ROW_LEN * 5, 1);
    f.finish();
    Notice before;
    before.bytes[0] = 42;
    f.sim.notices.push_back(before);
    f.sim.scratch.freed_cars[3] = formats::Bytes(4, 7);
    EXPECT_TRUE(check_building_placement(f.sim, f.world, 5, 1, 1));
    EXPECT_FALSE(check_building_placement(f.sim, f.world, 6, 1, 1));
    EXPECT_FALSE(check_building_placement(f.sim, f.world, -1, 1, 1));
    // What the Sim collected before the query travels through the view and back.
    ASSERT_EQ(f.sim.notices.size(), 1u);
    EXPECT_EQ(f.sim.notices[0], before);
    EXPECT_EQ(f.sim.scratch.freed_cars.at(3), formats::Bytes(4, 7));
}

TEST(Adapters, WorldPlacementQueryNeedsASim) {
    World empty;
    EXPECT_FALSE(empty.check_building_placement(5, 1, 1));
    TrainFixture f;
    f.image.set_u8(formats::BUILDING_TABLE_VA + formats::BUILDING_ROW_LEN * 5, 1);
    f.finish();
    f.world.sim = Box<Sim>(std::make_unique<Sim>(std::move(f.sim)));
    EXPECT_TRUE(f.world.check_building_placement(5, 1, 1));
    EXPECT_TRUE(f.world.sim);
}

TEST(Adapters, TrainDeleteOfNoTrainDoesNothing) {
    TrainFixture f;
    f.finish();
    const std::int32_t t = f.train(f.company(true), {1});
    Notice n;
    n.bytes[0] = 9;
    f.sim.notices.push_back(n);
    const auto pools = f.sim.map.pools;
    for (const std::int32_t id : {0, -1, t + 1}) {
        scenario_train_delete(f.sim, f.world, id);
        EXPECT_EQ(f.sim.map.pools, pools) << id;
        EXPECT_EQ(f.sim.notices.size(), 1u);
        EXPECT_TRUE(f.sim.deviation_notes.notes.empty());
    }
}

TEST(Adapters, TrainDeleteRemovesTheTrainAndItsCars) {
    TrainFixture f;
    f.finish();
    const std::int32_t company = f.company(true);
    const std::int32_t t = f.train(company, {1, 1});
    scenario_train_delete(f.sim, f.world, t);
    EXPECT_FALSE(find_record<TrainRecord>(f.sim.map, t));
    EXPECT_TRUE(pool_ids(kind_pool(f.sim.map, PoolKind::Car)).empty());
}

}  // namespace
}  // namespace kelbo::sim
