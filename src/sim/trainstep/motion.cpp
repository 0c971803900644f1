#include "sim/trainstep/motion.hpp"

namespace kelbo::sim {

void train_step(TrainStepView& view, std::uint64_t, std::uint32_t, std::uint8_t) {
    // TODO: movement along the track, path choice, incidents, arrival and
    // station work; only the step is counted so far.
    record_step(view.step_counters, "train_step");
}

void anim_object_step(TrainStepView& view, std::uint64_t) {
    // TODO: advance and retire the animated object; only the step is counted
    // so far.
    record_step(view.step_counters, "anim_object_step");
}

}  // namespace kelbo::sim
