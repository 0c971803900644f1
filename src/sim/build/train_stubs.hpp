#pragma once
// Services of the train step that the train commands call, with the least
// bodies that keep the commands correct until the train step's own land.

#include <cstdint>

#include "sim/trainstep/mem.hpp"

namespace kelbo::sim {

// Sets the train's state, state value and held flag; a state 0 takes a
// pending state of 2 or more instead (with a fresh wait), and the pending
// state is cleared.
void train_set_state(TrainStepView& view, std::int32_t train, bool held, std::uint8_t value,
                     std::int32_t state);

// Moves the train's occupied route window; -1 leaves that end, (-1, -1)
// empties it. Only a train on the track has a window.
void train_route_window(TrainStepView& view, std::int32_t train, std::int32_t front,
                        std::int32_t back);

// Puts the train's head car on the map (see car_position for `where`).
void train_place(TrainStepView& view, std::int32_t train, std::uint64_t where);

// Puts one car on the map behind the car before it, when it can stand there.
void car_place(TrainStepView& view, std::int32_t car);

// The cargo work of the train at its current stop.
void train_stop_cargo_work(TrainStepView& view, std::int32_t train);

}  // namespace kelbo::sim
