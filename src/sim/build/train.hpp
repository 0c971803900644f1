#pragma once
// Ending a train: removing it with its cars, its claims on the track and its
// orders.

#include <cstdint>

#include "sim/build/context.hpp"

namespace kelbo::sim {

// Deletes the train: its cars leave the map and the pool, its occupied
// window is released, its extras entry and its record go, and its company
// counts one train less. Counts `train_delete`.
void train_delete(OpContext& ctx, std::int32_t train);

}  // namespace kelbo::sim
