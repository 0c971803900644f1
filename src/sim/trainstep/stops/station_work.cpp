/*
 * Loads waiting lots into a train's cars at its stop and lengthens its stand to match.
 * station_work goes on only when the head car stands on the station the stop names, lets
 * car_load_generic try each cargo car, and turns the number loaded into extra wait through
 * stop_dwell_minutes. The settlement of delivered lots uses that same dwell calculation. The
 * weights are recounted after loading, even when no car took a lot.
 */
#include "sim/trainstep/stops/station_work.hpp"

#include "sim/trainstep/cars.hpp"

#include "formats/exe/exe_tables.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/physics.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trains/type_rows.hpp"
#include "sim/trainstep/stops/arrive.hpp"
#include "sim/trainstep/car_chain.hpp"
#include "sim/trainstep/cars.hpp"
#include "sim/trainstep/cost.hpp"
#include "sim/trainstep/motion.hpp"

namespace kelbo::sim {

namespace {

using K = TrainConstants;
using T = TrainRecord;
constexpr std::uint32_t CATEGORY_DWELL = 41;
constexpr std::uint8_t CARGO_NEVER_A = 44;
constexpr std::uint8_t CARGO_NEVER_B = 45;

}  // namespace

// Scales the raw minutes by at most one station improvement, then divides them by the cost
// multiplier for the train's company and territory. Station 0, or one without a record, skips only
// the improvement step. Without an improvement, 2880 minutes at a multiplier of 1.5 become 1920.
std::int32_t stop_dwell_minutes(const TrainStepView& view, std::int32_t train, std::int32_t station,
                                std::int32_t dwell) {
    const auto k = train_constants(view_image(view), view.map.record_faults);
    if (station != 0 && find_record<StationRecord>(view.map, station)) {
        const std::int32_t bits = view.read(StationRecord::improvements, station);
        // The first improvement wins when a station has both; their factors do not combine.
        if (bits & StationRecord::improvement_dwell_a)
            dwell = to_i32(dwell * k.get(K::wear_maintenance));
        else if (bits & StationRecord::improvement_dwell_b)
            dwell = to_i32(dwell * k.get(K::dwell_factor_bit4));
    }
    double m = static_cast<double>(cost_multiplier(
        view.map, CATEGORY_DWELL, view.read(T::company, train), 0, view.read(T::territory, train)));
    // A multiplier under the floor is replaced by a separate constant, not raised to the floor
    // itself.
    if (m < k.get(K::dwell_multiplier_floor))
        m = static_cast<double>(k.get(K::dwell_multiplier_low));
    return to_i32(static_cast<double>(dwell) / m);
}

// The station the head car stands on, 0 when none.
std::int32_t station_under_head(const TrainStepView& view, std::int32_t train) {
    if (view.read(T::active, train) == 0) return 0;
    const std::int32_t head = view.read(T::head_car, train);
    if (head < 1 || !find_record<CarRecord>(view.map, head) ||
        view.read(CarRecord::marks_tile, head) == 0)
        return 0;
    // The tile's reference is used as a record id, and the result is the station_id stored in that
    // record.
    const std::int32_t ref =
        view.tile_kind4_ref(view.read(CarRecord::tile_x, head), view.read(CarRecord::tile_y, head));
    if (ref < 1 || !find_record<StationRecord>(view.map, ref)) return 0;
    return view.read(StationRecord::station_id, ref);
}

void station_work(TrainStepView& view, std::int32_t train) {
    // Before its first stop a train stands at no station stop.
    const std::int8_t current = view.read(T::current_stop, train);
    if (current < 0) return;
    // The negative case has to be gone by here, as this cast would turn -1 into a huge stop index.
    const auto stop = static_cast<std::uint32_t>(current);
    if (view.stop_get(train, stop, TrainStop::flags) & TrainStop::flag_waypoint) return;
    const std::int32_t stop_station = view.stop_get(train, stop, TrainStop::station);
    const std::int32_t sid = station_under_head(view, train);
    // A train whose head is elsewhere leaves with its timer, state, weights and flags untouched.
    if (sid != stop_station) return;

    std::int32_t loaded = 0;
    for_each_train_car(view, train, [&](std::int32_t car) {
        if (car_row(view, car).get(CarTypeRow::cargo) != formats::NO_CARGO)
            loaded += car_load_generic(view, car, sid);
    });
    if (loaded > 0) {
        // A timer of 0 starts from wait_base. Any other value is extended, so loading time adds to
        // a dwell the settlement has already set. The sum is unsigned so that overflow wraps
        // instead of being undefined.
        if (view.read(T::wait_timer, train) == 0)
            view.write(T::wait_timer, train, view.read(T::wait_base, train));
        const auto timer = static_cast<std::uint32_t>(view.read(T::wait_timer, train)) +
                           static_cast<std::uint32_t>(stop_dwell_minutes(
                               view, train, stop_station, loaded * DWELL_PER_LOADED_CAR));
        view.write(T::wait_timer, train, static_cast<std::int32_t>(timer));
        view.write(T::state, train, STATE_LOADING);
    }

    view.write(T::consist_cache, train, 0);
    train_weights_recount(view, train);

    if (view.option_34545 != 0) {
        return note_deviation(view.deviation_notes, "station_work_570229",
                              "the train's loading flag is kept under this option",
                              "trains: loading at a station");
    }
    view.write(T::train_flags, train,
               static_cast<std::uint8_t>(view.read(T::train_flags, train) &
                                         static_cast<std::uint8_t>(~T::flag_bit5)));
}

// Returns 1 only when a lot was put into the car, so the caller can add the results up as a count
// of loaded cars. The tests come before station_take_lot so that no lot is taken for a car that
// cannot carry it.
std::uint8_t car_load_generic(TrainStepView& view, std::int32_t car, std::int32_t station) {
    const std::uint8_t cargo = car_row(view, car).get(CarTypeRow::cargo);
    if (view.option_34558 != 0) return 0;
    if (cargo == CARGO_NEVER_A || cargo == CARGO_NEVER_B || view.read(CarRecord::lot, car) != 0)
        return 0;
    const auto k = train_constants(view_image(view), view.map.record_faults);
    // The cargo number is taken as signed, so values from 128 up step backwards from the start of
    // the flags: 200 counts as -56.
    const auto flag_at = static_cast<std::size_t>(
        static_cast<std::int64_t>(K::cargo_generic_flag_at) +
        static_cast<std::int64_t>(K::cargo_generic_flag_stride) * static_cast<std::int8_t>(cargo));
    if (k.get(formats::Field<TrainConstants, std::uint8_t>{flag_at}) != 0) {
        note_deviation(view.deviation_notes, "car_load_generic",
                       "a car of a generic cargo is not loaded", "trains: loading a car");
        return 0;
    }
    const auto slot = cargo_slot(StationRecord::waiting, cargo);
    const auto s = find_record<StationRecord>(view.map, station);
    if (station < 1 || !slot || !s || s->get(*slot) == 0) return 0;
    // A lot handed to no car would be counted nowhere, and a count without
    // a lot behind it loads nothing: neither is a load.
    if (!find_record<CarRecord>(view.map, car)) return 0;
    const std::int32_t lot =
        station_take_lot(view, station, cargo, view.read(CarRecord::car_id, car));
    if (lot == 0) return 0;
    view.write(CarRecord::lot, car, lot);
    return 1;
}

}  // namespace kelbo::sim
