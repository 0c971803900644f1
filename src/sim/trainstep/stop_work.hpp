#pragma once
// The work of a train at its stop and the incident roll, as far as the
// train step needs them. Each body here is the least that keeps the train
// step correct; the full routines replace them.

#include <cstdint>

#include "sim/trainstep/mem.hpp"

namespace kelbo::sim {

// Works the train at its current stop on each step: ends a breakdown or
// hold-up whose time has come and keeps a waiting train waiting.
void train_stop_work(TrainStepView& view, std::int32_t train, std::uint32_t now);

// Makes the train's cars match its current stop's consist; leaves state 6.
void train_consist_change(TrainStepView& view, std::int32_t train);

// The cargo work of a train whose head car reached its current stop's
// station; counts `train_stop_cargo_work`.
void train_stop_cargo_work(TrainStepView& view, std::int32_t train);

}  // namespace kelbo::sim
