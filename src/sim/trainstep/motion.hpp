#pragma once
// The per-call steps of trains and animated objects.

#include <cstdint>

#include "sim/trainstep/mem.hpp"

namespace kelbo::sim {

// Advances one train by the given minutes; counts `train_step`.
void train_step(TrainStepView& view, std::uint64_t train, std::uint32_t minutes,
                std::uint8_t refresh);

// Advances one animated object once; it may remove its own record. Counts
// `anim_object_step`.
void anim_object_step(TrainStepView& view, std::uint64_t anim);

}  // namespace kelbo::sim
