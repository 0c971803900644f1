#pragma once
// The walk along a train's chain of cars, head first, that the loading, the
// monthly costs and the incidents share.

#include <cstdint>

#include "sim/core/records.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trainstep/mem.hpp"

namespace kelbo::sim {

// Calls `f(car)` for each car of the train's chain, head first. The walk
// ends at an id of 0 or below, an absent car, or after as many cars as the
// pool holds (a chain that loops). `f` may change the car it is given.
template <typename F>
void for_each_train_car(const TrainStepView& view, std::int32_t train, F&& f) {
    const std::size_t limit = view.map.pool(CarRecord::pool).records.size();
    std::int32_t car = view.read(TrainRecord::head_car, train);
    for (std::size_t n = 0; car > 0 && n < limit; ++n) {
        if (!find_record<CarRecord>(view.map, car)) return;
        const std::int32_t next = view.read(CarRecord::next_car, car);
        f(car);
        car = next;
    }
}

}  // namespace kelbo::sim
