#pragma once
// The work of a train at its stop: the stop phases (loading, settlement,
// consist change), the load wait, the departure and the speed ramp toward
// what the engine can do on the track under it.

#include <cstdint>
#include <utility>

// The cargo work that begins a stop (`train_stop_cargo_work`) lives with
// the delivery.
#include "sim/trainstep/stops/delivery.hpp"
#include "sim/trainstep/mem.hpp"

namespace kelbo::sim {

// Works the train at its current stop on each step: ends a breakdown or
// hold-up whose time has come, keeps a waiting train waiting, runs the stop
// phases whose wait ran out before the previous call, holds the train for
// its load wait, departs it, and moves its speed toward the target along a
// ramp. Every return sets `wait_base` to `now`.
void train_stop_work(TrainStepView& view, std::int32_t train, std::uint32_t now);

// The speed a train heads for and its braking flag: 0 normal, 1 on a curve
// or on slow or special track, 2 broken down, crashed or held up (speed 0).
std::pair<std::int32_t, std::uint8_t> train_target_speed(const TrainStepView& view,
                                                         std::int32_t train);

// Makes the train's cargo cars match its current stop's consist slots:
// keeps the matching front, removes the rest (their lots kept for new cars
// of the same cargo, else lost), adds cars for the remaining slots. A
// computer company first plans the slots from what waits and what the next
// stop wants. Leaves state 6; with nothing changed, loads at once.
void train_consist_change(TrainStepView& view, std::int32_t train);

}  // namespace kelbo::sim
