// The train path search: step costs, a fresh route along a line with its
// turn point and goal marks, the flag clean-up with and without its fix,
// planning onward from a goal slot, a way back from a dead end, the cheaper
// of two ways on dearly charged track, and the failures (no track, a full
// ring, every stop on the start tile, an electric engine off the wire, a
// tile outside the company's rights); a search repeated over unchanged track
// takes the way found before, and construction makes it plan afresh.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sim/build/context.hpp"
#include "sim/build/sites/bulldoze.hpp"
#include "sim/build/track/route.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/track/track_record.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trains/train_stop.hpp"
#include "sim/trains/type_rows.hpp"
#include "sim/trainstep/path.hpp"
#include "support/data_image_builder.hpp"
#include "tile_fixture.hpp"

namespace kelbo::sim {
namespace {

using formats::Bytes;
using formats::MapPool;
using T = TrainRecord;

constexpr std::uint8_t EAST_WEST = (1u << 2) | (1u << 6);
constexpr std::uint8_t CAR_TYPE = 3;
constexpr std::uint8_t ENGINE = 7;

struct PathFixture {
    Sim sim;
    World world;
    test::DataImageBuilder image;
    std::int32_t train = 0, car = 0;

    explicit PathFixture(std::uint32_t width = 12) {
        sim.map = testing::tile_map(width, 12);
        auto& m = sim.map;
        m.pool(MapPool::Pool70).record_size = CarRecord::size;
        m.pool(MapPool::Trains).record_size = T::size;
        m.pool(MapPool::TrackPieces).record_size = TrackRecord::size;
        m.pool(MapPool::Companies).record_size = CompanyRecord::size;
        m.pool(MapPool::Stations).record_size = StationRecord::size;
        image.set_u8(formats::car_row_va(CAR_TYPE) + 47, ENGINE);
        train = static_cast<std::int32_t>(*pool_alloc(m, PoolKind::Train, Bytes(T::size, 0)));
        car = static_cast<std::int32_t>(*pool_alloc(m, PoolKind::Car, Bytes(CarRecord::size, 0)));
        auto t = *find_record_mut<T>(m, train);
        t.set(T::head_car, car);
        t.set(T::cars, 1);
        auto c = *find_record_mut<CarRecord>(m, car);
        c.set(CarRecord::train, static_cast<std::int16_t>(train));
        c.set(CarRecord::car_type, CAR_TYPE);
        m.train_extras.push_back(
            {.cars = {}, .route = {}, .train_id = static_cast<std::uint64_t>(train)});
    }
    std::int32_t lay(std::int32_t x, std::int32_t y, std::uint8_t dirs, std::uint8_t flags = 0,
                     std::uint8_t owner = 0) {
        Bytes b(TrackRecord::size, 0);
        b[0] = dirs;
        b[2] = owner;
        b[35] = flags;
        const auto id = static_cast<std::int32_t>(*pool_alloc(sim.map, PoolKind::Track, b));
        map_tile(sim.map, x, y)->set(formats::TileFields::track, static_cast<std::uint16_t>(id));
        return id;
    }
    void line(std::int32_t x0, std::int32_t x1, std::int32_t y, std::uint8_t flags = 0) {
        for (std::int32_t x = x0; x <= x1; ++x)
            lay(x, y, EAST_WEST, flags);
    }
    void start_at(std::int16_t x, std::int16_t y) {
        auto c = *find_record_mut<CarRecord>(sim.map, car);
        c.set(CarRecord::tile_x, x);
        c.set(CarRecord::tile_y, y);
    }
    void waypoint(std::int16_t x, std::int16_t y) {
        auto& cars = sim.map.train_extras.back().cars;
        const std::size_t at = cars.size();
        cars.resize(at + TrainStop::size, 0);
        cars[at + 3] = TrainStop::flag_waypoint;
        cars[at + 10] = static_cast<std::uint8_t>(x);
        cars[at + 12] = static_cast<std::uint8_t>(y);
        auto t = *find_record_mut<T>(sim.map, train);
        t.set(T::cars, static_cast<std::uint8_t>(cars.size() / TrainStop::size));
    }
    // A straight line on row 5 from x 1 to x1, the train at x 3 bound for x goal.
    TrainStepView open_on_line(std::int32_t x1, std::int16_t goal) {
        line(1, x1, 5);
        start_at(3, 5);
        waypoint(goal, 5);
        return open();
    }
    // The line on row 5 from x 1 to 9 and the train at x 3, planned to its
    // first stop at x 5 (three slots) and then sent on to its second at x 8.
    TrainStepView open_sent_onward() {
        line(1, 9, 5);
        start_at(3, 5);
        waypoint(5, 5);
        waypoint(8, 5);
        TrainStepView v = open();
        EXPECT_TRUE(train_path_search(v, train));
        EXPECT_EQ(v.read(T::route_count, train), 3);
        v.write(T::current_stop, train, 1);
        return v;
    }
    TrainStepView open() {
        auto t = std::make_shared<formats::ExeTables>();
        t->data_image = image.image();
        sim.tables = t;
        return TrainStepView::open(sim, world, 0);
    }
};

struct Slot {
    std::uint32_t x, y, dir_a, dir_b, flags_low;
};

Slot slot(const TrainStepView& v, std::int32_t train, std::uint32_t i) {
    return {v.route_get(train, RouteColumn::X, i), v.route_get(train, RouteColumn::Y, i),
            v.route_get(train, RouteColumn::DirA, i), v.route_get(train, RouteColumn::DirB, i),
            v.route_flags_low(train, i)};
}

TEST(TrainPath, StepCosts) {
    PathFixture f;
    f.lay(2, 2, EAST_WEST, 0, 4);
    auto v = f.open();
    struct Case {
        std::uint8_t exit, travel;
        std::int32_t company, cost;
    };
    for (const Case c : {Case{2, 2, 0, 2}, Case{3, 3, 0, 3}, Case{2, 2, 4, 2}, Case{2, 2, 5, 6},
                         Case{3, 3, 5, 9}, Case{2, 6, 5, 18}, Case{3, 7, 5, 27}, Case{6, 2, 4, 6}})
        EXPECT_EQ(train_path_step_cost(v, 2, 2, c.exit, c.travel, c.company), c.cost)
            << int(c.exit) << " " << int(c.travel) << " " << c.company;
    EXPECT_EQ(train_path_step_cost(v, 5, 5, 2, 2, 4), 6);  // no track: not the company's
    v.close(f.sim);
}

TEST(TrainPath, FreshRouteAlongALine) {
    PathFixture f;
    auto v = f.open_on_line(9, 7);
    ASSERT_TRUE(train_path_search(v, f.train));
    EXPECT_EQ(v.read(T::route_flag, f.train), 1);
    EXPECT_EQ(v.read(T::route_steps, f.train), 32);
    EXPECT_EQ(v.read(T::route_count, f.train), 5);
    EXPECT_EQ(v.read(T::route_tail, f.train), 4);
    EXPECT_EQ(v.read(T::planned_tiles, f.train), 5);
    EXPECT_EQ(v.read(T::path_failed, f.train), 0);
    for (std::uint32_t i = 0; i < 5; ++i) {
        const Slot s = slot(v, f.train, i);
        EXPECT_EQ(s.x, 3 + i);
        EXPECT_EQ(s.y, 5u);
        EXPECT_EQ(s.dir_b, 2u) << i;
        EXPECT_EQ(s.dir_a, 6u) << i;
    }
    EXPECT_EQ(slot(v, f.train, 0).flags_low & 0x0F, 0x05);  // turn point
    EXPECT_EQ(slot(v, f.train, 2).flags_low & 0x0F, 0x04);
    EXPECT_EQ(slot(v, f.train, 4).flags_low & 0x0F, 0x0D);  // goal
    // Slots not written keep the marker pattern.
    EXPECT_EQ(v.route_get(f.train, RouteColumn::Flags, 5), 0xBAADu);
    v.close(f.sim);
}

TEST(TrainPath, ASearchOverManyTilesFindsTheSameWay) {
    // Far more states than the search's table starts with.
    PathFixture f(250);
    auto v = f.open_on_line(240, 230);
    ASSERT_TRUE(train_path_search(v, f.train));
    EXPECT_EQ(v.read(T::path_failed, f.train), 0);
    EXPECT_EQ(v.read(T::route_count, f.train), 32);
    for (std::uint32_t i = 0; i < 32; ++i) {
        const Slot s = slot(v, f.train, i);
        EXPECT_EQ(s.x, 3 + i) << i;
        EXPECT_EQ(s.y, 5u);
        EXPECT_EQ(s.dir_a, 6u) << i;
    }
    v.close(f.sim);
}

TEST(TrainPath, FlagCleanUpFollowsTheFix) {
    struct Case {
        std::uint64_t fix;
        std::uint32_t even, odd;
    };
    for (const Case c : {Case{0, 0xF005, 0xBAA4}, Case{1ull << 13, 0x3005, 0x3A04}}) {
        PathFixture f;
        f.sim.fix_bits = c.fix;
        f.line(1, 9, 5);
        f.start_at(3, 5);
        f.waypoint(7, 5);
        auto v = f.open();
        ASSERT_TRUE(train_path_search(v, f.train));
        EXPECT_EQ(v.route_get(f.train, RouteColumn::Flags, 0), c.even) << c.fix;
        EXPECT_EQ(v.route_get(f.train, RouteColumn::Flags, 1), c.odd) << c.fix;
        v.close(f.sim);
    }
}

TEST(TrainPath, OnwardFromAGoalRewritesTheStartMarkedEight) {
    PathFixture f;
    auto v = f.open_sent_onward();
    ASSERT_TRUE(train_path_search(v, f.train));
    EXPECT_EQ(v.read(T::route_count, f.train), 7);
    const Slot again = slot(v, f.train, 3);
    EXPECT_EQ(again.x, 5u);
    EXPECT_EQ(again.flags_low & 0x0F, 0x0C);
    EXPECT_EQ(slot(v, f.train, 6).x, 8u);
    EXPECT_EQ(slot(v, f.train, 6).flags_low & 0x09, 0x09);
    v.close(f.sim);
}

TEST(TrainPath, ARouteBlockCutShortTakesTheCellsItHoldsAndNotesTheRest) {
    PathFixture f;
    auto v = f.open_sent_onward();
    // The flags column ends inside slot 4's cell: slots 3 onward have whole
    // tile and direction cells, and only slot 3 a whole flags cell.
    f.sim.map.train_extras.back().route.resize(6 * 32 + 2 * 4 + 1);
    ASSERT_TRUE(train_path_search(v, f.train));
    EXPECT_EQ(v.read(T::route_count, f.train), 7);
    EXPECT_EQ(slot(v, f.train, 3).x, 5u);
    EXPECT_EQ(slot(v, f.train, 3).flags_low & 0x0F, 0x0C);
    for (std::uint32_t i = 4; i < 7; ++i) {
        EXPECT_EQ(slot(v, f.train, i).x, 2 + i) << i;
        EXPECT_EQ(slot(v, f.train, i).dir_b, 2u) << i;
        EXPECT_EQ(v.route_get(f.train, RouteColumn::Flags, i), 0u) << i;
    }
    // The byte of slot 4's cut cell is left as it was.
    EXPECT_EQ(f.sim.map.train_extras.back().route.back(), 0x0D);
    v.close(f.sim);
    EXPECT_NE(f.sim.deviation_notes.find("route_index"), nullptr);
}

TEST(TrainPath, OnwardFromADeadEndRunsBack) {
    // The train last moved east onto (5,5); the goal lies behind it and the
    // line ends at (6,5), so the way runs out and back.
    PathFixture f;
    f.line(1, 5, 5);
    f.lay(6, 5, 1u << 6);
    f.start_at(4, 5);
    f.waypoint(6, 5);
    f.waypoint(2, 5);
    auto v = f.open();
    ASSERT_TRUE(train_path_search(v, f.train));
    ASSERT_EQ(v.read(T::route_count, f.train), 3);
    v.write(T::current_stop, f.train, 1);
    ASSERT_TRUE(train_path_search(v, f.train));
    // 6 (goal, again, marked 8), then back through 5, 4, 3 to 2.
    const std::int32_t count = v.read(T::route_count, f.train);
    ASSERT_EQ(count, 8);
    std::vector<std::uint32_t> xs;
    for (std::int32_t i = 0; i < count; ++i)
        xs.push_back(slot(v, f.train, static_cast<std::uint32_t>(i)).x);
    EXPECT_EQ(xs, (std::vector<std::uint32_t>{4, 5, 6, 6, 5, 4, 3, 2}));
    EXPECT_EQ(slot(v, f.train, 7).flags_low & 0x09, 0x09);
    v.close(f.sim);
}

TEST(TrainPath, OnAnotherOwnersTrackTheCheaperOfTwoWaysWins) {
    // Two ways from (2,6) to (8,6), both on track of another owner: along
    // the row, six steps of 6 (37 with the seed's 1), or over the bend above
    // it, six steps of 9 and 6 (49). The queue must hand out its entries in
    // cost order although they lie up to a reversal of a diagonal (27) apart.
    PathFixture f;
    const auto company = static_cast<std::int32_t>(
        *pool_alloc(f.sim.map, PoolKind::Company, Bytes(CompanyRecord::size, 0)));
    find_record_mut<CompanyRecord>(f.sim.map, company)->set(CompanyRecord::territory_rights[0], 1);
    find_record_mut<T>(f.sim.map, f.train)->set(T::company, company);
    const auto lay = [&](std::int32_t x, std::int32_t y, std::uint8_t dirs) {
        f.lay(x, y, dirs, 0, 9);
    };
    lay(2, 6, (1u << 2) | (1u << 1));
    for (std::int32_t x = 3; x <= 6; ++x)
        lay(x, 6, EAST_WEST);
    lay(7, 6, EAST_WEST | (1u << 7));
    lay(8, 6, 1u << 6);
    lay(3, 5, (1u << 5) | (1u << 1));
    lay(4, 4, (1u << 5) | (1u << 2));
    lay(5, 4, (1u << 6) | (1u << 3));
    lay(6, 5, (1u << 7) | (1u << 3));
    f.start_at(2, 6);
    f.waypoint(8, 6);
    auto v = f.open();
    ASSERT_TRUE(train_path_search(v, f.train));
    const std::int32_t count = v.read(T::route_count, f.train);
    ASSERT_EQ(count, 7);
    for (std::int32_t i = 0; i < count; ++i) {
        const Slot s = slot(v, f.train, static_cast<std::uint32_t>(i));
        EXPECT_EQ(s.x, 2u + static_cast<std::uint32_t>(i));
        EXPECT_EQ(s.y, 6u) << i;
    }
    v.close(f.sim);
}

TEST(TrainPath, Failures) {
    {  // no track under the start: no seeds
        PathFixture f;
        f.start_at(3, 5);
        f.waypoint(7, 5);
        auto v = f.open();
        EXPECT_FALSE(train_path_search(v, f.train));
        EXPECT_EQ(v.read(T::path_failed, f.train), 1);
        // A failed train is not searched again until its stop is set.
        f.line(1, 9, 5);
        EXPECT_FALSE(train_path_search(v, f.train));
        v.close(f.sim);
    }
    {  // every stop on the start tile
        PathFixture f;
        f.line(1, 9, 5);
        f.start_at(3, 5);
        f.waypoint(3, 5);
        f.waypoint(3, 5);
        auto v = f.open();
        EXPECT_FALSE(train_path_search(v, f.train));
        EXPECT_EQ(v.read(T::path_failed, f.train), 0);
        EXPECT_EQ(v.read(T::current_stop, f.train), 1);  // 0 → 1 → 0 → 1
        v.close(f.sim);
    }
    {  // a full ring: false, nothing marked
        PathFixture f;
        f.line(1, 9, 5);
        f.start_at(3, 5);
        f.waypoint(7, 5);
        auto v = f.open();
        train_route_init(v, f.train);
        v.write(T::route_count, f.train, 32);
        v.write(T::route_tail, f.train, 0);
        v.route_set_step(f.train, 0, 3, 5, 6, 2);
        EXPECT_FALSE(train_path_search(v, f.train));
        EXPECT_EQ(v.read(T::path_failed, f.train), 0);
        EXPECT_EQ(v.read(T::route_count, f.train), 32);
        v.close(f.sim);
    }
}

TEST(TrainPath, ElectricEnginesAndRightsLimitTheWay) {
    struct Case {
        bool electric_engine, wire_at_goal;
        std::uint8_t rights;
        bool found;
    };
    for (const Case c : {Case{false, false, 1, true}, Case{true, true, 1, true},
                         Case{true, false, 1, false}, Case{false, false, 0, false}}) {
        PathFixture f;
        if (c.electric_engine)
            f.image.set_u8(formats::engine_row_va(ENGINE) + 40, EngineTypeBytes::kind_electric);
        const auto company = static_cast<std::int32_t>(
            *pool_alloc(f.sim.map, PoolKind::Company, Bytes(CompanyRecord::size, 0)));
        find_record_mut<CompanyRecord>(f.sim.map, company)
            ->set(CompanyRecord::territory_rights[0], c.rights);
        find_record_mut<T>(f.sim.map, f.train)->set(T::company, company);
        f.line(1, 6, 5, TrackRecord::flag_electric);
        f.line(7, 9, 5, c.wire_at_goal ? TrackRecord::flag_electric : 0);
        f.start_at(3, 5);
        f.waypoint(8, 5);
        auto v = f.open();
        EXPECT_EQ(train_path_search(v, f.train), c.found)
            << c.electric_engine << c.wire_at_goal << int(c.rights);
        EXPECT_EQ(v.read(T::path_failed, f.train), c.found ? 0 : 1);
        v.close(f.sim);
    }
}

TEST(TrainPath, AmongEqualCostsTheStateQueuedLastGoesFirst) {
    // Two branches of equal cost from (3,5) to (6,5): north-east first in
    // the exit order, south-east second; the south-east one is taken.
    PathFixture f;
    f.lay(2, 5, 1u << 2);
    f.lay(3, 5, (1u << 6) | (1u << 1) | (1u << 3));
    f.lay(4, 4, (1u << 5) | (1u << 2));
    f.lay(5, 4, (1u << 6) | (1u << 3));
    f.lay(4, 6, (1u << 7) | (1u << 2));
    f.lay(5, 6, (1u << 6) | (1u << 1));
    f.lay(6, 5, (1u << 7) | (1u << 5));
    f.start_at(2, 5);
    f.waypoint(6, 5);
    auto v = f.open();
    ASSERT_TRUE(train_path_search(v, f.train));
    ASSERT_EQ(v.read(T::route_count, f.train), 5);
    std::vector<std::uint32_t> ys;
    for (std::uint32_t i = 0; i < 5; ++i)
        ys.push_back(slot(v, f.train, i).y);
    EXPECT_EQ(ys, (std::vector<std::uint32_t>{5, 5, 6, 6, 5}));
    EXPECT_EQ(slot(v, f.train, 4).dir_a, 5u);  // arrived from the south-west
    v.close(f.sim);
}

TEST(TrainPath, TrackWellInsideTheMapKeepsTheSearchOffTheBorder) {
    struct Case {
        std::int32_t least;
        bool found;
    };
    for (const Case c : {Case{3, false}, Case{2, true}}) {
        PathFixture f;
        f.sim.map.state.resize(formats::StateBlock::track_extent[3].at + 4, 0);
        const std::int32_t extent[4] = {c.least, c.least, 8, 8};
        for (std::size_t i = 0; i < 4; ++i)
            state_block(f.sim.map).set(formats::StateBlock::track_extent[i], extent[i]);
        f.line(1, 9, 5);
        f.start_at(5, 5);
        f.waypoint(1, 5);  // inside the three-tile border
        auto v = f.open();
        EXPECT_EQ(train_path_search(v, f.train), c.found) << c.least;
        v.close(f.sim);
    }
}

// The route block and ring of a train, as a search leaves them.
struct Planned {
    Bytes route;
    std::int32_t count, tail, planned;
    friend bool operator==(const Planned&, const Planned&) = default;
};

Planned planned(const TrainStepView& v, std::int32_t train) {
    return {v.extras(train)->route, v.read(T::route_count, train), v.read(T::route_tail, train),
            v.read(T::planned_tiles, train)};
}

// The train's route freed and its failure lifted, as before its first search.
void plan_again(TrainStepView& v, std::int32_t train) {
    v.write(T::route_flag, train, 0);
    v.write(T::route_count, train, 0);
    v.write(T::path_failed, train, 0);
}

TEST(TrainPath, ASearchRepeatedOverTheSameTrackTakesTheWayFoundBefore) {
    PathFixture f;
    auto v = f.open_on_line(9, 7);
    ASSERT_TRUE(train_path_search(v, f.train));
    const Planned first = planned(v, f.train);
    EXPECT_EQ(path_ways_reused(v.scratch.path_tables), 0u);
    plan_again(v, f.train);
    ASSERT_TRUE(train_path_search(v, f.train));
    EXPECT_EQ(path_ways_reused(v.scratch.path_tables), 1u);
    EXPECT_EQ(planned(v, f.train), first);
    // Turned off, the search runs again and writes the same.
    v.scratch.path_tables.set_reuse(false);
    plan_again(v, f.train);
    ASSERT_TRUE(train_path_search(v, f.train));
    EXPECT_EQ(path_ways_reused(v.scratch.path_tables), 1u);
    EXPECT_EQ(planned(v, f.train), first);
    EXPECT_EQ(v.step_counters.count("train_path_search"), 3u);
    v.close(f.sim);
}

TEST(TrainPath, ConstructionMakesTheNextSearchPlanAfresh) {
    {  // a piece bulldozed out of the line: no way any more
        PathFixture f;
        auto v = f.open_on_line(9, 7);
        ASSERT_TRUE(train_path_search(v, f.train));
        OpContext ctx = OpContext::open(v);
        std::int64_t value = 0;
        tile_track_edit(ctx, 5, 5, 0, 0, false, value);
        plan_again(v, f.train);
        EXPECT_FALSE(train_path_search(v, f.train));
        EXPECT_EQ(v.read(T::path_failed, f.train), 1);
        v.close(f.sim);
    }
    {  // the gap of a line closed: a way where the last search found none
        PathFixture f;
        f.line(1, 4, 5);
        f.line(6, 9, 5);
        f.start_at(3, 5);
        f.waypoint(7, 5);
        auto v = f.open();
        EXPECT_FALSE(train_path_search(v, f.train));
        plan_again(v, f.train);
        EXPECT_FALSE(train_path_search(v, f.train));
        EXPECT_EQ(path_ways_reused(v.scratch.path_tables), 1u);
        OpContext ctx = OpContext::open(v);
        track_piece_put(ctx, 5, 5, EAST_WEST, 0, 0, 0);
        plan_again(v, f.train);
        ASSERT_TRUE(train_path_search(v, f.train));
        EXPECT_EQ(path_ways_reused(v.scratch.path_tables), 1u);
        EXPECT_EQ(v.read(T::route_count, f.train), 5);
        v.close(f.sim);
    }
}

}  // namespace
}  // namespace kelbo::sim
