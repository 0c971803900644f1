#pragma once
// The per-call steps of trains and animated objects, and the puffs of smoke
// and steam that cars emit while their trains run, break down or lie
// wrecked.

#include <cstdint>

#include "sim/trainstep/mem.hpp"

namespace kelbo::sim {

// Advances one train by the given minutes; counts `train_step`.
void train_step(TrainStepView& view, std::uint64_t train, std::uint32_t minutes,
                std::uint8_t refresh);

// Advances one animated object to the view's minute: its frame, point and
// height follow from the minutes since it was made. An object past its last
// frame is removed. Counts `anim_object_step`.
void anim_object_step(TrainStepView& view, std::uint64_t anim);

// Makes one anim object for a car at an emission minute and steps it once.
// The car must exist.
void anim_object_create(TrainStepView& view, std::int32_t car, std::int32_t time);

// Takes the anim object off its tile and frees its record.
void anim_object_remove(TrainStepView& view, std::int32_t anim);

// Emits the car's puffs due up to the view's minute: every car type that
// emits while running, or the head car of a broken or wrecked train.
void car_anim_update(TrainStepView& view, std::int32_t car);

// Never more than 3000 minutes of emissions are owed: an older last
// emission is moved up to now - 3000.
void car_clamp_last_emission(TrainStepView& view, std::int32_t car, std::int32_t now);

// The grade under the front of a train (its head car and the car behind,
// weight-averaged); 0 when it cannot be formed.
float train_average_grade(const TrainStepView& view, std::int32_t train);

}  // namespace kelbo::sim
