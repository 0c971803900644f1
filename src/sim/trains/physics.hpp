#pragma once
// The arithmetic the train step and the operations around it share: the
// decoded engine row, the speed an engine holds on a grade, the grade of a
// track piece and of a train, the chance of an incident, the active robber
// gangs, and where along its piece a car stands. Network peers replay saves
// in lockstep and compare digests, so every float width, conversion and
// constant here is fixed: f32 roundings are explicit `float`s and powers go
// through `deterministic_pow` only.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "formats/exe/data_image.hpp"
#include "formats/exe/engine_row.hpp"
#include "formats/map/map.hpp"
#include "formats/numeric.hpp"

namespace kelbo::sim {

struct TrainStepView;

// Truncates toward zero with the 64-bit saturation (NaN gives 0), then keeps
// the low 32 bits.
constexpr std::int32_t to_i32(double v) {
    return formats::trunc_low_i32(v);
}

// The engine row of the data image with its own weight (row byte 46).
formats::EngineTypeRow engine_type_row(const formats::DataImage& image, std::uint32_t engine_type);

// How much a grade weighs on a load: above level the power 2.3 of 20d + 1,
// steep downhill (below -0.03) a fixed 0.7000000067055225, else 10d + 1.
double grade_factor(double grade);

// The speed, 16.16 fixed point and at least 1.0, that an engine holds with a
// load on a grade. `factors` are the four cost multipliers of the caller.
std::int32_t train_speed_on_grade(const formats::EngineTypeRow& row, std::int32_t weight,
                                  float grade, bool curve, std::int32_t age,
                                  const std::array<double, 4>& factors);

// The grade of a track piece between its entry and exit directions, from the
// heights of its four corners (`corner_height` maps a corner value to its
// height). An odd direction names a corner, an even one an edge's middle.
template <typename Height>
double track_grade(Height&& corner_height, const std::array<std::uint32_t, 4>& corners,
                   std::uint8_t dir_in, std::uint8_t dir_out) {
    auto at = [&](std::uint8_t d) -> std::int32_t {
        d &= 7;
        const std::uint32_t a = d >> 1;
        const std::uint32_t b = (a + 1) & 3;
        if (d & 1) return static_cast<std::int32_t>(corner_height(corners[b]));
        const auto sum = static_cast<std::int32_t>(corner_height(corners[a])) +
                         static_cast<std::int32_t>(corner_height(corners[b]));
        return sum >> 1;
    };
    double g = static_cast<double>(at(dir_out) - at(dir_in)) * 0.005;
    const bool odd_in = (dir_in & 1) != 0, odd_out = (dir_out & 1) != 0;
    if (odd_in && odd_out)
        g *= 0.7092;
    else if (odd_in != odd_out)
        g *= 0.85;
    return g;
}

// Over a train's head car and the car behind it, each only while it stands
// on the map: the f32 sum of weight × grade and the total weight. None when
// the train is absent or not active or its head car is absent.
struct FrontGrade {
    float sum = 0.0f;
    std::int32_t weight = 0;
};
std::optional<FrontGrade> train_front_grade(const TrainStepView& view, std::int32_t train);

// The weight-averaged grade under a train's first two cars; the data image's
// fallback grade when neither counts.
double train_grade(const TrainStepView& view, std::int32_t train);

// What the incident roll knows of a train.
struct IncidentChanceInput {
    double company_factor = 0.0;
    double grade = 0.0;
    std::int32_t motion_count = 0;
    float reliability_base = 0.0f;
    float throttle = 0.0f;
    std::int32_t weight = 0;
    float condition = 0.0f;
    std::uint16_t year = 0;
    std::uint16_t service_year = 0;
    bool reduced_risk = false;
};

// The probability of an incident for one roll; 0 up to the service year.
double train_incident_chance(const formats::EngineTypeRow& row, const IncidentChanceInput& in);

// The robber entries (0..3, rising) whose gang is active in the year.
std::vector<std::uint32_t> active_robber_entries(const formats::Map& map, std::int32_t year);

// The length of a track piece in 1/64 tile: 64 straight along an edge, 90
// straight diagonal, 80 a curve, 69 or 91 a lane curve by its side.
std::int32_t track_piece_length(const formats::DataImage& image, std::uint8_t dir_in,
                                std::uint8_t dir_out, std::uint8_t variant);

struct TilePosition {
    std::int32_t x = 0;  // 1/64 tile within the tile; outside 0..63 past the piece
    std::int32_t y = 0;
    std::uint8_t facing = 0;
    friend bool operator==(const TilePosition&, const TilePosition&) = default;
};

// The point at `distance` along a track piece and the way a car faces there.
// Past either end of a curve the point runs on straight.
TilePosition car_tile_position(const formats::DataImage& image, std::uint8_t dir_in,
                               std::uint8_t dir_out, std::int32_t distance, std::uint8_t variant);

}  // namespace kelbo::sim
