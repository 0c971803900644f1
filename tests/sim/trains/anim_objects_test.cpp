// Anim objects and the emissions of cars: the tile list order through the
// view, the emission backlog and its floor, a broken train's puffs and their
// start points (the carry stops at the map's edge), and the anim step's
// frame, point and removal.

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstdint>

#include "sim/core/records.hpp"
#include "sim/core/rng.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/trains/anim_record.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trainstep/motion.hpp"
#include "support/data_image_builder.hpp"
#include "tile_fixture.hpp"

namespace kelbo::sim {
namespace {

using formats::Bytes;
using formats::DATA_IMAGE_BASE;
using formats::MapPool;

constexpr std::uint8_t CAR_TYPE = 3;
constexpr std::uint8_t ENGINE = 7;

struct Fixture {
    Sim sim;
    World world;
    test::DataImageBuilder image;
    std::vector<std::int32_t> frame_counts;
    std::int32_t train = 0, car = 0;

    Fixture() {
        sim.map = testing::tile_map(4, 4);
        auto& m = sim.map;
        m.pool(MapPool::Pool70).record_size = CarRecord::size;
        m.pool(MapPool::Trains).record_size = TrainRecord::size;
        m.pool(MapPool::Pool78).record_size = AnimRecord::size;
        const std::uint32_t row = formats::car_row_va(CAR_TYPE);
        image.set_u8(row + 43, 1).set_u8(row + 47, ENGINE).set_u8(row + 38, 7);
        image.set_i32(formats::engine_row_va(ENGINE) + 54, 1000);
        // Straight from the west edge: entry 6 starts at x 0, one unit a step.
        image.set_f32(DATA_IMAGE_BASE + 6856 + 4 * 6, 1.0f);
        train =
            static_cast<std::int32_t>(*pool_alloc(m, PoolKind::Train, Bytes(TrainRecord::size, 0)));
        car = static_cast<std::int32_t>(*pool_alloc(m, PoolKind::Car, Bytes(CarRecord::size, 0)));
        find_record_mut<TrainRecord>(m, train)->set(TrainRecord::head_car, car);
        auto c = *find_record_mut<CarRecord>(m, car);
        c.set(CarRecord::train, static_cast<std::int16_t>(train));
        c.set(CarRecord::car_type, CAR_TYPE);
        c.set(CarRecord::marks_tile, 1);
        c.set(CarRecord::tile_x, 1);
        c.set(CarRecord::tile_y, 2);
        c.set(CarRecord::dir_in, 6);
        c.set(CarRecord::dir_out, 2);
    }
    TrainStepView open(std::int32_t now) {
        auto t = std::make_shared<formats::ExeTables>();
        t->data_image = image.image();
        t->anim_frame_counts = frame_counts;
        sim.tables = t;
        return TrainStepView::open(sim, world, now);
    }
    RecordSpan<CarRecord> car_rec() { return *find_record_mut<CarRecord>(sim.map, car); }
    std::uint32_t crt_after(std::uint32_t state, int draws) const {
        for (int i = 0; i < draws; ++i)
            CrtRng::step(state);
        return state;
    }
};

TEST(AnimObjects, ViewKeepsTileListsOrderedByKind) {
    Fixture f;
    auto v = f.open(0);
    std::vector<std::uint16_t> ids;
    for (const std::uint8_t kind : {2, 4, 1, 4})
        ids.push_back(v.tile_add_object(2, 2, kind, static_cast<std::int32_t>(ids.size())));
    EXPECT_EQ(testing::list_kinds(f.sim.map, 2, 2), (std::vector<std::uint8_t>{4, 4, 2, 1}));
    EXPECT_EQ(v.tile_find_object(2, 2, 4), ids[1]);  // the older kind 4 first
    EXPECT_EQ(tile_object(f.sim.map, ids[1]).next, ids[3]);
    EXPECT_EQ(v.tile_find_object(2, 2, 3), 0);
    v.close(f.sim);
}

TEST(AnimObjects, RunningBacklogIsFlooredAtThreeThousandMinutes) {
    Fixture f;
    f.car_rec().set(CarRecord::last_emission, 10000);
    f.world.crt_rng = 12345;
    auto v = f.open(20000);
    car_anim_update(v, f.car);
    v.close(f.sim);
    // Floored to 17000, then 18000 and 19000; 20000 is not below now.
    EXPECT_EQ(f.car_rec().get(CarRecord::last_emission), 19000);
    EXPECT_EQ(f.car_rec().get(CarRecord::puff_countdown), 0x60000);
    // With no frame counts each object went at its first step.
    EXPECT_TRUE(f.sim.map.pool(MapPool::Pool78).records.empty());
    EXPECT_TRUE(f.sim.map.pool(MapPool::Structures).records.empty());
    EXPECT_EQ(f.world.crt_rng, f.crt_after(12345, 8));
    EXPECT_EQ(f.sim.step_counters.count("anim_object_step"), 0u);

    // A car type that does not emit while running, and a car off the map.
    for (const bool emits : {false, true}) {
        Fixture g;
        g.image.set_u8(formats::car_row_va(CAR_TYPE) + 43, emits ? 1 : 0);
        if (emits) g.car_rec().set(CarRecord::marks_tile, 0);
        auto w = g.open(20000);
        car_anim_update(w, g.car);
        w.close(g.sim);
        EXPECT_EQ(g.car_rec().get(CarRecord::last_emission), 0);
    }
}

TEST(AnimObjects, StampFarAheadOfTheClockIsFlooredLikeOneFarBehind) {
    // Each emission draws the CRT generator four times; a stamp just below 0
    // once wrapped to minute 0 and emitted every interval up to the clock.
    struct Case {
        std::int32_t stamp, last;
        int emissions;
    };
    for (const Case k :
         {Case{-1, 19000, 2}, Case{-1000, 19000, 2}, Case{-999, 19000, 2},
          Case{INT32_MAX, 19000, 2}, Case{INT32_MIN, 19000, 2}, Case{65536, 19000, 2},
          Case{23000, 23000, 0}, Case{20500, 20500, 0}, Case{18500, 19500, 1}}) {
        Fixture f;
        f.car_rec().set(CarRecord::last_emission, k.stamp);
        f.world.crt_rng = 12345;
        auto v = f.open(20000);
        car_anim_update(v, f.car);
        v.close(f.sim);
        EXPECT_EQ(f.car_rec().get(CarRecord::last_emission), k.last) << k.stamp;
        EXPECT_EQ(f.world.crt_rng, f.crt_after(12345, 4 * k.emissions)) << k.stamp;
    }
    // Before the clock passes the backlog the floor wraps below 0, and a
    // stamp there is where the floor puts it: left alone.
    Fixture f;
    f.car_rec().set(CarRecord::last_emission, -500);
    f.world.crt_rng = 12345;
    auto v = f.open(1000);
    car_anim_update(v, f.car);
    v.close(f.sim);
    EXPECT_EQ(f.car_rec().get(CarRecord::last_emission), 500);
    EXPECT_EQ(f.world.crt_rng, f.crt_after(12345, 4));
}

TEST(AnimObjects, BrokenTrainPuffsEveryThirtyMinutesFromTheCarsPoint) {
    Fixture f;
    f.frame_counts = {0, 0, 0, 0, 0, 0, 100};  // sprite 6 lives on
    find_record_mut<TrainRecord>(f.sim.map, f.train)->set(TrainRecord::broken, 1);
    auto c = f.car_rec();
    c.set(CarRecord::position, 5 << 16);  // tile progress 5
    c.set(CarRecord::last_emission, 9900);
    auto v = f.open(10000);
    car_anim_update(v, f.car);
    v.close(f.sim);
    EXPECT_EQ(f.car_rec().get(CarRecord::last_emission), 9990);
    const auto ids = pool_ids(f.sim.map.pool(MapPool::Pool78));
    ASSERT_EQ(ids.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        const auto a = *find_record<AnimRecord>(f.sim.map, ids[k]);
        EXPECT_EQ(a.get(AnimRecord::created), 9930 + 30 * static_cast<std::int32_t>(k));
        EXPECT_EQ(a.get(AnimRecord::sprite), 6);
        EXPECT_EQ(a.get(AnimRecord::start_x), 5 + 7);  // progress + the type's offset
        EXPECT_EQ(a.get(AnimRecord::start_height), 0);
        EXPECT_EQ(a.get(AnimRecord::frame), 0);
        EXPECT_EQ(a.get(AnimRecord::tile_x), 1);
    }
    EXPECT_EQ(testing::list_kinds(f.sim.map, 1, 2), (std::vector<std::uint8_t>{1, 1, 1}));
    EXPECT_EQ(f.world.crt_rng, f.crt_after(0, 12));  // length 0: no pick along the car
}

TEST(AnimObjects, WreckDrawsAndTheShortestInterval) {
    struct Case {
        double spread;
        std::uint16_t length;
        std::int32_t back;  // minutes since the last emission
        int draws;
    };
    for (const Case k : {
             // Interval 30 x 2 = 60: one puff; a long car picks with two draws,
             // then four velocity draws and two for the wreck.
             Case{2.0, 40000, 61, 2 + 4 + 2},
             Case{2.0, 100, 61, 1 + 4 + 2},
             // A crash factor of 0 would give interval 0: raised to 1 minute, so
             // four puffs of four velocity and two wreck draws each.
             Case{0.0, 0, 5, 4 * 6},
         }) {
        Fixture f;
        formats::Bytes spread(8);  // the f64 spread and crash factor
        formats::store_le(spread, 0, std::bit_cast<std::uint64_t>(k.spread));
        f.image.set_bytes(DATA_IMAGE_BASE + 0xF8, spread);
        f.image.set_u16(formats::car_row_va(CAR_TYPE) + 6, k.length);
        find_record_mut<TrainRecord>(f.sim.map, f.train)->set(TrainRecord::crashed, 1);
        f.car_rec().set(CarRecord::last_emission, 10000 - k.back);
        auto v = f.open(10000);
        car_anim_update(v, f.car);
        v.close(f.sim);
        // The last puff is stamped the minute before now in every case.
        EXPECT_EQ(f.car_rec().get(CarRecord::last_emission), 9999) << k.length;
        EXPECT_EQ(f.world.crt_rng, f.crt_after(0, k.draws)) << k.length;
        EXPECT_TRUE(f.sim.map.pool(MapPool::Pool78).records.empty());
    }
}

TEST(AnimObjects, PuffsCarryIntoTheNeighbourTileButNotOffTheMap) {
    struct Case {
        std::int16_t tile_x, progress;
        std::uint16_t anim_x;
        std::int8_t start_x;
    };
    for (const Case k :
         {Case{1, 70, 2, 13}, Case{3, 70, 3, 77}, Case{2, -20, 1, 51}, Case{0, -20, 0, -13}}) {
        Fixture f;
        f.frame_counts = {0, 0, 0, 0, 0, 0, 100};
        find_record_mut<TrainRecord>(f.sim.map, f.train)->set(TrainRecord::broken, 1);
        auto c = f.car_rec();
        c.set(CarRecord::tile_x, k.tile_x);
        c.set(CarRecord::position, static_cast<std::int32_t>(k.progress) * 65536);
        c.set(CarRecord::last_emission, 9969);
        auto v = f.open(10000);
        car_anim_update(v, f.car);  // one puff at 9999
        v.close(f.sim);
        const auto ids = pool_ids(f.sim.map.pool(MapPool::Pool78));
        ASSERT_EQ(ids.size(), 1u) << k.tile_x << " " << k.progress;
        const auto a = *find_record<AnimRecord>(f.sim.map, ids[0]);
        EXPECT_EQ(a.get(AnimRecord::tile_x), k.anim_x) << k.tile_x << " " << k.progress;
        EXPECT_EQ(a.get(AnimRecord::start_x), k.start_x) << k.tile_x << " " << k.progress;
        EXPECT_EQ(testing::list_kinds(f.sim.map, k.anim_x, 2).size(), 1u);
    }
}

TEST(AnimObjects, StepSetsFramePointAndHeightThenRemoves) {
    Fixture f;
    f.image.set_f32(DATA_IMAGE_BASE + 0x2F8, 0.5f);  // animation time per minute
    auto& m = f.sim.map;
    const auto id =
        static_cast<std::int32_t>(*pool_alloc(m, PoolKind::Anim, Bytes(AnimRecord::size, 0)));
    auto a = *find_record_mut<AnimRecord>(m, id);
    a.set(AnimRecord::kind, AnimRecord::kind_drifting);
    a.set(AnimRecord::sprite, 2);
    a.set(AnimRecord::tile_x, 3);
    a.set(AnimRecord::created, 900);
    a.set(AnimRecord::frame_rate, 0.25f);
    a.set(AnimRecord::vel_x, 0.5f);
    a.set(AnimRecord::vel_y, -0.5f);
    a.set(AnimRecord::vel_height, 2.0f);
    a.set(AnimRecord::start_x, 10);
    a.set(AnimRecord::start_y, 20);
    a.set(AnimRecord::start_height, 5);
    tile_add_object(m, 3, 0, OBJECT_ANIM, id);

    auto step = [&] {
        auto v = f.open(1000);  // t = 50
        anim_object_step(v, static_cast<std::uint64_t>(id));
        v.close(f.sim);
    };
    f.frame_counts = {0, 0, 20};
    step();
    a = *find_record_mut<AnimRecord>(m, id);
    EXPECT_EQ(a.get(AnimRecord::frame), 12);
    EXPECT_EQ(a.get(AnimRecord::sub_x), 35);
    EXPECT_EQ(a.get(AnimRecord::sub_y), static_cast<std::uint8_t>(-5));
    EXPECT_EQ(a.get(AnimRecord::height), 105);
    EXPECT_EQ(f.sim.step_counters.count("anim_object_step"), 1u);

    // Below the floor of the animation time the object stands at its start.
    f.image.set_f32(DATA_IMAGE_BASE + 0x0C, 60.0f);
    step();
    a = *find_record_mut<AnimRecord>(m, id);
    EXPECT_EQ(a.get(AnimRecord::frame), 0);
    EXPECT_EQ(a.get(AnimRecord::sub_x), 10);

    // At its last frame it is taken off its tile and freed.
    f.image.set_f32(DATA_IMAGE_BASE + 0x0C, 0.0f);
    f.frame_counts = {0, 0, 12};
    step();
    EXPECT_FALSE(find_record<AnimRecord>(m, id));
    EXPECT_TRUE(testing::list_kinds(m, 3, 0).empty());
}

}  // namespace
}  // namespace kelbo::sim
