// Train physics: the grade factor's three branches, the speed held on a
// grade, track and train grades, the incident chance's year rules, the
// active robber gangs, piece lengths and the point of a car on its piece.

#include "sim/trains/physics.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "sim/core/pow.hpp"
#include "sim/core/records.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trainstep/mem.hpp"
#include "support/data_image_builder.hpp"
#include "tile_fixture.hpp"

namespace kelbo::sim {
namespace {

using formats::DATA_IMAGE_BASE;

constexpr std::uint32_t LANE_SIDE = DATA_IMAGE_BASE + 160728;
constexpr std::uint32_t lane_va(std::uint8_t in, std::uint8_t out) {
    return LANE_SIDE + ((32u * in + 4u * out) & 0xFF);
}

TEST(TrainPhysics, ToI32SaturatesThenKeepsTheLowBits) {
    EXPECT_EQ(to_i32(-3.9), -3);
    EXPECT_EQ(to_i32(std::nan("")), 0);
    EXPECT_EQ(to_i32(4294967297.0), 1);  // 2^32 + 1
    EXPECT_EQ(to_i32(1e300), -1);        // the largest i64, low 32 bits
    EXPECT_EQ(to_i32(-1e300), 0);        // the smallest i64, low 32 bits
}

TEST(TrainPhysics, GradeFactorBranches) {
    EXPECT_EQ(grade_factor(0.0), 1.0);  // level: the linear branch, not the power
    EXPECT_EQ(grade_factor(-0.02), 10 * -0.02 + 1);
    EXPECT_EQ(grade_factor(-0.03), 10 * -0.03 + 1);
    EXPECT_EQ(grade_factor(-0.031), 0.7000000067055225);
    EXPECT_EQ(grade_factor(0.05), deterministic_pow(20 * 0.05 + 1, 2.3));
}

TEST(TrainPhysics, EngineRowTakesItsWeightFromTheImage) {
    test::DataImageBuilder b;
    const std::uint32_t row = formats::engine_row_va(5);
    b.set_i32(row + 20, 60).set_i32(row + 32, 100).set_u8(row + 40, 2).set_i32(row + 46, 777);
    const auto e = engine_type_row(b.image(), 5);
    EXPECT_EQ(e.top_speed, 60);
    EXPECT_EQ(e.haul_allowance, 100);
    EXPECT_EQ(e.engine_kind, 2);
    EXPECT_EQ(e.engine_weight, 777);
}

TEST(TrainPhysics, SpeedOnGrade) {
    formats::EngineTypeRow row;
    row.top_speed = 50;
    row.power = 1000;
    row.haul_allowance = 300;
    row.engine_weight = 200;
    const std::array<double, 4> ones{1, 1, 1, 1};
    const std::int32_t top = 50 << 16;
    // A load within the allowance holds the top speed, less the age.
    EXPECT_EQ(train_speed_on_grade(row, 500, 0.0f, false, 0, ones), top);
    const double g = static_cast<float>(20 * 0.005);
    EXPECT_EQ(train_speed_on_grade(row, 500, 0.0f, false, 20, ones), to_i32((1 - g) * top));
    EXPECT_EQ(train_speed_on_grade(row, 500, 0.0f, false, 90, ones),
              train_speed_on_grade(row, 500, 0.0f, false, 50, ones));
    // A curve weighs the load × 1.4 (300 → 420, still within) and slows by 0.6.
    EXPECT_EQ(train_speed_on_grade(row, 300, 0.0f, true, 0, ones), to_i32(top * 0.6));
    EXPECT_EQ(train_speed_on_grade(row, 500, 0.0f, false, 0, {1, 1, 0.5f, 0.5}), top / 4);
    // Below 1.0 the speed is raised to 1.0.
    row.top_speed = 0;
    EXPECT_EQ(train_speed_on_grade(row, 500, 0.0f, false, 0, ones), 65536);
    row.top_speed = 50;
    // More load, or an uphill grade, is slower.
    const std::int32_t heavy = train_speed_on_grade(row, 5000, 0.0f, false, 0, ones);
    EXPECT_LT(heavy, top);
    EXPECT_LT(train_speed_on_grade(row, 5000, 0.02f, false, 0, ones), heavy);
    // A mild downhill grade lightens the load.
    EXPECT_GT(train_speed_on_grade(row, 5000, -0.02f, false, 0, ones), heavy);
    // Exactly: (5000 - 500) × 1 / 920 power steps of 0.98.
    EXPECT_EQ(heavy, to_i32(deterministic_pow(0.98, 4500 / 920.0) * top));
}

TEST(TrainPhysics, TrackGradeFromCornerHeights) {
    // Corners 0 = (x, y), 1 = (x + 1, y), 2 = (x + 1, y + 1), 3 = (x, y + 1).
    struct Case {
        std::array<std::int32_t, 4> h;
        std::uint8_t in, out;
        double want;
    };
    for (const Case k : {
             Case{{0, 10, 10, 0}, 6, 2, 10 * 0.005},           // edge to edge
             Case{{0, 10, 10, 0}, 7, 3, 10 * 0.005 * 0.7092},  // corner 0 to corner 2
             Case{{0, 10, 10, 0}, 6, 3, 10 * 0.005 * 0.85},    // edge to corner
             Case{{-1, 0, 0, 0}, 0, 4, (0 - -1) * 0.005},      // (-1 + 0) >> 1 = -1
             Case{{5, 5, 5, 5}, 1, 5, 0.0},
         }) {
        auto height = [&](std::uint32_t corner) { return k.h[corner]; };
        EXPECT_EQ(track_grade(height, {0, 1, 2, 3}, k.in, k.out), k.want)
            << int(k.in) << "->" << int(k.out);
    }
}

TEST(TrainPhysics, TrainGradeWeighsTheFirstTwoCarsOrFallsBack) {
    Sim sim;
    World world;
    sim.map = testing::tile_map(4, 4);
    sim.map.pool(formats::MapPool::Pool70).record_size = CarRecord::size;
    sim.map.pool(formats::MapPool::Trains).record_size = TrainRecord::size;
    test::DataImageBuilder b;
    b.set_f32(DATA_IMAGE_BASE + 12, 0.25f);
    auto tables = std::make_shared<formats::ExeTables>();
    tables->data_image = b.image();
    tables->car_types.resize(3);
    tables->car_types[1].empty_value = 100;
    tables->car_types[2].empty_value = 300;
    sim.tables = tables;
    auto& m = sim.map;
    // Tile (1, 1) rises 8 from west to east.
    testing::corner(m, 2, 1) = 8;
    testing::corner(m, 2, 2) = 8;
    const auto train = static_cast<std::int32_t>(
        *pool_alloc(m, PoolKind::Train, formats::Bytes(TrainRecord::size, 0)));
    const auto head = static_cast<std::int32_t>(
        *pool_alloc(m, PoolKind::Car, formats::Bytes(CarRecord::size, 0)));
    const auto second = static_cast<std::int32_t>(
        *pool_alloc(m, PoolKind::Car, formats::Bytes(CarRecord::size, 0)));
    auto t = find_record_mut<TrainRecord>(m, train);
    t->set(TrainRecord::head_car, head);
    auto h = find_record_mut<CarRecord>(m, head);
    h->set(CarRecord::next_car, static_cast<std::int16_t>(second));
    h->set(CarRecord::car_type, 1);
    h->set(CarRecord::tile_x, 1);
    h->set(CarRecord::tile_y, 1);
    h->set(CarRecord::dir_in, 6);
    h->set(CarRecord::dir_out, 2);
    find_record_mut<CarRecord>(m, second)->set(CarRecord::car_type, 2);

    auto grade = [&] {
        auto v = TrainStepView::open(sim, world, 0);
        const double g = train_grade(v, train);
        v.close(sim);
        return g;
    };
    EXPECT_EQ(grade(), 0.25);  // not active
    t->set(TrainRecord::active, 1);
    EXPECT_EQ(grade(), 0.25);  // no car marks a tile
    h->set(CarRecord::marks_tile, 1);
    EXPECT_EQ(grade(), static_cast<double>(static_cast<float>(100 * 0.04)) / 100);
    find_record_mut<CarRecord>(m, second)->set(CarRecord::marks_tile, 1);  // on level track
    EXPECT_EQ(grade(), static_cast<double>(static_cast<float>(100 * 0.04)) / 400);
}

TEST(TrainPhysics, IncidentChanceYearRules) {
    formats::EngineTypeRow row;
    IncidentChanceInput in;
    in.company_factor = 1.0;
    in.motion_count = 10;
    in.reliability_base = 0.001f;
    in.throttle = 85.0f;
    in.weight = 100;
    in.condition = 100.0f;
    in.service_year = 1900;
    auto at = [&](std::uint16_t year, auto&& change) {
        IncidentChanceInput i = in;
        i.year = year;
        change(i);
        return train_incident_chance(row, i);
    };
    auto same = [](IncidentChanceInput&) {};
    EXPECT_EQ(at(1900, same), 0.0);
    EXPECT_EQ(at(1899, same), 0.0);
    const double second = at(1902, same);
    EXPECT_GT(second, 0.0);
    // One year in service: 31/32 of the next year's figure and × 0.6.
    EXPECT_NEAR(at(1901, same) / second, 31.0 / 32 * 0.6, 1e-6);
    // Worn condition triples it; halfway it is × 1.5 of full.
    EXPECT_NEAR(at(1902, [](auto& i) { i.condition = 0.5f; }) / second, 3.0, 1e-6);
    EXPECT_NEAR(at(1902, [](auto& i) { i.condition = 50.0f; }) / second, 1.5, 1e-6);
    EXPECT_NEAR(at(1902, [](auto& i) { i.reduced_risk = true; }) / second, 0.75, 1e-6);
    // A tiny company factor divides by the f32 nearest 0.01, not by itself.
    EXPECT_EQ(at(1902, [](auto& i) { i.company_factor = 0.001; }),
              at(1902, [](auto& i) { i.company_factor = 0.009999999776482582; }));
    // Later eras are safer: the service year moves along to keep the age.
    auto era = [&](std::uint16_t year) {
        return at(year, [year](auto& i) { i.service_year = static_cast<std::uint16_t>(year - 2); });
    };
    EXPECT_NEAR(era(1920) / era(1919), 0.85, 1e-6);
    EXPECT_NEAR(era(1970) / era(1919), 0.7, 1e-6);
}

TEST(TrainPhysics, ActiveRobberEntries) {
    formats::Map m;
    m.state.assign(formats::StateBlock::size, 0);
    auto s = state_block(m);
    const std::array<std::uint8_t, 4> kinds{2, 1, 2, 6};
    const std::array<std::int16_t, 4> years{1900, 1900, 1950, 1920};
    for (std::size_t n = 0; n < 4; ++n) {
        s.set(formats::StateBlock::robber_kind[n], kinds[n]);
        s.set(formats::StateBlock::robber_first_year[n], years[n]);
    }
    EXPECT_EQ(active_robber_entries(m, 1920), (std::vector<std::uint32_t>{0, 3}));
    EXPECT_EQ(active_robber_entries(m, 1950), (std::vector<std::uint32_t>{0, 2, 3}));
    m.state.resize(100);
    EXPECT_TRUE(active_robber_entries(m, 1950).empty());
}

TEST(TrainPhysics, TrackPieceLengths) {
    test::DataImageBuilder b;
    b.set_i32(lane_va(0, 3), 1);  // the short side for variants 2 and 3
    const auto image = b.image();
    struct Case {
        std::uint8_t in, out, variant;
        std::int32_t want;
    };
    for (const Case k : {Case{2, 6, 0, 64}, Case{1, 5, 2, 90}, Case{0, 3, 0, 80}, Case{0, 5, 1, 69},
                         Case{0, 3, 1, 91}, Case{0, 3, 2, 69}, Case{0, 5, 3, 91}}) {
        EXPECT_EQ(track_piece_length(image, k.in, k.out, k.variant), k.want)
            << int(k.in) << "->" << int(k.out) << " v" << int(k.variant);
    }
}

TEST(TrainPhysics, CarTilePositionAlongStraightsAndCurves) {
    test::DataImageBuilder b;
    const std::uint32_t base = DATA_IMAGE_BASE;
    // Straight from the west edge eastwards: entry 6 variant 0 starts at (0, 32).
    b.set_i32(base + 6664 + 4 * 18, 0).set_i32(base + 6760 + 4 * 18, 32);
    b.set_f32(base + 6856 + 4 * 6, 1.0f).set_f32(base + 6888 + 4 * 6, 0.0f);
    b.set_f32(base + 6856 + 4 * 2, -1.0f).set_f32(base + 6888 + 4 * 0, 0.5f);
    b.set_f32(base + 6856 + 4 * 7, 0.75f).set_f32(base + 6888 + 4 * 7, -0.75f);
    // The ordinary curve's profile: point i is 100 + i.
    for (std::uint32_t i = 0; i < 64; ++i)
        b.set_u8(base + 7052 + i, static_cast<std::uint8_t>(100 + i));
    const auto image = b.image();

    EXPECT_EQ(car_tile_position(image, 6, 2, 10, 0), (TilePosition{10, 32, 2}));
    EXPECT_EQ(car_tile_position(image, 6, 2, -3, 0), (TilePosition{-3, 32, 2}));
    // Curve 0 -> 3 within the piece: B = 64 × 40 / 80 = 32, x = profile[B].
    EXPECT_EQ(car_tile_position(image, 0, 3, 40, 0), (TilePosition{132, 32, 3}));
    // Near its start the car still faces back along its entry (L = 30 ≥ B).
    EXPECT_EQ(car_tile_position(image, 0, 3, 10, 0), (TilePosition{108, 8, 4}));
    // Past the end: the last profile point, then straight on along exit 3's
    // opposite (7) for 85 + 1 - 80 = 6 units.
    EXPECT_EQ(car_tile_position(image, 0, 3, 85, 0),
              (TilePosition{163 + to_i32(0.75 * 6), 63 + to_i32(-0.75 * 6), 3}));
    // Before the start: the first point, moved back along the entry.
    EXPECT_EQ(car_tile_position(image, 0, 5, -4, 0),
              (TilePosition{63 - 100, 0 + to_i32(0.5 * -4), 4}));
}

}  // namespace
}  // namespace kelbo::sim
