/*
 * Appends cars to a train's chain, takes them out again and answers questions about the cars a
 * train has. The chain is linked both ways through prev_car and next_car while the train holds its
 * two ends, so adding and removing must keep all of these in step. A removed car's bytes wait in
 * the view's scratch store until car_alloc is handed the same id. The counts and weight sums walk
 * the chain from the head and look up each car's type.
 */
#include "sim/trainstep/cars.hpp"

#include <algorithm>

#include "formats/exe/industry_row.hpp"
#include "sim/cargo/lot_record.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trains/type_rows.hpp"
#include "sim/trainstep/car_chain.hpp"
#include "sim/trainstep/motion.hpp"
#include "sim/trainstep/stops/arrive.hpp"
#include "sim/trainstep/stops/stop_work.hpp"

namespace kelbo::sim {

namespace {

using Car = CarRecord;
using T = TrainRecord;

// The states in which a held train stands at its stop.
bool at_stop_state(std::uint8_t s) {
    return s == 2 || s == 3 || s == 4 || s == 6 || s == 9;
}

}  // namespace

std::int32_t car_alloc(TrainStepView& view, std::int32_t train, std::uint8_t car_type,
                       std::uint64_t where) {
    formats::Map& map = view.map;
    const auto len = static_cast<std::size_t>(pool_read_len(map, Car::pool));
    const auto made = pool_alloc(map, Car::pool, formats::Bytes(len, 0), &view.deviation_notes);
    if (!made) {
        view.note_violation("car_pool_grows", "the Car pool cannot grow: no car was added");
        return 0;
    }
    const auto id = static_cast<std::int32_t>(*made);
    // A reused id starts from the bytes its last car left, cut to the shorter of the two lengths.
    // Fields that are not set below keep those old values, while an id without a kept copy keeps
    // the zeros it was allocated with. The copy is dropped once used.
    if (const auto kept = view.scratch.freed_cars.find(*made);
        kept != view.scratch.freed_cars.end()) {
        if (formats::Bytes* rec = pool_get_mut(kind_pool(map, PoolKind::Car), *made))
            std::copy_n(kept->second.begin(), std::min(kept->second.size(), rec->size()),
                        rec->begin());
        view.scratch.freed_cars.erase(kept);
    }
    const std::uint8_t car_class =
        car_type_row(view_image(view), car_type, map.record_faults).get(CarTypeRow::car_class);
    const std::int32_t old_tail = view.read(T::tail_car, train);
    view.write(Car::car_type, id, car_type);
    view.write(Car::car_id, id, static_cast<std::int16_t>(id));
    // The car must name its train: the movement finds the train, its route
    // and its stops through it.
    view.write(Car::train, id, static_cast<std::int16_t>(train));
    view.write(Car::unload_mark, id, car_class >= 2 ? 1 : 0);
    view.write(Car::puff_countdown, id, 0);
    view.write(Car::marks_tile, id, 0);
    view.write(Car::lot, id, 0);
    view.write(Car::target_x, id, -1);
    view.write(Car::target_y, id, -1);
    view.write(Car::last_x, id, -1);
    view.write(Car::last_y, id, -1);
    view.write(Car::probe_depth, id, 0);
    view.write(Car::last_emission, id, 0);
    view.write(Car::word_76, id, 0);
    view.write(Car::byte_78, id, 0);
    view.write(Car::anim_dist_b, id, 0);
    view.write(Car::anim_dist_a, id, 0);
    view.write(Car::anim_frame_a, id, 0);
    view.write(Car::prev_car, id, static_cast<std::int16_t>(old_tail));
    view.write(Car::next_car, id, 0);
    // The serial is the low 16 bits of a running counter: a count of 65537 is stored as 1, so
    // serials repeat after 65536 cars.
    view.write(Car::serial, id,
               static_cast<std::int16_t>(view.scratch.car_serial_counter & 0xFFFF));
    ++view.scratch.car_serial_counter;
    view.write(Car::skip_stop, id, 0);
    // An old tail of 0 means the train had no car, so the new one becomes its head as well as its
    // tail.
    if (old_tail != 0)
        view.write(Car::next_car, old_tail, static_cast<std::int16_t>(id));
    else
        view.write(T::head_car, train, id);
    view.write(T::tail_car, train, id);
    // Placing comes after all links are written. For a first car the whole low word of `where`
    // must equal 1, as car_position makes it; a value of 3 leaves the car off the map.
    if (old_tail != 0)
        car_place(view, id);
    else if ((where & 0xFFFF) == 1)
        train_place(view, train, where);
    return id;
}

void train_remove_car(TrainStepView& view, std::int32_t train, std::int32_t car) {
    const bool exists = car >= 1 && find_record<CarRecord>(view.map, car).has_value();
    std::int32_t p = 0, q = 0;
    if (exists) {
        p = view.read(Car::prev_car, car);
        q = view.read(Car::next_car, car);
        if (q != 0) view.write(Car::prev_car, q, static_cast<std::int16_t>(p));
        if (p != 0) view.write(Car::next_car, p, static_cast<std::int16_t>(q));
    }
    // A car id without a record still gets here, with p and q at 0, so a head or tail that names
    // it is cleared instead of left dangling.
    if (find_record<TrainRecord>(view.map, train)) {
        if (view.read(T::head_car, train) == car) view.write(T::head_car, train, q);
        if (view.read(T::tail_car, train) == car) view.write(T::tail_car, train, p);
    }
    if (!exists) return;
    if (view.read(Car::marks_tile, car) != 0) {
        view.tile_remove_object(view.read(Car::tile_x, car), view.read(Car::tile_y, car),
                                OBJECT_CAR, car);
        view.write(Car::marks_tile, car, 0);
    }
    // The lot is settled while the car and the train can still be read. Take a held train in state
    // 3 whose last station is 12: a lot picked up at 12 goes back to its industry, one picked up
    // at 9 is unlinked from its station. In state 5 both are unlinked, unless the train is being
    // built.
    if (const std::int32_t lot = view.read(Car::lot, car); lot != 0) {
        const bool train_there = find_record<TrainRecord>(view.map, train).has_value();
        const bool at_stop =
            (view.read(T::held, train) != 0 && at_stop_state(view.read(T::state, train))) ||
            view.read(T::being_built, train) != 0;
        if (train_there && at_stop &&
            view.read(T::last_station, train) == view.read(LotRecord::pickup_station, lot))
            lot_back_to_industry(view, lot);
        else
            station_unlink_lot(view, lot);
    }
    // Freeing comes last because the steps above still read the car. It also stores the bytes that
    // car_alloc restores for this id, by now with the on-map mark cleared.
    view.record_free(PoolKind::Car, car);
}

void car_refresh_tile_marks(TrainStepView& view, std::int32_t car) {
    if (car < 1 || view.read(Car::marks_tile, car) == 0) return;
    view.write(Car::marks_tile, car, 0);
    if (view.read(Car::probe_depth, car) == 0)
        view.tile_remove_object(view.read(Car::tile_x, car), view.read(Car::tile_y, car),
                                OBJECT_CAR, view.read(Car::car_id, car));
}

formats::RecordView<CarTypeRow> car_row(const TrainStepView& view, std::int32_t car) {
    const std::uint8_t type = car >= 1 ? view.read(Car::car_type, car) : 0;
    return car_type_row(view_image(view), type, view.map.record_faults);
}

std::uint8_t car_type_for_cargo(const TrainStepView& view, std::uint8_t cargo) {
    const formats::DataImage& image = view_image(view);
    for (std::size_t r = 0; r < formats::CAR_ROW_COUNT; ++r) {
        const auto row = car_type_row(image, static_cast<std::int64_t>(r), view.map.record_faults);
        // Both years count as inside: a row for 1900 to 1920 matches in 1920 but not in 1921.
        if (row.get(CarTypeRow::cargo) == cargo && row.get(CarTypeRow::first_year) <= view.year &&
            view.year <= row.get(CarTypeRow::last_year))
            return static_cast<std::uint8_t>(r);
    }
    return 0;
}

namespace {

bool carries_cargo(const TrainStepView& view, std::int32_t car) {
    return car_row(view, car).get(CarTypeRow::cargo) != formats::NO_CARGO;
}

}  // namespace

std::int32_t train_cargo_cars(const TrainStepView& view, std::int32_t train) {
    std::int32_t n = 0;
    for_each_train_car(view, train, [&](std::int32_t car) { n += carries_cargo(view, car); });
    return n;
}

std::int32_t train_cargo_car(const TrainStepView& view, std::int32_t train, std::int32_t i) {
    std::int32_t found = 0;
    std::int32_t k = 0;
    for_each_train_car(view, train, [&](std::int32_t car) {
        // k counts the cargo cars passed so far. With an engine without cargo, then cars A and B,
        // and i = 1, the engine leaves k alone, A compares 0 with 1, and B compares 1 with 1 and
        // is taken. The walk still runs to the chain's end, but `found` stops further matches.
        if (found == 0 && carries_cargo(view, car) && k++ == i) found = car;
    });
    return found;
}

void train_weights_recount(TrainStepView& view, std::int32_t train) {
    // The sums are unsigned so that an overflow wraps instead of being undefined. car_type_value
    // depends on whether a car has a lot, so the stored totals hold only until a car or its lot
    // changes.
    std::uint32_t weight = 0;
    std::uint32_t weight_kind2 = 0;
    for_each_train_car(view, train, [&](std::int32_t car) {
        const auto w = static_cast<std::uint32_t>(car_type_value(view, car));
        weight += w;
        if (car_row(view, car).get(CarTypeRow::car_class) == CarTypeRow::class_kind2)
            weight_kind2 += w;
    });
    view.write(T::train_weight, train, static_cast<std::int32_t>(weight));
    view.write(T::weight_kind2, train, static_cast<std::int32_t>(weight_kind2));
}

}  // namespace kelbo::sim
