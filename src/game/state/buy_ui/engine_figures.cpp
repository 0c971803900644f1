#include "game/state/buy_ui/engine_figures.hpp"

#include <algorithm>
#include <cmath>

#include "formats/numeric.hpp"
#include "game/buildtools/company_queries.hpp"
#include "sim/trains/physics.hpp"
#include "sim/trains/type_rows.hpp"

namespace kelbo::game {
namespace {

// Cost categories of the figures; the kind's own category follows each
// base category (k = 0 steam, 1 diesel, 2 electric).
constexpr std::uint32_t EF_CAT_FUEL = 17, EF_CAT_FUEL_KIND = 18;
constexpr std::uint32_t EF_CAT_RUNNING = 21;
constexpr std::uint32_t EF_CAT_PURCHASE = 26, EF_CAT_PURCHASE_KIND = 27;
constexpr std::uint32_t EF_CAT_POWER = 42, EF_CAT_POWER_KIND = 43;
constexpr std::uint32_t EF_CAT_SPEED = 35, EF_CAT_SPEED_KIND = 36;
constexpr std::uint8_t EF_LAST_KIND = 2;
constexpr std::uint8_t EF_LAST_LEVEL = 2;
constexpr std::int32_t EF_LAST_ACCELERATION = 11;
constexpr std::int32_t EF_LAST_RELIABILITY = 10;
// The fuel estimate's load and grade.
constexpr std::int32_t EF_FUEL_LOAD = 120;
constexpr float EF_FUEL_GRADE = 0.0002f;
constexpr std::array<float, SPEED_TABLE_GRADES> EF_GRADES{0.0f, 0.02f, 0.04f, 0.06f};

std::int32_t whole_speed_mph(const formats::EngineTypeRow& row, std::int32_t weight, float grade,
                             const std::array<double, 4>& factors) {
    return sim::train_speed_on_grade(row, weight, grade, false, 0, factors) >> 16;
}

}  // namespace

EngineFigures engine_figures(const formats::ExeTables& tables, const sim::Sim& sim,
                             std::int32_t company, std::int32_t engine, std::int32_t car_weight) {
    EngineFigures out;
    if (engine < 0 || static_cast<std::size_t>(engine) >= tables.engine_types.size()) return out;
    const formats::EngineTypeRow& row = tables.engine_types[static_cast<std::size_t>(engine)];
    const formats::DataImage& image = tables.data_image;
    const std::uint32_t va = formats::engine_row_va(static_cast<std::uint32_t>(engine));
    out.car_type = image.u8_at(va + formats::ENGINE_FIRST_CAR).value_or(0);
    out.has_second = image.u8_at(va + formats::ENGINE_HAS_SECOND).value_or(0) != 0 ? 1 : 0;
    if (out.has_second)
        out.second_car_type = image.u8_at(va + formats::ENGINE_SECOND_CAR).value_or(0);
    const std::uint8_t k = std::min(row.engine_kind, EF_LAST_KIND);
    out.kind = row.engine_kind;
    const auto factor = [&](std::uint32_t category) {
        return static_cast<double>(company_cost_factor(sim, category, company, 0));
    };

    // The economy level of the kind: the header byte, at most the last of
    // the three levels the tables hold (1 on a short header).
    const std::size_t level = std::min(sim.map.economy_setting_b(k), EF_LAST_LEVEL);
    formats::RecordFaults faults;
    const auto constants = sim::train_constants(image, faults);
    const double running_level = constants.get(sim::TrainConstants::running_factor[level]);
    const double fuel_level = constants.get(sim::TrainConstants::fuel_factor[level]);

    const std::array<double, 4> speed_factors{factor(EF_CAT_POWER), factor(EF_CAT_POWER_KIND + k),
                                              factor(EF_CAT_SPEED), factor(EF_CAT_SPEED_KIND + k)};
    for (std::size_t g = 0; g < SPEED_TABLE_GRADES; ++g)
        for (std::size_t n = 1; n <= SPEED_TABLE_CARS; ++n) {
            const auto weight = static_cast<std::int32_t>(std::clamp<std::int64_t>(
                std::int64_t{row.engine_weight} + static_cast<std::int64_t>(n) * car_weight,
                INT32_MIN, INT32_MAX));
            out.speeds[g * SPEED_TABLE_CARS + n - 1] =
                whole_speed_mph(row, weight, EF_GRADES[g], speed_factors);
        }

    const double kind_purchase = factor(EF_CAT_PURCHASE_KIND + k);
    out.price = formats::saturating_cast<std::int32_t>(static_cast<double>(row.price) *
                                                       factor(EF_CAT_PURCHASE) * kind_purchase);
    out.running_cost = running_level * (factor(EF_CAT_RUNNING) * kind_purchase) *
                       static_cast<double>(row.running_cost);
    const double s =
        whole_speed_mph(row, row.engine_weight + EF_FUEL_LOAD, EF_FUEL_GRADE, speed_factors);
    out.fuel_cost = factor(EF_CAT_FUEL_KIND + k) * ((std::trunc(s * 1.8) * 0.7 + 40) * 0.5) *
                    (factor(EF_CAT_FUEL) * (fuel_level * static_cast<double>(row.fuel_rate)));
    out.acceleration = static_cast<std::uint8_t>(std::clamp<std::int64_t>(
        (std::int64_t{row.acceleration} + 1) / 5, 0, EF_LAST_ACCELERATION));
    out.reliability =
        static_cast<std::uint8_t>(std::clamp(row.reliability, 0, EF_LAST_RELIABILITY));
    out.top_speed = row.top_speed;

    const auto car = sim::car_type_row(image, out.car_type, faults);
    out.picture = car.get_or_zero(sim::CarTypeRow::length);
    out.first_year = car.get_or_zero(sim::CarTypeRow::first_year);
    if (out.has_second)
        out.second_picture = sim::car_type_row(image, out.second_car_type, faults)
                                 .get_or_zero(sim::CarTypeRow::length);
    return out;
}

}  // namespace kelbo::game
