// The per-car and per-train arithmetic of the train step: a car's point on a
// curve, the speed an engine holds on a grade, the incident chance.

#include <benchmark/benchmark.h>

#include "sim/trains/physics.hpp"
#include "support/data_image_builder.hpp"

namespace {

using namespace kelbo;

// Times three simulation functions in isolation, each fed fixed records and one input that changes
// on every pass, so that no single value decides the figure. The records and image are made before
// the timed loop, and DoNotOptimize keeps the compiler from dropping calls whose results go
// unused.
void BM_CarTilePositionCurve(benchmark::State& state) {
    test::DataImageBuilder b;
    // Entry i holds i, so neighbouring entries differ; the table must be filled before image() is
    // taken.
    for (std::uint32_t i = 0; i < 64; ++i)
        b.set_u8(formats::DATA_IMAGE_BASE + 7052 + i, static_cast<std::uint8_t>(i));
    const auto image = b.image();
    std::int32_t d = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sim::car_tile_position(image, 0, 3, d, 0));
        // 7 and 100 share no factor, so d visits all of 0 to 99 before it repeats: 0, 7, up to 98,
        // then 5.
        d = (d + 7) % 100;
    }
}
BENCHMARK(BM_CarTilePositionCurve);

void BM_TrainSpeedOnGrade(benchmark::State& state) {
    formats::EngineTypeRow row;
    row.top_speed = 60;
    row.power = 1200;
    row.haul_allowance = 300;
    float grade = -0.05f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            sim::train_speed_on_grade(row, 4000, grade, false, 12, {1.0, 1.0, 1.0, 1.0}));
        // The test comes before the step, so the grade climbs just past 0.05 before it drops back
        // to -0.05.
        grade = grade > 0.05f ? -0.05f : grade + 0.001f;
    }
}
BENCHMARK(BM_TrainSpeedOnGrade);

void BM_TrainIncidentChance(benchmark::State& state) {
    formats::EngineTypeRow row;
    sim::IncidentChanceInput in{.company_factor = 1.0,
                                .grade = 0.01,
                                .motion_count = 10,
                                .reliability_base = 0.001f,
                                .throttle = 90.0f,
                                .weight = 3000,
                                .condition = 60.0f,
                                .year = 1930,
                                .service_year = 1920,
                                .reduced_risk = false};
    for (auto _ : state) {
        benchmark::DoNotOptimize(sim::train_incident_chance(row, in));
        in.grade = in.grade > 0.05 ? -0.05 : in.grade + 0.001;
    }
}
BENCHMARK(BM_TrainIncidentChance);

}  // namespace
