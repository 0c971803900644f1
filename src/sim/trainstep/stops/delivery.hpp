#pragma once
// The cargo work of a train at its stop: which cargo cars hand over their
// lots there, how long a border crossing holds the train, and the delivery
// of one lot (its payment, the industry that takes it, the counters of the
// stations, towns and the game, the station owner's share).

#include <cstdint>

#include "sim/trainstep/mem.hpp"

namespace kelbo::sim {

struct DeliveryOutcome {
    std::int32_t payment = 0;
    std::int32_t transit = 0;
    std::int32_t industry = 0;
    friend bool operator==(const DeliveryOutcome&, const DeliveryOutcome&) = default;
};

// Whether the station id is non-zero and its record exists.
bool station_exists(const TrainStepView& view, std::int32_t station);

// Marks the stop's station visited and its cargo cars seen; settles the
// train at once, or, when lots cross into another territory group or go to
// a trading post, holds it (state 9) for the border wait first.
void train_stop_cargo_work(TrainStepView& view, std::int32_t train);

// Whether cargo car `index` of the train hands over its lot at the current
// stop.
bool car_unloads_here(const TrainStepView& view, std::int32_t train, std::int32_t index);

// Whether cargo car `index` keeps its lot for a later stop because this
// stop sells only what its station asks for and the station does not ask
// for the car's cargo.
bool car_keeps_lot(const TrainStepView& view, std::int32_t train, std::int32_t index);

// Delivers the car's lot at the station (`lot_deliver`); unless probing,
// the car carries no lot afterwards. A car without a lot gives zeros.
DeliveryOutcome car_deliver_lot(TrainStepView& view, std::int32_t car, std::int32_t station,
                                bool probe);

// Delivers the lot at the station: pays it, feeds the industry that takes
// it, counts it and frees it (or sends it back to its origin when it is
// unloaded where it was loaded). A probe only computes. A lot that no
// longer exists pays nothing and changes nothing.
DeliveryOutcome lot_deliver(TrainStepView& view, std::int32_t station, std::int32_t lot,
                            bool probe);

}  // namespace kelbo::sim
