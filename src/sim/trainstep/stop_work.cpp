#include "sim/trainstep/stop_work.hpp"

#include "sim/counters.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trainstep/motion.hpp"

namespace kelbo::sim {

using T = TrainRecord;

void train_stop_work(TrainStepView& view, std::int32_t train, std::uint32_t now) {
    // TODO: the stop phases (station work, settlement, consist change), the
    // load wait, the departure bookkeeping and the speed ramp toward the
    // target speed; only the resume and the wait are built.
    const bool stopped =
        view.read(T::broken, train) != 0 || view.read(T::incident_guard, train) != 0;
    if (stopped && now >= static_cast<std::uint32_t>(view.read(T::repair_time, train))) {
        view.write(T::broken, train, 0);
        view.write(T::incident_guard, train, 0);
        train_set_may_run(view, train, view.read(T::may_run, train));
    }
    view.write(T::wait_base, train, static_cast<std::int32_t>(now));
}

void train_consist_change(TrainStepView& view, std::int32_t train) {
    // TODO: matching the cars to the stop's consist slots, the computer
    // players' consist plan and the loading pass; only the state and the
    // window are set.
    view.write(T::state, train, STATE_CONSIST_CHANGED);
    train_window_update(view, train);
}

void train_stop_cargo_work(TrainStepView& view, std::int32_t train) {
    // TODO: unloading, delivery and the settlement; the train only stands
    // with its consist change due, as the settlement leaves it.
    record_step(view.step_counters, "train_stop_cargo_work");
    train_set_state(view, train, true, 0, STATE_CONSIST_DUE);
}

}  // namespace kelbo::sim
