/*
 * Turns a train's month of work into three amounts, fuel, engine running cost and car upkeep, and
 * shifts its tally history once a year. The monthly pass reads the head car's engine row, the
 * hauled weight and tiles, the train's age and the company's cost multipliers, books the results
 * through train_tally_add, then zeroes the two month counters. The yearly pass works only on the
 * tally_a slots that hold the history.
 */
#include "sim/trainstep/periodic.hpp"

#include <algorithm>

#include "formats/exe/exe_tables.hpp"
#include "sim/core/records.hpp"
#include "sim/track/rules.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/physics.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trains/type_rows.hpp"
#include "sim/trainstep/car_chain.hpp"
#include "sim/trainstep/cost.hpp"
#include "sim/trainstep/stops/arrive.hpp"

namespace kelbo::sim {

namespace {

using TK = TrainConstants;
using T = TrainRecord;
constexpr float LEVEL_FULL = 100.0f;
constexpr float THROTTLE_COMPUTER = 85.0f;
constexpr std::uint32_t CAT_FUEL = 17;
constexpr std::uint32_t CAT_FUEL_KIND = 18;
constexpr std::uint32_t CAT_RUN = 21;
constexpr std::uint32_t CAT_CAR = 25;
constexpr std::uint32_t CAT_RUN_KIND = 27;
// The f32 nearest -1/12: a yearly running cost spread over the months.
constexpr double MONTH_SHARE = -0.0833333358168602;
constexpr std::uint32_t TALLY_SLOTS_PER_YEAR = 4;

// Keeps the low 32 bits, so a product or sum too large for 32 bits wraps round instead of
// overflowing a signed type: 2147483648 becomes -2147483648.
std::int32_t wrap(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

// The cargo cars of the chain: those whose type carries a cargo.
std::int32_t cargo_cars(const TrainStepView& view, std::int32_t train) {
    std::int32_t n = 0;
    for_each_train_car(view, train, [&](std::int32_t car) {
        const auto row = car_type_row(view_image(view), view.read(CarRecord::car_type, car),
                                      view.map.record_faults);
        if (row.get(CarTypeRow::cargo) != formats::NO_CARGO) ++n;
    });
    return n;
}

}  // namespace

void train_monthly_costs(TrainStepView& view, std::int32_t train) {
    const formats::DataImage& image = view_image(view);
    const std::int32_t head = view.read(T::head_car, train);
    // A train without a head car is costed with the row of car type 0.
    const std::uint8_t head_type = head >= 1 ? view.read(CarRecord::car_type, head) : 0;
    const std::int8_t engine =
        car_type_row(image, head_type, view.map.record_faults).get(CarTypeRow::engine_type);
    const formats::EngineTypeRow row = engine_type_row(image, static_cast<std::uint32_t>(engine));
    const std::uint8_t kind = row.engine_kind;
    const std::int32_t company = view.read(T::company, train);

    // This must come before condition_b is read below: at 100 the refilled level never triggers
    // the tripled running cost.
    if (!company_is_human(view.map, company)) {
        view.write(T::condition_a, train, LEVEL_FULL);
        view.write(T::condition_b, train, LEVEL_FULL);
        view.write(T::condition_c, train, LEVEL_FULL);
        view.write(T::throttle, train, THROTTLE_COMPUTER);
    }
    const std::int32_t w = view.read(T::weight_tiles, train);
    const std::int32_t t = view.read(T::month_tiles, train);
    // The economy level of the engine kind, within the three the factor
    // tables hold.
    const std::size_t p =
        std::min<std::size_t>(view.map.economy_setting_b(kind), TK::economy_levels - 1);
    const std::int32_t age = std::int32_t{view.year} - view.read(T::service_year, train);
    const float maint = view.read(T::condition_b, train);
    const std::int32_t n = cargo_cars(view, train);

    const std::uint8_t territory = view.read(T::territory, train);
    auto factor = [&](std::uint32_t category) {
        return static_cast<double>(cost_multiplier(view.map, category, company, 0, territory));
    };
    // The kind is an offset into a run of categories: kind 1 reads 19 for fuel here and 28 for
    // running cost below.
    const double m_fuel_kind = factor(CAT_FUEL_KIND + kind);
    const double m_fuel = factor(CAT_FUEL);
    const double m_run_kind = factor(CAT_RUN_KIND + kind);
    const double m_run = factor(CAT_RUN);
    const double m_car = factor(CAT_CAR);
    const auto k = train_constants(image, view.map.record_faults);
    const double fuel_f = k.get(TK::fuel_factor[p]);
    const double run_f = k.get(TK::running_factor[p]);

    // Three cargo cars at a multiplier of 1 give -600; costs are carried as negative amounts.
    const std::int32_t car_upkeep =
        to_i32(static_cast<double>(wrap(std::int64_t{-200} * n)) * m_car);

    // A condition_b level of 1 or less triples the engine's running cost.
    const double worn = maint <= 1.0f ? 3.0 : 1.0;
    // Running cost grows with the square of age: at 10 years q1 is 1.4 and s1 about 1.96. The
    // narrowing to float rounds the value, so dropping it can change the booked amount.
    const double q1 = static_cast<double>(wrap(std::int64_t{4} * age + 100)) * 0.01;
    const double s1 = static_cast<double>(static_cast<float>(q1 * q1));
    const double yearly =
        (static_cast<double>(row.running_cost) * (run_f * (m_run * m_run_kind))) * worn;
    const std::int32_t running = to_i32((s1 * yearly) * MONTH_SHARE);

    // Each tile counts as 200 on top of the hauled weight: 50 tiles and a weight of 3000 give
    // -13000. Fuel ages more slowly than running cost, by about 1.21 at 10 years.
    const std::int32_t u = wrap(std::int64_t{-200} * t - w);
    const double q3 = static_cast<double>(
        static_cast<float>(static_cast<double>(wrap(std::int64_t{age} + 100)) * 0.01));
    const double s3 = q3 * q3;
    const std::int32_t fuel =
        to_i32(((fuel_f * ((static_cast<double>(u) * s3) * (m_fuel * m_fuel_kind))) *
                (static_cast<double>(row.fuel_rate) * 0.005)) *
               0.35);

    train_tally_add(view, train, TALLY_FUEL, fuel);
    train_tally_add(view, train, TALLY_RUNNING, running);
    train_tally_add(view, train, TALLY_CAR_UPKEEP, car_upkeep);
    // Cleared only after both were read above; a second call straight away would book no fuel but
    // charge running cost and upkeep again.
    view.write(T::weight_tiles, train, 0);
    view.write(T::month_tiles, train, 0);
}

void train_year_step(TrainStepView& view, std::int32_t train) {
    // Goes from the last slot down so that each value is read before it is overwritten; upwards,
    // the newest year would be copied into all the others. The final pass has i at 4 and copies
    // slot 0.
    for (std::size_t i = TALLY_SLOTS; i-- > TALLY_SLOTS_PER_YEAR;)
        view.write(T::tally_a[i], train, view.read(T::tally_a[i - TALLY_SLOTS_PER_YEAR], train));
    for (std::size_t i = 0; i < TALLY_SLOTS_PER_YEAR; ++i)
        view.write(T::tally_a[i], train, 0);
}

}  // namespace kelbo::sim
