// Games saved in the middle of a month, their bytes pinned, so that work on
// the speed of the calendar and the train step cannot change a single byte a
// save holds: the busy world (32 companies, 500 industries, 1,000 train
// records that never leave the depot) after a game year and half a month,
// and the loops of running trains after half a month, which puts the trains'
// state into the save while they are under way.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "formats/map/map.hpp"
#include "sim/core/fnv.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/tick/clock.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/world/world.hpp"
#include "support/busy_world.hpp"
#include "support/map_image_builder.hpp"
#include "trainstep/trainstep_loops.hpp"

namespace kelbo::sim {
namespace {

TEST(BusyWorldSave, AYearAndAHalfMonthSavesThePinnedBytes) {
    const support::BusyWorldSize size;
    World w = support::busy_world(size);
    const std::uint64_t start = fnv1a64(FNV_OFFSET, w.to_save().to_bytes());
    w.advance(MINUTES_PER_YEAR + MINUTES_PER_MONTH / 2);
    ASSERT_EQ(w.clock, size.start + MINUTES_PER_YEAR + MINUTES_PER_MONTH / 2);
    // The year went through its week and month ends.
    EXPECT_GT(w.sim->step_counters.count("company_month_step"), 0u);
    EXPECT_GT(w.sim->step_counters.count("industry_production_tick"), 0u);
    const formats::Bytes saved = w.to_save().to_bytes();
    const std::uint64_t h = fnv1a64(FNV_OFFSET, saved);
    EXPECT_NE(h, start);
    EXPECT_EQ(h, 0xfdb033ca838c884fu) << std::hex << h;
}

// The busy world is also built bare: no stations to link the industries to,
// no companies to own trains, and more companies than chairmen on the roster.
TEST(BusyWorldSave, SmallAndBareWorldsAreBuilt) {
    struct Case {
        const char* what;
        support::BusyWorldSize size;
        std::int32_t persons;
    };
    const std::vector<Case> cases{
        {"no stations",
         {.side = 64, .companies = 2, .towns = 3, .industries = 5, .stations = 0, .trains = 4},
         2},
        {"no companies",
         {.side = 64, .companies = 0, .towns = 3, .industries = 5, .stations = 3, .trains = 4},
         0},
        {"36 companies",
         {.side = 64, .companies = 36, .towns = 3, .industries = 5, .stations = 3, .trains = 4},
         32},
    };
    for (const Case& c : cases) {
        World w = support::busy_world(c.size);
        ASSERT_TRUE(w.sim) << c.what;
        EXPECT_EQ(pool_ids(w.sim->map.pool(formats::MapPool::Objects)).size(), 5u) << c.what;
        const auto state = state_block(w.sim->map);
        EXPECT_EQ(state.get(formats::StateBlock::person_count), c.persons) << c.what;
        EXPECT_EQ(state.get(formats::StateBlock::unnamed_companies), 0) << c.what;
        w.advance(MINUTES_PER_MONTH);
        EXPECT_EQ(w.clock, c.size.start + MINUTES_PER_MONTH) << c.what;
    }
}

TEST(BusyWorldSave, RunningTrainsSavedMidMonthGiveThePinnedBytes) {
    namespace loops = test::loops;
    auto map =
        formats::Map::parse(support::MapImageBuilder(formats::MAP_VERSION_2348, 136, 108).build());
    ASSERT_TRUE(map.has_value());
    World w =
        World::build(loops::loop_network(std::move(*map), 1, 2), loops::loop_tables(), 12345, 6789);
    w.advance(MINUTES_PER_DAY + MINUTES_PER_MONTH / 2);
    // The trains are on the map and under way when the game is saved.
    EXPECT_GT(w.sim->step_counters.count("train_path_search"), 10u);
    for (const std::int32_t t : pool_ids_i32(w.sim->map, formats::MapPool::Trains))
        EXPECT_EQ(find_record<TrainRecord>(w.sim->map, t)->get(TrainRecord::active), 1) << t;
    const std::uint64_t h = fnv1a64(FNV_OFFSET, w.to_save().to_bytes());
    EXPECT_EQ(h, 0x623fcfd950fb55b9u) << std::hex << h;
}

}  // namespace
}  // namespace kelbo::sim
