// A year of running trains with the path search's remembered ways and the
// same year with every search made afresh end in the same records, byte for
// byte: the loops of trains following each other round, with a piece of
// one loop bulldozed under them after a quarter, so that the ways they
// remembered lead over the gap; and computer companies whose lines grow
// while their trains run.

#include <gtest/gtest.h>

#include <cstdint>

#include "ai/ai_line_fixture.hpp"
#include "formats/map/map.hpp"
#include "sim/build/context.hpp"
#include "sim/build/sites/bulldoze.hpp"
#include "sim/core/pool.hpp"
#include "sim/network/state_digest.hpp"
#include "sim/tick/clock.hpp"
#include "sim/trainstep/path.hpp"
#include "sim/world/world.hpp"
#include "support/map_image_builder.hpp"
#include "trainstep/trainstep_loops.hpp"

namespace kelbo::sim {
namespace {

// What the two runs are compared by: every record, tile and route of the
// map, the saved bytes and the peers' state digest.
void expect_same_year(World& with, World& without) {
    ASSERT_TRUE(with.sim && without.sim);
    EXPECT_TRUE(with.sim->map == without.sim->map);
    EXPECT_EQ(with.to_save().to_bytes(), without.to_save().to_bytes());
    EXPECT_EQ(compute_state_digest(with, &with.sim->map),
              compute_state_digest(without, &without.sim->map));
    EXPECT_EQ(with.sim->scratch, without.sim->scratch);
    EXPECT_EQ(with.sim->step_counters.count("train_path_search"),
              without.sim->step_counters.count("train_path_search"));
    // The ways were taken again in the one run and never in the other.
    EXPECT_GT(path_ways_reused(with.sim->scratch.path_tables), 0u);
    EXPECT_EQ(path_ways_reused(without.sim->scratch.path_tables), 0u);
}

TEST(TrainPathReuse, AYearOfTheLoopsEndsInTheSameRecords) {
    namespace loops = test::loops;
    const auto run = [](bool reuse) {
        auto map = formats::Map::parse(
            support::MapImageBuilder(formats::MAP_VERSION_2348, 136, 108).build());
        EXPECT_TRUE(map.has_value());
        World w = World::build(loops::loop_network(std::move(*map), 1, 2), loops::loop_tables(),
                               12345, 6789);
        w.sim->scratch.path_tables.set_reuse(reuse);
        w.advance(3 * MINUTES_PER_MONTH);
        w.with_sim([](Sim& s, World& world) {
            TrainStepView v = TrainStepView::open(s, world, world.clock);
            OpContext ctx = OpContext::open(v);
            std::int64_t value = 0;
            // A piece of the top side of the first loop.
            tile_track_edit(ctx, 40, 10, 0, 0, false, value);
            v.close(s);
        });
        w.advance(MINUTES_PER_YEAR - 3 * MINUTES_PER_MONTH);
        return w;
    };
    World with = run(true);
    World without = run(false);
    expect_same_year(with, without);
}

TEST(TrainPathReuse, AYearOfComputerCompaniesBuildingEndsInTheSameRecords) {
    const auto run = [](bool reuse) {
        auto game = std::make_unique<testing::AiGame>(128, 3, 40, 3);
        game->sim().scratch.path_tables.set_reuse(reuse);
        const std::uint64_t mark = game->map().track_mark.value();
        game->run_supplied_months(12, 12);
        // The companies laid track during the year while their trains ran.
        EXPECT_GT(game->map().track_mark.value(), mark);
        EXPECT_GT(pool_ids(game->map().pool(formats::MapPool::Trains)).size(), 0u);
        return game;
    };
    const auto with = run(true);
    const auto without = run(false);
    expect_same_year(with->world, without->world);
}

}  // namespace
}  // namespace kelbo::sim
